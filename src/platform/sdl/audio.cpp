#include "platform/sdl/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/sdl/sdl_app.h"

namespace eng::sdl {

// ---- SilentAudio -------------------------------------------------------------------------------------------------

void SilentAudio::play(const void* source, const std::string& clip, bool loop, float) {
    sources_[source] = Playing{clip, loop};
}

void SilentAudio::stop(const void* source) { sources_.erase(source); }

void SilentAudio::oneShot(const std::string& clip, float) { oneShots_.push_back(clip); }

std::string SilentAudio::clipOf(const void* source) const {
    auto it = sources_.find(source);
    return it == sources_.end() ? std::string() : it->second.clip;
}

// ---- MixerAudio --------------------------------------------------------------------------------------------------

std::unique_ptr<MixerAudio> MixerAudio::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::~MixerAudio() {
    stopMusic();
    Mix_HaltChannel(-1);
    for (auto& [k, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::load(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    Engine* e = Engine::currentOrNull();
    auto path = e ? e->assets().soundPath(clip) : std::nullopt;
    if (!path) {
        Log::error("no sound clip \"" + clip + "\" to play");
    } else if (!(c = Mix_LoadWAV(path->string().c_str()))) {  // any format the mixer reads, Ogg Vorbis here
        Log::error("sound clip \"" + clip + "\" cannot be played: " + path->string() + ": " + Mix_GetError());
    }
    chunks_[clip] = c;
    return c;
}

int MixerAudio::start(Mix_Chunk* chunk, const void* owner, bool loop, float volume) {
    // Channels are handed out here, never by SDL_mixer, so owners_ always says who a channel belongs to.
    int ch = -1;
    for (int i = 0; i < kChannels && ch < 0; ++i)
        if (!Mix_Playing(i)) ch = i;
    if (ch < 0) {
        // All busy: take the channel of a one-shot (a looping source must keep sounding).
        for (int i = 0; i < kChannels && ch < 0; ++i)
            if (!owners_[std::size_t(i)]) ch = i;
        if (ch < 0) return -1;
        Mix_HaltChannel(ch);
    }
    Mix_Volume(ch, channelVolume(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return -1;
    if (paused_) Mix_Pause(ch);
    owners_[std::size_t(ch)] = owner;
    return ch;
}

bool MixerAudio::playMusic(const void* source, const std::string& clip, float volume) {
    Engine* e = Engine::currentOrNull();
    if (!e || e->assets().soundLength(clip) < kMusicSeconds) return false;
    auto path = e->assets().soundPath(clip);
    stopMusic();
    music_ = path ? Mix_LoadMUS(path->string().c_str()) : nullptr;
    if (!music_) {
        Log::error("music \"" + clip + "\" cannot be played: " + Mix_GetError());
        return true;
    }
    Mix_VolumeMusic(channelVolume(volume));
    if (Mix_PlayMusic(music_, -1) != 0) {
        stopMusic();
        return true;
    }
    if (paused_) Mix_PauseMusic();
    musicOwner_ = source;
    return true;
}

void MixerAudio::stopMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
    musicOwner_ = nullptr;
}

void MixerAudio::play(const void* source, const std::string& clip, bool loop, float volume) {
    stop(source);
    if (loop && playMusic(source, clip, volume)) return;
    if (Mix_Chunk* c = load(clip)) start(c, source, loop, volume);
}

void MixerAudio::stop(const void* source) {
    if (!source) return;
    if (source == musicOwner_) stopMusic();
    for (int i = 0; i < kChannels; ++i)
        if (owners_[std::size_t(i)] == source) {
            if (Mix_Playing(i)) Mix_HaltChannel(i);
            owners_[std::size_t(i)] = nullptr;
        }
}

void MixerAudio::oneShot(const std::string& clip, float volume) {
    if (Mix_Chunk* c = load(clip)) start(c, nullptr, false, volume);
}

void MixerAudio::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void MixerAudio::sceneEnded() {
    std::set<Mix_Chunk*> sounding;
    for (int i = 0; i < kChannels; ++i)
        if (Mix_Playing(i)) sounding.insert(Mix_GetChunk(i));
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        // a clip that failed to load stays known as such, so it is reported once
        if (it->second && !sounding.count(it->second)) {
            Mix_FreeChunk(it->second);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> MixerAudio::loadedClips() const {
    std::vector<std::string> out;
    for (auto& [clip, c] : chunks_)
        if (c) out.push_back(clip);
    return out;
}

bool MixerAudio::streaming(const void* source) const {
    return source && source == musicOwner_ && Mix_PlayingMusic();
}

int MixerAudio::channelVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * kHeadroom * MIX_MAX_VOLUME));
}

int MixerAudio::channelOf(const void* source) const {
    for (int i = 0; i < kChannels; ++i)
        if (owners_[std::size_t(i)] == source && source && Mix_Playing(i)) return i;
    return -1;
}

// ---- HeldAudio ---------------------------------------------------------------------------------------------------

void HeldAudio::release() {
    if (!held_) return;
    held_ = false;
    for (auto& a : asked_) {
        if (a.source) inner_->play(a.source, a.clip, a.loop, a.volume);
        else inner_->oneShot(a.clip, a.volume);
    }
    asked_.clear();
}

void HeldAudio::play(const void* source, const std::string& clip, bool loop, float volume) {
    if (!held_) return inner_->play(source, clip, loop, volume);
    stop(source);
    asked_.push_back({source, clip, loop, volume});
}

void HeldAudio::stop(const void* source) {
    if (!held_) return inner_->stop(source);
    if (source) std::erase_if(asked_, [source](const Asked& a) { return a.source == source; });
}

void HeldAudio::oneShot(const std::string& clip, float volume) {
    if (!held_) return inner_->oneShot(clip, volume);
    asked_.push_back({nullptr, clip, false, volume});
}

// ---- makeAudio ---------------------------------------------------------------------------------------------------

std::unique_ptr<AudioBackend> makeAudio() {
    std::string error;
    if (auto m = MixerAudio::open(error)) return m;
    Log::info("no sound device (" + error + "); playing silently");
    return std::make_unique<SilentAudio>();
}

}  // namespace eng::sdl
