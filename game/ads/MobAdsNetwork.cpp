/*
 * Carries ads from SDK start-up through loading, showing and reloading. InitializeAds waits for a
 * connection, and the SDK's completion then starts a load for each enabled format. From there SDK
 * events drive the flow: a closed interstitial, or a rewarded video that closed or failed to show,
 * detaches its handlers and loads a successor, while a failed interstitial load moves to another
 * unit if online. Ads and handler ids are static; counters, flags and callbacks belong to the
 * instance. Those event handlers detach before loading, because the saved ids match only the ad
 * currently held.
 */
#include "game/ads/MobAdsNetwork.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace triad {

namespace {

// Shared by the first-frame check and RateUs, so both report a bad name with the same text.
constexpr const char* kPackageNameError = "Enter a valid package name in inspector view!";

// A store package name: dot-separated segments of letters, digits and underscores, each starting
// with a letter. Anything else would change the meaning of the store address it is pasted into.
bool ValidPackageName(const std::string& name) {
    // "com.game_1" passes; "", ".com", "com..game", "com.1game" and "com." fail. The flag
    // segmentStart is true while the next character must be a letter.
    if (name.empty()) return false;
    bool segmentStart = true;
    // The character is unsigned because isalpha and isalnum are undefined for negative values
    // other than EOF, which a plain char can hold for non-ASCII bytes.
    for (unsigned char c : name) {
        if (c == '.') {
            if (segmentStart) return false;
            segmentStart = true;
            continue;
        }
        if (segmentStart ? !std::isalpha(c) : !(std::isalnum(c) || c == '_')) return false;
        segmentStart = false;
    }
    // Still being at a segment start here means the name ended in a dot.
    return !segmentStart;
}

// A missing setting yields an empty array, which LoadInterstitial(n) later reports as a slot
// without a unit.
engine::Array<std::string> UnitList(const char* setting) {
    auto units = engine::Settings::Get<std::vector<std::string>>(setting, {});
    return engine::Array<std::string>(units.begin(), units.end());
}

}  // namespace

std::shared_ptr<adsdk::Banner> MobAdsNetwork::bannerView;
std::shared_ptr<adsdk::Interstitial> MobAdsNetwork::interstitial1;
std::shared_ptr<adsdk::Interstitial> MobAdsNetwork::interstitial2;
std::shared_ptr<adsdk::Interstitial> MobAdsNetwork::interstitial3;
std::shared_ptr<adsdk::RewardedVideo> MobAdsNetwork::rewardedAd;
engine::Ref<MobAdsNetwork> MobAdsNetwork::instance;
bool MobAdsNetwork::isBannerCreated = false;
std::string MobAdsNetwork::outputMessage;
// Slot n keeps its ids at index n - 1; see slot().
MobAdsNetwork::SlotHandlers MobAdsNetwork::slotHandlers[3];
MobAdsNetwork::RewardedHandlers MobAdsNetwork::rewardedHandlers;

