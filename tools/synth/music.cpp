// The two background tunes. Both are a whole number of bars long and every note, echo included, has closed by
// the last bar line, so the loop seam is silence meeting silence: no click however the player loops it.
#include <array>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "clips.hpp"
#include "dsp.hpp"

namespace synth {
namespace {

constexpr double kRate = 22050;
constexpr double kEchoDelays[] = {0.09, 0.15};  // a small room, not a hall
constexpr double kEchoGains[] = {0.14, 0.07};
constexpr double kSeamGap = 0.2;                // longer than the latest echo plus its fade

struct Note {
    double beat;   // start, in beats from the top
    double beats;  // written length
    double midi;
    double vel;
};

// "C5/1 E5/0.5 r/0.5 F#4/2": pitch (or r for a rest) and length in beats, one after another from `beat`.
std::vector<Note> phrase(double beat, const std::string& text, double vel = 1.0) {
    static const std::map<char, int> steps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    std::vector<Note> out;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
        const auto slash = tok.find('/');
        if (slash == std::string::npos) throw std::invalid_argument("note without length: " + tok);
        const double len = std::stod(tok.substr(slash + 1));
        if (tok[0] != 'r') {
            std::size_t at = 1;
            int pitch = steps.at(tok[0]);
            if (tok[at] == '#') { ++pitch; ++at; }
            else if (tok[at] == 'b') { --pitch; ++at; }
            const int octave = std::stoi(tok.substr(at, slash - at));
            out.push_back({beat, len, static_cast<double>(12 * (octave + 1) + pitch), vel});
        }
        beat += len;
    }
    return out;
}

// A voice renders one note into `out` from `start` for exactly `dur` seconds, ending at zero.
using Voice = std::function<void(Samples& out, double start, double dur, double freq, double vel)>;

// Closes any envelope smoothly over its last few milliseconds.
double closing(double t, double dur) {
    const double edge = std::min(0.03, dur * 0.3);
    return envAR(t, std::min(0.004, dur * 0.2), dur, edge);
}

void renderPartials(Samples& out, double start, double dur, double freq, double vel,
                    std::initializer_list<std::array<double, 3>> partials) {  // ratio, gain, decay
    const auto first = static_cast<std::size_t>(std::lround(start * kRate));
    const auto n = static_cast<std::size_t>(dur * kRate);
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (const auto& [ratio, gain, decay] : partials)
            if (freq * ratio < kRate * 0.45) v += gain * std::exp(-t / decay) * std::sin(kTau * freq * ratio * t);
        out[first + i] += static_cast<float>(vel * closing(t, dur) * v);
    }
}

void marimba(Samples& out, double start, double dur, double freq, double vel) {
    renderPartials(out, start, dur, freq, vel, {{1.0, 1.0, 0.45}, {3.93, 0.22, 0.06}, {2.0, 0.08, 0.2}});
}

void musicBox(Samples& out, double start, double dur, double freq, double vel) {
    renderPartials(out, start, dur, freq, vel,
                   {{1.0, 1.0, 0.9}, {2.0, 0.25, 0.4}, {3.0, 0.08, 0.2}, {5.8, 0.06, 0.05}});
}

void glock(Samples& out, double start, double dur, double freq, double vel) {
    renderPartials(out, start, dur, freq, vel, {{1.0, 1.0, 0.5}, {2.76, 0.3, 0.12}});
}

void bass(Samples& out, double start, double dur, double freq, double vel) {
    renderPartials(out, start, dur, freq, vel, {{1.0, 1.0, 0.35}, {2.0, 0.35, 0.15}, {3.0, 0.1, 0.08}});
}

// Soft breathy pad for held counter-lines: slow attack, gentle vibrato.
void flute(Samples& out, double start, double dur, double freq, double vel) {
    const auto first = static_cast<std::size_t>(std::lround(start * kRate));
    const auto n = static_cast<std::size_t>(dur * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += kTau * freq * (1.0 + 0.003 * std::min(1.0, t / 0.5) * std::sin(kTau * 5.0 * t)) / kRate;
        const double v = std::sin(phase) + 0.12 * std::sin(2 * phase) + 0.04 * std::sin(3 * phase);
        out[first + i] += static_cast<float>(vel * envAR(t, std::min(0.12, dur / 3), dur, std::min(0.2, dur / 3)) * v);
    }
}

