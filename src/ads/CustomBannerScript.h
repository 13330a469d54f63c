// A placeholder rectangle in a scene's interface: while it is enabled, it waits until a banner of its size type
// is loaded and asks the ad manager to show that banner over it, in the density-independent pixels the ads SDK
// positions in. Disabled, it hides the banner. The placeholder itself is made invisible.
//
// Settings: "selectedBannerType" (code name or value), "selectBannerPosition" (code name or value). The object
// needs an interface rectangle ("ui": {"rect": ...}) and a canvas with a scaler among its parents.
#pragma once

#include <optional>

#include "ads/BannerTypes.h"
#include "platform/ads/ads_sdk.h"
#include "platform/engine/engine.h"

namespace ads {

class CustomBannerScript : public eng::Behaviour {
    DC_BEHAVIOUR(CustomBannerScript)
public:
    BannerAdType selectedBannerType = BannerAdType::BANNER;
    BannerAdPosition selectBannerPosition = BannerAdPosition::TOP_LEFT;
    std::optional<eng::Vec2> rt;  // the placeholder's interface rectangle (world units)
    std::optional<eng::ads::AdSize> adSize;
    bool isAvailable = false;
    bool isShown = false;

    void ShowAd();
    // None when no canvas scaler is among the parents or the size type has no size record.
    std::optional<eng::Vec2> SetBannerPosition(BannerAdPosition position, std::optional<eng::ads::AdSize> size) const;
    int pixelsToBannerSize(int px) const;
    int bannerSizeToPixels(int dp) const;

    // The position table on a screen of screenW x screenH pixels at that dpi (0 counts as 160); `viewport` is the
    // placeholder's place in viewport fractions, used by CUSTOM_POSITION.
    static eng::Vec2 pointFor(BannerAdPosition position, int w, int h, int screenW, int screenH, float dpi,
                              eng::Vec2 viewport);
    static int toDp(int px, float dpi);  // px x 160 / dpi, halves to the even neighbour
    static float density(float dpi) { return dpi > 0 ? dpi : 160.f; }

    void configure(const eng::Settings& s) override;
    void onEnable() override;
    void update() override;
    void onDisable() override;
    const eng::FieldTable& fields() const override;
};

}  // namespace ads