void MobAdsNetwork::Describe(engine::Describer<MobAdsNetwork>& d) {
    d.Field("statusOfBanner", &MobAdsNetwork::statusOfBanner)
        .Field("BannerID", &MobAdsNetwork::BannerID)
        .Field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId)
        .Field("PackageName", &MobAdsNetwork::PackageName)
        .Field("InterstitialIdsP1", &MobAdsNetwork::InterstitialIdsP1)
        .Field("InterstitialIdsP2", &MobAdsNetwork::InterstitialIdsP2)
        .Field("InterstitialIdsP3", &MobAdsNetwork::InterstitialIdsP3)
        .Field("interstitialCounterP1", &MobAdsNetwork::interstitialCounterP1)
        .Field("interstitialCounterP2", &MobAdsNetwork::interstitialCounterP2)
        .Field("interstitialCounterP3", &MobAdsNetwork::interstitialCounterP3)
        .Field("initialized", &MobAdsNetwork::initialized)
        .Field("consentSet", &MobAdsNetwork::consentSet)
        .Field("initializedCalled", &MobAdsNetwork::initializedCalled)
        .Field("bannerUsed", &MobAdsNetwork::bannerUsed)
        .Field("intersitial1Used", &MobAdsNetwork::intersitial1Used)
        .Field("intersitial2Used", &MobAdsNetwork::intersitial2Used)
        .Field("intersitial3Used", &MobAdsNetwork::intersitial3Used)
        .Field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed);
    // ShowRewardedAd is overloaded, so the cast selects the version without arguments. The version
    // taking callbacks is not registered here.
    d.Op("InitializeAds", &MobAdsNetwork::InitializeAds)
        .Op("ShowBanner", &MobAdsNetwork::ShowBanner)
        .Op("HideBanner", &MobAdsNetwork::HideBanner)
        .Op("ShowInterstitialInGame", &MobAdsNetwork::ShowInterstitialInGame)
        .Op("ShowInterstitial1", &MobAdsNetwork::ShowInterstitial1)
        .Op("ShowInterstitial2", &MobAdsNetwork::ShowInterstitial2)
        .Op("ShowInterstitial3", &MobAdsNetwork::ShowInterstitial3)
        .Op("ShowRewardedAd", static_cast<void (MobAdsNetwork::*)()>(&MobAdsNetwork::ShowRewardedAd))
        .Op("RateUs", &MobAdsNetwork::RateUs);
}

MobAdsNetwork::MobAdsNetwork()
    : BannerID(engine::Settings::Get<std::string>("ads.banner", adsdk::TestAdUnits::Banner)),
      RewardedVideoId(engine::Settings::Get<std::string>("ads.rewarded", adsdk::TestAdUnits::Rewarded)),
      PackageName(engine::Settings::Get<std::string>("store.packageName", "")),
      InterstitialIdsP1(UnitList("ads.interstitialP1")),
      InterstitialIdsP2(UnitList("ads.interstitialP2")),
      InterstitialIdsP3(UnitList("ads.interstitialP3")) {}

// Only the references held here are released; Destroy is not called on the ads. The handler ids
// are cleared together with the ads because an id means nothing without the ad it was attached to.
void MobAdsNetwork::ResetStatics() {
    for (auto* ad : {&interstitial1, &interstitial2, &interstitial3}) ad->reset();
    bannerView.reset();
    rewardedAd.reset();
    instance = nullptr;
    isBannerCreated = false;
    outputMessage.clear();
    for (auto& h : slotHandlers) h = {};
    rewardedHandlers = {};
}

// ---------------------------------------------------------------- lifecycle

void MobAdsNetwork::OnCreate() {
    // The first component claims the static handle and survives scene loads. The handle reads as
    // missing after that component is destroyed, so a later one can then take its place.
    if (!instance) {
        KeepAcrossScenes(sceneObject());
        instance = this;
    } else {
        // The main menu's copy, made again on a later visit: the first one keeps its ads.
        Destroy(sceneObject());
    }
}

void MobAdsNetwork::OnFirstFrame() {
    // A copy that destroyed itself still gets its first frame before the destroy takes effect.
    if (instance.get() != this) return;
    // A bad package name is only logged at this point; ads still start, and RateUs checks the name
    // again.
    if (!instance->initialized) {
        if (!ValidPackageName(PackageName)) engine::Log::Error(kPackageNameError);
        else engine::Log::Info("Package Name IS :" + PackageName);
    }
    // Replaces the initial -1, and any value set from scene data, so that counter-based loads
    // begin with the first unit.
    interstitialCounterP1 = interstitialCounterP2 = interstitialCounterP3 = 0;
    adCounter = 1;
}

// ---------------------------------------------------------------- initialisation

bool MobAdsNetwork::Online() { return engine::App::network() != engine::NetworkState::Offline; }

// Banner, interstitial and rewarded loads all take their request from here, so a change to it
// affects all three.
adsdk::AdRequest MobAdsNetwork::CreateAdRequest() { return adsdk::AdRequest{}; }

