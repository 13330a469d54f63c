#include "shell/AdCalls.h"

// Until the ad manager lands this only records; then each call also goes to Brightmoor::AdManager.

namespace shell::ads {
namespace {
std::vector<std::string>& rec() {
    static std::vector<std::string> r;
    return r;
}
const char* name(Size s) { return s == Size::SMARTBANNER ? "SMARTBANNER" : "MEDIUM_RECTANGLE"; }
const char* name(Anchor a) { return a == Anchor::BOTTOM_CENTER ? "BOTTOM_CENTER" : "BOTTOM_LEFT"; }
}  // namespace

void ShowBanner(Size size, Anchor anchor) {
    rec().push_back(std::string("ShowBanner ") + name(size) + " " + name(anchor));
}
void HideBanner(Size size) { rec().push_back(std::string("HideBanner ") + name(size)); }
void ShowInterstitial() { rec().push_back("ShowInterstitial"); }
bool isInterstitialAvailable() {
    rec().push_back("isInterstitialAvailable");
    return false;
}

const std::vector<std::string>& record() { return rec(); }
void clearRecord() { rec().clear(); }

}  // namespace shell::ads
