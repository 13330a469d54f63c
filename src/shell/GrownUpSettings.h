// The grown-ups' choices, kept as stored preferences (their words: shell/Words.h).
//
// music, sounds: 1 on (also when absent), 0 off; the engine's sound switches follow them from the start and the
// moment they change (install() listens to the preferences), so every scene, the kept music included, obeys at once.
// "GDPR": 1 personalised ads, anything else (or absent) none. parentalGate: 1 (or absent) the grown-ups' gate
// stands before the corner and every address out.
#pragma once

namespace eng { class Engine; }

namespace shell {

struct GrownUpSettings {
    static constexpr const char* kMusic = "music";
    static constexpr const char* kSounds = "sounds";
    static constexpr const char* kAds = "GDPR";
    static constexpr const char* kGate = "parentalGate";

    static bool isOn(eng::Engine& e, const char* key);  // the switch as the corner shows it
    static void set(eng::Engine& e, const char* key, bool on);  // saved at once, and in effect at once
    static void install(eng::Engine& e);
};

}  // namespace shell
