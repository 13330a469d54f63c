// Sound that never hurts: the whole playthrough, played on a silent backend that writes down every sound it is
// asked for and when, then mixed the way the real mixer mixes (each clip at its channel volume, summed, clamped
// to 16 bits). Not one sample of the mix may reach full scale.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/config.h"
#include "game/install.h"
#include "platform/engine.h"
#include "platform/sdl/audio.h"
#include "platform/session.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

// What the game asked to hear, on the game's clock.
class RecordingAudio : public eng::AudioBackend {
public:
    struct Voice {
        std::string clip;
        bool loop = false;
        float volume = 1;
        double start = 0, stop = 1e9;
        const void* source = nullptr;
    };
    std::vector<Voice> voices;
    double end = 0;

    void play(const void* source, const std::string& clip, bool loop, float volume) override {
        stop(source);
        voices.push_back({clip, loop, volume, now(), 1e9, source});
    }
    void stop(const void* source) override {
        for (auto& v : voices)
            if (v.source == source && v.stop > now()) v.stop = now();
    }
    void oneShot(const std::string& clip, float volume) override {
        voices.push_back({clip, false, volume, now(), 1e9, nullptr});
    }
    void setPaused(bool) override {}

private:
    double now() {
        auto* e = eng::Engine::currentOrNull();
        double t = e ? e->time() : 0;
        end = std::max(end, t);
        return t;
    }
};

struct Mixdown {
    long long samples = 0, fullScale = 0;
    int peak = 0;
};

// Decoded the way the game's mixer decodes them: device format, 16-bit stereo.
Mixdown mix(const RecordingAudio& rec, eng::Engine& e) {
    std::map<std::string, Mix_Chunk*> chunks;
    const std::size_t frames = std::size_t((rec.end + 3) * kRate);
    std::vector<int> sum(frames * 2, 0);
    for (const auto& v : rec.voices) {
        auto it = chunks.find(v.clip);
        if (it == chunks.end()) {
            auto path = e.assets().soundPath(v.clip);
            it = chunks.emplace(v.clip, path ? Mix_LoadWAV(path->string().c_str()) : nullptr).first;
        }
        Mix_Chunk* c = it->second;
        if (!c) continue;
        const auto* pcm = reinterpret_cast<const Sint16*>(c->abuf);
        const std::size_t len = c->alen / 4;  // stereo frames
        const int vol = eng::sdl::MixerAudio::channelVolume(v.volume);
        const std::size_t first = std::size_t(v.start * kRate);
        const std::size_t last = std::min(frames, std::size_t(std::min(v.stop, rec.end) * kRate));
        for (std::size_t f = first, i = 0; f < last; ++f, ++i) {
            if (i == len) {
                if (!v.loop) break;
                i = 0;
            }
            sum[2 * f] += pcm[2 * i] * vol / MIX_MAX_VOLUME;
            sum[2 * f + 1] += pcm[2 * i + 1] * vol / MIX_MAX_VOLUME;
        }
    }
    for (auto& [k, c] : chunks)
        if (c) Mix_FreeChunk(c);
    Mixdown m;
    for (int s : sum) {
        const int clamped = std::clamp(s, -32768, 32767);
        m.peak = std::max(m.peak, std::abs(clamped));
        if (clamped >= 32767 || clamped <= -32767) ++m.fullScale;
    }
    m.samples = (long long)sum.size();
    return m;
}

TEST(Mixdown, TheWholePlaythroughNeverReachesFullScale) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0)
        GTEST_SKIP() << "no audio driver to decode with: " << SDL_GetError();

    RecordingAudio rec;
    eng::SessionOptions opt;
    opt.engine = game::engineConfig();
    opt.script = fs::path(DOLLCAKE_SOURCE_DIR) / "sessions" / "full-playthrough.session";
    opt.shotsDir = fs::temp_directory_path();
    opt.setupGame = [&](eng::Engine& e) {
        game::install(e);
        e.setAudioBackend(&rec);
    };
    opt.adsControl = [](eng::Engine& e) { return game::adsControl(e); };
    opt.screenshot = [](eng::Engine&, const fs::path&, std::string&) { return true; };
    std::ostringstream out;
    ASSERT_EQ(eng::runSession(opt, out), 0) << out.str();
    ASSERT_GT(rec.voices.size(), 50u) << "the playthrough made almost no sound: nothing was measured";

    // The session's engine is gone; the asset catalogue of a fresh one finds the same clips.
    eng::Engine e(game::engineConfig());
    Mixdown m = mix(rec, e);
    RecordProperty("peak", m.peak);
    std::printf("%zu sounds over %.0f s; peak %d of 32767; %lld samples at full scale\n", rec.voices.size(), rec.end,
                m.peak, m.fullScale);
    EXPECT_EQ(m.fullScale, 0) << "the mix clips";
    EXPECT_GT(m.peak, 3000) << "so quiet it measures nothing";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
