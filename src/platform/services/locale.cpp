// The player's languages from the environment the system (or the page) sets.
#include "platform/services/locale.h"

#include <cstdlib>
#include <sstream>

namespace eng {

// Picks the player's languages through `get`; the overload without arguments only binds
// std::getenv to it. A browser list with at least one tag wins, otherwise a single locale variable
// gives the only entry.
std::vector<std::string> systemLanguages(const std::function<const char*(const char*)>& get) {
    std::vector<std::string> out;
#ifdef __EMSCRIPTEN__
    if (const char* page = get("ENG_LANGUAGES")) {
        std::istringstream in(page);
        // Empty pieces are dropped: "en::de" gives two tags, and ":" gives none, so the variables
        // below are tried.
        for (std::string tag; std::getline(in, tag, ':');)
            if (!tag.empty()) out.push_back(tag);
        if (!out.empty()) return out;
    }
#endif
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = get(name); v && *v) {
            out.emplace_back(v);
            break;
        }
    return out;
}

std::vector<std::string> systemLanguages() {
    return systemLanguages([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

}  // namespace eng
