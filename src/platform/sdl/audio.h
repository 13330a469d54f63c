// Internal to the SDL backends: the two audio backends behind eng::sdl::makeAudio().
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services.h"

struct Mix_Chunk;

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

// SDL_mixer: every source and one-shot on a channel of its own; clips loaded on first use and kept.
class MixerAudio : public AudioBackend {
public:
    static std::unique_ptr<MixerAudio> open(std::string& error);
    ~MixerAudio() override;
    void play(const void* source, const std::string& clip, bool loop, float volume) override;
    void stop(const void* source) override;
    void oneShot(const std::string& clip, float volume) override;
    void setPaused(bool paused) override;

    int channelOf(const void* source) const;  // -1 when the source sounds nowhere
    bool paused() const { return paused_; }
    static constexpr int kChannels = 24;

private:
    MixerAudio() = default;
    Mix_Chunk* load(const std::string& clip);
    int start(Mix_Chunk* chunk, const void* owner, bool loop, float volume);
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<const void*> owners_ = std::vector<const void*>(kChannels, nullptr);
    bool paused_ = false;
};

}  // namespace eng::sdl
