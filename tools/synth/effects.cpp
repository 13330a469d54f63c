// Sound effects. Each recipe is soft on purpose: rounded attacks, little energy above 6 kHz, peaks at -3 dBFS
// and dense sounds held lower still, because the players are small children.
#include <functional>
#include <map>
#include <stdexcept>

#include "clips.hpp"
#include "dsp.hpp"

namespace synth {
namespace {

constexpr double kRate = 44100;
constexpr double kPeakDb = -3.0;

Samples blank(double seconds) { return Samples(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f); }

double timeAt(std::size_t i) { return static_cast<double>(i) / kRate; }

Clip finish(const char* name, Samples s, double fadeIn, double fadeOut, double maxRmsDb) {
    normalise(s, kPeakDb, maxRmsDb);
    fadeEnds(s, kRate, fadeIn, fadeOut);
    return Clip{name, static_cast<int>(kRate), std::move(s), false, 0, 0};
}

// Loops are rendered a little long and folded (makeLoop); fades would put a dip at the seam, so none.
Clip finishLoop(const char* name, const Samples& raw, double overlap, double maxRmsDb) {
    Samples s = makeLoop(raw, static_cast<std::size_t>(std::lround(overlap * kRate)));
    normalise(s, kPeakDb, maxRmsDb);
    return Clip{name, static_cast<int>(kRate), std::move(s), true, 0, 0};
}

// An air bubble in liquid: a sine that rings down while its pitch rises, the sound of a glug.
void addBubble(Samples& out, double start, double freq, double decay, double amp, double rise) {
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto len = static_cast<std::size_t>(decay * 9.0 * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < len && first + i < out.size(); ++i) {
        const double t = timeAt(i);
        const double attack = std::min(1.0, t / 0.003);
        phase += kTau * freq * (1.0 + rise * t) / kRate;
        out[first + i] += static_cast<float>(amp * attack * tailFade(t, decay) * std::exp(-t / decay) * std::sin(phase));
    }
}

// A pop: a short sine falling in pitch, like a cork or a soap bubble.
Clip clickS() {
    Samples s = blank(0.12);
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double freq = 380.0 + 700.0 * std::exp(-t / 0.012);
        phase += kTau * freq / kRate;
        const double env = std::min(1.0, t / 0.0015) * std::exp(-t / 0.022);
        s[i] = static_cast<float>(env * (std::sin(phase) + 0.18 * std::sin(2.0 * phase)));
    }
    return finish("Click_S", std::move(s), 0.0, 0.03, -12.0);
}

// Milk from a bottle: a light stream with a run of glugs and small bubbles on top.
Clip milkS() {
    Rng rng(0x6d696c6b);
    PinkNoise pink(11);
    Samples s = blank(2.0);
    Biquad band, low;
    band.set(Biquad::Kind::BandPass, kRate, 900, 0.7);
    low.set(Biquad::Kind::LowPass, kRate, 3000, 0.7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double wobble = 1.0 + 0.2 * std::sin(kTau * 3.1 * t) + 0.15 * std::sin(kTau * 5.3 * t + 1.0);
        s[i] = static_cast<float>(0.35 * wobble * low.process(band.process(pink.next())));
    }
    for (double t = 0.06; t < 1.7; t += rng.range(0.11, 0.2))
        addBubble(s, t, rng.range(260, 480), rng.range(0.035, 0.06), rng.range(0.6, 1.0), rng.range(4, 8));
    for (int k = 0; k < 26; ++k)
        addBubble(s, rng.range(0.05, 1.8), rng.range(900, 1700), rng.range(0.01, 0.02), rng.range(0.12, 0.28), 10);
    return finish("milk_S", std::move(s), 0.03, 0.3, -15.0);
}

// Cream: thicker and slower than milk, so a lower stream and fewer, deeper, longer plops.
Clip creamS() {
    Rng rng(0x637265);
    PinkNoise pink(12);
    Samples s = blank(2.0);
    Biquad band, low;
    band.set(Biquad::Kind::BandPass, kRate, 420, 0.8);
    low.set(Biquad::Kind::LowPass, kRate, 900, 0.7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double swell = 0.75 + 0.25 * std::sin(kTau * 1.3 * t);
        s[i] = static_cast<float>(0.55 * swell * low.process(band.process(pink.next())));
    }
    for (double t = 0.05; t < 1.65; t += rng.range(0.24, 0.38))
        addBubble(s, t, rng.range(150, 250), rng.range(0.07, 0.11), rng.range(0.7, 1.0), rng.range(1.5, 3));
    for (int k = 0; k < 6; ++k)
        addBubble(s, rng.range(0.2, 1.7), rng.range(480, 720), rng.range(0.02, 0.03), rng.range(0.15, 0.25), 4);
    return finish("cream_S", std::move(s), 0.05, 0.35, -15.0);
}

// Flour: a soft breathy whoosh that swells and settles, with a faint patter of powder.
Clip flourS() {
    Rng rng(0x666c6f);
    PinkNoise pink(13);
    Samples s = blank(2.0);
    Biquad band, low;
    low.set(Biquad::Kind::LowPass, kRate, 5000, 0.7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double centre = 1300 + 900 * std::sin(std::numbers::pi * t / 2.0) + 200 * std::sin(kTau * 1.7 * t);
        band.set(Biquad::Kind::BandPass, kRate, centre, 0.8);
        const double swell = std::min(1.0, t / 0.35) * (0.75 + 0.25 * std::sin(kTau * 2.4 * t + 0.5));
        const double settle = t > 1.3 ? std::exp(-(t - 1.3) / 0.3) : 1.0;
        s[i] = static_cast<float>(swell * settle * low.process(band.process(pink.next())));
    }
    std::vector<Ping> patter;
    for (int k = 0; k < 140; ++k)
        patter.push_back({rng.range(0.1, 1.6), rng.range(2200, 4500), rng.range(0.0008, 0.002), rng.range(0.01, 0.035)});
    addPings(s, kRate, patter);
    return finish("Flour_S", std::move(s), 0.05, 0.35, -16.0);
}

// Salt shaker: seven shakes, each a burst of grains hitting the lid, alternating strong and weak.
Clip saltS() {
    Rng rng(0x73616c74);
    Samples s = blank(1.5);
    std::vector<Ping> grains;
    for (int shake = 0; shake < 7; ++shake) {
        const double at = 0.03 + shake * 0.19;
        const double strength = shake % 2 == 0 ? 1.0 : 0.7;
        for (int g = 0; g < 70; ++g) {
            const double offset = 0.075 * (-std::log(1.0 - 0.95 * rng.uniform())) / 3.0;  // crowded at the hit
            grains.push_back({at + offset, rng.range(2800, 5500), rng.range(0.0006, 0.0015),
                              strength * rng.range(0.08, 0.35), rng.range(0, kTau)});
        }
        grains.push_back({at, 1150, 0.012, 0.25 * strength});  // the shaker's own body
    }
    addPings(s, kRate, grains);
    OnePoleLowPass soft;
    soft.set(kRate, 7000);
    for (float& v : s) v = static_cast<float>(soft.process(v));
    return finish("salt_S", std::move(s), 0.0, 0.1, -16.0);
}

// Egg: a knock on the bowl's rim, the shell cracking, a second smaller crack as it opens, and a little plop.
Clip eggS() {
    Rng rng(0x656767);
    Samples s = blank(0.4);
    std::vector<Ping> p{{0.005, 320, 0.012, 0.55}, {0.005, 180, 0.02, 0.45}};
    for (int k = 0; k < 14; ++k)
        p.push_back({0.012 + 0.07 * std::pow(rng.uniform(), 1.6), rng.range(1500, 3800), rng.range(0.0008, 0.002),
                     rng.range(0.3, 0.8), rng.range(0, kTau)});
    for (int k = 0; k < 6; ++k)
        p.push_back({0.15 + 0.05 * rng.uniform(), rng.range(1200, 3000), rng.range(0.0008, 0.0018),
                     rng.range(0.15, 0.35), rng.range(0, kTau)});
    addPings(s, kRate, p);
    PinkNoise pink(14);
    Biquad band;
    band.set(Biquad::Kind::BandPass, kRate, 2400, 1.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i) - 0.012;
        if (t > 0) s[i] += static_cast<float>(0.5 * std::exp(-t / 0.015) * band.process(pink.next()));
    }
    addBubble(s, 0.26, 360, 0.035, 0.35, 3);
    return finish("Egg_S", std::move(s), 0.0, 0.06, -14.0);
}

