/*
 * Hands the nine component types declared in the included headers to the engine's type registry,
 * one Add call each, so a single call to RegisterTankKitTypes covers them.
 */
#include "packages/tankkit/TankKitTypes.h"

#include "packages/tankkit/CameraShake.h"
#include "packages/tankkit/FollowCamera.h"
#include "packages/tankkit/GroundEffects.h"
#include "packages/tankkit/Radar.h"
#include "packages/tankkit/TrackScroller.h"
#include "packages/tankkit/WheelSpin.h"

namespace tankkit {

void RegisterTankKitTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Add<TrackScroller>();
    TypeRegistry::Add<WheelSpin>();
    TypeRegistry::Add<TrackDust>();
    TypeRegistry::Add<HullTilt>();
    TypeRegistry::Add<FollowCamera>();
    TypeRegistry::Add<CameraShake>();
    TypeRegistry::Add<ShakeOnEnable>();
    TypeRegistry::Add<Radar>();
    TypeRegistry::Add<RadarDisplay>();
}

}  // namespace tankkit
