#pragma once
// Value types of the ads SDK: events with attach/detach, errors, rewards, requests, banner sizes
// and positions, and the network's published test ad units.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace adsdk {

/// The simulated network's published test ad units. They always fill on a live network, so
/// the SDK uses them as its defaults.
namespace TestAdUnits {
inline constexpr const char* AppId = "triad-ads:test";
inline constexpr const char* Banner = "triad-ads:test/banner";
inline constexpr const char* Interstitial = "triad-ads:test/interstitial";
inline constexpr const char* InterstitialVideo = "triad-ads:test/interstitial-video";
inline constexpr const char* Rewarded = "triad-ads:test/rewarded";
inline constexpr const char* RewardedInterstitial = "triad-ads:test/rewarded-interstitial";
}  // namespace TestAdUnits

/// A list of handlers called in the order attached. `+=` returns an id that `-=` detaches; a
/// handler may attach or detach handlers (of any event) while it runs.
template <typename... Args>
class AdEvent {
public:
    using Handler = std::function<void(const Args&...)>;

    /// Attaches `h`; returns its id (never 0).
    int operator+=(Handler h) {
        int id = ++lastId_;
        handlers_.emplace_back(id, std::move(h));
        return id;
    }
    /// Detaches the handler with this id; unknown ids are ignored.
    void operator-=(int id) {
        std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
    }
    /// Detaches every handler.
    void Clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }

    /// Calls every handler attached when the call starts (the SDK raises events with this).
    void Fire(const Args&... args) const {
        auto snapshot = handlers_;
        for (auto& [id, h] : snapshot)
            if (h) h(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

/// Error codes of load and show failures.
enum class AdErrorCode {
    InternalError = 0,   ///< the network failed (also configured failures)
    InvalidRequest = 1,  ///< the ad unit id is malformed
    NetworkError = 2,    ///< the device is offline
    NoFill = 3,          ///< the network had no ad to serve
    NotReady = 4,        ///< show asked of an ad that is not loaded
    AlreadyShowing = 5,  ///< show asked while another full-screen ad is on screen
};

/// Why a load or a show failed.
struct AdError {
    AdErrorCode code = AdErrorCode::InternalError;
    std::string message;  ///< human-readable, e.g. "No fill."
    std::string domain = "triad.ads";

    int GetCode() const { return int(code); }
    const std::string& GetMessage() const { return message; }
    const std::string& GetDomain() const { return domain; }
};

/// What a rewarded ad grants when it has been watched to the end.
struct Reward {
    std::string type = "Reward";
    double amount = 10;
};

/// An ad request. The default request carries nothing; Builder adds targeting.
class AdRequest {
public:
    class Builder;

    std::vector<std::string> keywords;
    std::vector<std::string> testDevices;
    std::map<std::string, std::string> extras;
};

class AdRequest::Builder {
public:
    Builder& AddKeyword(std::string keyword) {
        request_.keywords.push_back(std::move(keyword));
        return *this;
    }
    Builder& AddTestDevice(std::string deviceId) {
        request_.testDevices.push_back(std::move(deviceId));
        return *this;
    }
    Builder& AddExtra(std::string key, std::string value) {
        request_.extras[std::move(key)] = std::move(value);
        return *this;
    }
    AdRequest Build() const { return request_; }

private:
    AdRequest request_;
};

/// A banner size in density-independent units; FullWidth spans the screen and a smart banner
/// picks its height from the screen height.
class AdSize {
public:
    static constexpr int FullWidth = -1;
    static constexpr int Auto = -2;

    constexpr AdSize(int widthDp, int heightDp) : width_(widthDp), height_(heightDp) {}

    static const AdSize Banner;           ///< 320 x 50
    static const AdSize MediumRectangle;  ///< 300 x 250
    static const AdSize IABBanner;        ///< 468 x 60
    static const AdSize Leaderboard;      ///< 728 x 90
    static const AdSize SmartBanner;      ///< full width x 32, 50 or 90 by screen height

    constexpr int width() const { return width_; }
    constexpr int height() const { return height_; }
    constexpr bool operator==(const AdSize&) const = default;

    struct Pixels {
        int width, height;
    };
    /// The size in pixels on a screen of the given pixels, taking 360 dp as the screen's short
    /// side (a landscape phone): smart heights are 32 dp up to 400 dp of screen height, 50 dp up
    /// to 720 dp, 90 dp above.
    Pixels Resolve(int screenWidth, int screenHeight) const {
        int shortSide = std::max(1, std::min(screenWidth, screenHeight));
        double density = shortSide / 360.0;
        double screenHeightDp = screenHeight / density;
        int w = width_ == FullWidth ? screenWidth : int(std::lround(width_ * density));
        int hDp = height_ != Auto ? height_ : screenHeightDp <= 400 ? 32 : screenHeightDp <= 720 ? 50 : 90;
        return {std::min(w, screenWidth), int(std::lround(hDp * density))};
    }

private:
    int width_, height_;
};

inline constexpr AdSize AdSize::Banner{320, 50};
inline constexpr AdSize AdSize::MediumRectangle{300, 250};
inline constexpr AdSize AdSize::IABBanner{468, 60};
inline constexpr AdSize AdSize::Leaderboard{728, 90};
inline constexpr AdSize AdSize::SmartBanner{AdSize::FullWidth, AdSize::Auto};

/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// The kinds of ad the SDK serves.
enum class AdFormat { Banner, Interstitial, Rewarded };

/// "banner", "interstitial" or "rewarded" (the format field of the SDK's events).
const char* FormatName(AdFormat format);

}  // namespace adsdk