// Glockenspiel-like bar: partials in the ratios of a struck metal bar, the high ones dying first.
void addBell(Samples& out, double start, double freq, double amp, double decay) {
    const double ratios[] = {1.0, 2.76, 5.40};
    const double gains[] = {1.0, 0.35, 0.12};
    const double decays[] = {1.0, 0.35, 0.15};
    std::vector<Ping> p;
    for (int k = 0; k < 3; ++k) p.push_back({start, freq * ratios[k], decay * decays[k], amp * gains[k]});
    addPings(out, kRate, p);
}

// Sparkle one: a quick rising major arpeggio on bells with a glitter of tiny high pings.
Clip particleS() {
    Rng rng(0x7370);
    Samples s = blank(0.7);
    const double notes[] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k) addBell(s, 0.004 + 0.05 * k, midiToHz(notes[k]), 0.8 - 0.1 * k, 0.16);
    std::vector<Ping> glitter;
    for (int k = 0; k < 14; ++k)
        glitter.push_back({rng.range(0.08, 0.5), rng.range(3000, 5500), 0.012, rng.range(0.03, 0.08)});
    addPings(s, kRate, glitter);
    return finish("Particle_S", std::move(s), 0.0, 0.12, -14.0);
}

// Sparkle two: a falling pentatonic twinkle that lands on a warm, shimmering chord.
Clip particleSound() {
    Samples s = blank(0.7);
    const double run[] = {93, 90, 88, 86, 83, 81};
    for (int k = 0; k < 6; ++k) {
        const double f = midiToHz(run[k]);
        // Two strings a few cents apart shimmer against each other.
        addPings(s, kRate, {{0.004 + 0.04 * k, f, 0.07, 0.32}, {0.004 + 0.04 * k, f * 1.003, 0.07, 0.22}});
    }
    const double chord[] = {74, 78, 81, 86};
    for (double n : chord) {
        const double f = midiToHz(n);
        addPings(s, kRate, {{0.26, f, 0.14, 0.33}, {0.26, f * 1.002, 0.14, 0.22}, {0.26, f * 2.0, 0.05, 0.06}});
    }
    return finish("Particle_Sound", std::move(s), 0.0, 0.12, -14.0);
}

