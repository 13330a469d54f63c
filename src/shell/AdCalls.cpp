// The shell's ad calls: each goes to the ad manager's class-wide operations and is recorded for tests.
#include "shell/AdCalls.h"

#include "ads/AdManager.h"
#include "state/GameManager.h"

namespace shell {

namespace {
std::vector<std::string>& rec(eng::Engine& e) { return state::GameManager::of(e).adCalls; }
// These words are what the record holds, so a test compares against them. A size other than
// SMARTBANNER reads as MEDIUM_RECTANGLE here and in type(), so a third size needs a branch in
// both.
const char* name(BannerSize s) { return s == BannerSize::SMARTBANNER ? "SMARTBANNER" : "MEDIUM_RECTANGLE"; }
const char* name(BannerAnchor a) { return a == BannerAnchor::BOTTOM_CENTER ? "BOTTOM_CENTER" : "BOTTOM_LEFT"; }
ads::BannerAdType type(BannerSize s) {
    return s == BannerSize::SMARTBANNER ? ads::BannerAdType::SMARTBANNER : ads::BannerAdType::MEDIUM_RECTANGLE;
}
ads::BannerAdPosition position(BannerAnchor a) {
    return a == BannerAnchor::BOTTOM_CENTER ? ads::BannerAdPosition::BOTTOM_CENTER : ads::BannerAdPosition::BOTTOM_LEFT;
}
}  // namespace

// The entry is written before the ad manager is called, so the record shows what was asked for,
// not whether a banner appeared.
void showBanner(eng::Engine& e, BannerSize size, BannerAnchor anchor) {
    rec(e).push_back(std::string("ShowBanner ") + name(size) + " " + name(anchor));
    ads::AdManager::ShowBanner(type(size), position(anchor));
}
void hideBanner(eng::Engine& e, BannerSize size) {
    rec(e).push_back(std::string("HideBanner ") + name(size));
    ads::AdManager::HideBanner(type(size));
}
void holdBanners(eng::Engine& e) {
    rec(e).push_back("HoldBanners");
    ads::AdManager::HoldBanners();
}
void releaseBanners(eng::Engine& e) {
    rec(e).push_back("ReleaseBanners");
    ads::AdManager::ReleaseBanners();
}
// A second hold() before release() does nothing, so one BannerHold never counts twice in the
// nesting. The engine is kept as a plain pointer and must outlive the hold.
void BannerHold::hold(eng::Engine& e) {
    if (held_) return;
    held_ = &e;
    holdBanners(e);
}
void BannerHold::release() {
    if (!held_) return;
    eng::Engine& e = *held_;
    // Cleared before the release goes out; a later release(), the destructor's included, then
    // finds null and returns.
    held_ = nullptr;
    releaseBanners(e);
}
void showInterstitial(eng::Engine& e) {
    rec(e).push_back("ShowInterstitial");
    ads::AdManager::ShowInterstitial();
}
bool isInterstitialAvailable(eng::Engine& e) {
    rec(e).push_back("isInterstitialAvailable");
    return ads::AdManager::isInterstitialAvailable();
}

// This is the live list, not a snapshot: later ad calls add to it and clearAdCallRecord empties
// it.
const std::vector<std::string>& adCallRecord(eng::Engine& e) { return rec(e); }
void clearAdCallRecord(eng::Engine& e) { rec(e).clear(); }

}  // namespace shell
