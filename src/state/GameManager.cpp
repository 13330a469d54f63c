// The run's game state, and reading and writing it by field name.
#include "state/GameManager.h"

#include <charconv>
#include <memory>
#include <sstream>

#include "platform/engine/engine.h"

namespace state {

GameManager& GameManager::of(eng::Engine& engine) {
    if (auto* gm = engine.kept<GameManager>()) return *gm;
    return startOn(engine);
}

GameManager& GameManager::startOn(eng::Engine& engine) { return engine.keep(std::make_unique<GameManager>()); }

namespace {
// True only when the whole text is one number that fits an int: "-3" passes, while "", "+3", "3x"
// and 99999999999 give false.
bool parseInt(std::string_view s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// Accepts exactly the two spellings that get writes; "1" or "True" gives false and leaves out
// untouched.
bool parseBool(std::string_view s, bool& out) {
    if (s == "true") { out = true; return true; }
    if (s == "false") { out = false; return true; }
    return false;
}
}  // namespace

// An unknown name gives nullopt, so it can be told from a real value. The page addresses and
// adCalls have no name here and cannot be read this way.
std::optional<std::string> GameManager::get(std::string_view f) const {
    if (f == "i_isObj") return std::to_string(i_isObj);
    if (f == "i_Doll") return std::to_string(i_Doll);
    if (f == "i_Skirt") return std::to_string(i_Skirt);
    if (f == "EatCount") return std::to_string(EatCount);
    if (f == "LevelValue") return std::to_string(LevelValue);
    if (f == "CheckIn") return CheckIn ? "true" : "false";
    if (f == "PanelOn") return PanelOn ? "true" : "false";
    if (f == "Position")
        return eng::formatNumber(Position.x) + "," + eng::formatNumber(Position.y) + "," + eng::formatNumber(Position.z);
    return std::nullopt;
}

bool GameManager::set(std::string_view f, std::string_view v) {
    if (f == "i_isObj") return parseInt(v, i_isObj);
    if (f == "i_Doll") return parseInt(v, i_Doll);
    if (f == "i_Skirt") return parseInt(v, i_Skirt);
    if (f == "EatCount") return parseInt(v, EatCount);
    if (f == "LevelValue") return parseInt(v, LevelValue);
    if (f == "CheckIn") return parseBool(v, CheckIn);
    if (f == "PanelOn") return parseBool(v, PanelOn);
    if (f == "Position") {
        std::string s(v);
        // Stream extraction skips blanks but stops at a comma, so "1,2,3" becomes "1 2 3" first;
        // both forms are accepted.
        for (char& c : s) if (c == ',') c = ' ';
        std::istringstream in(s);
        eng::Vec3 p;
        // Read into a local first, so that a short value such as "1,2" fails without moving
        // Position.
        if (!(in >> p.x >> p.y >> p.z)) return false;
        Position = p;
        return true;
    }
    return false;
}

}  // namespace state