// Renders `seconds` plus `overlap` of a sound, after a short unheard run so filters have settled.
Samples renderRaw(double seconds, double overlap, const std::function<double(double)>& at) {
    const double preroll = 0.2;
    for (double t = -preroll; t < 0; t += 1.0 / kRate) at(t);
    Samples s(static_cast<std::size_t>(std::lround((seconds + overlap) * kRate)));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(at(timeAt(i)));
    return s;
}

// Spoon in batter: four slow strokes per loop, each a thick swish whose colour rises and falls, with small
// wet blips and a faint touch of the spoon on the bowl at the turn.
Clip mixing() {
    const double len = 2.0, overlap = 0.25;
    PinkNoise pink(15);
    Rng squelchRng(0x7371);
    Biquad band, low;
    OnePoleLowPass squelch;  // slow random flutter in level: the wet, lumpy part of batter
    low.set(Biquad::Kind::LowPass, kRate, 1800, 0.7);
    squelch.set(kRate, 25);
    Samples s = renderRaw(len, overlap, [&](double t) {
        const double stroke = std::fmod(t / 0.5 + 4.0, 1.0);
        const double shape = std::sin(std::numbers::pi * stroke);
        band.set(Biquad::Kind::BandPass, kRate, 330 + 600 * shape * shape, 1.1);
        const double lump = std::clamp(1.0 + 12.0 * squelch.process(squelchRng.noise()), 0.3, 1.7);
        return (0.2 + 0.8 * shape * shape) * low.process(lump * band.process(pink.next()));
    });
    Rng rng(0x6d6978);
    for (double t = 0.03; t < len + overlap; t += rng.range(0.12, 0.22))
        addBubble(s, t, rng.range(280, 560), rng.range(0.012, 0.022), rng.range(0.12, 0.25), 6);
    std::vector<Ping> taps;
    for (double t = 0.24; t < len + overlap; t += 1.0)  // repeats every loop, so the fold leaves it as is
        taps.push_back({t, 2350, 0.02, 0.06});
    addPings(s, kRate, taps);
    return finishLoop("Mixing", s, overlap, -16.0);
}

