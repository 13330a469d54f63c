/*
 * Shows a timed loading overlay that measures no real work. LoadScene() stores the target name and
 * activates the object, onEnable() resets the timer and puts up the banner, update() counts down
 * through the ad steps, and at zero the target scene is loaded or the overlay closes. The static
 * instance pointer lets other code reach the overlay without looking it up.
 */
#include "shell/FakeLoadingScript.h"

#include "shell/AdCalls.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(FakeLoadingScript);

FakeLoadingScript* FakeLoadingScript::instance = nullptr;
std::string FakeLoadingScript::sceneNameToLoad;
int FakeLoadingScript::adCount = 0;

using shell::BannerSize;

void FakeLoadingScript::configure(const eng::Settings& s) {
    maxLoadingTime = s.getFloat("maxLoadingTime", maxLoadingTime);
    // Written as a negation so that NaN is refused along with zero and negatives; update() divides
    // by this value.
    if (!(maxLoadingTime > 0)) s.fail("maxLoadingTime", "must be greater than 0");
    s.ref("bgImage", bgImage);
    arrayOfBg = s.getStrings("arrayOfBg");
    s.ref("loadingSlider", loadingSlider);
    s.ref("mr_bannerObject", mr_bannerObject);
}

const eng::FieldTable& FakeLoadingScript::fields() const {
    static const eng::FieldTable t{
        eng::field<&FakeLoadingScript::maxLoadingTime>("maxLoadingTime"),
        eng::field<&FakeLoadingScript::remainingTime>("remainingTime"),
        eng::field<&FakeLoadingScript::stop>("stop"),
        eng::field<&FakeLoadingScript::adStop>("adStop"),
    };
    return t;
}

void FakeLoadingScript::LoadScene(const std::string& sceneName) {
    // The name is stored before the object is activated, so it is in place when the load begins.
    // Without an overlay instance nothing is shown or loaded.
    sceneNameToLoad = sceneName;
    if (instance) instance->object().setActive(true);
}

void FakeLoadingScript::awake() {
    instance = this;
    awoken_ = true;
    object().setActive(false);
}

void FakeLoadingScript::onEnable() {
    if (!awoken_ || !object().activeInHierarchy()) return;
    shown_ = true;
    stop = false;
    adStop = false;
    remainingTime = maxLoadingTime;
    if (!arrayOfBg.empty() && bgImage && bgImage->sprite()) {
        int i = engine().random().rangeInt(0, int(arrayOfBg.size()));
        bgImage->sprite()->setFrame(arrayOfBg[std::size_t(i)]);
    }
    if (mr_bannerObject)
        mr_bannerObject->setActive(true);
    else
        shell::showBanner(engine(), BannerSize::MEDIUM_RECTANGLE, shell::BannerAnchor::BOTTOM_LEFT);
}

void FakeLoadingScript::update() {
    if (stop) return;
    remainingTime -= float(engine().deltaTime());
    if (loadingSlider && loadingSlider->ui()) loadingSlider->ui()->slider = 1 - remainingTime / maxLoadingTime;
    // With a maxLoadingTime of 3, 0.75 seconds left gives a slider of 0.75 and a progress of 75;
    // 0.3 seconds left gives 90.
    float progress = 100 - remainingTime / maxLoadingTime * 100;

    if (progress >= 75 && !adStop) {
        adStop = true;
        // The count goes up whether or not an ad is ready, so the second, fourth and sixth loads
        // ask, and a turn with no ad ready is not made up later. adStop keeps this to once per
        // load.
        ++adCount;
        if (adCount % 2 == 0 && shell::isInterstitialAvailable(engine())) shell::showInterstitial(engine());
    }
    if (progress >= 90 && mr_bannerObject) {
        if (mr_bannerObject->activeSelf())
            mr_bannerObject->setActive(false);
        else
            shell::hideBanner(engine(), BannerSize::MEDIUM_RECTANGLE);
    }
    if (remainingTime <= 0) {
        stop = true;
        if (sceneNameToLoad.empty())
            object().setActive(false);
        else
            engine().loadSceneAsync(sceneNameToLoad);
    }
}

void FakeLoadingScript::onDisable() {
    // Hiding itself as it is created is not the end of a fake load.
    if (!shown_) return;
    shown_ = false;
    // Forgets the target, so activating the overlay again without LoadScene() only closes it at
    // the end.
    sceneNameToLoad.clear();
    if (mr_bannerObject)
        mr_bannerObject->setActive(false);
    else
        shell::hideBanner(engine(), BannerSize::MEDIUM_RECTANGLE);
}

void FakeLoadingScript::onDestroy() {
    // An overlay destroyed after a newer one has taken over leaves the newer pointer alone.
    if (instance == this) instance = nullptr;
}

}  // namespace shell