void MobAdsNetwork::InitializeAds() {
    // The flag is set by the completion, not by this call, so calls made while the SDK is still
    // starting pass this check.
    if (initialized) return;
    if (Online()) {
        // Every call before the completion starts the SDK again; the completion runs its loads once.
        adsdk::Sdk::Initialize([self = engine::Ref<MobAdsNetwork>(this)](const adsdk::SdkStatus&) {
            if (MobAdsNetwork* m = self.get()) m->HandleInitCompleteAction();
        });
        adsdk::Sdk::SetPauseWhileShowing(true);
    } else {
        StartSequence(InitializeWithTimeDelay());
    }
}

engine::Routine MobAdsNetwork::InitializeWithTimeDelay() {
    // Offline calls at 0 s and 2 s leave one retry: the first waits until 5 s, the second sees the
    // flag and ends.
    if (!initializedCalled) {
        initializedCalled = true;
        co_await engine::WaitReal{5};
        // Cleared before the call below: if the device is still offline, that call starts this
        // routine again, and the new run must find the flag false to wait another 5 seconds.
        initializedCalled = false;
        InitializeAds();
    } else {
        co_await engine::WaitReal{0};  // a retry is already pending
    }
}

void MobAdsNetwork::HandleInitCompleteAction() {
    // Several InitializeAds calls before the SDK is up each get a completion; loading everything
    // again would throw away the ads of the first and leave a second rewarded ad attached.
    if (initialized) return;
    // Set before the loads so that their answers, and show requests made meanwhile, already count
    // the SDK as ready.
    initialized = true;
    if (bannerUsed) RequestBanner();
    // Start-up asks for unit 0 explicitly and does not depend on the slot's counter. With an empty
    // list, index 0 is out of range and the call ends in the logged error of LoadInterstitial(n).
    if (intersitial1Used) LoadInterstitial1(0);
    if (intersitial2Used) LoadInterstitial2(0);
    if (intersitial3Used) LoadInterstitial3(0);
    if (rewardedAdUsed) CreateAndLoadRewardedAd();
}

// ---------------------------------------------------------------- banner

void MobAdsNetwork::RequestBanner() {
    // The old banner is destroyed before its pointer is replaced, so two banners never coexist
    // through this method.
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
    bannerView = adsdk::Banner::Create(BannerID, adsdk::AdSize::SmartBanner, adsdk::AdPosition::Top);
    engine::Ref<MobAdsNetwork> self(this);
    bannerView->OnAdLoaded += [self] {
        if (MobAdsNetwork* m = self.get()) m->HandleOnAdLoaded();
    };
    bannerView->OnAdFailedToLoad += [self](const adsdk::AdError& e) {
        if (MobAdsNetwork* m = self.get()) m->HandleOnAdFailedToLoad(e);
    };
    bannerView->OnAdOpening += [self] {
        if (MobAdsNetwork* m = self.get()) m->HandleOnAdOpened();
    };
    bannerView->OnAdClosed += [self] {
        if (MobAdsNetwork* m = self.get()) m->HandleOnAdClosed();
    };
    // Loading starts only after the handlers are attached, so no answer can be missed.
    bannerView->LoadAd(CreateAdRequest());
    // Already true while the load is running. A ShowBanner in that time therefore only records the
    // request, and HandleOnAdLoaded carries it out.
    isBannerCreated = true;
}

void MobAdsNetwork::ShowBanner() {
    // Recorded before any early return, because HandleOnAdLoaded reads it to decide whether a
    // freshly loaded banner is shown or hidden.
    statusOfBanner = BannerStatus::Show;
    if (!initialized) return;
    // Reached after initialisation when no banner was requested at start-up, as with bannerUsed
    // false; the banner then appears once loaded.
    if (!bannerView) {
        RequestBanner();
        return;
    }
    // The flag keeps repeated requests from reaching the SDK: Show, Show, Hide, Show on a visible
    // banner results in one Hide and one Show.
    if (!isBannerCreated) {
        isBannerCreated = true;
        bannerView->Show();
    }
}

