// The grown-ups' switches: read, saved, and followed by the engine's sound switches.
#include "shell/GrownUpSettings.h"

#include <string_view>

#include "platform/engine/engine.h"

namespace shell {

namespace {

// Absent means on, except consent: for a child's data only a parent's yes counts.
int defaultOf(const char* key) { return std::string_view(key) == GrownUpSettings::kAds ? 0 : 1; }

void apply(eng::Engine& e) {
    e.setMusicOn(GrownUpSettings::isOn(e, GrownUpSettings::kMusic));
    e.setEffectsOn(GrownUpSettings::isOn(e, GrownUpSettings::kSounds));
}

}  // namespace

bool GrownUpSettings::isOn(eng::Engine& e, const char* key) { return e.prefs().getInt(key, defaultOf(key)) == 1; }

void GrownUpSettings::set(eng::Engine& e, const char* key, bool on) {
    e.prefs().setInt(key, on ? 1 : 0);
    apply(e);
}

void GrownUpSettings::install(eng::Engine& e) {
    apply(e);
    // Any later change holds too, whoever makes it (the corner, a session's `pref music 0`).
    e.prefs().changed.add([&e](const std::string& key) {
        if (key.empty() || key == kMusic || key == kSounds) apply(e);
    });
}

}  // namespace shell
