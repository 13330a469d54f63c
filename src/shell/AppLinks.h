// The two outside page addresses the buttons open, as settings in scene data (an object with "AppLinks"):
//   {"type": "AppLinks", "settings": {"storePage": "...", "privacyPage": "..."}}
// The values stay for the run (GameManager) once a scene with AppLinks has been entered; each later one
// replaces them.
//   shell::AppLinks::storePage(e)    the app's store page (last scene's Rate, the exit dialog's Yes)
//   shell::AppLinks::privacyPage(e)  the privacy-policy page (the menu's policy button)
#pragma once

#include <string>

#include "platform/engine/engine.h"

namespace shell {

class AppLinks : public eng::Behaviour {
    DC_BEHAVIOUR(AppLinks)
public:
    std::string storePageAddress, privacyPageAddress;
    void configure(const eng::Settings& s) override;
    void awake() override;
    const eng::FieldTable& fields() const override;

    static const std::string& storePage(eng::Engine& engine);
    static const std::string& privacyPage(eng::Engine& engine);
};

}  // namespace shell