void MobAdsNetwork::HideBanner() {
    statusOfBanner = BannerStatus::Hide;
    if (!initialized) return;
    // Hiding during a load clears the flag and hides the banner object; the recorded status makes
    // HandleOnAdLoaded hide it again when the answer comes.
    if (isBannerCreated) {
        isBannerCreated = false;
        if (bannerView) bannerView->Hide();
    }
}

void MobAdsNetwork::HandleOnAdLoaded() {
    engine::Log::Info("HandleAdLoaded event received");
    if (!bannerView) return;
    // The loaded banner follows the last request.
    if (statusOfBanner == BannerStatus::Hide) {
        bannerView->Hide();
        isBannerCreated = false;
    } else {
        isBannerCreated = true;
        bannerView->Show();
    }
}

// Unlike a failed interstitial, a failed banner starts no new load here.
void MobAdsNetwork::HandleOnAdFailedToLoad(const adsdk::AdError& args) {
    engine::Log::Info("HandleFailedToReceiveAd event received with message: " + args.GetMessage());
}

void MobAdsNetwork::HandleOnAdOpened() { engine::Log::Info("HandleAdOpened event received"); }

void MobAdsNetwork::HandleOnAdClosed() { engine::Log::Info("HandleAdClosed event received"); }

// ---------------------------------------------------------------- interstitial slots

MobAdsNetwork::Slot MobAdsNetwork::slot(int n) {
    switch (n) {
        case 1: return {InterstitialIdsP1, interstitialCounterP1, interstitial1, slotHandlers[0]};
        case 2: return {InterstitialIdsP2, interstitialCounterP2, interstitial2, slotHandlers[1]};
        default: return {InterstitialIdsP3, interstitialCounterP3, interstitial3, slotHandlers[2]};
    }
}

void MobAdsNetwork::LoadInterstitial(int n, int id) {
    Slot s = slot(n);
    // An index outside the list falls back to the counter version, which brings the counter into
    // range and calls back here. That ends after one round trip because the list is known not to
    // be empty by then.
    if (id < 0 || id >= s.ids.Length()) {
        LoadInterstitial(n);
        return;
    }
    // The slot owns one ad at a time, so the previous one is destroyed before its pointer is
    // overwritten.
    if (s.ad) s.ad->Destroy();
    s.ad = adsdk::Interstitial::Create(s.ids[id]);
    engine::Ref<MobAdsNetwork> self(this);
    // Assignment and += group from the right: the handler is attached first, and the id this
    // returns is stored for DetachInterstitialHandlers.
    s.handlers.loaded = s.ad->OnAdLoaded += [self, n] {
        if (MobAdsNetwork* m = self.get()) m->HandleInterstitialLoaded(n);
    };
    s.handlers.failed = s.ad->OnAdFailedToLoad += [self, n](const adsdk::AdError& e) {
        if (MobAdsNetwork* m = self.get()) m->HandleInterstitialFailedToLoad(n, e);
    };
    s.handlers.opened = s.ad->OnAdOpening += [self, n] {
        if (MobAdsNetwork* m = self.get()) m->HandleInterstitialOpened(n);
    };
    s.handlers.closed = s.ad->OnAdClosed += [self, n] {
        if (MobAdsNetwork* m = self.get()) m->HandleInterstitialClosed(n);
    };
    s.ad->LoadAd(CreateAdRequest());
}

void MobAdsNetwork::LoadInterstitial(int n) {
    Slot s = slot(n);
    if (s.ids.empty()) {
        // Without a unit the index fallback below would never end; the slot stays empty.
        engine::Log::Error("{}: interstitial slot {} has no ad unit (InterstitialIdsP{}, setting ads.interstitialP{})",
                           Path(), n, n, n);
        return;
    }
    // With two units, failures move the counter 0, 1, 2; the 2 is out of range and becomes 0 here,
    // so loading wraps to the first unit.
    if (s.counter < 0 || s.counter >= s.ids.Length()) s.counter = 0;
    LoadInterstitial(n, s.counter);
}