// A hush of a shaker and a padded kick: keeps time without ever thumping.
void shaker(Samples& out, double start, double dur, double /*freq*/, double vel) {
    const auto first = static_cast<std::size_t>(std::lround(start * kRate));
    Rng rng(0x736b0000 + first);  // seeded by position: the same tune renders the same every time
    Biquad hp;
    hp.set(Biquad::Kind::HighPass, kRate, 4500, 0.7);
    const auto n = static_cast<std::size_t>(dur * kRate);
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[first + i] += static_cast<float>(vel * closing(t, dur) * std::exp(-t / 0.018) * hp.process(rng.noise()));
    }
}

void kick(Samples& out, double start, double dur, double /*freq*/, double vel) {
    const auto first = static_cast<std::size_t>(std::lround(start * kRate));
    const auto n = static_cast<std::size_t>(dur * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += kTau * (55 + 70 * std::exp(-t / 0.02)) / kRate;
        out[first + i] += static_cast<float>(vel * closing(t, dur) * std::exp(-t / 0.09) * std::sin(phase));
    }
}

struct Part {
    Voice voice;
    double gain;
    double ring;  // the note sounds for its written length times this
    std::vector<Note> notes;
};

struct Tune {
    const char* name;
    double bpm;
    int beatsPerBar;
    int bars;
    std::vector<Part> parts;
};

Clip renderTune(const Tune& tune) {
    const double beat = 60.0 / tune.bpm;
    const double len = beat * tune.beatsPerBar * tune.bars;
    Samples dry(static_cast<std::size_t>(std::lround(len * kRate)), 0.0f);
    for (const Part& part : tune.parts)
        for (const Note& note : part.notes) {
            const double start = note.beat * beat;
            // Nothing may ring into the seam.
            const double dur = std::min(note.beats * beat * part.ring, len - kSeamGap - start);
            if (dur > 0.01) part.voice(dry, start, dur, midiToHz(note.midi), note.vel * part.gain);
        }
    Samples wet = dry;
    for (std::size_t k = 0; k < std::size(kEchoDelays); ++k) {
        const auto d = static_cast<std::size_t>(kEchoDelays[k] * kRate);
        for (std::size_t i = d; i < wet.size(); ++i) wet[i] += static_cast<float>(kEchoGains[k] * dry[i - d]);
    }
    normalise(wet, -3.0, -17.0);
    return Clip{tune.name, static_cast<int>(kRate), std::move(wet), true, tune.bars, beat * tune.beatsPerBar};
}

// Chords as MIDI triads, one per bar; bass and accompaniment are built from them.
using Chord = std::array<int, 3>;
constexpr Chord C{60, 64, 67}, F{65, 69, 72}, G{67, 71, 74}, Am{69, 72, 76}, Bb{70, 74, 77}, Dm{62, 65, 69},
    C7{60, 64, 70};

