/*
 * Shows a banner over a placeholder object once per enabling. Settings choose the type and
 * position, onEnable picks the size record and clears the flags, and update polls the ad manager
 * until a banner of that type is available. ShowAd then turns the position into a point in
 * density-independent pixels and hands it to the manager, and onDisable hides the banner again.
 * The pixel arithmetic sits in static functions that need no scene.
 */
#include "ads/CustomBannerScript.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "platform/scene/object.h"

namespace ads {

DC_REGISTER_BEHAVIOUR(ads::CustomBannerScript);

namespace {

// A missing key gives the default, a string is looked up by name, and other values are read as an
// integer and cast without a range check. The key is tested first because a const JSON lookup
// requires it to exist. The dereference after fail relies on fail not returning.
template <class E, class Named>
E readEnum(const eng::Settings& s, std::string_view key, E def, Named named) {
    const nlohmann::json* raw = s.raw();
    if (!raw || !raw->contains(key)) return def;
    const nlohmann::json& v = (*raw)[std::string(key)];
    if (v.is_string()) {
        auto e = named(v.get<std::string>());
        if (!e) s.fail(key, "unknown name \"" + v.get<std::string>() + "\"");
        return *e;
    }
    return static_cast<E>(s.getInt(key, static_cast<int>(def)));
}

// std::round moves halves away from zero, so exact halves are redone through v / 2: 2.5 gives 2 *
// round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
int roundHalfEven(double v) {
    double r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    return static_cast<int>(r);
}

}  // namespace

// With the key absent the type is BANNER, which gets no size record in onEnable, so ShowAd only
// logs.
void CustomBannerScript::configure(const eng::Settings& s) {
    selectedBannerType = readEnum(s, "selectedBannerType", BannerAdType::BANNER, bannerAdTypeNamed);
    selectBannerPosition = readEnum(s, "selectBannerPosition", BannerAdPosition::TOP_LEFT, bannerAdPositionNamed);
}

void CustomBannerScript::onEnable() {
    rt.reset();
    if (eng::UiParts* ui = object().ui()) rt = ui->rect;
    isAvailable = false;
    isShown = false;
    if (selectedBannerType == BannerAdType::LEADERBOARD) adSize = eng::ads::AdSize::Leaderboard();
    else if (selectedBannerType == BannerAdType::MEDIUM_RECTANGLE) adSize = eng::ads::AdSize::MediumRectangle();
    if (eng::UiParts* ui = object().ui()) ui->image = eng::Color{0, 0, 0, 0};
}

void CustomBannerScript::update() {
    if (!AdManager::isAdInit) return;
    isAvailable = AdManager::IsBannerAvailable(selectedBannerType);
    if (isAvailable && !isShown) {
        // Set before the attempt, so ShowAd runs once per enabling even when it returns early;
        // otherwise its log message would repeat every frame.
        isShown = true;
        ShowAd();
    }
}

void CustomBannerScript::onDisable() {
    if (AdManager::isAdInit) AdManager::HideBanner(selectedBannerType);
}

void CustomBannerScript::ShowAd() {
    // Only the medium rectangle and the leaderboard have a size record to place by; other types stay unshown.
    if (!adSize) {
        AdManager::debugLog("CustomBannerScript on " + object().name() + ": no banner size for " +
                            std::string(codeName(selectedBannerType)) + ", nothing shown");
        return;
    }
    auto point = SetBannerPosition(selectBannerPosition, adSize);
    if (!point) {
        AdManager::debugLog("CustomBannerScript on " + object().name() +
                            ": no canvas scaler among its parents, nothing shown");
        return;
    }
    AdManager::ShowBanner(selectedBannerType, *point);
}

std::optional<eng::Vec2> CustomBannerScript::SetBannerPosition(BannerAdPosition position,
                                                               std::optional<eng::ads::AdSize> size) const {
    bool scaler = false;
    // The search starts at the object itself and climbs until the first scaler; only its presence
    // matters, its values are not used.
    for (eng::Object* o = &object(); o && !scaler; o = o->parent()) scaler = o->ui() && o->ui()->canvasScaler;
    if (!scaler || !size) return std::nullopt;
    const eng::Camera& cam = engine().camera();
    eng::Vec2 viewport = cam.screenToViewport(cam.worldToScreen(object().position()));
    return pointFor(position, size->width, size->height, cam.screenWidth(), cam.screenHeight(), engine().dpi(),
                    viewport);
}

// The product is taken in 64 bits so that a large px cannot overflow int. 1080 px at 480 dpi give
// 172800 / 480 = 360; 5 px at 320 dpi give 2.5, rounded to 2.
int CustomBannerScript::toDp(int px, float dpi) {
    std::int64_t scaled = std::int64_t(px) * 160;
    return roundHalfEven(double(scaled) / double(density(dpi)));
}

// Returns the banner's top-left corner, with y counted down from the top of the screen. On 1080 x
// 1920 pixels at 480 dpi, W is 360 and H is 640, so a 300 x 250 banner at BOTTOM_CENTER lands at x
// = 180 - 150 = 30 and y = 640 - 250 = 390.
eng::Vec2 CustomBannerScript::pointFor(BannerAdPosition position, int w, int h, int screenW, int screenH, float dpi,
                                       eng::Vec2 viewport) {
    int W = toDp(screenW, dpi);
    int H = toDp(screenH, dpi);
    int x = W / 2 - w / 2, y = 0;
    switch (position) {
        case BannerAdPosition::TOP_LEFT: x = 0; break;
        case BannerAdPosition::TOP_CENTER: break;
        case BannerAdPosition::TOP_RIGHT: x = W - w; break;
        case BannerAdPosition::BOTTOM_LEFT: x = 0; y = H - h; break;
        case BannerAdPosition::BOTTOM_CENTER: y = H - h; break;
        case BannerAdPosition::BOTTOM_RIGHT: x = W - w; y = H - h; break;
        case BannerAdPosition::CUSTOM_POSITION:
            x = static_cast<int>(std::trunc(double(viewport.x) * W));
            // Viewport y grows upward, so it is flipped: with H = 640, a viewport y of 0.75 gives
            // 160.
            y = static_cast<int>(std::trunc((1.0 - double(viewport.y)) * H));
            break;
    }
    return {float(x), float(y)};
}

int CustomBannerScript::pixelsToBannerSize(int px) const { return toDp(px, engine().dpi()); }

// The scale is rounded to a whole number before multiplying: at 420 dpi 2.625 becomes 3, so 50 dp
// give 150 pixels. Converting those back with pixelsToBannerSize gives 57, so the two are not
// exact inverses.
int CustomBannerScript::bannerSizeToPixels(int dp) const {
    return dp * roundHalfEven(double(density(engine().dpi())) / 160.0);
}

const eng::FieldTable& CustomBannerScript::fields() const {
    static const eng::FieldTable t{
        eng::field<&CustomBannerScript::isAvailable>("isAvailable"),
        eng::field<&CustomBannerScript::isShown>("isShown"),
    };
    return t;
}

}  // namespace ads
