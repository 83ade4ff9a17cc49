#pragma once
// Registration of the ads part's component types with the type registry.

namespace triad {

/// Registers MobAdsNetwork and RewardedVideo by name (idempotent).
void RegisterAdsTypes();

}  // namespace triad
