/*
 * Tells the engine's type registry about the scene-effect components declared in the headers
 * above, one Add call per class. The function keeps no state and takes no decisions; what each
 * effect does lives in its own class. It adds just the types it names, so a new effect needs its
 * own line here as well as its include.
 */
#include "game/effects/EffectsTypes.h"

#include "game/effects/EmptyHooks.h"
#include "game/effects/Facing.h"
#include "game/effects/Flash.h"
#include "game/effects/FpsDisplay.h"
#include "game/effects/Glow.h"
#include "game/effects/Lifetime.h"
#include "game/effects/Motions.h"
#include "game/effects/SpriteChanger.h"
#include "game/effects/TweenEffects.h"
#include "game/effects/Waypoints.h"

namespace triad {

void RegisterEffectsTypes() {
    using engine::TypeRegistry;
    // Tweened motions
    TypeRegistry::Add<LoopRotate>();
    TypeRegistry::Add<Rotation>();
    TypeRegistry::Add<boatEffect>();
    TypeRegistry::Add<OpenBoatGate>();
    TypeRegistry::Add<StartCameraMover>();
    TypeRegistry::Add<ArrowEffect>();
    TypeRegistry::Add<ButtonEffect>();
    TypeRegistry::Add<DownArrowEffect>();
    TypeRegistry::Add<LeftArrowEffect>();
    TypeRegistry::Add<ScaleBtnEffect>();
    TypeRegistry::Add<RotationHelper>();
    // Self-driven motions
    TypeRegistry::Add<ArrowAnimation>();
    TypeRegistry::Add<AxisRotator>();
    TypeRegistry::Add<AS_rotation>();
    TypeRegistry::Add<ScrollScript>();
    TypeRegistry::Add<UISlideIn>();
    TypeRegistry::Add<UpdateRotation>();
    // Visual utilities
    TypeRegistry::Add<GlowObject>();
    TypeRegistry::Add<EmissionM>();
    TypeRegistry::Add<BillboardBar>();
    TypeRegistry::Add<FpsDisplay>();
    TypeRegistry::Add<Look_At>();
    TypeRegistry::Add<ArrowLookAt>();
    // Behaves exactly like ArrowLookAt, but both stay registered because scene data refers to each
    // by its own name.
    TypeRegistry::Add<TargetLookat>();
    TypeRegistry::Add<SpriteChanger>();
    TypeRegistry::Add<DestroyObject>();
    TypeRegistry::Add<DisableObject>();
    TypeRegistry::Add<FlashLight>();
    TypeRegistry::Add<InvokeSoundController>();
    TypeRegistry::Add<Waypoint>();
    TypeRegistry::Add<WaypointManagerWS>();
    TypeRegistry::Add<BlinkEffect>();
    TypeRegistry::Add<bgScrollling>();
    // This type and ObjectSpawner have no behaviour at run time, yet they are not dead entries:
    // scene data still names them.
    TypeRegistry::Add<CollisionScript>();
    TypeRegistry::Add<ObjectSpawner>();
}

}  // namespace triad
