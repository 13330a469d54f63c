// The generated sounds: every clip the scenes name exists, is the right kind of length, is never at full scale,
// starts and ends without a click, and the loops (music above all) run on across the seam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <stdexcept>

#include "clips.hpp"
#include "ogg.hpp"
#include "platform/services/assets.h"
#include "support/temp_dir.h"

namespace {

using synth::Clip;

// Rendering the music takes a moment; each clip is rendered once for the whole suite.
const Clip& clip(const std::string& name) {
    static std::map<std::string, Clip> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, synth::renderClip(name)).first;
    return it->second;
}

double seconds(const Clip& c) { return static_cast<double>(c.samples.size()) / c.rate; }

double peakDb(const Clip& c) {
    double p = 0;
    for (float v : c.samples) p = std::max(p, static_cast<double>(std::fabs(v)));
    return 20.0 * std::log10(p);
}

struct Expect {
    const char* name;
    double minSeconds, maxSeconds;
    bool loops;
};

// The names the scenes look up, with the length each use needs.
const Expect kExpected[] = {
    {"Click_S", 0.03, 0.15, false},     {"milk_S", 1.5, 2.5, false},       {"Flour_S", 1.5, 2.5, false},
    {"salt_S", 1.0, 2.0, false},        {"Egg_S", 0.25, 0.6, false},       {"Particle_S", 0.5, 1.0, false},
    {"Particle_Sound", 0.5, 1.0, false}, {"Mixing", 1.5, 2.5, true},       {"Mixing_S", 1.5, 2.5, true},
    {"Blender_S", 1.5, 2.5, true},      {"cream_S", 1.5, 2.5, false},      {"oven_open", 0.5, 1.1, false},
    {"Timer_S", 3.0, 4.0, true},        {"welldone_S", 1.0, 2.0, false},   {"Eatingsound", 0.25, 0.6, false}, {"Shutter_S", 0.15, 0.4, false},
    {"NotYet_S", 0.3, 0.6, false},      {"Splash_S", 2.0, 3.5, false},
    {"Bg_Sound1", 30.0, 90.0, true},    {"Bg_Sound2", 30.0, 90.0, true},
};

TEST(SynthClips, EveryNamedSoundIsMadeWithTheRightShape) {
    EXPECT_EQ(synth::clipNames().size(), std::size(kExpected));
    for (const Expect& e : kExpected) {
        SCOPED_TRACE(e.name);
        const Clip& c = clip(e.name);
        EXPECT_EQ(c.name, e.name);
        const bool music = std::string(e.name).starts_with("Bg_");
        EXPECT_EQ(c.rate, music ? 22050 : 44100);
        EXPECT_GE(seconds(c), e.minSeconds);
        EXPECT_LE(seconds(c), e.maxSeconds);
        EXPECT_EQ(c.loops, e.loops);
        // Never at full scale, never so quiet it is lost under the music.
        EXPECT_LT(peakDb(c), -2.5);
        EXPECT_GT(peakDb(c), -12.0);
    }
    EXPECT_THROW(synth::renderClip("no_such_sound"), std::invalid_argument);
}

TEST(SynthClips, OneShotsStartAndEndInSilence) {
    for (const Expect& e : kExpected) {
        if (e.loops) continue;
        SCOPED_TRACE(e.name);
        const auto& s = clip(e.name).samples;
        EXPECT_LT(std::fabs(s.front()), 1e-3);
        EXPECT_LT(std::fabs(s.back()), 1e-3);
    }
}

// A click at a loop seam is a step larger than the wave ever takes on its own next to it.
TEST(SynthClips, LoopsRunOnAcrossTheSeam) {
    for (const Expect& e : kExpected) {
        if (!e.loops) continue;
        SCOPED_TRACE(e.name);
        const auto& s = clip(e.name).samples;
        double nearby = 0;
        for (std::size_t i = 1; i < 64; ++i) {
            nearby = std::max(nearby, static_cast<double>(std::fabs(s[i] - s[i - 1])));
            nearby = std::max(nearby, static_cast<double>(std::fabs(s[s.size() - i] - s[s.size() - i - 1])));
        }
        EXPECT_LE(std::fabs(s.front() - s.back()), 1.5 * nearby + 1e-6);
    }
}

TEST(SynthMusic, TracksAreWholeBarsAndClosedAtTheSeam) {
    for (const char* name : {"Bg_Sound1", "Bg_Sound2"}) {
        SCOPED_TRACE(name);
        const Clip& c = clip(name);
        ASSERT_GT(c.bars, 0);
        EXPECT_EQ(static_cast<double>(c.samples.size()), std::round(c.bars * c.barSeconds * c.rate));
        // Every voice and echo has died away before the last bar line, and the first note starts from zero.
        const auto tail = static_cast<std::size_t>(0.05 * c.rate);
        for (std::size_t i = c.samples.size() - tail; i < c.samples.size(); ++i) ASSERT_EQ(c.samples[i], 0.0f) << i;
        EXPECT_EQ(c.samples.front(), 0.0f);
    }
}

