// The mixer's sum, sample by sample, and the decoder's output against the files the game ships.
#include "platform/sdl/mixer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/engine/engine.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using eng::sdl::Clip;
using eng::sdl::Mixer;
using eng::sdl::MusicStream;

namespace {

Clip clipOf(std::vector<float> frames) {
    Clip c;
    c.frames = std::move(frames);
    return c;
}

// The left channel of the next `frames` frames (mono sources: the right is the same, checked alongside).
std::vector<float> pull(Mixer& m, int frames) {
    std::vector<float> out(std::size_t(frames) * 2, 7.0f);
    m.mix(out.data(), frames);
    std::vector<float> left;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
        left.push_back(out[i]);
    }
    return left;
}

TEST(MixerSum, VoicesAddAtTheirGainsEndOrLoopAndClampAtFullScale) {
    const Clip ramp = clipOf({0.1f, 0.2f, 0.3f});
    const Clip loud = clipOf({0.9f, 0.9f, -0.9f, -0.9f, -0.9f});
    struct Case {
        const char* what;
        const Clip* a;
        bool loopA;
        float gainA;
        const Clip* b;
        std::vector<float> want;
    } cases[] = {
        {"a one-shot, then silence", &ramp, false, 1.0f, nullptr, {0.1f, 0.2f, 0.3f, 0, 0, 0}},
        {"at half gain", &ramp, false, 0.5f, nullptr, {0.05f, 0.1f, 0.15f, 0, 0, 0}},
        {"a loop comes round", &ramp, true, 1.0f, nullptr, {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f}},
        {"two voices sum", &ramp, false, 1.0f, &loud, {1.0f, 1.0f, -0.6f, -0.9f, -0.9f, 0}},
    };
    for (const auto& c : cases) {
        Mixer m(2);
        m.play(0, c.a, c.loopA, c.gainA);
        if (c.b) m.play(1, c.b, false, 1.0f);
        const auto got = pull(m, int(c.want.size()));
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6f) << c.what << ", frame " << i;
        EXPECT_EQ(m.playing(0), c.loopA) << c.what << ": a one-shot leaves its voice at its end";
        EXPECT_FALSE(m.playing(1)) << c.what;
    }
}

// Paused, the mix is silent and the clip waits where it was; a block longer than the mixer's own is mixed whole.
TEST(MixerSum, PausingHoldsTheClipWhereItIs) {
    std::vector<float> frames(Mixer::kBlock * 3);
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = float(i % 100) / 1000.0f;
    const Clip c = clipOf(frames);
    Mixer m(1);
    m.play(0, &c, false, 1.0f);
    auto first = pull(m, 10);
    m.setPaused(true);
    for (float v : pull(m, 500)) ASSERT_EQ(v, 0.0f);
    m.setPaused(false);
    auto rest = pull(m, int(frames.size()) - 10 + 5);  // across several blocks, past the end
    first.insert(first.end(), rest.begin(), rest.end());
    for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(first[i], frames[i]) << "frame " << i;
    for (std::size_t i = frames.size(); i < first.size(); ++i) EXPECT_EQ(first[i], 0.0f);
    EXPECT_FALSE(m.playing(0));
}

