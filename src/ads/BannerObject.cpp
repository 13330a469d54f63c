/*
 * Takes a banner slot through request, load, show, hide and reload. RequestBanner replaces the
 * view and binds its events to a new serial; the handlers then keep isBannerLoaded and
 * isBannerShown in step with that view, and showing or hiding is skipped when those flags do not
 * allow it. A chosen size reaches the SDK when the next view is created, while a position is
 * applied to the existing view. A load failure or a close leads back to RequestBanner.
 */
#include "ads/BannerObject.h"

#include <cmath>

#include "ads/AdManager.h"
#include "ads/SlotEvents.h"

namespace ads {

using eng::ads::AdPosition;
using eng::ads::AdSize;

// BANNER and BANNER_1 share one size. A number outside the enumeration, such as 9, matches no case
// and also ends as the standard banner.
AdSize BannerObject::sizeFor(BannerAdType t) {
    switch (t) {
        case BannerAdType::BANNER: return AdSize::Banner();
        case BannerAdType::SMARTBANNER: return AdSize::SmartBanner();
        case BannerAdType::ADOPTIVEBANNER: return AdSize::AnchoredAdaptiveCurrentOrientationFullWidth();
        case BannerAdType::MEDIUM_RECTANGLE: return AdSize::MediumRectangle();
        case BannerAdType::LEADERBOARD: return AdSize::Leaderboard();
        case BannerAdType::BANNER_1: return AdSize::Banner();
    }
    return AdSize::Banner();
}

// CUSTOM_POSITION carries no coordinates here, so it maps to top; free placement goes through the
// Show overloads that take a point.
AdPosition BannerObject::anchorFor(BannerAdPosition p) {
    switch (p) {
        case BannerAdPosition::TOP_LEFT: return AdPosition::topLeft;
        case BannerAdPosition::TOP_CENTER: return AdPosition::top;
        case BannerAdPosition::TOP_RIGHT: return AdPosition::topRight;
        case BannerAdPosition::BOTTOM_LEFT: return AdPosition::bottomLeft;
        case BannerAdPosition::BOTTOM_CENTER: return AdPosition::bottom;
        case BannerAdPosition::BOTTOM_RIGHT: return AdPosition::bottomRight;
        case BannerAdPosition::CUSTOM_POSITION: return AdPosition::top;
    }
    return AdPosition::top;
}

void BannerObject::SetAdvertisementIDTo(const std::string& id, BannerAdType t) {
    advertisementID = id;
    ChangeBannerAdType(t);
}

// Stores the size without touching the view: a view gets its size at creation, so the current one
// keeps its own until RequestBanner runs.
void BannerObject::ChangeBannerAdType(BannerAdType t) { selectedAdSize = sizeFor(t); }

void BannerObject::ChangeBannerAdPosition(BannerAdPosition p) { selectedBannerAdPosition = anchorFor(p); }

eng::ads::AdRequest BannerObject::CreateAdRequest() const { return AdManager::CreateAdRequest(); }

void BannerObject::RequestBanner() {
    if (bannerView) bannerView->destroy();
    bannerView = eng::ads::sdk().createBannerView(advertisementID, selectedAdSize, AdPosition::top);
    // Raised before the handlers are bound, so they carry the number of the new view.
    ++serial_;
    std::weak_ptr<BannerObject> self = weak_from_this();
    auto events = AdManager::events();
    bannerView->OnBannerAdLoaded += onMainThread(events, self, serial_, &BannerObject::HandleAdLoaded);
    bannerView->OnBannerAdLoadFailed += onMainThread(events, self, serial_, &BannerObject::HandleAdFailedToLoad);
    bannerView->OnAdClosed += onMainThread(events, self, serial_, &BannerObject::HandleAdClosed);
    // Nothing is loaded in the new view yet; a flag left over from the old one would let Show pass
    // its check too early.
    isBannerLoaded = false;
    isBannerShown = false;
    bannerView->loadAd(CreateAdRequest());
    bannerView->hide();
}

void BannerObject::Show(BannerAdPosition position) {
    if (!IsLoaded()) return;
    selectedBannerAdPosition = anchorFor(position);
    bannerView->setPosition(selectedBannerAdPosition);
    bannerView->show();
    isBannerShown = true;
}

void BannerObject::Show(BannerAdType type, BannerAdPosition position) {
    ChangeBannerAdType(type);
    RequestBanner();
    Show(position);
}

void BannerObject::Show(eng::Vec2 point) {
    if (!IsLoaded()) return;
    // Fractions are cut toward zero: 12.7 becomes 12 and -3.5 becomes -3.
    bannerView->setPosition(static_cast<int>(std::trunc(point.x)), static_cast<int>(std::trunc(point.y)));
    bannerView->show();
    isBannerShown = true;
}

void BannerObject::Show(BannerAdType type, eng::Vec2 point) {
    ChangeBannerAdType(type);
    RequestBanner();
    Show(point);
}

void BannerObject::Hide() {
    if (!IsShowing()) return;
    bannerView->hide();
    isBannerShown = false;
}

void BannerObject::ShowAgain() {
    if (!IsLoaded()) return;  // re-requested meanwhile: it shows at the next show request
    bannerView->show();
    isBannerShown = true;
}

void BannerObject::HandleAdLoaded(const eng::ads::EventArgs&) {
    bannerAdCounter = 0;
    isBannerLoaded = true;
    AdManager::debugLog("HandleAdLoaded event received");
}

// Schedules another request while the counter is at most 5. Counting from 0, six failures in a row
// each get a retry and the seventh gets none; a successful load sets the counter back to 0. The
// weak handle lets the slot be destroyed while a retry is pending.
void BannerObject::HandleAdFailedToLoad(const eng::ads::LoadAdErrorEventArgs& args) {
    if (bannerAdCounter <= bannerAdMaxCount) {
        std::weak_ptr<BannerObject> self = weak_from_this();
        AdManager::callAfterDelayOnInstance(
            [self] {
                if (auto s = self.lock()) s->RequestBanner();
            },
            10);
        ++bannerAdCounter;
    }
    AdManager::debugLog("HandleFailedToReceiveAd event received with message: " + args.toString());
    AdManager::debugLog("Load error string: " + args.loadAdError.toString());
    AdManager::debugLog("Response info: " + args.loadAdError.responseInfo.toString());
}

void BannerObject::HandleAdClosed(const eng::ads::EventArgs&) {
    isBannerLoaded = false;
    isBannerShown = false;
    RequestBanner();
    AdManager::debugLog("HandleAdClosed event received");
}

}  // namespace ads