void MobAdsNetwork::ShowInterstitial1() { ShowInterstitial(1); }
void MobAdsNetwork::ShowInterstitial2() { ShowInterstitial(2); }
void MobAdsNetwork::ShowInterstitial3() { ShowInterstitial(3); }

void MobAdsNetwork::ShowInterstitial(int n) {
    Slot s = slot(n);
    // A shown ad is replaced when it closes, through HandleInterstitialClosed, so nothing is
    // loaded on this path.
    if (s.ad && s.ad->IsLoaded()) {
        s.ad->Show();
    } else if (Online() && initialized) {
        LoadInterstitial(n);  // nothing shows now; the slot is ready for a later request
    }
}

void MobAdsNetwork::ShowInterstitialInGame() {
    // Three calls in a row ask slots 1, 2 and 1. Slot 3 is not part of the alternation.
    if (adCounter == 1) {
        ShowInterstitial1();
        adCounter = 2;
    } else if (adCounter == 2) {
        ShowInterstitial2();
        adCounter = 1;
    }
}

void MobAdsNetwork::DetachInterstitialHandlers(int n) {
    Slot s = slot(n);
    // The ad object itself stays in the slot; it is destroyed when LoadInterstitial(n, id)
    // replaces it. For an empty slot only the ids are cleared.
    if (s.ad) {
        s.ad->OnAdLoaded -= s.handlers.loaded;
        s.ad->OnAdFailedToLoad -= s.handlers.failed;
        s.ad->OnAdOpening -= s.handlers.opened;
        s.ad->OnAdClosed -= s.handlers.closed;
    }
    s.handlers = {};
}

