/*
 * Puts both ads components into the engine's type registry in one call.
 */
#include "game/ads/AdsTypes.h"

#include "game/ads/MobAdsNetwork.h"
#include "game/ads/RewardedVideo.h"

namespace triad {

void RegisterAdsTypes() {
    engine::TypeRegistry::Add<MobAdsNetwork>();
    engine::TypeRegistry::Add<RewardedVideo>();
}

}  // namespace triad
