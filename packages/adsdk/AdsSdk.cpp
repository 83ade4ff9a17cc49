/*
 * Gives the game a thin front to the ads SDK: nearly every call passes straight to the single
 * Network object, which does the loading, showing and destroying. The ad objects hold the state
 * that Network updates, and the queries here combine it with Network's view of whether the ad is
 * still live.
 */
#include "packages/adsdk/AdsSdk.h"

#include "packages/adsdk/Network.h"

namespace adsdk {

void Sdk::Initialize(std::function<void(const SdkStatus&)> onComplete) {
    Network::Get().Initialize(std::move(onComplete));
}

bool Sdk::IsInitialized() { return Network::Get().initialized(); }

void Sdk::SetPauseWhileShowing(bool pause) {
    Network::Emit("SetPauseWhileShowing", nullptr, {{"value", pause}});
    Network::Get().iosPause = pause;
}

bool Sdk::pauseWhileShowing() { return Network::Get().iosPause; }

// Remembers the session current at creation, which ties the ad to it.
Ad::Ad(AdFormat format, std::string unit)
    : format_(format), unit_(std::move(unit)), session_(Network::Get().session()) {}

void Ad::LoadAd(const AdRequest& request) { Network::Get().Load(*this, request); }

// The state alone is not enough: a destroyed ad may still read Loaded, so Live must agree.
bool Ad::IsLoaded() const { return state_ == State::Loaded && Network::Get().Live(*this); }

bool Ad::IsLoading() const { return state_ == State::Loading && Network::Get().Live(*this); }

void Ad::Destroy() { Network::Get().Destroy(*this); }

bool Ad::IsDestroyed() const { return !Network::Get().Live(*this); }

Banner::Banner(Key, std::string adUnitId, AdSize size, AdPosition position)
    : Ad(AdFormat::Banner, std::move(adUnitId)), size_(size), position_(position) {}

std::shared_ptr<Banner> Banner::Create(std::string adUnitId, AdSize size, AdPosition position) {
    auto banner = std::make_shared<Banner>(Key{}, std::move(adUnitId), size, position);
    // Registration needs the finished shared pointer, so it cannot move into the constructor.
    // Full-screen ads skip this step.
    Network::Get().RegisterBanner(banner);
    return banner;
}

void Banner::Show() { Network::Get().SetHidden(*this, false); }

void Banner::Hide() { Network::Get().SetHidden(*this, true); }

// Uses filled_ and not the load state, so a banner stays visible while it reloads.
bool Banner::IsVisible() const { return filled_ && !hidden_ && Network::Get().Live(*this); }

void FullScreenAd::Show() { Network::Get().Show(*this); }

Interstitial::Interstitial(Key, std::string adUnitId) : FullScreenAd(AdFormat::Interstitial, std::move(adUnitId)) {}

std::shared_ptr<Interstitial> Interstitial::Create(std::string adUnitId) {
    return std::make_shared<Interstitial>(Key{}, std::move(adUnitId));
}

RewardedVideo::RewardedVideo(Key, std::string adUnitId) : FullScreenAd(AdFormat::Rewarded, std::move(adUnitId)) {}

std::shared_ptr<RewardedVideo> RewardedVideo::Create(std::string adUnitId) {
    return std::make_shared<RewardedVideo>(Key{}, std::move(adUnitId));
}

// Read from the network's configuration at each call, not stored in the ad.
Reward RewardedVideo::GetRewardItem() const { return Network::Get().config().reward; }

}  // namespace adsdk
