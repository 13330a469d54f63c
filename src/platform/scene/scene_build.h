// The state of a build in progress (a scene file or a copy) that a behaviour's Settings add to: the file named in
// errors, the templates, the references to resolve once all is built. Needs the JSON library and behaviour.h;
// not part of the game's API.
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
#include "platform/scene/data_error.h"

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

}  // namespace eng
