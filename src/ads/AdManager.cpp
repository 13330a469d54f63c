/*
 * Runs advertising from one long-lived manager object and class-wide state. awake() makes the
 * object current, points the active lists at its Android settings and drains its event queue from
 * an engine frame hook. update() calls Initialize() once the network is reachable; the SDK's
 * answer returns through that queue to OnInitializationComplete(), which creates the slots and
 * requests their ads. The static show, hide and availability calls work on those slots, where slot
 * i belongs to entry i of its list. A hold hides the showing banners and remembers them until
 * update() brings them back.
 */
#include "ads/AdManager.h"

#include <nlohmann/json.hpp>

#include "ads/MainThreadQueue.h"
#include "platform/scene/object.h"

namespace ads {

DC_REGISTER_BEHAVIOUR(ads::AdManager);

namespace {

// Gives an empty list, not null, because the code that walks the lists dereferences them without a
// check.
BannerList newBannerList() { return std::make_shared<std::vector<BannerData>>(); }
IdList newIdList() { return std::make_shared<std::vector<std::string>>(); }

// A banner entry: {"bannerAdType": "SMARTBANNER" (or its value, 1), "bannerId": "..."}.
BannerList readBannerList(const eng::Settings& s, std::string_view key) {
    auto out = newBannerList();
    for (const eng::Settings& e : s.list(key)) {
        BannerData d;
        d.bannerId = e.getString("bannerId", "");
        // An entry without a bannerAdType key keeps the default type of BannerData.
        if (const nlohmann::json* raw = e.raw(); raw && raw->contains("bannerAdType")) {
            const nlohmann::json& t = (*raw)["bannerAdType"];
            if (t.is_string()) {
                auto named = bannerAdTypeNamed(t.get<std::string>());
                if (!named) e.fail("bannerAdType", "unknown banner size type \"" + t.get<std::string>() + "\"");
                d.bannerAdType = *named;
            } else {
                d.bannerAdType = static_cast<BannerAdType>(e.getInt("bannerAdType", 0));
            }
        }
        out->push_back(std::move(d));
    }
    return out;
}

IdList readIdList(const eng::Settings& s, std::string_view key) {
    return std::make_shared<std::vector<std::string>>(s.getStrings(key));
}

// The types that may take over each other's entry when showBanner() finds no exact match.
bool isSmallFamily(BannerAdType t) {
    return t == BannerAdType::BANNER || t == BannerAdType::SMARTBANNER || t == BannerAdType::ADOPTIVEBANNER;
}
bool isLargeFamily(BannerAdType t) { return t == BannerAdType::MEDIUM_RECTANGLE || t == BannerAdType::LEADERBOARD; }

// The slot of configuration entry i; an entry without one (its family was not loaded) counts as unavailable.
template <class T>
T* slotAt(const std::vector<std::shared_ptr<T>>& slots, std::size_t i) {
    return i < slots.size() ? slots[i].get() : nullptr;
}

// First entry of exactly that type in a list, or -1.
int firstOfType(const std::vector<BannerData>& config, BannerAdType type) {
    // With duplicate types the lowest index wins, so showBanner() and HideBanner() settle on the
    // same slot.
    for (std::size_t i = 0; i < config.size(); ++i)
        if (config[i].bannerAdType == type) return int(i);
    return -1;
}

bool availableIn(const BannerList& config, const std::vector<std::shared_ptr<BannerObject>>& slots,
                 BannerAdType type) {
    // Looks at each entry of the type, not just the first: one loaded slot is enough, and entries
    // without a slot are passed over.
    for (std::size_t i = 0; i < config->size(); ++i)
        if ((*config)[i].bannerAdType == type)
            if (auto* s = slotAt(slots, i); s && s->IsLoaded()) return true;
    return false;
}

// Picks the slot for both ShowBanner() overloads, which differ only in the two callbacks. An exact
// type match is tried first; without one, the first entry of the same family is taken over.
template <class ShowLoaded, class Rerequest>
void showBanner(BannerAdType type, ShowLoaded showLoaded, Rerequest rerequest) {
    auto& config = *AdManager::arrayOfBannerID;
    if (int i = firstOfType(config, type); i >= 0) {
        BannerObject* slot = slotAt(AdManager::arrayOfBanners, std::size_t(i));
        // An exact entry without a slot ends the call; the family fallback is not tried.
        if (!slot) return;
        if (slot->IsLoaded())
            showLoaded(*slot);
        else
            rerequest(*slot);  // still loading (or failed): start again at this size
        return;
    }
    bool small = isSmallFamily(type);
    for (std::size_t i = 0; i < config.size(); ++i) {
        BannerAdType t = config[i].bannerAdType;
        // A type outside both families, such as BANNER_1, searches the large family, because only
        // the small one is tested for.
        if (small ? isSmallFamily(t) : isLargeFamily(t)) {
            BannerObject* slot = slotAt(AdManager::arrayOfBanners, i);
            if (!slot) return;
            // Rewriting the entry lets the next call find it exactly. With entries SMARTBANNER,
            // MEDIUM_RECTANGLE, a call for BANNER finds no match, turns entry 0 into BANNER and
            // requests slot 0 again; the next call for BANNER gets i = 0 and shows that slot if it
            // has loaded.
            config[i].bannerAdType = type;
            rerequest(*slot);
            return;
        }
    }
}

}  // namespace

AdManager::AdManager()
    : Android_arrayOfBannerID(newBannerList()),
      Android_arrayOfBannerID_1(newBannerList()),
      Android_arrayOfBannerID_2(newBannerList()),
      Android_arrayOfInterstitialID(newIdList()),
      Android_arrayOfRewardedVideoID(newIdList()),
      iOS_arrayOfBannerID(newBannerList()),
      iOS_arrayOfBannerID_1(newBannerList()),
      iOS_arrayOfBannerID_2(newBannerList()),
      iOS_arrayOfInterstitialID(newIdList()),
      iOS_arrayOfRewardedVideoID(newIdList()) {}

AdManager::~AdManager() { leave(); }

// Has to run before awake(), which shares these list pointers with the active configuration; lists
// read later would replace only the manager's own pointers. A missing on/off setting leaves
// auto-initialisation and each ad kind on.
void AdManager::configure(const eng::Settings& s) {
    isAutoInitialize = s.getBool("isAutoInitialize", true);
    isDirectedForChildren = s.getBool("isDirectedForChildren", false);
    android_AppID = s.getString("android_AppID", "");
    Android_arrayOfBannerID = readBannerList(s, "Android_arrayOfBannerID");
    Android_arrayOfBannerID_1 = readBannerList(s, "Android_arrayOfBannerID_1");
    Android_arrayOfBannerID_2 = readBannerList(s, "Android_arrayOfBannerID_2");
    Android_arrayOfInterstitialID = readIdList(s, "Android_arrayOfInterstitialID");
    Android_arrayOfRewardedVideoID = readIdList(s, "Android_arrayOfRewardedVideoID");
    iOS_AppID = s.getString("iOS_AppID", "");
    iOS_arrayOfBannerID = readBannerList(s, "iOS_arrayOfBannerID");
    iOS_arrayOfBannerID_1 = readBannerList(s, "iOS_arrayOfBannerID_1");
    iOS_arrayOfBannerID_2 = readBannerList(s, "iOS_arrayOfBannerID_2");
    iOS_arrayOfInterstitialID = readIdList(s, "iOS_arrayOfInterstitialID");
    iOS_arrayOfRewardedVideoID = readIdList(s, "iOS_arrayOfRewardedVideoID");
    _banner = s.getBool("_banner", true);
    _banner_1 = s.getBool("_banner_1", true);
    _banner_medium = s.getBool("_banner_medium", true);
    _interstitial = s.getBool("_interstitial", true);
    _rewarded = s.getBool("_rewarded", true);
}

// ---- start-up ------------------------------------------------------------------------------------------------

void AdManager::awake() {
    // A duplicate returns before touching class-wide state, so the first manager's lists, slots
    // and hook stay as they are. The flag keeps start() and update() idle should they still be
    // called on it.
    if (instance && instance != this) {
        duplicate_ = true;
        engine().destroy(&object());
        return;
    }
    instance = this;
    object().keepAcrossLoads();
    // This build copies the Android set; nothing reads the iOS set.
    appID = android_AppID;
    arrayOfBannerID = Android_arrayOfBannerID;
    arrayOfBannerID_1 = Android_arrayOfBannerID_1;
    arrayOfBannerID_2 = Android_arrayOfBannerID_2;
    arrayOfInterstitialID = Android_arrayOfInterstitialID;
    arrayOfRewardedVideoID = Android_arrayOfRewardedVideoID;
    hookEngine_ = &engine();
    // The hook holds its own reference to the queue, not to the manager, so draining does not
    // depend on this object's lifetime.
    hook_ = hookEngine_->addFrameHook([q = events_] { q->drain(); });
}

void AdManager::start() {
    if (duplicate_) return;
    // These two settings apply to the whole engine, not just to advertising, and a duplicate does
    // not repeat them.
    engine().setNeverSleep(true);
    engine().setTargetFrameRate(engine().refreshRate());
}

void AdManager::update() {
    if (duplicate_) return;
    // The hold count is checked again because a new hold may have begun since the release. If the
    // count goes 1, 0, 1 before this update, the banners stay hidden and the flag waits for the
    // next release.
    if (bannersToComeBack && bannerHolds == 0) bringBackHeldBanners();
    // While the network is away this test repeats each frame; the flag is set before the call, so
    // one manager starts initialisation from here at most once.
    if (!InitializationCalled && IsInternetAvailable() && isAutoInitialize) {
        InitializationCalled = true;
        Initialize();
    }
}

void AdManager::onDestroy() { leave(); }

// Runs from onDestroy() and again from the destructor; the zeroed hook makes the second call
// harmless. Only the current manager clears instance, so a departing duplicate leaves the real one
// in place.
void AdManager::leave() {
    if (hook_ && hookEngine_) hookEngine_->removeFrameHook(hook_);
    hook_ = 0;
    hookEngine_ = nullptr;
    if (instance == this) instance = nullptr;
}

// ---- initialisation ------------------------------------------------------------------------------------------

void AdManager::Initialize() {
    // isAdInit turns true only when the SDK has answered, so a second call before that still
    // reaches the SDK; OnInitializationComplete() ignores the extra answer.
    if (isAdInit) return;
    auto& sdk = eng::ads::sdk();
    eng::ads::RequestConfiguration::Builder config;
    // A game for small children: every request is child-directed, whatever a setting says.
    config.setTagForChildDirectedTreatment(true);
    config.setSameAppKeyEnabled(true);
    sdk.setRequestConfiguration(config.build());
    // Configuration and consent are handed over before initialize(). The consent is read at this
    // moment, while CreateAdRequest() reads it afresh for each request.
    sdk.setMediationConsent("gdpr.consent", IsGDPRConsentGiven());
    // The callback only posts, so the handler runs on the main thread when the queue is drained.
    // The queue is captured now; without a manager it is null and the answer is dropped.
    sdk.initialize([q = events()](const eng::ads::InitializationStatus& status) {
        if (q) q->post([status] { OnInitializationComplete(status); });
    });
}

void AdManager::OnInitializationComplete(const eng::ads::InitializationStatus& status) {
    if (isAdInit) return;  // the SDK completes once; a second answer would double every slot
    isAdInit = true;
    for (auto& [name, adapter] : status.adapters) {
        if (adapter.state == eng::ads::AdapterState::notReady)
            debugLog("Adapter: " + name + " not ready.");
        else
            debugLog("Adapter: " + name + " is initialized.");
    }
    // Without a manager each ad kind counts as switched on, and the active lists alone decide what
    // is requested.
    bool banner = true, banner1 = true, bannerMedium = true, interstitial = true, rewarded = true;
    if (instance) {
        banner = instance->_banner;
        banner1 = instance->_banner_1;
        bannerMedium = instance->_banner_medium;
        interstitial = instance->_interstitial;
        rewarded = instance->_rewarded;
    }
    if (banner) SetupBanners(arrayOfBannerID, arrayOfBanners);
    if (banner1) SetupBanners(arrayOfBannerID_1, arrayOfBanners_1);
    if (bannerMedium) SetupBanners(arrayOfBannerID_2, arrayOfBanners_2);
    if (interstitial) RequestInterstitialAds();
    if (rewarded) RequestRewardBasedVideoAds();
    debugLog("Ads SDK initialized");
}

// Adds one slot per entry in list order and skips none, because slotAt() pairs entry and slot by
// index. The id and type are set before the request goes out.
void AdManager::SetupBanners(const BannerList& config, std::vector<std::shared_ptr<BannerObject>>& slots) {
    for (const BannerData& entry : *config) {
        auto slot = std::make_shared<BannerObject>();
        slot->advertisementID = entry.bannerId;
        slot->ChangeBannerAdType(entry.bannerAdType);
        slot->RequestBanner();
        slots.push_back(std::move(slot));
    }
}

// List order becomes slot order, which ShowInterstitial() uses as its order of preference.
void AdManager::RequestInterstitialAds() {
    for (const std::string& id : *arrayOfInterstitialID) {
        auto slot = std::make_shared<InterstitialObject>();
        slot->SetAdvertisementIDTo(id);
        slot->RequestInterstitial();
        arrayOfInititials.push_back(std::move(slot));
    }
}

void AdManager::RequestRewardBasedVideoAds() {
    for (const std::string& id : *arrayOfRewardedVideoID) {
        auto slot = std::make_shared<RewardedVideoObject>();
        slot->SetAdvertisementIDTo(id);
        slot->RequestRewardBasedVideo();
        arrayOfRewardedVideo.push_back(std::move(slot));
    }
}

// ---- front operations ----------------------------------------------------------------------------------------

bool AdManager::ready() { return isAdInit && IsInternetAvailable(); }

void AdManager::ShowBanner(BannerAdType type, BannerAdPosition position) {
    if (!ready()) return;
    showBanner(
        type, [&](BannerObject& s) { s.Show(position); }, [&](BannerObject& s) { s.Show(type, position); });
    // A banner that this call put on screen during a hold is hidden again at once and remembered,
    // so it appears when the hold ends.
    if (bannerHolds > 0) holdShownBanners();
}

void AdManager::ShowBanner(BannerAdType type, eng::Vec2 pointDp) {
    if (!ready()) return;
    showBanner(
        type, [&](BannerObject& s) { s.Show(pointDp); }, [&](BannerObject& s) { s.Show(type, pointDp); });
    if (bannerHolds > 0) holdShownBanners();
}

void AdManager::HideBanner(BannerAdType type) {
    // Tests isAdInit rather than ready(), so a banner can still be hidden after the network is
    // lost.
    if (!isAdInit) return;
    // Matches the entry's present type: once showBanner() has turned a SMARTBANNER entry into
    // BANNER, only BANNER finds it here.
    int i = firstOfType(*arrayOfBannerID, type);
    if (i < 0) return;
    BannerObject* slot = slotAt(arrayOfBanners, std::size_t(i));
    if (!slot) return;
    forgetHeld(slot);  // hidden on purpose: a hold's end does not bring it back
    if (slot->IsShowing()) slot->Hide();
}

void AdManager::HideAllBanners() {
    if (!isAdInit) return;
    // Covers the list that ShowBanner() works on; holdShownBanners() goes through the _1 and _2
    // lists as well.
    for (auto& slot : arrayOfBanners) {
        forgetHeld(slot.get());
        if (slot->IsShowing()) slot->Hide();
    }
}

// ---- holding the banners off ---------------------------------------------------------------------------------

void AdManager::HoldBanners() {
    // Holds nest by count: two overlapping holds go 1, 2, 1, 0, and only the step to 0 lets
    // banners return.
    ++bannerHolds;
    holdShownBanners();
}

void AdManager::ReleaseBanners() {
    // A release without a matching hold is ignored, which keeps the count from going negative.
    if (bannerHolds == 0) return;
    if (--bannerHolds > 0) return;
    bannersToComeBack = true;
    if (!instance) bringBackHeldBanners();  // no manager to wait for a frame
}

void AdManager::holdShownBanners() {
    for (auto* list : {&arrayOfBanners, &arrayOfBanners_1, &arrayOfBanners_2})
        for (auto& slot : *list)
            if (slot && slot->IsShowing()) {
                slot->Hide();
                // Only showing slots are taken, so a nested hold does not add one that is already
                // hidden. The weak reference does not keep a removed slot alive.
                heldBanners.push_back(slot);
            }
}

void AdManager::bringBackHeldBanners() {
    bannersToComeBack = false;
    // The list is moved out first, so a change to heldBanners during ShowAgain() cannot disturb
    // this loop. Slots that are gone are skipped.
    auto held = std::move(heldBanners);
    heldBanners.clear();
    for (auto& w : held)
        if (auto slot = w.lock()) slot->ShowAgain();
}

void AdManager::forgetHeld(const BannerObject* slot) {
    // Entries whose slot no longer exists are dropped in the same pass.
    std::erase_if(heldBanners, [slot](const std::weak_ptr<BannerObject>& w) {
        auto s = w.lock();
        return !s || s.get() == slot;
    });
}

bool AdManager::IsBannerAvailable(BannerAdType type) {
    return ready() && availableIn(arrayOfBannerID, arrayOfBanners, type);
}
bool AdManager::IsBannerAvailable() { return IsBannerAvailable(BannerAdType::BANNER); }
// Only BANNER_1 entries count here, as only MEDIUM_RECTANGLE entries do in IsBannerAvailable_2();
// a loaded slot of another type in the list does not.
bool AdManager::IsBannerAvailable_1() {
    return ready() && availableIn(arrayOfBannerID_1, arrayOfBanners_1, BannerAdType::BANNER_1);
}
bool AdManager::IsBannerAvailable_2() {
    return ready() && availableIn(arrayOfBannerID_2, arrayOfBanners_2, BannerAdType::MEDIUM_RECTANGLE);
}

bool AdManager::isInterstitialAvailable() {
    if (!ready()) return false;
    for (auto& s : arrayOfInititials)
        if (s->IsLoaded()) return true;
    return false;
}

void AdManager::ShowInterstitial() {
    if (!ready()) return;
    for (auto& s : arrayOfInititials)
        if (s->IsLoaded()) {
            s->Show();
            return;
        }
    debugLog("Not A single Interstitial Ad Loaded Yet!");
}

bool AdManager::isRewardedVideoAvailable() {
    if (!ready()) return false;
    for (auto& s : arrayOfRewardedVideo)
        if (s->IsLoaded()) return true;
    return false;
}

// onReward is handed only to the slot that is shown. When advertising is not ready or nothing has
// loaded, it is dropped without being called, so callers must not wait for it.
void AdManager::ShowRewardBasedVideo(std::function<void()> onReward) {
    if (!ready()) return;
    for (auto& s : arrayOfRewardedVideo)
        if (s->IsLoaded()) {
            s->Show(std::move(onReward));
            return;
        }
    debugLog("Not A single rewarded video Ad Loaded Yet!");
}

// ---- consent, network, delayed calls -------------------------------------------------------------------------

eng::Engine* AdManager::managerEngine() { return instance ? &instance->engine() : nullptr; }

// Consent for a child's data is a parent's to give: until "GDPR" holds 1, there is none.
bool AdManager::IsGDPRConsentGiven() {
    eng::Engine* e = managerEngine();
    return e && e->prefs().getInt("GDPR", 0) == 1;
}

void AdManager::SetGDPRConsent(int value) {
    // Without a manager there are no preferences to write to, and the value is not kept.
    if (eng::Engine* e = managerEngine()) e->prefs().setInt("GDPR", value);
}

bool AdManager::IsInternetAvailable() {
    eng::Engine* e = managerEngine();
    // No manager counts as no network, which also makes ready() false.
    return e && e->network().reachability() != eng::Reachability::notReachable;
}

eng::ads::AdRequest AdManager::CreateAdRequest() {
    // Built anew on each call, so a changed consent takes effect from the next request.
    eng::ads::AdRequest::Builder b;
    if (!IsGDPRConsentGiven()) {
        b.addExtra("npa", "1");
        b.addExtra("rdp", "1");
    }
    return b.build();
}

void AdManager::debugLog(std::string_view line) {
    if (IS_DEBUG_ALLOWED) eng::log(line);
}

void AdManager::CallAfterDelay(std::function<void()> action, int seconds) { DelayedCall(std::move(action), seconds); }

// The action is taken by value so that it lives in the coroutine while it waits; a reference could
// outlive the caller's object. An empty action is allowed and does nothing.
eng::Sequence AdManager::DelayedCall(std::function<void()> action, int seconds) {
    co_await eng::seconds(seconds);
    if (action) action();
}

void AdManager::callAfterDelayOnInstance(std::function<void()> action, int seconds) {
    // Without a manager the action is dropped, not run at once.
    if (instance) instance->CallAfterDelay(std::move(action), seconds);
}

std::shared_ptr<MainThreadQueue> AdManager::events() { return instance ? instance->events_ : nullptr; }

void AdManager::resetClassState() {
    // The queue is reachable only through instance, so it is emptied before the pointer is
    // cleared. The old manager can still remove its frame hook, since leave() uses its own
    // hookEngine_.
    if (instance) instance->events_->clear();
    instance = nullptr;
    IS_DEBUG_ALLOWED = true;
    isAdInit = false;
    appID.clear();
    // Fresh lists replace the old ones instead of clearing them, because a manager's settings may
    // share them and would be emptied too.
    arrayOfBannerID = newBannerList();
    arrayOfBannerID_1 = newBannerList();
    arrayOfBannerID_2 = newBannerList();
    arrayOfInterstitialID = newIdList();
    arrayOfRewardedVideoID = newIdList();
    arrayOfBanners.clear();
    arrayOfBanners_1.clear();
    arrayOfBanners_2.clear();
    arrayOfInititials.clear();
    arrayOfRewardedVideo.clear();
    bannerHolds = 0;
    heldBanners.clear();
    bannersToComeBack = false;
}

// ---- fields for sessions and tests ---------------------------------------------------------------------------

namespace {
// These readers ignore the behaviour they are given: the values are class-wide, so each manager
// object reports the same.
std::string isAdInitField(const eng::Behaviour&) { return AdManager::isAdInit ? "true" : "false"; }
std::string appIdField(const eng::Behaviour&) { return AdManager::appID; }
std::string consentField(const eng::Behaviour&) { return AdManager::IsGDPRConsentGiven() ? "true" : "false"; }
}  // namespace

const eng::FieldTable& AdManager::fields() const {
    static const eng::FieldTable t{
        eng::computedField<&isAdInitField>("isAdInit"),
        eng::field<&AdManager::InitializationCalled>("InitializationCalled"),
        eng::field<&AdManager::isAutoInitialize>("isAutoInitialize"),
        eng::field<&AdManager::isDirectedForChildren>("isDirectedForChildren"),
        eng::computedField<&appIdField>("appID"),
        eng::computedField<&consentField>("IsGDPRConsentGiven"),
    };
    return t;
}

const eng::MessageTable& AdManager::messages() const {
    // The entries are member functions, so small private forwarders stand in for the static
    // operations.
    static const eng::MessageTable t{
        eng::method<&AdManager::showInterstitialMessage>("ShowInterstitial"),
        eng::method<&AdManager::hideAllBannersMessage>("HideAllBanners"),
        eng::method<&AdManager::initializeMessage>("Initialize"),
    };
    return t;
}

}  // namespace ads
