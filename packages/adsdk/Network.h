#pragma once
// Internal: the SDK's one session state — the simulated network, the queue of answers, the ad on
// screen. Reached by the public classes of Sdk.h and AdsSystem.h only.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/adsdk/AdsSdk.h"
#include "packages/adsdk/AdsSystem.h"

namespace adsdk {

class Network {
public:
    static Network& Get();

    /// Starts a new session: ads of earlier sessions read as destroyed, nothing is queued.
    void Reset(AdNetworkConfig config);
    const AdNetworkConfig& config() const { return config_; }
    unsigned session() const { return session_; }
    /// Real seconds of the run (the frame loop's clock; 0 without one).
    double Now() const;
    /// Online by the settings and by the device's reachability.
    bool Online() const;
    /// Not destroyed and made in this session.
    bool Live(const Ad& ad) const { return !ad.destroyed_ && ad.session_ == session_; }

    void Initialize(std::function<void(const SdkStatus&)> onComplete);
    bool initialized() const { return initialized_; }
    bool iosPause = false;

    void Load(Ad& ad, const AdRequest& request);
    void Show(FullScreenAd& ad);
    void SetHidden(Banner& banner, bool hidden);
    void Destroy(Ad& ad);

    std::optional<FullScreenInfo> FullScreen() const;
    std::vector<BannerInfo> Banners() const;
    bool Answer(std::string_view action);
    bool ClickBanner(std::string_view unit);
    void RegisterBanner(const std::shared_ptr<Banner>& banner);

    /// Countdown, headless auto-answer, then every answer due and queued before this call.
    void BeginFrame();

    /// Emits an "adsdk" event for `call` about `ad` (may be null) with extra fields.
    static void Emit(std::string_view call, const Ad* ad, nlohmann::json extra = nlohmann::json::object());

private:
    struct Pending {
        double due;
        uint64_t seq;
        std::shared_ptr<Ad> ad;  // keeps the ad alive until delivered; null for initialisation
        std::string call;        // for error messages
        std::function<void()> deliver;
    };
    struct OnScreen {
        std::shared_ptr<FullScreenAd> ad;
        double shownAt;
        bool rewardEarned = false;
    };

    /// Marks the run interrupted while a full-screen ad covers it (Runtime::SetInterrupted).
    static void Cover(bool on);
    void Queue(double delay, std::shared_ptr<Ad> ad, std::string call, std::function<void()> deliver);
    void QueueReward(const std::shared_ptr<FullScreenAd>& ad);
    double Draw();  // uniform in [0, 1)

    AdNetworkConfig config_;
    unsigned session_ = 1;
    uint64_t rng_ = 0;
    uint64_t nextSeq_ = 0;
    std::vector<Pending> queue_;
    std::map<std::string, int> loadsSeen_;  // loads while online, per unit
    bool initialized_ = false;
    bool initializing_ = false;
    double initDue_ = 0;
    std::optional<OnScreen> screen_;
    std::vector<std::weak_ptr<Banner>> banners_;
};

}  // namespace adsdk
