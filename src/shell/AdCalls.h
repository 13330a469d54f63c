// The shell's calls into the ad manager (Brightmoor::AdManager's class-wide operations), in one place, with the
// two sizes and anchors the shell uses. Each call is also recorded (tests read the record).
#pragma once

#include <string>
#include <vector>

namespace shell::ads {

enum class Size { SMARTBANNER, MEDIUM_RECTANGLE };
enum class Anchor { BOTTOM_CENTER, BOTTOM_LEFT };

void ShowBanner(Size size, Anchor anchor);
void HideBanner(Size size);
// No banner on screen from HoldBanners until the matching ReleaseBanners (they nest): for the grown-ups' screens.
void HoldBanners();
void ReleaseBanners();

// One hold, kept by a grown-ups' screen from hold() to release() (or its own end); either may be called again.
class BannerHold {
public:
    BannerHold() = default;
    BannerHold(const BannerHold&) = delete;
    BannerHold& operator=(const BannerHold&) = delete;
    ~BannerHold() { release(); }
    void hold();
    void release();

private:
    bool held_ = false;
};
void ShowInterstitial();
bool isInterstitialAvailable();

// "ShowBanner SMARTBANNER BOTTOM_CENTER", "HideBanner MEDIUM_RECTANGLE", "ShowInterstitial" ...
const std::vector<std::string>& record();
void clearRecord();

}  // namespace shell::ads
