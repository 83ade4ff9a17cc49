#pragma once
// A gun that aims and fires at a target inside its trigger sphere (the SphereCollider on its
// object, whose radius is its range). A collider on one of `targetLayers` that enters the sphere
// while the turret has no target becomes its target, and the turret switches itself on (the
// game's hook may say otherwise). While on, it turns towards the target by spherical
// interpolation and fires at `fireRate`, dealing `damage` by ray or by `projectile`. The target is
// dropped when it leaves the sphere or dies. Trigger contacts reach the turret while it is off.

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsWorld.h"
#include "packages/shooter/ShooterHooks.h"

namespace shooter {

class Health;

class Turret : public engine::Behaviour {
    TRIAD_COMPONENT(Turret, engine::Behaviour)

public:
    static void Describe(engine::Describer<Turret>& d);

    int targetLayers = 1 << 8;                    ///< layer bits of what it shoots at ("Player" is 8)
    float rotationSpeed = 5;                      ///< slerp factor per second
    float fireRate = 2;                           ///< shots per second, > 0
    float damage = 5;                             ///< hit points per hit
    float accuracy = 2;                           ///< degrees of scatter
    float aimTolerance = 15;                      ///< degrees off the target beyond which it holds fire
    engine::Vector3 targetOffset{0, 1.2f, 0};     ///< aimed at, above the target's position (m)
    engine::Ref<engine::Transform> firePoint;     ///< muzzle; the object itself when unset
    engine::Ref<engine::SceneObject> projectile;  ///< fired when set; else a ray
    float launchSpeed = 60;                       ///< m/s
    int hitMask = engine::Physics::DefaultRayLayers;
    engine::Ref<engine::SceneObject> muzzleFlash;  ///< template spawned per shot
    engine::Ref<engine::AudioClip> fireSound;
    engine::Ref<engine::SceneObject> tracer;  ///< template stretched from the muzzle to the hit per ray shot; optional
    float tracerLifetime = 0.08f;             ///< s a tracer shows
    /// An object above the turret that takes the yaw of every turn (a soldier carrying the gun
    /// faces where it aims); the turret's own world rotation is the same either way. Optional.
    engine::Ref<engine::Transform> yawBase;

    engine::Collider* target() const { return target_.get(); }
    /// Drops the target (leaves the turret on or off as it is).
    void ClearTarget();
    /// The point aimed at: the target's position plus `targetOffset`.
    engine::Vector3 AimPoint() const;
    /// Turns one step towards the target; `dt` in game seconds.
    void TurnTowardsTarget(float dt);
    /// The game's factors on its values now (ShooterHooks::turretScale).
    TurretScale Scale() const;

    int shotsFired = 0;  ///< shots since the turret was created (read by scripts)
    int hitsLanded = 0;  ///< shots that damaged a health component

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnRemoved() override;
    void OnTriggerBegin(engine::Collider& other) override;
    void OnTriggerEnd(engine::Collider& other) override;

private:
    bool TargetUsable() const;
    void Shoot();

    engine::Ref<engine::Collider> target_;
    engine::Ref<Health> targetHealth_;
    int deathListener_ = 0;
    float nextShot_ = 0;
    engine::Ref<engine::AudioSource> audio_;
};

}  // namespace shooter
