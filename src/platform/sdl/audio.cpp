// The two audio backends: the silent one that only keeps track, the game's mixer on SDL's device (following the
// default device as it changes), and the hold the browser puts on sound until its first frame.
#include "platform/sdl/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/sdl/sdl_app.h"

namespace eng::sdl {

// ---- SilentAudio -------------------------------------------------------------------------------------------------

void SilentAudio::play(const void* source, const std::string& clip, bool loop, float) {
    // A source has one entry at most, so playing again replaces it. A clip that does not loop
    // stays listed until stop(), as nothing here runs to its end.
    sources_[source] = Playing{clip, loop};
}

void SilentAudio::stop(const void* source) { sources_.erase(source); }

void SilentAudio::oneShot(const std::string& clip, float) { oneShots_.push_back(clip); }

std::string SilentAudio::clipOf(const void* source) const {
    auto it = sources_.find(source);
    return it == sources_.end() ? std::string() : it->second.clip;
}

// ---- MixerAudio --------------------------------------------------------------------------------------------------

// Holds the device's callback off while the game changes what the mixer plays.
class MixerAudio::Lock {
public:
    // Without a device there is no callback to hold off, so nothing is locked. The id is copied,
    // so the unlock goes to the same device as the lock.
    explicit Lock(const MixerAudio& a) : device_(a.device_) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~Lock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

Result<std::unique_ptr<MixerAudio>> MixerAudio::open(const Assets& assets) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    std::unique_ptr<MixerAudio> a(new MixerAudio(assets));
    // On failure followsDevice_ is still false and the destructor leaves SDL alone, so the
    // subsystem is shut down by hand here. Once the flag is set, the destructor undoes the watch,
    // the device and the subsystem.
    if (auto opened = a->openDevice(); !opened) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(opened.error());
    }
    a->followsDevice_ = true;
    SDL_AddEventWatch(&MixerAudio::watchDevices, a.get());
    return a;
}

Result<> MixerAudio::openDevice() {
    SDL_AudioSpec want{};
    want.freq = Mixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Mixer::kBlock;
    want.userdata = &mixer_;
    want.callback = [](void* mixer, Uint8* stream, int bytes) {
        // SDL counts bytes, the mixer counts stereo frames of two floats: 4096 bytes are 512
        // frames.
        static_cast<Mixer*>(mixer)->mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
    };
    // The default device (no name), and no change allowed: SDL converts to whatever the hardware takes.
    deviceName_ = defaultDeviceName();
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) return fail(SDL_GetError());
    // A device opened again while nobody sees the game stays paused.
    SDL_PauseAudioDevice(device_, deviceHeld_ ? 1 : 0);
    return ok();
}

std::string MixerAudio::defaultDeviceName() {
    if (defaultDevice) return defaultDevice();
    char* name = nullptr;
    SDL_AudioSpec format{};
    // An empty name stands for "unknown". Two unknown names compare equal, so update() does not
    // reopen a working device merely because some other device came or went.
    if (SDL_GetDefaultAudioInfo(&name, &format, 0) != 0 || !name) return {};
    std::string out = name;
    // SDL allocated the name, so it must be released with SDL_free once copied.
    SDL_free(name);
    return out;
}

// On the thread that sees a device come or go: only flags, for update() on the game's thread.
int MixerAudio::watchDevices(void* self, SDL_Event* event) {
    auto* a = static_cast<MixerAudio*>(self);
    if (event->type != SDL_AUDIODEVICEADDED && event->type != SDL_AUDIODEVICEREMOVED) return 1;
    if (event->adevice.iscapture) return 1;
    // Only a removal carries an opened device's id; for an added device the same field is an index
    // and must not be compared with device_.
    if (event->type == SDL_AUDIODEVICEREMOVED) a->removed_ = event->adevice.which;  // an opened device's id
    a->devicesChanged_ = true;
    return 1;
}

void MixerAudio::update() {
    if (!followsDevice_) return;
    // Read and cleared in one step, so a removal reported by the other thread in between is not
    // lost.
    const unsigned removed = removed_.exchange(0);
    // removed_ remembers only the last removal, so the status check also catches our device when
    // another removal overwrote its id. devicesChanged_ stays set on this path: if the reopening
    // found no device, the next update tries once more.
    if ((device_ && removed == device_) || (device_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED)) {
        reopenDevice("the sound device went away");
        return;
    }
    // Devices came or went: follow the default if it is another one now (a headset plugged in), or try again to
    // open one when none was left.
    if (devicesChanged_.exchange(false) && (!device_ || defaultDeviceName() != deviceName_))
        reopenDevice(device_ ? "the default sound device changed" : "a sound device came");
}

