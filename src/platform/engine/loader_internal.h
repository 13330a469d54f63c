// Scene building state shared by the loader and Settings (not part of the game's API).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/behaviour.h"
#include "platform/base/core.h"
#include "platform/engine/engine.h"

namespace eng {

// Numbers from scene data as the game holds them: a float that stays finite once narrowed, a whole number that
// fits an int. Anything else is the data's fault and is refused with its path, never wrapped or made infinite.
inline std::optional<float> dataFloat(const nlohmann::json& v) {
    if (!v.is_number()) return std::nullopt;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return std::nullopt;
    return float(d);
}

inline std::optional<int> dataInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
        return int(u);
    }
    if (!v.is_number_integer()) return std::nullopt;
    auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return int(i);
}

inline constexpr std::size_t kMaxSceneBytes = 16u << 20;
inline constexpr int kMaxSceneDepth = 100;

struct SceneBuild {
    std::string file;
    const nlohmann::json* templates = nullptr;
    std::shared_ptr<const void> keep;  // the scene file being built from
    struct PendingRef { ObjectRef* out; std::string name; std::string path; };
    std::vector<PendingRef> refs;
    std::vector<Object*> built;  // in scene order
    bool anyLiveObject = false;  // copies: references may name any object of the running scene
    int depth = 0;               // of the object being built

    const nlohmann::json* findTemplate(const std::string& name) const {
        if (!templates || !templates->is_array()) return nullptr;
        for (auto& t : *templates)
            if (t.is_object() && t.contains("name") && t["name"].is_string() && t["name"].get<std::string>() == name)
                return &t;
        return nullptr;
    }
};

// Readers of scene-data values: each refuses a wrong value with the file, the JSON path and the reason.
namespace loader {
using json = nlohmann::json;
[[noreturn]] inline void bad(const SceneBuild& b, const std::string& path, const std::string& why) {
    throw DataError(b.file, path, why);
}

inline float fnum(const json& v, const SceneBuild& b, const std::string& path) {
    auto f = dataFloat(v);
    if (!f) bad(b, path, "number out of range");
    return *f;
}

inline Vec3 vec3(const json& v, const SceneBuild& b, const std::string& path, Vec3 def) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) bad(b, path, "expected [x, y] or [x, y, z]");
    for (auto& e : v)
        if (!e.is_number()) bad(b, path, "expected numbers");
    return {fnum(v[0], b, path), fnum(v[1], b, path), v.size() == 3 ? fnum(v[2], b, path) : def.z};
}

inline Vec2 vec2(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) bad(b, path, "expected [x, y]");
    return {fnum(v[0], b, path), fnum(v[1], b, path)};
}

inline Color color(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) bad(b, path, "expected [r, g, b] or [r, g, b, a]");
    for (auto& e : v)
        if (!e.is_number()) bad(b, path, "expected numbers");
    return {fnum(v[0], b, path), fnum(v[1], b, path), fnum(v[2], b, path), v.size() == 4 ? fnum(v[3], b, path) : 1.f};
}

inline float num(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_number()) bad(b, path, "expected a number");
    return fnum(v, b, path);
}

inline int integer(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_number_integer()) bad(b, path, "expected a whole number");
    auto i = dataInt(v);
    if (!i) bad(b, path, "whole number out of range");
    return *i;
}

inline std::string str(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_string()) bad(b, path, "expected a string");
    return v.get<std::string>();
}

// Collections and sounds are looked up under the asset folders: a name is a plain name, never a way out.
inline std::string plainName(const json& v, const SceneBuild& b, const std::string& path) {
    std::string s = str(v, b, path);
    if (!isPlainName(s)) bad(b, path, "expected a plain name, not a path");
    return s;
}

inline bool boolean(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_boolean()) bad(b, path, "expected true or false");
    return v.get<bool>();
}

inline void onlyKeys(const json& node, std::initializer_list<const char*> keys, const SceneBuild& b, const std::string& path) {
    if (!node.is_object()) bad(b, path, "expected an object");
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool ok = false;
        for (const char* k : keys) ok = ok || it.key() == k;
        if (!ok) bad(b, path + "." + it.key(), "unknown key");
    }
}

inline std::pair<float, float> range(const json& v, const SceneBuild& b, const std::string& path) {
    if (v.is_number()) return {fnum(v, b, path), fnum(v, b, path)};
    Vec2 r = vec2(v, b, path);
    return {r.x, r.y};
}

}  // namespace loader

}  // namespace eng
