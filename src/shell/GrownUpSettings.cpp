#include "shell/GrownUpSettings.h"

#include <utility>

#include "platform/engine.h"

namespace shell::settings {

namespace {

// Absent means on, except consent: for a child's data only a parent's yes counts.
int defaultOf(const char* key) { return std::string_view(key) == kAds ? 0 : 1; }

void apply(eng::Engine& e) {
    e.setMusicOn(isOn(e, kMusic));
    e.setEffectsOn(isOn(e, kSounds));
}

constexpr std::pair<std::string_view, std::string_view> kText[] = {
    {"title", "For grown-ups"},
    {"music", "Music"},
    {"sounds", "Sound effects"},
    {"ads", "Personalised ads"},
    {"gate", "Grown-ups' gate before links"},
    {"photos", "Photos kept: "},
    {"delete", "Delete all photos"},
    {"confirm", "Delete every photo?"},
    {"confirm2", "They cannot be brought back."},
    {"privacy", "Privacy policy"},
    {"version", "Version "},
};

}  // namespace

bool isOn(eng::Engine& e, const char* key) { return e.prefs().getInt(key, defaultOf(key)) == 1; }

void set(eng::Engine& e, const char* key, bool on) {
    e.prefs().setInt(key, on ? 1 : 0);
    apply(e);
}

void install(eng::Engine& e) {
    apply(e);
    // Preferences given before the first frame (a session's `pref music 0`) and any later change hold too.
    e.addFrameHook([&e] { apply(e); });
}

std::string_view text(std::string_view id) {
    for (auto& [k, v] : kText)
        if (k == id) return v;
    return id;
}

}  // namespace shell::settings
