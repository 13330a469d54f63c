#include "shell/AdCalls.h"

#include "ads/AdManager.h"
#include "state/GameManager.h"

// Each call goes to the ad manager's class-wide operations and is recorded for tests.

namespace shell::ads {
namespace {
std::vector<std::string>& rec() { return GameManager::Instance().adCalls; }
const char* name(Size s) { return s == Size::SMARTBANNER ? "SMARTBANNER" : "MEDIUM_RECTANGLE"; }
const char* name(Anchor a) { return a == Anchor::BOTTOM_CENTER ? "BOTTOM_CENTER" : "BOTTOM_LEFT"; }
}  // namespace

static Brightmoor::BannerAdType type(Size s) {
    return s == Size::SMARTBANNER ? Brightmoor::BannerAdType::SMARTBANNER : Brightmoor::BannerAdType::MEDIUM_RECTANGLE;
}
static Brightmoor::BannerAdPosition position(Anchor a) {
    return a == Anchor::BOTTOM_CENTER ? Brightmoor::BannerAdPosition::BOTTOM_CENTER
                                      : Brightmoor::BannerAdPosition::BOTTOM_LEFT;
}

void ShowBanner(Size size, Anchor anchor) {
    rec().push_back(std::string("ShowBanner ") + name(size) + " " + name(anchor));
    Brightmoor::AdManager::ShowBanner(type(size), position(anchor));
}
void HideBanner(Size size) {
    rec().push_back(std::string("HideBanner ") + name(size));
    Brightmoor::AdManager::HideBanner(type(size));
}
void HoldBanners() {
    rec().push_back("HoldBanners");
    Brightmoor::AdManager::HoldBanners();
}
void ReleaseBanners() {
    rec().push_back("ReleaseBanners");
    Brightmoor::AdManager::ReleaseBanners();
}
void BannerHold::hold() {
    if (held_) return;
    held_ = true;
    HoldBanners();
}
void BannerHold::release() {
    if (!held_) return;
    held_ = false;
    ReleaseBanners();
}
void ShowInterstitial() {
    rec().push_back("ShowInterstitial");
    Brightmoor::AdManager::ShowInterstitial();
}
bool isInterstitialAvailable() {
    rec().push_back("isInterstitialAvailable");
    return Brightmoor::AdManager::isInterstitialAvailable();
}

const std::vector<std::string>& record() { return rec(); }
void clearRecord() { rec().clear(); }

}  // namespace shell::ads
