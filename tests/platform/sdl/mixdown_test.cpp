// Sound that never hurts: the whole playthrough, played on a backend that writes down every sound it is asked for
// and when, then played again into the game's own mixer at those times. Not one sample of the mix may reach full
// scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/config.h"
#include "game/install.h"
#include "platform/engine/engine.h"
#include "platform/sdl/audio.h"
#include "platform/session/session.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// What the game asked to hear, on the game's clock, in order.
class RecordingAudio : public eng::AudioBackend {
public:
    struct Call {
        double at = 0;
        const void* source = nullptr;  // null: a one-shot
        std::string clip;              // empty: a stop
        bool loop = false;
        float volume = 1;
    };
    std::vector<Call> calls;
    double end = 0;

    void play(const void* source, const std::string& clip, bool loop, float volume) override {
        calls.push_back({now(), source, clip, loop, volume});
    }
    void stop(const void* source) override { calls.push_back({now(), source, {}, false, 0}); }
    void oneShot(const std::string& clip, float volume) override {
        calls.push_back({now(), nullptr, clip, false, volume});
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
    float peak = 0;
};

// The calls played again into the game's own mixer at their times, its output pulled as the device pulls it.
Mixdown mix(const RecordingAudio& rec, const eng::Assets& assets) {
    auto audio = eng::sdl::MixerAudio::withoutDevice(assets);
    constexpr int kRate = eng::sdl::Mixer::kRate;
    std::vector<float> block(2 * eng::sdl::Mixer::kBlock);
    Mixdown m;
    long long done = 0;
    auto until = [&](double t) {
        for (const long long target = (long long)(t * kRate); done < target;) {
            const int n = int(std::min<long long>(eng::sdl::Mixer::kBlock, target - done));
            audio->pull(block.data(), n);
            for (int i = 0; i < 2 * n; ++i) {
                const float v = std::abs(block[std::size_t(i)]);
                m.peak = std::max(m.peak, v);
                m.fullScale += v >= 1.0f;
            }
            m.samples += 2 * n;
            done += n;
        }
    };
    for (const auto& c : rec.calls) {
        until(c.at);
        if (!c.source) audio->oneShot(c.clip, c.volume);
        else if (c.clip.empty()) audio->stop(c.source);
        else audio->play(c.source, c.clip, c.loop, c.volume);
    }
    until(rec.end + 3);
    return m;
}

TEST(Mixdown, TheWholePlaythroughNeverReachesFullScale) {
    RecordingAudio rec;
    eng::SessionOptions opt;
    opt.engine = game::engineConfig();
    opt.script = fs::path(DOLLCAKE_SOURCE_DIR) / "sessions" / "full-playthrough.session";
    testsupport::TempDir shots("mixdown");
    opt.shotsDir = shots.path();
    opt.setupGame = [&](eng::Engine& e) {
        game::install(e);
        e.setAudioBackend(&rec);
    };
    opt.adsControl = [](eng::Engine& e) { return game::adsControl(e); };
    opt.screenshot = [](eng::Engine&, const fs::path&) { return eng::ok(); };
    std::ostringstream out;
    ASSERT_EQ(eng::runSession(opt, out), 0) << out.str();
    ASSERT_GT(rec.calls.size(), 50u) << "the playthrough made almost no sound: nothing was measured";

    // The session's engine is gone; the asset catalogue of a fresh one finds the same clips.
    eng::Engine e(game::engineConfig());
    eng::Log::clear();
    Mixdown m = mix(rec, e.assets());
    for (const char* fault : {"sound clip", "no sound clip", "music"})
        EXPECT_EQ(testsupport::loggedCount(fault), 0) << "every sound asked for plays: " << fault;
    RecordProperty("peak", std::to_string(m.peak));
    std::printf("%zu calls over %.0f s; peak %.3f of full scale; %lld samples at full scale\n", rec.calls.size(),
                rec.end, m.peak, m.fullScale);
    EXPECT_EQ(m.fullScale, 0) << "the mix clips";
    EXPECT_GT(m.peak, 0.1f) << "so quiet it measures nothing";
}

}  // namespace
