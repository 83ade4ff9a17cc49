#pragma once
// The ad manager: the game's one gateway to the ads SDK. One instance lives for the whole run
// (its object survives scene loads; a copy made by a later visit to the main menu destroys
// itself). It starts the SDK once the privacy policy is accepted and the device is online, keeps
// one banner at the top of the screen, three independently loaded interstitial slots and one
// rewarded video, and opens the game's store page.
//
// Ad units come from the settings (read when the component is made; scene data may override):
//   ads.banner          text, default the network's banner test unit
//   ads.rewarded        text, default the network's rewarded test unit
//   ads.interstitialP1  list of texts, default none (likewise P2, P3): a slot's units, in order
//   store.packageName   text, default "": the store page of RateUs
// A value of the wrong type throws engine::DataError naming the settings file and the path.
//
// The SDK's answers arrive in phase 1 of a later frame. Every handler attached to the SDK holds a
// handle to this component, so an answer that arrives after the component is gone does nothing.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Codec.h"
#include "packages/adsdk/AdsSdk.h"

namespace triad {

/// The banner state last asked for.
enum class BannerStatus { Show = 0, Hide = 1 };

}  // namespace triad

template <>
struct engine::EnumNames<triad::BannerStatus> {
    static constexpr std::array<const char*, 2> values{"Show", "Hide"};
};

namespace triad {

class MobAdsNetwork : public engine::Behaviour {
    TRIAD_COMPONENT(MobAdsNetwork, engine::Behaviour)

public:
    static void Describe(engine::Describer<MobAdsNetwork>& d);

    /// Reads the ad units and the package name from the settings (see the top of this file).
    MobAdsNetwork();

    BannerStatus statusOfBanner = BannerStatus::Show;  ///< last ShowBanner / HideBanner request
    std::string BannerID;                              ///< banner ad unit
    std::string RewardedVideoId;                       ///< rewarded video ad unit
    std::string PackageName;                           ///< store package name, for RateUs
    engine::Array<std::string> InterstitialIdsP1;      ///< slot 1's ad units, tried in order
    engine::Array<std::string> InterstitialIdsP2;      ///< slot 2's ad units
    engine::Array<std::string> InterstitialIdsP3;      ///< slot 3's ad units
    int interstitialCounterP1 = -1;  ///< InterstitialIdsP1 index of the next load; 0 from the first frame
    int interstitialCounterP2 = -1;  ///< same for slot 2
    int interstitialCounterP3 = -1;  ///< same for slot 3

    static std::shared_ptr<adsdk::Banner> bannerView;           ///< the current banner
    static std::shared_ptr<adsdk::Interstitial> interstitial1;  ///< slot 1's current ad
    static std::shared_ptr<adsdk::Interstitial> interstitial2;  ///< slot 2's current ad
    static std::shared_ptr<adsdk::Interstitial> interstitial3;  ///< slot 3's current ad
    static std::shared_ptr<adsdk::RewardedVideo> rewardedAd;    ///< the current rewarded ad

    /// Write-only diagnostic text; nothing reads it.
    static void OutputMessage(std::string value) { outputMessage = std::move(value); }

    bool initialized = false;        ///< the SDK reported its initialisation complete
    bool consentSet = false;         ///< not used
    bool initializedCalled = false;  ///< a delayed initialisation retry is pending
    bool bannerUsed = true;          ///< request a banner at start-up
    bool intersitial1Used = true;    ///< load slot 1 at start-up
    bool intersitial2Used = true;    ///< load slot 2 at start-up
    bool intersitial3Used = true;    ///< load slot 3 at start-up
    bool rewardedAdUsed = true;      ///< load a rewarded video at start-up and reload on show requests

    /// The single live instance; reads as missing once it is destroyed.
    static engine::Ref<MobAdsNetwork> instance;
    /// True while the banner is taken to be on screen.
    static bool isBannerCreated;