// Motor partials tuned to whole cycles per loop, so the tone itself repeats exactly at the seam.
double loopFreq(double hz, double len) { return std::round(hz * len) / len; }

// Hand mixer: a light motor whirr with a beater flutter and a breath of air.
Clip mixingS() {
    const double len = 2.0, overlap = 0.2;
    const double f0 = loopFreq(150, len), flutter = loopFreq(20, len), sway = loopFreq(1, len);
    PinkNoise pink(16);
    Biquad air;
    air.set(Biquad::Kind::BandPass, kRate, 2000, 0.9);
    Samples s = renderRaw(len, overlap, [&](double t) {
        // A slow sway in speed, integrated so the phase stays periodic.
        const double phase = kTau * f0 * t - 0.01 * f0 / sway * std::cos(kTau * sway * t);
        double tone = 0;
        for (int n = 1; n <= 12; ++n) {
            const double fn = f0 * n;
            const double roll = 1.0 / (1.0 + (fn / 1400.0) * (fn / 1400.0));
            tone += roll * std::sin(n * phase + 0.7 * n) / std::pow(n, 1.3);
        }
        const double am = 1.0 - 0.3 * (0.5 + 0.5 * std::sin(kTau * flutter * t));
        return am * (0.5 * tone + 0.35 * air.process(pink.next()));
    });
    return finishLoop("Mixing_S", s, overlap, -15.0);
}

// Electric mixer hum: deeper and steadier than the hand mixer, two motor tones beating slowly, a soft rumble.
Clip blenderS() {
    const double len = 2.0, overlap = 0.2;
    const double f0 = loopFreq(98, len), f1 = loopFreq(98.5, len), pulse = loopFreq(4, len);
    PinkNoise pink(17);
    Biquad rumble;
    rumble.set(Biquad::Kind::LowPass, kRate, 380, 0.7);
    Samples s = renderRaw(len, overlap, [&](double t) {
        double tone = 0;
        for (int n = 1; n <= 12; ++n) {
            // Enough upper partials that a phone speaker, which cannot play 98 Hz, still hears the hum.
            const double w = std::pow(n, -1.5) / (1.0 + std::pow(f0 * n / 1000.0, 2.0));
            tone += w * (std::sin(kTau * f0 * n * t + 0.3 * n) + 0.6 * std::sin(kTau * f1 * n * t));
        }
        const double am = 1.0 - 0.1 * (0.5 + 0.5 * std::sin(kTau * pulse * t));
        return am * (0.55 * tone + 0.6 * rumble.process(pink.next()));
    });
    return finishLoop("Blender_S", s, overlap, -15.0);
}

// Kitchen timer: tick-tock four times a second. Fourteen beats make 3.5 s, so the pair pattern and the
// spacing carry on across the seam; the last tock has died away before the end.
Clip timerS() {
    Samples s = blank(3.5);
    std::vector<Ping> p;
    for (int k = 0; k < 14; ++k) {
        const double t = 0.004 + 0.25 * k;
        const bool tick = k % 2 == 0;
        p.push_back({t, tick ? 1650.0 : 1300.0, 0.006, 0.7});
        p.push_back({t, tick ? 2650.0 : 2200.0, 0.003, 0.25});
        p.push_back({t, tick ? 820.0 : 640.0, 0.01, 0.35});
    }
    addPings(s, kRate, p);
    normalise(s, kPeakDb, -18.0);
    return Clip{"Timer_S", static_cast<int>(kRate), std::move(s), true, 0, 0};
}