// Bouncy C major tune at a walking pace: marimba melody, plucked bass, off-beat chords, a glockenspiel answer
// in the second half.
Clip bgSound1() {
    const std::vector<Chord> chords{C, F, G, C, C, F, G, C, Am, F, C, G, C, F, G, C};
    const std::string a1 = "C5/0.5 E5/0.5 G5/1 E5/0.5 G5/0.5 C6/1  A5/1 F5/0.5 A5/0.5 C6/1 A5/1 "
                           "G5/0.5 F5/0.5 E5/0.5 D5/0.5 B4/1 D5/1 ";
    const std::string melody = a1 + "C5/1 E5/1 C5/2 " +
        "C5/0.5 E5/0.5 G5/1 E5/0.5 G5/0.5 C6/1  A5/0.5 C6/0.5 A5/0.5 F5/0.5 A5/1 F5/1 "
        "D5/0.5 E5/0.5 F5/0.5 G5/0.5 B5/1 G5/1  C6/1.5 G5/0.5 C6/2 "
        "A5/1 E5/0.5 A5/0.5 C6/1 B5/1  A5/1 F5/0.5 A5/0.5 G5/2  E5/1 G5/0.5 E5/0.5 C5/1 E5/1 "
        "D5/1 B4/0.5 D5/0.5 G5/2 " + a1 + "C5/1 G4/1 C5/1 r/1";

    Part lead{marimba, 0.55, 1.0, phrase(0, melody)};
    Part low{bass, 0.5, 0.8, {}};
    Part comp{marimba, 0.12, 0.45, {}};
    Part bells{glock, 0.13, 1.0, {}};
    Part shake{shaker, 0.05, 0.3, {}};
    Part thump{kick, 0.28, 0.6, {}};
    for (int bar = 0; bar < 16; ++bar) {
        const double b = bar * 4.0;
        const Chord& ch = chords[static_cast<std::size_t>(bar)];
        // Root and the fifth below it, pitched where a phone speaker can still play them.
        const double root = ch[0] - 12, fifth = ch[2] - 24;
        for (auto [at, pitch] : {std::pair{0.0, root}, {1.0, fifth}, {2.0, root}, {3.0, fifth}})
            low.notes.push_back({b + at, 1, pitch, at == 0 ? 1.0 : 0.75});
        for (double at : {1.0, 3.0})
            for (int tone : ch) comp.notes.push_back({b + at, 1, static_cast<double>(tone), 1});
        for (int e = 0; e < 8; ++e) shake.notes.push_back({b + 0.5 * e, 0.5, 0, e % 2 ? 1.0 : 0.5});
        for (double at : {0.0, 2.0}) thump.notes.push_back({b + at, 1, 0, 1});
        if (bar >= 8) {
            bells.notes.push_back({b, 2, static_cast<double>(ch[2] + 12), 1});
            bells.notes.push_back({b + 2, 2, static_cast<double>(ch[1] + 12), 0.8});
        }
    }
    return renderTune({"Bg_Sound1", 120, 4, 16, {lead, low, comp, bells, shake, thump}});
}

// Gentle F major waltz: music-box melody, oom-pah-pah below, a soft flute line through the middle.
Clip bgSound2() {
    const std::vector<Chord> chords{F, Bb, C7, F, F, Bb, C7, F, Dm, Bb, F, C, Dm, Bb, C7, C7,
                                    F, Bb, C7, F, F, Bb, C7, F};
    const std::string a = "A5/2 C6/1  Bb5/1 A5/1 G5/1  G5/2 E5/1  F5/3  A5/1 G5/1 A5/1  D6/2 Bb5/1  "
                          "C6/1 Bb5/1 G5/1 ";
    const std::string melody = a + "F5/3 " +
        "D5/1 F5/1 A5/1  D6/2 C6/1  C6/1 A5/1 F5/1  G5/3  F5/1 A5/1 D6/1  F6/2 D6/1  E6/1 D6/1 C6/1 "
        "G5/1.5 A5/0.5 Bb5/1 " + a + "F5/2 r/1";
    const std::string counter = "F4/3 D4/3 F4/3 E4/3 F4/3 D4/3 E4/3 G4/3";

    Part lead{musicBox, 0.6, 1.3, phrase(0, melody)};
    Part line{flute, 0.16, 1.0, phrase(8 * 3, counter)};
    Part low{bass, 0.45, 0.9, {}};
    Part pah{glock, 0.07, 0.5, {}};
    for (int bar = 0; bar < 24; ++bar) {
        const double b = bar * 3.0;
        const Chord& ch = chords[static_cast<std::size_t>(bar)];
        low.notes.push_back({b, 1, static_cast<double>(ch[0] - 12), 1});
        for (double at : {1.0, 2.0})
            for (int tone : ch) pah.notes.push_back({b + at, 1, static_cast<double>(tone), at == 1.0 ? 1.0 : 0.8});
    }
    return renderTune({"Bg_Sound2", 105, 3, 24, {lead, line, low, pah}});
}

}  // namespace

Clip renderMusic(const std::string& name) {
    if (name == "Bg_Sound1") return bgSound1();
    if (name == "Bg_Sound2") return bgSound2();
    throw std::invalid_argument("no tune named " + name);
}

}  // namespace synth
