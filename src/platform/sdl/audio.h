// Internal to the SDL backends: the two audio backends behind eng::sdl::makeAudio(), and the browser's hold.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/services/assets.h"
#include "platform/services/audio_backend.h"
#include "platform/sdl/mixer.h"


union SDL_Event;

namespace eng::sdl {

// No device (CI, a machine without sound): nothing is heard, but what would play is tracked, so tests can
// see it. The engine keeps each source's own state (playing, ended) either way.
class SilentAudio : public AudioBackend {
public:
    void play(const void* source, const std::string& clip, bool loop, float volume) override;
    void stop(const void* source) override;
    void oneShot(const std::string& clip, float volume) override;
    void setPaused(bool paused) override { paused_ = paused; }

    bool paused() const { return paused_; }
    bool sounding(const void* source) const { return sources_.count(source) > 0; }
    std::string clipOf(const void* source) const;
    const std::vector<std::string>& oneShots() const { return oneShots_; }

private:
    struct Playing { std::string clip; bool loop; };
    std::map<const void*, Playing> sources_;
    std::vector<std::string> oneShots_;
    bool paused_ = false;
};

// The game's mixer on SDL's audio device: every source and one-shot on a voice of its own, clips decoded on first
// use and let go when a scene ends and nothing plays them. Music (a looping clip of kMusicSeconds or more) is
// streamed from its file instead: decoded whole it would take tens of megabytes and a long pause; one piece of
// music plays at a time.
class MixerAudio : public AudioBackend {
public:
    // Clips are looked up in `assets` (the engine's, which outlives the mixer).
    static Result<std::unique_ptr<MixerAudio>> open(const Assets& assets);
    // No device: the mix is pulled with pull(), as a device would, on the caller's clock.
    static std::unique_ptr<MixerAudio> withoutDevice(const Assets& assets);
    ~MixerAudio() override;
    void play(const void* source, const std::string& clip, bool loop, float volume) override;
    void stop(const void* source) override;
    void oneShot(const std::string& clip, float volume) override;
    void setPaused(bool paused) override;
    void fadeOut(double seconds) override;
    // Paused and died away: the device may be paused too (pauseDevice) until the sound is wanted again.
    bool silent() const;
    void sceneEnded() override;
    // Follows the default device: one unplugged (or gone quiet) is closed and the default opened again, and so is
    // the one in use when another has become the default. What plays goes on where it was.
    void update() override;
    // Nobody sees the game: the device stops asking for sound, so the mixer does not run, until resumed.
    void pauseDevice(bool paused);
    bool devicePaused() const;

    unsigned device() const { return device_; }  // SDL_AudioDeviceID; 0 without a device
    // The name of the system's default output device now ("" when the system does not say): SDL's answer, or a
    // test's stand-in for a system whose default changes.
    static inline std::string (*defaultDevice)() = nullptr;
    int channelOf(const void* source) const;  // -1 when the source sounds nowhere
    bool streaming(const void* source) const;  // the source's music is what streams now
    std::vector<std::string> loadedClips() const;  // clips held decoded in memory
    // The next frames of the mix, interleaved stereo at Mixer::kRate: what the device is handed.
    void pull(float* stereo, int frames);
    static constexpr int kChannels = 24;
    static constexpr double kMusicSeconds = 20;
    // Every sound plays this much below its own level, so the loudest moments of the game (mixer, music and
    // sparkles at once) add up to less than full scale: the mix never clips. Measured on the full playthrough
    // (tests/platform/sdl/mixdown_test.cpp).
    static constexpr float kHeadroom = 0.5f;
    // The gain a source of this volume plays at, on a voice or as the streamed music.
    static float gain(float volume);

private:
    explicit MixerAudio(const Assets& assets) : assets_(assets), mixer_(kChannels) {}
    class Lock;
    const Clip* load(const std::string& clip);
    int start(const Clip* clip, const void* owner, bool loop, float volume);
    bool playMusic(const void* source, const std::string& clip, float volume);
    void stopMusic();
    Result<> openDevice();
    void reopenDevice(const char* why);
    static std::string defaultDeviceName();
    static int watchDevices(void* self, SDL_Event* event);
    const Assets& assets_;
    unsigned device_ = 0;  // SDL_AudioDeviceID; 0 without a device
    bool deviceHeld_ = false;     // pauseDevice(true) holds until pauseDevice(false), across a reopen
    bool followsDevice_ = false;  // opened on a device (not withoutDevice()): reopens it when it goes
    std::string deviceName_;      // the default device's name when it was opened ("" when the system gives none)
    // Set by SDL's thread that sees devices come and go.
    std::atomic<unsigned> removed_{0};  // the last device removed
    std::atomic<bool> devicesChanged_{false};
    Mixer mixer_;
    std::map<std::string, std::unique_ptr<Clip>> clips_;  // null: cannot be decoded, reported once
    const void* musicOwner_ = nullptr;
    std::vector<const void*> owners_ = std::vector<const void*>(kChannels, nullptr);
};

// Holds what is asked of the sound until release(), then passes it on and gets out of the way. The browser's
// first frame must not wait for a clip to be decoded: a sound asked for before then starts a frame or two later.
class HeldAudio : public AudioBackend {
public:
    explicit HeldAudio(std::unique_ptr<AudioBackend> inner) : inner_(std::move(inner)) {}
    // The backend made only at release(): in a browser, making the page's sound device costs tens of milliseconds
    // that the first frame would otherwise wait for.
    explicit HeldAudio(std::function<std::unique_ptr<AudioBackend>()> open) : open_(std::move(open)) {}
    void release();
    bool held() const { return held_; }
    AudioBackend* inner() { return inner_.get(); }  // null until release() when made then
    void play(const void* source, const std::string& clip, bool loop, float volume) override;
    void stop(const void* source) override;
    void oneShot(const std::string& clip, float volume) override;
    void setPaused(bool paused) override {
        paused_ = paused;
        if (inner_) inner_->setPaused(paused);
    }
    void fadeOut(double seconds) override {
        paused_ = true;
        if (inner_) inner_->fadeOut(seconds);
    }
    void sceneEnded() override {
        if (inner_) inner_->sceneEnded();
    }
    void update() override {
        if (inner_) inner_->update();
    }

private:
    struct Asked { const void* source; std::string clip; bool loop; float volume; };
    std::function<std::unique_ptr<AudioBackend>()> open_;
    bool paused_ = false;
    std::unique_ptr<AudioBackend> inner_;
    std::vector<Asked> asked_;  // in the order asked; a null source is a one-shot
    bool held_ = true;
};

}  // namespace eng::sdl
