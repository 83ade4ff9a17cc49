#pragma once
// The kit's extension points: where a game's own rules run inside the kit's behaviour. Every hook
// is optional; an unset hook leaves the kit's own behaviour as it is. Main thread only.

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Collider;
struct RayHit;
}  // namespace engine

namespace shooter {

class Health;
class Turret;
class Weapon;
class Projectile;
class Inventory;
class ShooterInput;
class CharacterMovement;
class CameraHandler;

/// Factors a game puts on a turret's own values when it acts (its difficulty); 1 leaves each
/// value as the scene data gives it.
struct TurretScale {
    float damage = 1;    ///< times `damage` (a ray's hit or the projectile's)
    float scatter = 1;   ///< times `accuracy`
    float turnTime = 1;  ///< times the time it takes to turn onto its target (divides `rotationSpeed`)
};

struct ShooterHooks {
    /// A health component died; runs after the kit's own death handling (animation, listeners,
    /// scheduled removal).
    std::function<void(Health&)> onDeath;
    /// A turret without a target took `target` as its target. Returns whether the turret switches
    /// itself on; unset: it does.
    std::function<bool(Turret&, engine::Collider& target)> turretSwitchOn;
    /// The rotation a turret turns towards, given the exact look rotation at its target; unset:
    /// the look rotation itself.
    std::function<engine::Quaternion(Turret&, const engine::Quaternion& look)> turretAimGoal;
    /// Read on every turn and shot of a turret; unset: the turret's own values.
    std::function<TurretScale(const Turret&)> turretScale;
    /// A hitscan ray hit a collider; runs before the kit's damage and hit effects.
    std::function<void(Weapon&, const engine::RayHit&)> onHitscanHit;
    /// An input component was created (OnCreate), before it picks on-screen or desktop input.
    std::function<void(ShooterInput&)> onInputCreated;
    /// Named axes and buttons of on-screen input (an input component with on-screen input on
    /// reads these); unset: the engine's input under the same names.
    std::function<float(const std::string& name, bool raw)> onScreenAxis;
    std::function<bool(const std::string& name, bool pressedThisFrame)> onScreenButton;
    /// Every frame: may replace the movement input (x right, y forward). Returns true if it did.
    std::function<bool(CharacterMovement&, engine::Vector2& move)> movementInput;
    /// Every frame in every view mode but the RPG one: may replace the look input (yaw, pitch).
    /// Returns true if it did.
    std::function<bool(CameraHandler&, engine::Vector2& look)> lookInput;
    /// The unzoomed view's field of view of a camera handler, degrees (a player's setting); unset:
    /// the handler's own `fieldOfView`. The zoom keeps its own `zoomFieldOfView`.
    std::function<float(const CameraHandler&)> fieldOfView;
    /// A camera handler's Zoom() toggled its `isZoom`; sees the new value.
    std::function<void(CameraHandler&)> onZoom;
    /// An inventory is about to switch from item `from` to item `to` (indices).
    std::function<void(Inventory&, int from, int to)> beforeSwitch;
    /// Every frame of a weapon whose debug fire-ray option is on, in its update.
    std::function<void(Weapon&)> aimLock;
    /// The weapon's "Delay" operation (a deferred call the aim lock queues on the weapon).
    std::function<void(Weapon&)> aimLockDelay;
    /// A projectile weapon spawned and launched a projectile.
    std::function<void(Weapon&, Projectile&)> afterLaunch;
    /// A projectile struck a non-trigger collider; runs before the kit's own hit handling.
    std::function<void(Projectile&, engine::Collider& other)> onImpact;
    /// A projectile's lifetime ran out before it struck anything; runs just before its removal.
    std::function<void(Projectile&)> onExpire;
};

/// The hooks of the running game; filled by the game at type registration (or by tests). Live
/// until the application ends.
ShooterHooks& Hooks();

/// Adds the kit's component types to the registry.
void RegisterShooterTypes();

}  // namespace shooter