// Oven door: a cartoon creak (stick-slip pulses ringing the door's resonances) and then a soft metal clunk.
Clip ovenOpen() {
    Rng rng(0x6f76);
    Samples s = blank(0.8);
    Biquad r1, r2, r3;
    r1.set(Biquad::Kind::BandPass, kRate, 720, 8);
    r2.set(Biquad::Kind::BandPass, kRate, 1450, 10);
    r3.set(Biquad::Kind::BandPass, kRate, 2250, 12);
    double next = 0.02;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        double x = 0;
        if (t >= next && t < 0.48) {
            // The hinge's stick-slip speeds up as the door swings, then slows: the creak's pitch bends.
            const double rate = 90 + 130 * std::sin(std::numbers::pi * std::min(1.0, t / 0.46));
            next = t + (1.0 / rate) * rng.range(0.9, 1.1);
            x = std::sin(std::numbers::pi * std::min(1.0, (t - 0.02) / 0.46));
        }
        s[i] = static_cast<float>(0.9 * r1.process(x) + 0.6 * r2.process(x) + 0.3 * r3.process(x));
    }
    double phase = 0;
    PinkNoise pink(18);
    Biquad thud;
    thud.set(Biquad::Kind::LowPass, kRate, 800, 0.7);
    const double at = 0.55;
    for (std::size_t i = static_cast<std::size_t>(at * kRate); i < s.size(); ++i) {
        const double t = timeAt(i) - at;
        phase += kTau * (60 + 60 * std::exp(-t / 0.03)) / kRate;
        const double env = std::min(1.0, t / 0.002);
        s[i] += static_cast<float>(env * (1.1 * std::exp(-t / 0.05) * std::sin(phase) +
                                          0.5 * std::exp(-t / 0.02) * thud.process(pink.next())));
    }
    addPings(s, kRate, {{at, 320, 0.1, 0.16}, {at, 765, 0.08, 0.1}, {at, 1190, 0.06, 0.07}});
    return finish("oven_open", std::move(s), 0.0, 0.08, -14.0);
}

// A soft brass voice: bright as it speaks, mellowing as it holds, with a gentle late vibrato.
void addHorn(Samples& out, double start, double length, double note, double amp) {
    const double f = midiToHz(note);
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto n = static_cast<std::size_t>(length * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
        const double t = timeAt(i);
        const double vib = 1.0 + 0.004 * std::min(1.0, t / 0.4) * std::sin(kTau * 5.5 * t);
        phase += kTau * f * vib / kRate;
        const double bright = 0.45 + 0.5 * std::exp(-t / 0.08);
        double v = 0;
        for (int h = 1; h <= 8; ++h) v += std::pow(bright, h - 1) * std::sin(h * phase) / h;
        out[first + i] += static_cast<float>(amp * envAR(t, 0.02, length, std::min(0.12, length * 0.5)) * v);
    }
}

// Well done: a pick-up of three quick notes rising into a held C major chord, with bells on top.
Clip welldoneS() {
    Samples s = blank(1.5);
    addHorn(s, 0.00, 0.12, 67, 0.5);
    addHorn(s, 0.13, 0.12, 72, 0.5);
    addHorn(s, 0.26, 0.12, 76, 0.5);
    for (double n : {72.0, 76.0, 79.0}) addHorn(s, 0.40, 1.05, n, 0.38);
    addHorn(s, 0.40, 1.05, 60, 0.3);
    addBell(s, 0.40, midiToHz(84), 0.3, 0.4);
    addBell(s, 0.52, midiToHz(88), 0.22, 0.35);
    addBell(s, 0.64, midiToHz(91), 0.18, 0.35);
    return finish("welldone_S", std::move(s), 0.0, 0.15, -14.0);
}

// "Not yet": two soft, low wooden notes stepping down, like a gentle "uh-uh"; no buzz, nothing that scolds.
Clip notYetS() {
    Samples s = blank(0.5);
    const double notes[] = {67, 62};
    for (int k = 0; k < 2; ++k) {
        const double f = midiToHz(notes[k]);
        addPings(s, kRate, {{0.01 + 0.16 * k, f, 0.09, 0.6}, {0.01 + 0.16 * k, f * 2.0, 0.03, 0.12}});
    }
    return finish("NotYet_S", std::move(s), 0.004, 0.1, -18.0);
}

