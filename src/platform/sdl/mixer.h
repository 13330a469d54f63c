// Internal to the SDL audio backend: the game's own mixer. It decodes Ogg Vorbis itself and sums its voices for
// SDL's audio device. A general sound library would bring its MIDI synthesiser, tracker and codec libraries into
// every process (about 4 MB resident before a sound plays); the game needs one codec and a sum.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.h"

struct stb_vorbis;
struct _SDL_AudioStream;

namespace eng::sdl {

// A clip decoded whole: one channel (every sound of the game is mono) at the mixer's rate.
struct Clip {
    std::vector<float> frames;
    static Result<std::unique_ptr<Clip>> decode(const std::string& path);
};

// Music decoded as it plays, from its file held compressed in memory, round and round.
class MusicStream {
public:
    static Result<std::unique_ptr<MusicStream>> open(const std::string& path);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;
    // The next `count` frames at the mixer's rate, one channel; false once the file yields nothing more.
    bool read(float* out, int count);

private:
    MusicStream() = default;
    std::vector<unsigned char> file_;
    stb_vorbis* vorbis_ = nullptr;
    _SDL_AudioStream* convert_ = nullptr;  // the file's rate and channels to the mixer's
    int channels_ = 0;
    std::vector<float> decoded_;
};

// Sums voices and the music into interleaved stereo floats, clamped to full scale. It owns no clip and knows no
// device: the device's callback calls mix() while the device is locked against the game's calls. Clips are decoded
// and let go on the game's thread; the callback only decodes the music, a block at a time.
class Mixer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kBlock = 1024;  // the most frames one mix() call is asked for at a time
    // A stopped clip or piece of music fades out over this many frames (about 6 ms) instead of stopping dead,
    // which clicks. The fade is a copy of what would have come next, so the voice and the clip are free at once.
    static constexpr int kFadeFrames = 256;

    explicit Mixer(int voices);
    int voices() const { return int(voices_.size()); }
    void play(int voice, const Clip* clip, bool loop, float gain);
    void halt(int voice);
    bool playing(int voice) const { return voice_(voice).clip != nullptr; }
    const Clip* clipOn(int voice) const { return voice_(voice).clip; }
    // Both hand back the music that played before, to be let go outside the device's lock.
    std::unique_ptr<MusicStream> playMusic(std::unique_ptr<MusicStream> music, float gain);
    std::unique_ptr<MusicStream> haltMusic();
    bool musicPlaying() const { return music_ && !musicEnded_; }
    // Paused, the mix is silence and nothing moves on.
    void setPaused(bool paused) {
        paused_ = paused;
        fadeLength_ = fadeLeft_ = 0;
    }
    // Paused once the whole mix has died away over `frames` (the voices and the music go on meanwhile). A fade
    // under way keeps its own end.
    void fadeOut(int frames);
    bool paused() const { return paused_; }  // silent now: paused, any fade done
    void mix(float* stereo, int frames);

private:
    struct Voice {
        const Clip* clip = nullptr;
        std::size_t at = 0;
        bool loop = false;
        float gain = 0;
    };
    struct Fade {
        std::vector<float> frames = std::vector<float>(std::size_t(kFadeFrames));
        int length = 0, at = 0;  // done when at == length
        float gain = 0;
    };
    // Voice numbers come from the caller: a wrong one is the caller's fault, caught in debug builds.
    const Voice& voice_(int v) const {
        assert(v >= 0 && std::size_t(v) < voices_.size());
        return voices_[std::size_t(v)];
    }
    Voice& voice_(int v) {
        assert(v >= 0 && std::size_t(v) < voices_.size());
        return voices_[std::size_t(v)];
    }
    void fadeMusic();
    std::vector<Voice> voices_;
    std::vector<Fade> fades_;  // one per voice, and the music's last
    std::unique_ptr<MusicStream> music_;
    float musicGain_ = 0;
    bool musicEnded_ = false;
    bool paused_ = false;
    int fadeLength_ = 0, fadeLeft_ = 0;  // the fade to a pause: none when fadeLength_ is 0
    std::vector<float> sum_, musicFrames_;
};

}  // namespace eng::sdl
