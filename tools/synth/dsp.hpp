// Small building blocks for the clip recipes: a seeded random source, oscillators, filters and envelopes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace synth {

using Samples = std::vector<float>;

constexpr double kTau = 2.0 * std::numbers::pi;

// SplitMix64: tiny and good enough for noise; every clip seeds its own so clips stay stable when others change.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double noise() { return 2.0 * uniform() - 1.0; }  // white, [-1, 1)

private:
    std::uint64_t state_;
};

// Paul Kellet's economy pink filter: softer than white noise, which matters for small ears.
class PinkNoise {
public:
    explicit PinkNoise(std::uint64_t seed) : rng_(seed) {}
    double next() {
        const double w = rng_.noise();
        b0_ = 0.99765 * b0_ + w * 0.0990460;
        b1_ = 0.96300 * b1_ + w * 0.2965164;
        b2_ = 0.57000 * b2_ + w * 1.0526913;
        return (b0_ + b1_ + b2_ + w * 0.1848) * 0.2;
    }

private:
    Rng rng_;
    double b0_ = 0, b1_ = 0, b2_ = 0;
};

// RBJ cookbook biquad. Coefficients may be changed per sample for sweeps; the state carries over.
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };

    void set(Kind kind, double rate, double freq, double q) {
        freq = std::clamp(freq, 10.0, rate * 0.45);
        const double w = kTau * freq / rate;
        const double cw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind) {
        case Kind::LowPass: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; break;
        case Kind::HighPass: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
        case Kind::BandPass: b0 = alpha; b1 = 0; b2 = -alpha; break;  // 0 dB peak gain
        }
        const double a0 = 1 + alpha;
        b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0;
        a1_ = -2 * cw / a0; a2_ = (1 - alpha) / a0;
    }
    double process(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_; x1_ = x; y2_ = y1_; y1_ = y;
        return y;
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class OnePoleLowPass {
public:
    void set(double rate, double freq) { a_ = std::exp(-kTau * freq / rate); }
    double process(double x) { return y_ = (1 - a_) * x + a_ * y_; }

private:
    double a_ = 0, y_ = 0;
};

// A struck resonance: an impulse rings down at `freq`. Used for clicks, ticks, grains and shell bits.
struct Ping {
    double start, freq, decay, amp, phase = 0;  // decay: seconds to fall by 1/e
};

// Exponential decays are cut after nine time constants; the last two fade to zero so the cut leaves no step.
inline double tailFade(double t, double decay) {
    const double x = std::clamp((t / decay - 7.0) / 2.0, 0.0, 1.0);
    return 0.5 + 0.5 * std::cos(std::numbers::pi * x);
}

// A ping may start before zero (the tail of a loop's last tick wrapping round); only its visible part is added.
inline void addPings(Samples& out, double rate, const std::vector<Ping>& pings) {
    const auto size = static_cast<long>(out.size());
    for (const Ping& p : pings) {
        const long first = std::lround(p.start * rate);
        const long len = std::lround(p.decay * 9.0 * rate);
        for (long i = std::max(0L, -first); i < len && first + i < size; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double attack = std::min(1.0, t * rate / 8.0);  // a few samples: soft edge, no step
            out[static_cast<std::size_t>(first + i)] += static_cast<float>(
                p.amp * attack * tailFade(t, p.decay) * std::exp(-t / p.decay) * std::sin(kTau * p.freq * t + p.phase));
        }
    }
}

// Attack / hold / release with raised-cosine edges: starts and ends at exactly zero.
inline double envAR(double t, double attack, double length, double release) {
    if (t <= 0 || t >= length) return 0;
    if (t < attack) return 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
    if (t > length - release) return 0.5 - 0.5 * std::cos(std::numbers::pi * (length - t) / release);
    return 1;
}

inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

inline double peakOf(const Samples& s) {
    double p = 0;
    for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

inline double rmsOf(const Samples& s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

// Peaks at `peakDb`, but a dense clip (a whoosh, a hum) is held down to `maxRmsDb` so it is never loud.
inline void normalise(Samples& s, double peakDb, double maxRmsDb) {
    const double peak = peakOf(s);
    if (peak <= 0) return;
    double gain = std::pow(10.0, peakDb / 20.0) / peak;
    const double rms = rmsOf(s) * gain;
    const double maxRms = std::pow(10.0, maxRmsDb / 20.0);
    if (rms > maxRms) gain *= maxRms / rms;
    for (float& v : s) v = static_cast<float>(v * gain);
}

inline void fadeEnds(Samples& s, double rate, double fadeIn, double fadeOut) {
    const auto nIn = std::min(s.size(), static_cast<std::size_t>(fadeIn * rate));
    const auto nOut = std::min(s.size(), static_cast<std::size_t>(fadeOut * rate));
    for (std::size_t i = 0; i < nIn; ++i)
        s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / nIn));
    for (std::size_t i = 0; i < nOut; ++i)
        s[s.size() - 1 - i] *=
            static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / nOut));
}

// Turns `raw` (loop length plus `overlap` extra samples) into a seamless loop: the extra tail is blended into
// the head, so the last sample runs straight on into the first. A linear blend leaves parts that repeat exactly
// every loop length untouched (they blend with themselves); noise only dips a little in the blend.
inline Samples makeLoop(const Samples& raw, std::size_t overlap) {
    const std::size_t len = raw.size() - overlap;
    Samples out(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(len));
    for (std::size_t i = 0; i < overlap; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(overlap);
        out[i] = static_cast<float>(raw[i] * x + raw[len + i] * (1.0 - x));
    }
    return out;
}

}  // namespace synth