// Energy in semitone bands across the whole clip: two sounds sharing most of it would sound alike.
std::vector<double> bandProfile(const Clip& c) {
    std::vector<double> bands;
    for (int note = 43; note <= 115; ++note) {  // G2 .. G8
        const double f = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        if (f > c.rate * 0.45) break;
        const double k = 2.0 * std::cos(2.0 * std::numbers::pi * f / c.rate);
        double s1 = 0, s2 = 0;  // Goertzel
        for (float x : c.samples) {
            const double s0 = x + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        bands.push_back(std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2));
    }
    return bands;
}

double similarity(const std::vector<double>& a, const std::vector<double>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

// Catches one recipe copied into another, or the two sparkles, motors, pours or tunes collapsing into one.
TEST(SynthClips, EverySoundIsDistinctFromEveryOther) {
    const auto& names = synth::clipNames();
    std::vector<std::vector<double>> profiles;
    for (const auto& n : names) profiles.push_back(bandProfile(clip(n)));
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_LT(similarity(profiles[i], profiles[j]), 0.8) << names[i] << " vs " << names[j];
}

TEST(SynthClips, RenderingIsRepeatable) {
    for (const char* name : {"milk_S", "Bg_Sound1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(synth::renderClip(name).samples, clip(name).samples);
    }
}

// The shipped clips are lossy: what comes back is the same length and rate, and close to what went in.
TEST(SynthOgg, RoundTripsAtTheSameLengthAndCloseToTheSource) {
    for (const char* name : {"Egg_S", "Timer_S", "Bg_Sound2"}) {
        SCOPED_TRACE(name);
        const Clip& c = clip(name);
        const auto bytes = synth::encodeOgg(c.samples, c.rate);
        EXPECT_LT(bytes.size(), c.samples.size() * 2 / 5) << "well under a fifth of 16-bit PCM";
        EXPECT_EQ(synth::encodeOgg(c.samples, c.rate), bytes) << "the same samples give the same bytes";
        const synth::DecodedOgg d = synth::decodeOgg(bytes);
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.channels, 1);
        ASSERT_EQ(d.samples.size(), c.samples.size()) << "a loop keeps its exact length";
        double err = 0, sig = 0;
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            err += (d.samples[i] - c.samples[i]) * (d.samples[i] - c.samples[i]);
            sig += c.samples[i] * c.samples[i];
        }
        EXPECT_GT(10 * std::log10(sig / err), 12.0) << "signal to noise in dB";
    }
    // out of range samples are clamped, not wrapped
    const std::vector<float> loud(4410, 3.0f);
    for (float v : synth::decodeOgg(synth::encodeOgg(loud, 44100)).samples) ASSERT_LT(std::fabs(v), 1.2f);
}

TEST(SynthOgg, RejectsWhatIsNotOggVorbis) {
    const auto good = synth::encodeOgg(std::vector<float>(2000, 0.1f), 44100);
    const std::vector<std::vector<std::uint8_t>> bad{
        {},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 40),  // cut inside the first header
        std::vector<std::uint8_t>(100, 0x4f),
    };
    for (const auto& b : bad) EXPECT_THROW(synth::decodeOgg(b), std::runtime_error);
}

// The game knows each clip's length (a source stops "playing" when it has ended) without decoding it.
TEST(SynthOgg, TheGameReadsEachShippedClipsLengthFromItsFile) {
    const std::filesystem::path dir = std::filesystem::path(DOLLCAKE_GEN_DIR) / "sounds";
    for (const auto& name : synth::clipNames()) {
        SCOPED_TRACE(name);
        const auto length = eng::readOggLength(dir / (name + ".ogg"));
        ASSERT_TRUE(length.has_value());
        EXPECT_NEAR(*length, seconds(clip(name)), 1e-9);
    }
    const auto bytes = synth::encodeOgg(clip("Egg_S").samples, clip("Egg_S").rate);
    testsupport::TempDir temp("synth");
    const auto file = temp / "cut-short.ogg";
    for (std::size_t keep : {bytes.size() - 7, std::size_t(30), std::size_t(0)}) {
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(keep));
        EXPECT_FALSE(eng::readOggLength(file).has_value()) << keep << " bytes";
    }
    std::filesystem::remove(file);
    EXPECT_FALSE(eng::readOggLength(dir / "no-such-clip.ogg").has_value());
}

}  // namespace
