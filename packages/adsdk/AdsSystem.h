#pragma once
// The simulated ad network, the frame-loop service that delivers the SDK's answers, and what a
// presenter (window) or a headless script sees of the ads on screen.
//
// Settings, section "adNetwork" (all optional):
//   online          bool, default true: false fails every load with a network error. The
//                   device is also offline while App::network() is
//                   Offline.
//   fillRate        0..1, default 1: chance that a load fills, drawn from a generator seeded
//                   with `seed`, so a run repeats.
//   seed            integer >= 0, default 1.
//   loadLatency     real seconds >= 0, default 0.5: from the load call to its answer.
//   initLatency     real seconds >= 0, default 0: from Initialize to its completion.
//   rewardedSeconds real seconds > 0, default 15: the rewarded video's countdown; the reward
//                   is earned once it has run down.
//   reward          {"type": text, "amount": number}, default {"Reward", 10}.
//   failures        {"<ad unit id>": n | "always"}: the first n loads of that unit (while
//                   online) fail, or all of them.
//   autoAnswer      {"action": "close"|"reward"|"fail", "after": seconds}: headless only, the
//                   full-screen ad answers itself after that many seconds on screen (soak runs).
// Every call and answer is emitted as an "adsdk" event {call, unit?, format?, ...}.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"
#include "packages/adsdk/AdTypes.h"

namespace adsdk {

/// The simulated network's behaviour; see the settings above for units and limits.
struct AdNetworkConfig {
    static constexpr int Always = -1;  ///< failures value: every load fails

    bool online = true;
    double fillRate = 1;  ///< 0..1
    uint64_t seed = 1;
    double loadLatency = 0.5;     ///< real seconds
    double initLatency = 0;       ///< real seconds
    double rewardedSeconds = 15;  ///< real seconds
    Reward reward;
    std::map<std::string, int> failures;  ///< unit -> loads that fail (Always: all)
    std::string autoAnswer;               ///< "" (never), "close", "reward" or "fail"
    double autoAnswerAfter = 0;           ///< real seconds on screen

    /// Reads section "adNetwork" of engine::Settings. Throws engine::DataError naming the
    /// settings file and the path of a bad value.
    static AdNetworkConfig FromSettings();
};

/// A banner on screen this frame.
struct BannerInfo {
    std::string unit;
    AdSize size = AdSize::SmartBanner;
    AdPosition position = AdPosition::Top;
};

/// The full-screen ad on screen.
struct FullScreenInfo {
    AdFormat format = AdFormat::Interstitial;  ///< Interstitial or Rewarded
    std::string unit;
    double secondsShown = 0;    ///< real seconds since Show
    double rewardSeconds = 0;   ///< the rewarded countdown's length; 0 for interstitials
    bool rewardEarned = false;  ///< the countdown has run down (rewarded only)
    /// Real seconds left on the countdown, 0 when done or for interstitials.
    double remaining() const { return rewardSeconds > secondsShown ? rewardSeconds - secondsShown : 0; }
    /// Real seconds an interstitial shows before its close button is offered.
    static constexpr double kCloseDelay = 1;
    /// The close button is offered: an interstitial after kCloseDelay, a rewarded video once its
    /// reward is earned (closing before would forfeit it).
    bool closeOffered() const {
        return format == AdFormat::Rewarded ? rewardEarned : secondsShown + 1e-9 >= kCloseDelay;
    }
};

/// The ads on screen, for presenters and scripts. Valid on the main thread, between frames.
class AdScreen {
public:
    /// The full-screen ad on screen, if any.
    static std::optional<FullScreenInfo> FullScreen();
    /// True while a full-screen ad covers the game.
    static bool covered();
    /// The banners on screen (loaded, not hidden, not destroyed), oldest first.
    static std::vector<BannerInfo> Banners();
    /// Answers the full-screen ad: "close" (dismissed; no reward unless the countdown has run
    /// down), "reward" (watched to the end, then closed: reward event, then closed event; an
    /// interstitial just closes) or "fail" (failed to show). False, and nothing happens, when no
    /// ad is on screen or the action is unknown (the latter is logged as an error).
    static bool Answer(std::string_view action);
    /// The user tapped the banner of this unit: its opening and closed events follow (the
    /// landing page opens and is closed). False when no such banner is on screen.
    static bool ClickBanner(std::string_view unit);
};

/// Draws the ads in a window. AdsSystem calls Present once per frame in phase 7 with what is on
/// screen; the presenter answers user input through AdScreen (close button -> Answer("close"),
/// banner tap -> ClickBanner). A full-screen ad covers the whole screen and the game under it
/// must not receive input; a rewarded ad shows its countdown (FullScreenInfo::remaining) and a
/// close button.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    /// `fullScreen` is null when no full-screen ad shows; both arguments live for this call only.
    virtual void Present(const std::vector<BannerInfo>& banners, const FullScreenInfo* fullScreen) = 0;
};

/// Draws nothing (headless runs, tests).
class NullAdPresenter : public AdPresenter {
public:
    void Present(const std::vector<BannerInfo>&, const FullScreenInfo*) override {}
};

/// The SDK's frame-loop service: one per run (per Runtime). While a full-screen ad is on screen the
/// run is interrupted (Runtime::SetInterrupted): the game stands still, silent and deaf, until the
/// ad is answered, and is itself again before the ad's handlers run. Escape, Return and the pad's
/// B answer "close" once the close button is offered (FullScreenInfo::closeOffered). Creating it starts a new SDK
/// session (not initialised, nothing loaded, counters and generator reset); destroying it drops
/// every queued answer. Without it no answer is ever delivered.
class AdsSystem : public engine::Subsystem {
public:
    /// Network behaviour from the settings; throws engine::DataError on a bad value.
    AdsSystem();
    explicit AdsSystem(AdNetworkConfig config);
    ~AdsSystem() override;

    const char* name() const override { return "ads"; }
    /// Phase 1: runs the rewarded countdown and delivers the answers that are due.
    void BeginFrame() override;
    /// Phase 7: hands what is on screen to the presenter.
    void Render() override;

    /// Replaces the presenter (the default draws nothing). Null restores the default.
    void SetPresenter(std::unique_ptr<AdPresenter> presenter);
    const AdNetworkConfig& config() const;

private:
    std::unique_ptr<AdPresenter> presenter_;
};

}  // namespace adsdk
