// FakeLoadingScript: a self-contained loading overlay with a progress bar, a random background and a
// medium-rectangle banner. It hides itself when created; FakeLoadingScript::LoadScene("Scene2") shows it and
// runs one fake load of maxLoadingTime seconds, then loads that scene in the background ("" just closes it).
// At 75 % every second fake load since launch asks for an interstitial (when one is ready); from 90 % on the
// placeholder banner object (mr_bannerObject) is hidden, or the real banner asked to hide.
//
// Scene data: maxLoadingTime (> 0), bgImage {"ref"} (its sprite gets a random frame of arrayOfBg),
// arrayOfBg [frame names], loadingSlider {"ref"} (an object with a ui slider), mr_bannerObject {"ref"}, optional.
// The object must be active in the scene data: it hides itself when it is created.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace shell {

class FakeLoadingScript : public eng::Behaviour {
    DC_BEHAVIOUR(FakeLoadingScript)
public:
    float maxLoadingTime = 3;
    float remainingTime = 0;
    eng::ObjectRef bgImage;
    std::vector<std::string> arrayOfBg;
    eng::ObjectRef loadingSlider;
    eng::ObjectRef mr_bannerObject;
    bool stop = false;
    bool adStop = false;

    static FakeLoadingScript* instance;
    static std::string sceneNameToLoad;
    static int adCount;

    static void LoadScene(const std::string& sceneName);

    void configure(const eng::Settings& s) override;
    void awake() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;
    const eng::FieldTable& fields() const override;

private:
    bool awoken_ = false;
    bool shown_ = false;  // became active since it hid itself
};

}  // namespace shell
