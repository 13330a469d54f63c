// The ads SDK the game runs with here: loads answer after a latency, succeeding or failing as set; banners are
// drawn as labelled test-ad rectangles of their real size at their anchor or point; a full-screen ad covers the
// game (which gets no frames meanwhile) with a close button that works at once; a rewarded ad grants its reward
// after a 5 s countdown; tapping a shown banner is a visit to the ad and back (its closed event).
//
// Threads: events are raised on the SDK's own thread. Its clock is the overlay tick (real time while the ad is
// up; the simulated clock in a session); tick() lets the SDK thread raise every event that has come due and
// waits for it, so a session replays exactly. All other calls are made on the main thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/ads/ads_sdk.h"
#include "platform/services/overlay.h"

namespace eng {
class Engine;
}

namespace eng::ads {

class SimulatedAdsSdk : public AdsSdk, public Overlay {
public:
    static constexpr double kRewardCountdown = 5.0;

    // Draws and takes presses through the engine's overlays; reads its network reachability for each load.
    // Ends before that engine does (the game keeps it with the engine, tests drop it first).
    explicit SimulatedAdsSdk(Engine& engine);
    ~SimulatedAdsSdk() override;

    // Settings (sessions: `ads fill`, `ads latency`). They apply to requests made from now on.
    void setFill(bool fill);
    void setLatency(double seconds);

    // The player (sessions: `ads close`, `ads tap-banner`, `ads reward`); false when there is nothing to act on.
    bool closeFullScreen();
    bool tapBanner();
    bool watchRewardToEnd();

    // What is on screen.
    std::string fullScreen() const;  // "interstitial", "rewarded" or "none"
    bool isVisible(const BannerView* view) const;  // loaded, shown and not destroyed
    std::array<float, 4> closeButtonArea() const;  // a full-screen ad's close button: x, y, w, h in pixels
    std::optional<RequestConfiguration> requestConfiguration() const;
    std::optional<bool> mediationConsent(const std::string& key) const;

    // AdsSdk
    void setRequestConfiguration(const RequestConfiguration& c) override;
    void setMediationConsent(const std::string& key, bool value) override;
    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size, AdPosition anchor) override;
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& unitId) override;
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) override;

    // Overlay
    bool blocksGame() const override;
    void draw(Canvas& c) override;
    bool press(Vec2 screenPx) override;
    void tick(double realSeconds) override;
    Insets covers(int w, int h, float dpi) const override;

    struct Core;

private:
    std::shared_ptr<Core> core_;
    Engine* engine_;
};

}  // namespace eng::ads