void MixerAudio::reopenDevice(const char* why) {
    // The mixer is left untouched, so its voices and music continue from where they were when the
    // new device starts asking for sound.
    if (device_) SDL_CloseAudioDevice(device_);  // its callback is done with the mixer when this returns
    device_ = 0;
    if (auto opened = openDevice()) Log::info(std::string(why) + ": sound goes on the default device");
    else Log::info(std::string(why) + ": no sound device (" + opened.error() + "); silent until one comes");
}

std::unique_ptr<MixerAudio> MixerAudio::withoutDevice(const Assets& assets) {
    // followsDevice_ stays false and device_ 0, so update(), the destructor and Lock make no SDL
    // calls.
    return std::unique_ptr<MixerAudio>(new MixerAudio(assets));
}

MixerAudio::~MixerAudio() {
    if (!followsDevice_) return;
    // The watch goes first, so no device event can write to this object while it is being torn
    // down.
    SDL_DelEventWatch(&MixerAudio::watchDevices, this);
    if (device_) SDL_CloseAudioDevice(device_);  // the callback is done with the mixer before the clips go
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::pull(float* stereo, int frames) {
    Lock lock(*this);
    mixer_.mix(stereo, frames);
}

const Clip* MixerAudio::load(const std::string& clip) {
    // A null entry counts as found too: a clip that failed once is neither tried nor reported
    // again.
    if (auto it = clips_.find(clip); it != clips_.end()) return it->second.get();
    std::unique_ptr<Clip> c;
    auto path = assets_.soundPath(clip);
    if (!path) {
        Log::error("no sound clip \"" + clip + "\" to play");
    } else if (auto decoded = Clip::decode(path->string())) {
        c = std::move(*decoded);
    } else {
        Log::error("sound clip \"" + clip + "\" cannot be played: " + path->string() + ": " + decoded.error());
    }
    // The map owns the clip; the pointer handed out is good until sceneEnded() drops the clip.
    return (clips_[clip] = std::move(c)).get();
}

// Returns the voice used, or -1. An idle voice is preferred, even if a finished source is still
// noted as its owner.
int MixerAudio::start(const Clip* clip, const void* owner, bool loop, float volume) {
    Lock lock(*this);
    int ch = -1;
    for (int i = 0; i < kChannels && ch < 0; ++i)
        if (!mixer_.playing(i)) ch = i;
    // All busy: take the voice of a one-shot (a looping source must keep sounding).
    for (int i = 0; i < kChannels && ch < 0; ++i)
        if (!owners_[std::size_t(i)]) ch = i;
    // With all 24 voices held by sources, the new sound is dropped.
    if (ch < 0) return -1;
    if (mixer_.playing(ch)) mixer_.halt(ch);  // a one-shot cut short fades out too
    mixer_.play(ch, clip, loop, gain(volume));
    // Written for one-shots too: their null replaces a finished source's entry, whose stop() would
    // otherwise cut off this sound.
    owners_[std::size_t(ch)] = owner;
    return ch;
}

// True means the request was dealt with as music, even when opening failed; play() then does not
// fall back to decoding the long clip whole. False is for clips under 20 seconds, which go on a
// voice.
bool MixerAudio::playMusic(const void* source, const std::string& clip, float volume) {
    if (assets_.soundLength(clip) < kMusicSeconds) return false;
    auto path = assets_.soundPath(clip);
    stopMusic();
    auto music = path ? MusicStream::open(path->string()) : fail("no such clip");
    if (!music) {
        Log::error("music \"" + clip + "\" cannot be played: " + music.error());
        return true;
    }
    // Declared outside the locked block, so the old stream is destroyed after the lock is released
    // and the callback does not wait for it.
    std::unique_ptr<MusicStream> old;
    {
        Lock lock(*this);
        old = mixer_.playMusic(std::move(*music), gain(volume));
    }
    musicOwner_ = source;
    return true;
}

void MixerAudio::stopMusic() {
    std::unique_ptr<MusicStream> old;
    {
        Lock lock(*this);
        old = mixer_.haltMusic();
    }
    musicOwner_ = nullptr;
}

void MixerAudio::play(const void* source, const std::string& clip, bool loop, float volume) {
    // Stopping first keeps a source from sounding twice, on two voices or on a voice and as music.
    stop(source);
    if (loop && playMusic(source, clip, volume)) return;
    if (const Clip* c = load(clip)) start(c, source, loop, volume);
}

void MixerAudio::stop(const void* source) {
    // One-shots have a null owner, so a null source would match and halt all of them.
    if (!source) return;
    // Done before the lock below is taken, so the stream is not destroyed under it.
    if (source == musicOwner_) stopMusic();
    Lock lock(*this);
    for (int i = 0; i < kChannels; ++i)
        if (owners_[std::size_t(i)] == source) {
            mixer_.halt(i);
            owners_[std::size_t(i)] = nullptr;
        }
}

void MixerAudio::oneShot(const std::string& clip, float volume) {
    // The null owner marks the voice as one that start() may take over when all are busy.
    if (const Clip* c = load(clip)) start(c, nullptr, false, volume);
}

void MixerAudio::setPaused(bool paused) {
    Lock lock(*this);
    mixer_.setPaused(paused);
}

void MixerAudio::fadeOut(double seconds) {
    Lock lock(*this);
    mixer_.fadeOut(int(std::lround(seconds * Mixer::kRate)));
}

bool MixerAudio::silent() const {
    Lock lock(*this);
    return mixer_.paused();
}

void MixerAudio::pauseDevice(bool paused) {
    // Remembered even without a device, so that openDevice() can apply it to the next one.
    deviceHeld_ = paused;
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

bool MixerAudio::devicePaused() const { return device_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PAUSED; }

void MixerAudio::sceneEnded() {
    // Gathers what still sounds under the lock; the rest is freed after it is released. Null
    // entries stay, so failed clips are not reported again in the next scene.
    std::set<const Clip*> sounding;
    {
        Lock lock(*this);
        for (int i = 0; i < kChannels; ++i)
            if (mixer_.playing(i)) sounding.insert(mixer_.clipOn(i));
    }
    // Only this thread starts voices, so a clip found silent here stays silent while it goes.
    std::erase_if(clips_, [&](const auto& kv) { return kv.second && !sounding.count(kv.second.get()); });
}

std::vector<std::string> MixerAudio::loadedClips() const {
    std::vector<std::string> out;
    for (auto& [clip, c] : clips_)
        if (c) out.push_back(clip);
    return out;
}

bool MixerAudio::streaming(const void* source) const {
    Lock lock(*this);
    return source && source == musicOwner_ && mixer_.musicPlaying();
}

// Volume 0.8 plays at 0.4; a volume of 3 is clamped to 1 and plays at 0.5.
float MixerAudio::gain(float volume) { return std::clamp(volume, 0.0f, 1.0f) * kHeadroom; }

int MixerAudio::channelOf(const void* source) const {
    if (!source) return -1;
    Lock lock(*this);
    // A source stays noted as owner after its clip has ended, hence the check that the voice is
    // playing.
    for (int i = 0; i < kChannels; ++i)
        if (owners_[std::size_t(i)] == source && mixer_.playing(i)) return i;
    return -1;
}

// ---- HeldAudio ---------------------------------------------------------------------------------------------------

void HeldAudio::release() {
    if (!held_) return;
    held_ = false;
    // A backend given at construction already got setPaused() and fadeOut() directly. One made
    // only now has missed them, so it is paused before any request reaches it.
    if (!inner_) {
        inner_ = open_();
        if (paused_) inner_->setPaused(true);
    }
    // Replayed in the order asked, straight to the inner backend.
    for (auto& a : asked_) {
        if (a.source) inner_->play(a.source, a.clip, a.loop, a.volume);
        else inner_->oneShot(a.clip, a.volume);
    }
    asked_.clear();
}

void HeldAudio::play(const void* source, const std::string& clip, bool loop, float volume) {
    if (!held_) return inner_->play(source, clip, loop, volume);
    // Drops the source's earlier request, so if it asked for one clip and then another, only the
    // second is played at release.
    stop(source);
    asked_.push_back({source, clip, loop, volume});
}

void HeldAudio::stop(const void* source) {
    if (!held_) return inner_->stop(source);
    // One-shots are stored with a null source; the check keeps stop(nullptr) from erasing them.
    if (source) std::erase_if(asked_, [source](const Asked& a) { return a.source == source; });
}

void HeldAudio::oneShot(const std::string& clip, float volume) {
    if (!held_) return inner_->oneShot(clip, volume);
    asked_.push_back({nullptr, clip, false, volume});
}

// ---- makeAudio ---------------------------------------------------------------------------------------------------

std::unique_ptr<AudioBackend> makeAudio(const Assets& assets) {
    // Failing to open a device is not an error for the caller, who gets a working backend either
    // way.
    auto m = MixerAudio::open(assets);
    if (m) return std::move(*m);
    Log::info("no sound device (" + m.error() + "); playing silently");
    return std::make_unique<SilentAudio>();
}

}  // namespace eng::sdl
