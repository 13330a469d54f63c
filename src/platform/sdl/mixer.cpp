// The game's mixer: clips decoded whole, music decoded as it plays, and the voices summed with their fades.
#include "platform/sdl/mixer.h"

#include "platform/services/files.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace eng::sdl {

namespace {

// Everything is mixed as one channel at the mixer's rate; SDL converts whatever a file has.
SDL_AudioStream* toMixer(SDL_AudioFormat from, int channels, int rate) {
    // Floats come out whatever goes in, so clips and music can be summed directly. The caller owns
    // the stream and has to check it for null.
    return SDL_NewAudioStream(from, Uint8(channels), rate, AUDIO_F32SYS, 1, Mixer::kRate);
}

}  // namespace

// ---- Clip --------------------------------------------------------------------------------------------------------

Result<std::unique_ptr<Clip>> Clip::decode(const std::string& path) {
    auto file = readFileSafely(path, readLimit::sound);
    if (!file) {
        return fail(file.error());
    }
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    // frames counts samples per channel, so pcm holds frames * channels shorts.
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(file->data()),
                                                int(file->size()), &channels, &rate, &pcm);
    std::string().swap(*file);  // the compressed bytes are not needed once decoded
    // The decoder allocates with malloc, hence free. Taking hold before the checks frees the
    // samples on every return.
    std::unique_ptr<short, decltype(&std::free)> hold(pcm, &std::free);
    if (frames < 0 || !pcm || channels < 1) {
        return fail("not an Ogg Vorbis file that can be read");
    }
    std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> s(toMixer(AUDIO_S16SYS, channels, rate),
                                                                        &SDL_FreeAudioStream);
    // The resampler keeps back the last few frames it was given, even flushed: silence after the clip pushes them
    // out, and the clip is cut back to its own length.
    const std::vector<short> tail(std::size_t(Mixer::kBlock) * std::size_t(channels), 0);
    if (!s || SDL_AudioStreamPut(s.get(), pcm, frames * channels * int(sizeof(short))) != 0 ||
        SDL_AudioStreamPut(s.get(), tail.data(), int(tail.size() * sizeof(short))) != 0 ||
        SDL_AudioStreamFlush(s.get()) != 0) {
        return fail(SDL_GetError());
    }
    auto clip = std::make_unique<Clip>();
    // The stream counts in bytes, and its output is one float per frame.
    clip->frames.resize(std::size_t(SDL_AudioStreamAvailable(s.get())) / sizeof(float));
    const int bytes = int(clip->frames.size() * sizeof(float));
    if (SDL_AudioStreamGet(s.get(), clip->frames.data(), bytes) != bytes) {
        return fail(SDL_GetError());
    }
    // One second recorded at 22050 Hz is cut to exactly Mixer::kRate floats. The min keeps the
    // clip from being padded out if the converter gave fewer.
    clip->frames.resize(std::min(clip->frames.size(), std::size_t(std::llround(double(frames) * Mixer::kRate / rate))));
    return clip;
}

// ---- MusicStream -------------------------------------------------------------------------------------------------

Result<std::unique_ptr<MusicStream>> MusicStream::open(const std::string& path) {
    std::unique_ptr<MusicStream> m(new MusicStream());
    {
        auto file = readFileSafely(path, readLimit::sound);
        if (!file) {
            return fail(file.error());
        }
        m->file_.assign(file->begin(), file->end());
    }
    int err = 0;
    // The decoder reads from file_ as it goes instead of copying it, so file_ must stay unchanged
    // until vorbis_ is closed.
    m->vorbis_ = stb_vorbis_open_memory(m->file_.data(), int(m->file_.size()), &err, nullptr);
    if (!m->vorbis_) {
        return fail("not an Ogg Vorbis file (error " + std::to_string(err) + ")");
    }
    const stb_vorbis_info info = stb_vorbis_get_info(m->vorbis_);
    m->channels_ = info.channels;
    m->convert_ = toMixer(AUDIO_F32SYS, info.channels, int(info.sample_rate));
    if (!m->convert_) {
        return fail(SDL_GetError());
    }
    m->decoded_.resize(std::size_t(Mixer::kBlock) * std::size_t(info.channels));
    return m;
}

// open can fail half-way and drop the object, so either pointer may still be null.
MusicStream::~MusicStream() {
    if (convert_) SDL_FreeAudioStream(convert_);
    if (vorbis_) stb_vorbis_close(vorbis_);
}

// Decodes a block at a time until the converter holds count mono floats. What is left over stays
// there for the next call, so reads of any size join up.
bool MusicStream::read(float* out, int count) {
    const int want = count * int(sizeof(float));
    bool fromStart = false;  // a file that yields nothing right after going back to its start is done
    while (SDL_AudioStreamAvailable(convert_) < want) {
        // The size passed is in floats, but n comes back per channel: a full stereo buffer gives n
        // = kBlock, and 2 * n floats are put into the converter.
        const int n = stb_vorbis_get_samples_float_interleaved(vorbis_, channels_, decoded_.data(),
                                                               int(decoded_.size()));
        if (n > 0) {
            fromStart = false;
            if (SDL_AudioStreamPut(convert_, decoded_.data(), n * channels_ * int(sizeof(float))) != 0) return false;
            continue;
        }
        // The end: round again. The converter keeps its state across the seam, so the loop is seamless.
        if (fromStart || !stb_vorbis_seek_start(vorbis_)) return false;
        fromStart = true;
    }
    return SDL_AudioStreamGet(convert_, out, want) == want;
}

// ---- Mixer -------------------------------------------------------------------------------------------------------

