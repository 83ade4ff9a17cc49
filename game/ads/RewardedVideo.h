#pragma once
// A stand-alone rewarded video, beside the ad manager: a scene that carries it loads one rewarded
// video a second after its first start in the run and shows it on request. It grants nothing; it
// logs which screen the reward was earned on. Nothing reloads it: after one show it has no ad
// until the application restarts.

#include <array>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Codec.h"
#include "packages/adsdk/AdsSdk.h"

namespace triad {

/// The screen a RewardedVideo sits on.
enum class ActiveScene { MainMenu = 0, Selection = 1, Level = 2, Gameplay = 3 };

}  // namespace triad

template <>
struct engine::EnumNames<triad::ActiveScene> {
    static constexpr std::array<const char*, 4> values{"MainMenu", "Selection", "Level", "Gameplay"};
};

namespace triad {

class RewardedVideo : public engine::Behaviour {
    TRIAD_COMPONENT(RewardedVideo, engine::Behaviour)

public:
    static void Describe(engine::Describer<RewardedVideo>& d);

    static std::string NetworkRewardedVideoID;                ///< the Android rewarded unit; the network's test unit
    static std::string AppleRewardedVideoID;                  ///< the iOS rewarded unit; not used
    static std::string RewardedInterstitialFinal;             ///< the unit chosen at start-up
    static std::string adUnitId;                              ///< the unit of the current rewarded ad
    static std::shared_ptr<adsdk::RewardedVideo> rewardedAd;  ///< the current rewarded ad
    static bool FirstTimeFlag;                                ///< the component has started once in this run
    static bool isLoaded;                                     ///< not used

    ActiveScene activeScene = ActiveScene::MainMenu;  ///< which screen this sits on (scene data)

    /// Puts every static back to its start value: a new run in the same process (tests).
    static void ResetStatics();

    /// Shows the loaded rewarded ad, or logs that it is not ready.
    void ShowRewardedAd();
    /// Creates a rewarded ad for RewardedInterstitialFinal and loads it (a deferred call of Start).
    void CreateAndLoadRewardedAd();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }

private:
    static adsdk::AdRequest CreateAdRequest();
    static void HandleRewardedAdLoaded();
    static void HandleRewardedAdFailedToLoad(const adsdk::AdError& args);  // attached to nothing
    static void HandleRewardedAdOpening();
    static void HandleRewardedAdFailedToShow(const adsdk::AdError& args);
    static void HandleRewardedAdClosed();
    void OnSuccess(const adsdk::Reward& reward);
};

}  // namespace triad
