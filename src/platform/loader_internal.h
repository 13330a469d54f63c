// Scene building state shared by the loader and Settings (not part of the game's API).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/behaviour.h"

namespace eng {

struct SceneBuild {
    std::string file;
    const nlohmann::json* templates = nullptr;
    std::shared_ptr<const void> keep;  // the scene file being built from
    struct PendingRef { ObjectRef* out; std::string name; std::string path; };
    std::vector<PendingRef> refs;
    std::vector<Object*> built;  // in scene order
    bool anyLiveObject = false;  // copies: references may name any object of the running scene

    const nlohmann::json* findTemplate(const std::string& name) const {
        if (!templates || !templates->is_array()) return nullptr;
        for (auto& t : *templates)
            if (t.is_object() && t.contains("name") && t["name"].is_string() && t["name"].get<std::string>() == name)
                return &t;
        return nullptr;
    }
};

}  // namespace eng