Mixer::Mixer(int voices)
    : voices_(std::size_t(voices)), fades_(std::size_t(voices) + 1), sum_(std::size_t(kBlock)),
      musicFrames_(std::size_t(kBlock)) {}

void Mixer::play(int voice, const Clip* clip, bool loop, float gain) {
    // The clip is borrowed and must outlive its playing. An empty one is treated as none: looping
    // it would keep mix() in its inner loop for ever, with runs of 0 samples.
    voice_(voice) = Voice{clip && !clip->frames.empty() ? clip : nullptr, 0, loop, gain};
}

void Mixer::halt(int voice) {
    Voice& v = voice_(voice);
    Fade& f = fades_[std::size_t(voice)];
    f.length = f.at = 0;
    // The samples are copied, so the fade does not need the clip afterwards. While paused nothing
    // is heard, so there is nothing to fade.
    if (v.clip && !paused_) {
        // What the voice would have played next, to be faded out by mix().
        const auto& src = v.clip->frames;
        std::size_t at = v.at;
        // A clip that does not loop may end first: with 10 samples left the fade is 10 long.
        while (f.length < kFadeFrames && at < src.size()) {
            f.frames[std::size_t(f.length++)] = src[at++];
            if (at == src.size() && v.loop) at = 0;
        }
        f.gain = v.gain;
    }
    v = Voice{};
}

void Mixer::fadeMusic() {
    // The slot after those of the voices is the music's.
    Fade& f = fades_.back();
    f.length = f.at = 0;
    if (!musicPlaying() || paused_) return;
    // Reading the tail moves the stream on by kFadeFrames, so music played again later resumes
    // after it. If the read fails the length stays 0 and there is no tail.
    if (music_->read(f.frames.data(), kFadeFrames)) f.length = kFadeFrames;
    f.gain = musicGain_;
}

std::unique_ptr<MusicStream> Mixer::playMusic(std::unique_ptr<MusicStream> music, float gain) {
    // Has to come before the swap, as it reads from the outgoing stream at the outgoing gain. The
    // old stream is then returned, so the caller decides where it is destroyed.
    fadeMusic();
    std::swap(music, music_);
    musicGain_ = gain;
    musicEnded_ = false;
    return music;
}

std::unique_ptr<MusicStream> Mixer::haltMusic() {
    fadeMusic();
    musicEnded_ = false;
    return std::move(music_);
}

void Mixer::fadeOut(int frames) {
    // A second request during a fade is ignored, so it neither restarts nor lengthens it.
    if (paused_ || fadeLength_ > 0) return;
    if (frames <= 0) paused_ = true;
    else fadeLength_ = fadeLeft_ = frames;
}

void Mixer::mix(float* stereo, int frames) {
    // sum_ and musicFrames_ hold one block, so longer requests are split. stereo moves two floats
    // for each frame.
    for (; frames > kBlock; frames -= kBlock, stereo += 2 * kBlock) mix(stereo, kBlock);
    const std::size_t n = std::size_t(std::max(frames, 0));
    // Returning here leaves every position where it was, so the voices, tails and music can carry
    // on from the same sample.
    if (paused_) {
        std::fill(stereo, stereo + 2 * n, 0.0f);
        return;
    }
    std::fill(sum_.begin(), sum_.begin() + std::ptrdiff_t(n), 0.0f);
    for (Voice& v : voices_) {
        for (std::size_t i = 0; i < n && v.clip;) {
            // A run stops at the end of the clip, so a loop can wrap inside a block: with n = 256
            // and 100 samples left of a looping clip of 300, the runs are 100 and 156.
            const std::size_t run = std::min(n - i, v.clip->frames.size() - v.at);
            const float* src = v.clip->frames.data() + v.at;
            for (std::size_t k = 0; k < run; ++k) sum_[i + k] += src[k] * v.gain;
            i += run;
            v.at += run;
            if (v.at == v.clip->frames.size()) {
                if (v.loop) v.at = 0;
                else v = Voice{};
            }
        }
    }
    // Each tail starts at full level, so it joins on to what was playing, then falls in a line: a
    // length of 4 gives factors 1, 0.75, 0.5 and 0.25. f.at carries the ramp over to the next
    // block.
    for (Fade& f : fades_) {
        for (std::size_t i = 0; i < n && f.at < f.length; ++i, ++f.at)
            sum_[i] += f.frames[std::size_t(f.at)] * f.gain * float(f.length - f.at) / float(f.length);
    }
    if (musicPlaying()) {
        if (music_->read(musicFrames_.data(), int(n))) {
            for (std::size_t i = 0; i < n; ++i) sum_[i] += musicFrames_[i] * musicGain_;
        } else {
            musicEnded_ = true;  // let go by the game's thread, never here
        }
    }
    if (fadeLength_ > 0) {
        // The same ramp over the whole mix. If it ends inside a block, the frames after it are
        // multiplied by 0, and the mixer pauses once the block is done.
        for (std::size_t i = 0; i < n; ++i) {
            sum_[i] *= float(fadeLeft_) / float(fadeLength_);
            if (fadeLeft_ > 0) --fadeLeft_;
        }
        if (fadeLeft_ == 0) {
            fadeLength_ = 0;
            paused_ = true;
        }
    }
    // Voices added together can go beyond full scale, so the sum is clamped before it is copied to
    // both channels.
    for (std::size_t i = 0; i < n; ++i) stereo[2 * i] = stereo[2 * i + 1] = std::clamp(sum_[i], -1.0f, 1.0f);
}

}  // namespace eng::sdl