// A rest's fade: the whole mix dies away evenly over the fade's length, across blocks, while the clip goes on;
// then it is paused. Asked again meanwhile, the fade keeps its end; resumed, the sound is back at once.
TEST(MixerSum, AFadeToAPauseDiesAwayEvenlyAndComesBackAtOnce) {
    const Clip steady = clipOf(std::vector<float>(100, 0.8f));
    const int length = 3000;  // not a whole number of blocks
    Mixer m(1);
    m.play(0, &steady, true, 1.0f);
    pull(m, 10);
    m.fadeOut(length);
    std::vector<float> out = pull(m, 1000);
    m.fadeOut(length * 10);  // a second ask does not stretch it
    for (float v : pull(m, 3000)) out.push_back(v);
    EXPECT_NEAR(out[0], 0.8f, 1e-6f);
    for (int i = 1; i < length; ++i) {
        ASSERT_LE(out[std::size_t(i)], out[std::size_t(i) - 1]) << "frame " << i;
        ASSERT_LE(out[std::size_t(i) - 1] - out[std::size_t(i)], 0.8f / float(length) + 1e-6f) << "a step at frame " << i;
    }
    EXPECT_GT(out[std::size_t(length) / 2], 0.3f) << "halfway, half the level";
    for (std::size_t i = std::size_t(length); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "frame " << i;
    EXPECT_TRUE(m.paused());
    EXPECT_TRUE(m.playing(0)) << "paused, not stopped";
    m.setPaused(false);
    for (float v : pull(m, 10)) EXPECT_EQ(v, 0.8f);

    Mixer midway(1);
    midway.play(0, &steady, true, 1.0f);
    midway.fadeOut(length);
    pull(midway, length / 2);
    EXPECT_FALSE(midway.paused());
    midway.setPaused(false);
    for (float v : pull(midway, length)) ASSERT_EQ(v, 0.8f) << "resumed mid-fade: full level, no fade left";
}

fs::path sound(const std::string& name) { return fs::path(DOLLCAKE_GEN_DIR) / "sounds" / (name + ".ogg"); }

// A stop never clicks: what would have come next fades out over a few milliseconds, each sample a little below
// the one before, and the voice is free at once. Paused, there is nothing to fade.
TEST(MixerSum, AStopFadesOutInAFewMillisecondsWithoutAStep) {
    const Clip steady = clipOf(std::vector<float>(100, 0.8f));
    const int fade = Mixer::kFadeFrames;
    static_assert(Mixer::kFadeFrames <= Mixer::kRate / 100, "a fade of a few milliseconds");
    Mixer m(2);
    m.play(0, &steady, true, 1.0f);
    pull(m, 50);
    m.halt(0);
    EXPECT_FALSE(m.playing(0)) << "the voice is free at once";
    m.play(0, &steady, false, 0.0f);  // and can be taken again while the old clip fades
    const auto out = pull(m, fade + 20);
    EXPECT_NEAR(out[0], 0.8f, 0.8f / float(fade) + 1e-6f);
    for (int i = 1; i < fade + 20; ++i) {
        EXPECT_LE(out[std::size_t(i)], out[std::size_t(i) - 1]) << "frame " << i;
        EXPECT_LE(out[std::size_t(i) - 1] - out[std::size_t(i)], 0.8f / float(fade) + 1e-6f) << "a step at frame " << i;
    }
    for (int i = fade; i < fade + 20; ++i) EXPECT_EQ(out[std::size_t(i)], 0.0f) << "silent after the fade, frame " << i;

    // The music too, and the stream is handed back at once.
    auto music = MusicStream::open(sound("Bg_Sound1").string());
    ASSERT_TRUE(music) << music.error();
    Mixer withMusic(1);
    withMusic.playMusic(std::move(*music), 1.0f);
    const auto before = pull(withMusic, 4410);
    EXPECT_NE(withMusic.haltMusic(), nullptr);
    const auto after = pull(withMusic, fade + 20);
    EXPECT_LE(std::abs(after[0] - before.back()), 0.05f) << "no step where the music stops";
    float peak = 0;
    for (float v : before) peak = std::max(peak, std::abs(v));
    for (int i = 0; i < fade; ++i)
        EXPECT_LE(std::abs(after[std::size_t(i)]), peak * float(fade - i) / float(fade) + 1e-6f) << "frame " << i;
    for (int i = fade; i < fade + 20; ++i) EXPECT_EQ(after[std::size_t(i)], 0.0f);

    Mixer paused(1);
    paused.play(0, &steady, true, 1.0f);
    paused.setPaused(true);
    paused.halt(0);
    paused.setPaused(false);
    for (float v : pull(paused, 10)) EXPECT_EQ(v, 0.0f) << "stopped while paused: nothing comes back";
}

// Clips come out at the mixer's rate whatever their own: a 22,050 Hz file is twice as many frames, same length.
TEST(MixerDecode, ClipsComeAtTheMixersRate) {
    for (const char* name : {"Click_S", "Bg_Sound1"}) {
        auto c = Clip::decode(sound(name).string());
        ASSERT_TRUE(c) << name << ": " << c.error();
        auto m = MusicStream::open(sound(name).string());
        ASSERT_TRUE(m) << name << ": " << m.error();
        float peak = 0;
        for (float v : (*c)->frames) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05f) << name << " decodes to silence";
        // The same file streamed gives the same sound, frame for frame near enough (one converter, in pieces).
        std::vector<float> streamed(4096);
        ASSERT_TRUE((*m)->read(streamed.data(), int(streamed.size())));
        double diff = 0;
        for (std::size_t i = 0; i < streamed.size(); ++i) diff = std::max(diff, double(std::abs(streamed[i] - (*c)->frames[i])));
        EXPECT_LT(diff, 0.02) << name;
    }
    // Bg_Sound1 is made at 22,050 Hz, Click_S at 44,100: both last as long as the game's catalogue says.
    testsupport::SceneFolder dir({{std::string("Main"), std::string(R"({"objects": []})")}});
    testsupport::TestEngine t(dir.path(), 60, false);
    for (const char* name : {"Click_S", "Bg_Sound1"}) {
        auto c = Clip::decode(sound(name).string());
        ASSERT_TRUE(c) << c.error();
        EXPECT_NEAR(double((*c)->frames.size()) / Mixer::kRate, t->assets().soundLength(name), 0.01) << name;
    }
}

TEST(MixerDecode, AFileThatIsNoSoundIsAnError) {
    testsupport::TempDir dir("mixer");
    const fs::path bad = dir / "not-a-sound.ogg";
    std::ofstream(bad) << "OggS but not really";
    for (const fs::path& p : {bad, fs::path("/no/such/file.ogg")}) {
        auto clip = Clip::decode(p.string());
        EXPECT_FALSE(clip) << p;
        EXPECT_FALSE(clip.error().empty());
        auto music = MusicStream::open(p.string());
        EXPECT_FALSE(music) << p;
        EXPECT_FALSE(music.error().empty());
    }
    fs::remove(bad);
}

}  // namespace
