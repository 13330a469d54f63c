// The shell's calls into the ad manager (ads::AdManager's class-wide operations), in one place, with the two
// sizes and anchors the shell uses. Each call is also recorded in the engine's game state (tests read it).
#pragma once

#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace shell {

enum class BannerSize { SMARTBANNER, MEDIUM_RECTANGLE };
enum class BannerAnchor { BOTTOM_CENTER, BOTTOM_LEFT };

void showBanner(eng::Engine& engine, BannerSize size, BannerAnchor anchor);
void hideBanner(eng::Engine& engine, BannerSize size);
// No banner on screen from holdBanners until the matching releaseBanners (they nest): for the grown-ups' screens.
void holdBanners(eng::Engine& engine);
void releaseBanners(eng::Engine& engine);

// One hold, kept by a grown-ups' screen from hold() to release() (or its own end); either may be called again.
class BannerHold {
public:
    BannerHold() = default;
    BannerHold(const BannerHold&) = delete;
    BannerHold& operator=(const BannerHold&) = delete;
    ~BannerHold() { release(); }
    void hold(eng::Engine& engine);
    void release();

private:
    eng::Engine* held_ = nullptr;
};
void showInterstitial(eng::Engine& engine);
bool isInterstitialAvailable(eng::Engine& engine);

// "ShowBanner SMARTBANNER BOTTOM_CENTER", "HideBanner MEDIUM_RECTANGLE", "ShowInterstitial" ...
const std::vector<std::string>& adCallRecord(eng::Engine& engine);
void clearAdCallRecord(eng::Engine& engine);

}  // namespace shell