// The splash: a soft music-box jingle rising to a warm chord, over while the studio's mark is shown.
Clip splashS() {
    Samples s = blank(2.6);
    const double run[] = {72, 76, 79, 84, 79, 81};
    for (int k = 0; k < 6; ++k) addBell(s, 0.05 + 0.22 * k, midiToHz(run[k]), 0.42, 0.5);
    for (double n : {72.0, 76.0, 79.0}) addBell(s, 1.45, midiToHz(n), 0.3, 0.9);
    return finish("Splash_S", std::move(s), 0.0, 0.4, -20.0);
}

// A bite: a soft chomp with a dense crunch, then a smaller crunch as it is chewed.
Clip eatingsound() {
    Rng rng(0x656174);
    Samples s = blank(0.4);
    std::vector<Ping> p{{0.008, 140, 0.025, 0.5}, {0.21, 120, 0.02, 0.25}};
    for (int k = 0; k < 110; ++k)
        p.push_back({0.01 + 0.15 * std::pow(rng.uniform(), 1.5), rng.range(700, 3500), rng.range(0.0006, 0.0016),
                     rng.range(0.15, 0.5), rng.range(0, kTau)});
    for (int k = 0; k < 40; ++k)
        p.push_back({0.21 + 0.1 * std::pow(rng.uniform(), 1.5), rng.range(700, 3000), rng.range(0.0006, 0.0014),
                     rng.range(0.08, 0.25), rng.range(0, kTau)});
    addPings(s, kRate, p);
    PinkNoise pink(19);
    Biquad body;
    body.set(Biquad::Kind::BandPass, kRate, 1500, 0.7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double env = (t > 0.01 ? std::exp(-(t - 0.01) / 0.05) : 0) + (t > 0.21 ? 0.4 * std::exp(-(t - 0.21) / 0.04) : 0);
        s[i] += static_cast<float>(0.4 * env * body.process(pink.next()));
    }
    OnePoleLowPass soft;
    soft.set(kRate, 6500);
    for (float& v : s) v = static_cast<float>(soft.process(v));
    return finish("Eatingsound", std::move(s), 0.0, 0.06, -14.0);
}

// A camera's shutter, soft: two small clicks a moment apart over a brief breath of noise, like a toy camera.
Clip shutterS() {
    PinkNoise pink(23);
    Samples s = blank(0.25);
    Biquad band;
    band.set(Biquad::Kind::BandPass, kRate, 2200, 0.9);
    std::vector<Ping> p{{0.004, 1800, 0.004, 0.7}, {0.012, 900, 0.006, 0.5}, {0.105, 1500, 0.004, 0.6},
                        {0.112, 700, 0.007, 0.45}};
    addPings(s, kRate, p);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double env = std::min(1.0, t / 0.002) * (std::exp(-t / 0.03) + 0.6 * (t > 0.1 ? std::exp(-(t - 0.1) / 0.025) : 0));
        s[i] += static_cast<float>(0.35 * env * band.process(pink.next()));
    }
    OnePoleLowPass soft;
    soft.set(kRate, 6000);
    for (float& v : s) v = static_cast<float>(soft.process(v));
    return finish("Shutter_S", std::move(s), 0.0, 0.04, -14.0);
}

}  // namespace

Clip renderEffect(const std::string& name) {
    static const std::map<std::string, std::function<Clip()>> recipes{
        {"Click_S", clickS},       {"milk_S", milkS},         {"Flour_S", flourS},
        {"salt_S", saltS},         {"Egg_S", eggS},           {"Particle_S", particleS},
        {"Particle_Sound", particleSound}, {"Mixing", mixing}, {"Mixing_S", mixingS},
        {"Blender_S", blenderS},   {"cream_S", creamS},       {"oven_open", ovenOpen},
        {"Timer_S", timerS},       {"welldone_S", welldoneS}, {"Eatingsound", eatingsound},
        {"Shutter_S", shutterS},
        {"NotYet_S", notYetS},     {"Splash_S", splashS},
    };
    const auto it = recipes.find(name);
    if (it == recipes.end()) throw std::invalid_argument("no effect named " + name);
    return it->second();
}

}  // namespace synth
