#pragma once
// The ads SDK as the game calls it: initialisation, banner views, interstitial and rewarded ads.
//
// Everything runs on the main thread. Calls return at once; their answers (load results,
// opening, closing, rewards, the initialisation completion) are queued and delivered by
// AdsSystem in phase 1 of a later frame, never inside the call that caused them. Load results
// arrive after the simulated network's load latency in real seconds (AdsSystem.h).
//
// Ad objects are shared: the SDK keeps an ad alive while one of its answers is queued or it is
// on screen, so handlers still run for an ad the game has stopped holding. Destroy() drops the
// ad's queued answers and makes every later call on it a no-op.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "packages/adsdk/AdTypes.h"

namespace adsdk {

/// One mediation adapter's state after initialisation.
struct SourceStatus {
    bool ready = false;
    std::string description;
};

/// What initialisation reports: adapters by class name.
struct SdkStatus {
    std::map<std::string, SourceStatus> adapters;
};

class Sdk {
public:
    /// Starts the SDK; `onComplete` is called in phase 1 once it is up (after the network's
    /// init latency). Every call gets its own completion, also after the SDK is up.
    static void Initialize(std::function<void(const SdkStatus&)> onComplete);
    /// True once an initialisation has completed in this run.
    static bool IsInitialized();
    /// The iOS option to pause the app while a full-screen ad shows; recorded only.
    static void SetPauseWhileShowing(bool pause);
    static bool pauseWhileShowing();
};

/// What every ad has: its unit, its load state and its load events.
class Ad : public std::enable_shared_from_this<Ad> {
public:
    virtual ~Ad() = default;
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    /// Asks the network for an ad; answered by OnAdLoaded or OnAdFailedToLoad. Ignored while a
    /// load of this ad is in flight and after Destroy.
    void LoadAd(const AdRequest& request);
    /// True between OnAdLoaded and Show (full-screen ads) or Destroy.
    bool IsLoaded() const;
    /// True while a load is in flight.
    bool IsLoading() const;
    /// Drops the ad: queued answers are not delivered, later calls do nothing.
    void Destroy();
    bool IsDestroyed() const;

    AdFormat format() const { return format_; }
    /// The ad unit id this ad was created for.
    const std::string& GetAdUnitID() const { return unit_; }

    AdEvent<> OnAdLoaded;
    AdEvent<AdError> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;  ///< full screen: shown; banner: clicked, the landing page opens
    AdEvent<> OnAdClosed;   ///< full screen: dismissed; banner: the landing page closed

protected:
    Ad(AdFormat format, std::string unit);

private:
    friend class Network;
    enum class State { Idle, Loading, Loaded, Failed, Shown };

    AdFormat format_;
    std::string unit_;
    State state_ = State::Idle;
    bool destroyed_ = false;
    unsigned session_;  // the SDK session (AdsSystem) it was made in; older ads read as destroyed
};

/// A banner strip. It shows once loaded unless hidden; Show and Hide switch it at any time.
class Banner : public Ad {
public:
    /// A banner for `adUnitId` of `size` at `position` (not loaded yet).
    static std::shared_ptr<Banner> Create(std::string adUnitId, AdSize size, AdPosition position);

    void Show();
    void Hide();
    /// True once a load has filled (a refresh keeps the old ad up), unless hidden or destroyed:
    /// the banner is on screen.
    bool IsVisible() const;

    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

    struct Key {
        explicit Key() = default;
    };
    Banner(Key, std::string adUnitId, AdSize size, AdPosition position);

private:
    friend class Network;
    AdSize size_;
    AdPosition position_;
    bool hidden_ = false;
    bool filled_ = false;
};

/// An ad that covers the game while it shows: one at a time, each loaded ad shown once.
class FullScreenAd : public Ad {
public:
    /// Shows the loaded ad: OnAdOpening follows, then OnAdClosed when the user dismisses it
    /// (AdScreen::Answer). An ad that is not loaded, or another ad on screen, gives
    /// OnAdFailedToShow instead.
    void Show();

    AdEvent<AdError> OnAdFailedToShow;

protected:
    using Ad::Ad;
};

class Interstitial : public FullScreenAd {
public:
    /// An interstitial for `adUnitId` (not loaded yet).
    static std::shared_ptr<Interstitial> Create(std::string adUnitId);

    struct Key {
        explicit Key() = default;
    };
    Interstitial(Key, std::string adUnitId);
};

class RewardedVideo : public FullScreenAd {
public:
    /// A rewarded video for `adUnitId` (not loaded yet).
    static std::shared_ptr<RewardedVideo> Create(std::string adUnitId);

    /// The reward this ad grants (the network's reward item).
    Reward GetRewardItem() const;

    /// Raised when the video has been watched to the end (countdown done, or the answer
    /// "reward"), always before OnAdClosed.
    AdEvent<Reward> OnUserEarnedReward;

    struct Key {
        explicit Key() = default;
    };
    RewardedVideo(Key, std::string adUnitId);
};

}  // namespace adsdk