    /// Callbacks of the last rewarded show request. They may run after the caller's scene is gone:
    /// a callback reaching a component must hold an engine::Ref to it.
    std::function<void()> successAction;
    std::function<void()> failAction;

    /// Forgets every static (instance, ads, banner flag): a new run in the same process (tests).
    static void ResetStatics();

    // ---- operations for the screens ----

    /// Starts the SDK unless it is up; offline, retries every 5 real seconds (one retry pending).
    void InitializeAds();
    /// Asks for the banner to be shown (before initialisation only the request is recorded).
    void ShowBanner();
    /// Asks for the banner to be hidden (before initialisation only the request is recorded).
    void HideBanner();
    /// Shows slot 1 or slot 2, alternating on every call, whether or not the slot had an ad.
    void ShowInterstitialInGame();
    /// Shows the slot's loaded ad; otherwise reloads the slot while online and initialised.
    void ShowInterstitial1();
    void ShowInterstitial2();
    void ShowInterstitial3();
    /// Shows the rewarded video. `Success` runs when the reward is earned; `Fail` when the video
    /// is not ready (at once, inside this call) or fails to show; closing early runs neither. The
    /// callbacks replace those of the previous request.
    void ShowRewardedAd(std::function<void()> Success, const std::function<void()>& Fail);
    /// Shows the rewarded video without callbacks.
    void ShowRewardedAd();
    /// Opens the store page "market://details?id=" + PackageName (no shell). A missing or
    /// malformed package name is logged as an error and nothing is opened.
    void RateUs();

    void OnCreate() override;
    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }

private:
    struct SlotHandlers {
        int loaded = 0, failed = 0, opened = 0, closed = 0;  // SDK handler ids; 0: none attached
    };
    struct Slot {
        engine::Array<std::string>& ids;
        int& counter;
        std::shared_ptr<adsdk::Interstitial>& ad;
        SlotHandlers& handlers;
    };
    Slot slot(int n);

    engine::Routine InitializeWithTimeDelay();
    void HandleInitCompleteAction();
    static adsdk::AdRequest CreateAdRequest();
    static bool Online();

    void RequestBanner();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const adsdk::AdError& args);
    void HandleOnAdOpened();
    void HandleOnAdClosed();

    // Slot n (1..3): the named operations of each slot share these.
    void LoadInterstitial(int n, int id);
    void LoadInterstitial(int n);
    void ShowInterstitial(int n);
    void DetachInterstitialHandlers(int n);
    void HandleInterstitialLoaded(int n);
    void HandleInterstitialFailedToLoad(int n, const adsdk::AdError& args);
    void HandleInterstitialOpened(int n);
    void HandleInterstitialClosed(int n);
    void LoadInterstitial1(int id) { LoadInterstitial(1, id); }
    void LoadInterstitial1() { LoadInterstitial(1); }
    void LoadInterstitial2(int id) { LoadInterstitial(2, id); }
    void LoadInterstitial2() { LoadInterstitial(2); }
    void LoadInterstitial3(int id) { LoadInterstitial(3, id); }
    void LoadInterstitial3() { LoadInterstitial(3); }

    void CreateAndLoadRewardedAd();
    void RemoveRewardedEvents();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const adsdk::AdError& args);
    void HandleRewardedAdClosed();
    void OnSuccess(const adsdk::Reward& reward);

    std::shared_ptr<adsdk::FullScreenAd> rewardedInterstitialAd;  // not used
    [[maybe_unused]] float deltaTime = 0;                         // a field of the ad manager, never read
    int adCounter = 1;                                            // slot ShowInterstitialInGame uses next (1 or 2)

    static std::string outputMessage;
    static SlotHandlers slotHandlers[3];
    struct RewardedHandlers {
        int loaded = 0, opening = 0, failedToShow = 0, earned = 0, closed = 0;
    };
    static RewardedHandlers rewardedHandlers;
};

}  // namespace triad
