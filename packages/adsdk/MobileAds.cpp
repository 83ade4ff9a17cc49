/*
 * Gives the game its ad objects and passes their calls on to the Network singleton. An ad holds
 * its own state, but Network changes it, either during the call or when a queued answer is
 * delivered. The Create functions make each ad through make_shared, because Network takes shared
 * ownership from the ad itself when it loads or shows. The state queries also ask Network whether
 * the ad is still live, since neither Destroy nor a new session resets the stored load state.
 */
#include "packages/adsdk/MobileAds.h"

#include "packages/adsdk/Network.h"

namespace adsdk {

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    Network::Get().Initialize(std::move(onComplete));
}

bool MobileAds::IsInitialized() { return Network::Get().initialized(); }

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    Network::Emit("SetiOSAppPauseOnBackground", nullptr, {{"value", pause}});
    Network::Get().iosPause = pause;
}

bool MobileAds::iOSAppPauseOnBackground() { return Network::Get().iosPause; }

// The session number is fixed here, so an ad made before the current AdsSystem counts as destroyed
// and cannot be loaded.
Ad::Ad(AdFormat format, std::string unit)
    : format_(format), unit_(std::move(unit)), session_(Network::Get().session()) {}

void Ad::LoadAd(const AdRequest& request) { Network::Get().Load(*this, request); }

bool Ad::IsLoaded() const { return state_ == State::Loaded && Network::Get().Live(*this); }

bool Ad::IsLoading() const { return state_ == State::Loading && Network::Get().Live(*this); }

void Ad::Destroy() { Network::Get().Destroy(*this); }

// Also true for an ad of an earlier session on which Destroy was not called.
bool Ad::IsDestroyed() const { return !Network::Get().Live(*this); }

BannerView::BannerView(Key, std::string adUnitId, AdSize size, AdPosition position)
    : Ad(AdFormat::Banner, std::move(adUnitId)), size_(size), position_(position) {}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
    auto banner = std::make_shared<BannerView>(Key{}, std::move(adUnitId), size, position);
    // Registration lets Network list the banner and find it for clicks. Full-screen ads need none,
    // as Show puts them on screen.
    Network::Get().RegisterBanner(banner);
    return banner;
}

void BannerView::Show() { Network::Get().SetHidden(*this, false); }

void BannerView::Hide() { Network::Get().SetHidden(*this, true); }

// Tests filled_ and not the load state, which goes back to Loading or Failed during a refresh
// while the old ad stays up.
bool BannerView::IsVisible() const { return filled_ && !hidden_ && Network::Get().Live(*this); }

void FullScreenAd::Show() { Network::Get().Show(*this); }

InterstitialAd::InterstitialAd(Key, std::string adUnitId) : FullScreenAd(AdFormat::Interstitial, std::move(adUnitId)) {}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId) {
    return std::make_shared<InterstitialAd>(Key{}, std::move(adUnitId));
}

RewardedAd::RewardedAd(Key, std::string adUnitId) : FullScreenAd(AdFormat::Rewarded, std::move(adUnitId)) {}

std::shared_ptr<RewardedAd> RewardedAd::Create(std::string adUnitId) {
    return std::make_shared<RewardedAd>(Key{}, std::move(adUnitId));
}

Reward RewardedAd::GetRewardItem() const { return Network::Get().config().reward; }

}  // namespace adsdk