void MobAdsNetwork::HandleInterstitialLoaded(int n) {
    engine::Log::Info("HandleInterstitialLoaded event received {}", n);
    Slot s = slot(n);
    if (s.counter == 1 || s.counter == 2) s.counter = 0;  // the next reload starts from the first unit
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(int n, const adsdk::AdError& args) {
    engine::Log::Info("HandleInterstitialFailedToLoad event received with message {}: {}", n, args.GetMessage());
    // Must precede the reload, which overwrites the saved ids with those of the new ad.
    DetachInterstitialHandlers(n);
    Slot s = slot(n);
    // Steps 0 to 1, 1 to 2, and anything else to 0. The step is kept even when the reload below is
    // skipped offline, so the next show request continues with the following unit.
    s.counter = s.counter == 0 ? 1 : s.counter == 1 ? 2 : 0;
    // The SDK answers the reload in a later frame, so failing units cycle, never loop in place.
    if (Online() && initialized) LoadInterstitial(n);
}

void MobAdsNetwork::HandleInterstitialOpened(int n) {
    engine::Log::Info("HandleInterstitialOpened event received {}", n);
}

void MobAdsNetwork::HandleInterstitialClosed(int n) {
    engine::Log::Info("HandleInterstitialClosed event received {}", n);
    DetachInterstitialHandlers(n);
    // A successful load has already put a counter of 1 or 2 back to 0, so this normally starts
    // again from the first unit.
    LoadInterstitial(n);
}

// ---------------------------------------------------------------- rewarded video

void MobAdsNetwork::CreateAndLoadRewardedAd() {
    // The previous ad object is dropped, not destroyed: an answer already queued for it still
    // reaches whatever handlers it kept.
    rewardedAd = adsdk::RewardedVideo::Create(RewardedVideoId);
    engine::Ref<MobAdsNetwork> self(this);
    rewardedHandlers.loaded = rewardedAd->OnAdLoaded += [self] {
        if (MobAdsNetwork* m = self.get()) m->HandleRewardedAdLoaded();
    };
    rewardedHandlers.opening = rewardedAd->OnAdOpening += [self] {
        if (MobAdsNetwork* m = self.get()) m->HandleRewardedAdOpening();
    };
    rewardedHandlers.failedToShow = rewardedAd->OnAdFailedToShow += [self](const adsdk::AdError& e) {
        if (MobAdsNetwork* m = self.get()) m->HandleRewardedAdFailedToShow(e);
    };
    rewardedHandlers.earned = rewardedAd->OnUserEarnedReward += [self](const adsdk::Reward& r) {
        if (MobAdsNetwork* m = self.get()) m->OnSuccess(r);
    };
    rewardedHandlers.closed = rewardedAd->OnAdClosed += [self] {
        if (MobAdsNetwork* m = self.get()) m->HandleRewardedAdClosed();
    };
    // As with the other formats, loading comes last so that every handler is in place for the
    // answer.
    rewardedAd->LoadAd(CreateAdRequest());
}

// Works on the ad currently held, so it has to run before CreateAndLoadRewardedAd; afterwards the
// pointer and the ids would belong to the new ad, which would lose its handlers.
void MobAdsNetwork::RemoveRewardedEvents() {
    if (rewardedAd) {
        rewardedAd->OnAdLoaded -= rewardedHandlers.loaded;
        rewardedAd->OnAdOpening -= rewardedHandlers.opening;
        rewardedAd->OnAdFailedToShow -= rewardedHandlers.failedToShow;
        rewardedAd->OnUserEarnedReward -= rewardedHandlers.earned;
        rewardedAd->OnAdClosed -= rewardedHandlers.closed;
    }
    rewardedHandlers = {};
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, const std::function<void()>& Fail) {
    // Both callbacks are stored before Show, since the reward and failure handlers read them from
    // these fields.
    successAction = std::move(Success);
    failAction = Fail;
    if (rewardedAd && rewardedAd->IsLoaded()) {
        rewardedAd->Show();
        return;
    }
    // A replacement is requested for a later attempt; this request still counts as failed.
    if (Online() && initialized && rewardedAdUsed) CreateAndLoadRewardedAd();
    // Calls the parameter, not failAction, because the callback may make a new request that
    // overwrites failAction while it is running. An empty function is skipped.
    if (Fail) Fail();
    if (rewardedAd) engine::Log::Info("Rewarded ad is not ready yet");
}

void MobAdsNetwork::ShowRewardedAd() {
    if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
    else engine::Log::Info("Rewarded ad is not ready yet");
}

// The reward's contents are ignored; earning it is all that counts. An empty callback is skipped.
void MobAdsNetwork::OnSuccess(const adsdk::Reward&) {
    // A copy: the callback may start another show request, which replaces successAction.
    if (auto success = successAction) success();
}

void MobAdsNetwork::HandleRewardedAdFailedToShow(const adsdk::AdError& args) {
    RemoveRewardedEvents();
    // A local copy keeps the function alive if it makes a new show request, which would replace
    // failAction.
    if (auto fail = failAction) fail();
    CreateAndLoadRewardedAd();
    engine::Log::Info("RewardedAdFailedToShow event received with message: " + args.GetMessage());
}

void MobAdsNetwork::HandleRewardedAdClosed() {
    RemoveRewardedEvents();
    CreateAndLoadRewardedAd();
    engine::Log::Info("RewardedAdClosed event received");  // closing runs neither callback
}

void MobAdsNetwork::HandleRewardedAdLoaded() { engine::Log::Info("RewardedAdLoaded event received"); }

void MobAdsNetwork::HandleRewardedAdOpening() { engine::Log::Info("RewardedAdOpening event received"); }

// ---------------------------------------------------------------- store page

void MobAdsNetwork::RateUs() {
    // Checked on each call because PackageName is a public field that can change after the first
    // frame. A name that passes holds only letters, digits, underscores and dots, so it needs no
    // escaping in the address.
    if (!ValidPackageName(PackageName)) {
        engine::Log::Error(kPackageNameError);
        engine::App::ReportFailedLink({"", "the store page"});
        return;
    }
    engine::App::OpenAddress("market://details?id=" + PackageName, "the store page");
}

}  // namespace triad
