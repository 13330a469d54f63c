// The loader's own pieces, shared by the files that build scenes and copies (not part of the game's API): the
// scene file kept in memory, the size limits and the readers of scene-data values. Needs engine.h and the build
// state of scene_build.h.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/core.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_build.h"

namespace eng {

struct Engine::SceneData {
    std::string name;
    std::string file;
    nlohmann::json doc;
};

inline constexpr std::size_t kMaxSceneBytes = 16u << 20;
inline constexpr int kMaxSceneDepth = 100;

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
