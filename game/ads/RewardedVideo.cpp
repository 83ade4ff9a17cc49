/*
 * Keeps one rewarded ad in static members shared by every instance of the component. The first
 * instance to reach its first frame picks the ad unit and schedules the load; later instances find
 * the flag set and do nothing, but can still show the same ad. The ad's events come back through
 * lambdas attached just before the load.
 */
#include "game/ads/RewardedVideo.h"

#include "engine/core/Log.h"

namespace triad {

std::string RewardedVideo::NetworkRewardedVideoID = adsdk::TestAdUnits::Rewarded;
std::string RewardedVideo::AppleRewardedVideoID;
std::string RewardedVideo::RewardedInterstitialFinal;
std::string RewardedVideo::adUnitId;
std::shared_ptr<adsdk::RewardedVideo> RewardedVideo::rewardedAd;
bool RewardedVideo::FirstTimeFlag = false;
bool RewardedVideo::isLoaded = false;

void RewardedVideo::Describe(engine::Describer<RewardedVideo>& d) {
    d.Field("activeScene", &RewardedVideo::activeScene);
    // CallLater in OnFirstFrame names CreateAndLoadRewardedAd by this same string, so the two
    // spellings must stay equal.
    d.Op("ShowRewardedAd", &RewardedVideo::ShowRewardedAd)
        .Op("CreateAndLoadRewardedAd", &RewardedVideo::CreateAndLoadRewardedAd);
}

void RewardedVideo::ResetStatics() {
    NetworkRewardedVideoID = adsdk::TestAdUnits::Rewarded;
    AppleRewardedVideoID.clear();
    RewardedInterstitialFinal.clear();
    adUnitId.clear();
    rewardedAd.reset();
    // With the flag down, the next OnFirstFrame schedules a load again.
    FirstTimeFlag = false;
    isLoaded = false;
}

void RewardedVideo::OnFirstFrame() {
    if (FirstTimeFlag) return;
    FirstTimeFlag = true;
    // The unit must be chosen before the deferred call runs, because CreateAndLoadRewardedAd
    // copies it from here.
    RewardedInterstitialFinal = NetworkRewardedVideoID;
    CallLater("CreateAndLoadRewardedAd", 1);
}

adsdk::AdRequest RewardedVideo::CreateAdRequest() { return adsdk::AdRequest::Builder().AddKeyword("game").Build(); }

void RewardedVideo::CreateAndLoadRewardedAd() {
    adUnitId = RewardedInterstitialFinal;
    rewardedAd = adsdk::RewardedVideo::Create(adUnitId);
    // Only the reward needs this component (its screen); the other handlers just log, so they
    // still report after the scene that started the load is gone.
    rewardedAd->OnAdLoaded += [] { HandleRewardedAdLoaded(); };
    rewardedAd->OnAdOpening += [] { HandleRewardedAdOpening(); };
    rewardedAd->OnAdFailedToShow += [](const adsdk::AdError& e) { HandleRewardedAdFailedToShow(e); };
    // The ad is static and can outlive this component, so the handler holds a Ref and tests it
    // instead of capturing a bare pointer.
    rewardedAd->OnUserEarnedReward += [self = engine::Ref<RewardedVideo>(this)](const adsdk::Reward& r) {
        if (RewardedVideo* v = self.get()) v->OnSuccess(r);
    };
    rewardedAd->OnAdClosed += [] { HandleRewardedAdClosed(); };
    // Loading comes last, so the handlers are in place before an event can arrive.
    rewardedAd->LoadAd(CreateAdRequest());
}

void RewardedVideo::ShowRewardedAd() {
    // The pointer is null until the deferred load has run, hence the test before IsLoaded.
    if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
    else engine::Log::Info("Rewarded ad is not ready yet");
}

void RewardedVideo::HandleRewardedAdLoaded() { engine::Log::Info("RewardedAdLoaded event received"); }

void RewardedVideo::HandleRewardedAdFailedToLoad(const adsdk::AdError& args) {
    engine::Log::Info("RewardedAdFailedToLoad event received with message: " + args.GetMessage());
}

void RewardedVideo::HandleRewardedAdOpening() { engine::Log::Info("RewardedAdOpening event received"); }

void RewardedVideo::HandleRewardedAdFailedToShow(const adsdk::AdError& args) {
    engine::Log::Info("RewardedAdFailedToShow event received with message: " + args.GetMessage());
}

void RewardedVideo::HandleRewardedAdClosed() { engine::Log::Info("RewardedAdClosed event received"); }

void RewardedVideo::OnSuccess(const adsdk::Reward&) {
    // Indexed by ActiveScene, so the order must follow the enum: Level is 2 and logs "LS".
    static constexpr const char* kScreens[] = {"MM", "SS", "LS", "GP"};
    int screen = int(activeScene);
    if (screen < 0 || screen > 3) return;  // a number outside the enum, from scene data
    engine::Log::Info(std::string("onSuccess: ") + kScreens[screen]);
}

}  // namespace triad
