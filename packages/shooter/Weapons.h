#pragma once
// Weapons of the kit: the hitscan rifle, projectile launchers and their projectiles, and the
// inventory that switches between carried items.

#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsWorld.h"

namespace shooter {

class ShooterInput;
class CameraHandler;
class Projectile;

/// A carried weapon: fires from `firePoint` at `fireRate` while its input's fire button is held
/// (or when Fire() is called), with `spread` degrees of scatter. With `aimCamera` set it fires
/// at the point the camera's centre looks at, so shots land under the crosshair.
class Weapon : public engine::Behaviour {
    TRIAD_COMPONENT(Weapon, engine::Behaviour)

public:
    static void Describe(engine::Describer<Weapon>& d);

    engine::Ref<engine::Transform> firePoint;  ///< muzzle; the object itself when unset
    float fireRate = 8;                        ///< shots per second, > 0
    float damage = 25;                         ///< hit points per hit
    float range = 300;                         ///< m
    float spread = 1;                          ///< degrees, half-angle of the scatter cone
    int hitMask = engine::Physics::DefaultRayLayers;
    bool automatic = true;                         ///< fires while held; else once per press
    bool debugFireRay = false;                     ///< draws the fire ray; the aim-lock hook runs while set
    engine::Ref<engine::SceneObject> muzzleFlash;  ///< template spawned at the muzzle per shot
    engine::Ref<engine::AudioClip> fireSound;
    engine::Ref<CameraHandler> aimCamera;  ///< aims at the camera's centre point when set

    /// Fires one shot if the fire rate allows it; returns whether it fired.
    bool Fire();
    /// The op form of Fire (buttons).
    void FireOnce() { Fire(); }
    /// "Delay": runs the game's aim-lock delay hook (queued by the aim lock as a deferred call).
    void Delay();
    /// Muzzle position and the direction a shot takes before scatter.
    engine::Vector3 FireOrigin() const;
    engine::Vector3 FireDirection() const;
    /// Whoever carries the weapon: its damage is credited to this body.
    engine::SceneObject* owner() const;

    int shotsFired = 0;  ///< shots since the weapon was created
    int hitsLanded = 0;  ///< shots that damaged a health component

    void OnFirstFrame() override;
    void OnFrame() override;

protected:
    /// One shot along `dir` (scatter applied).
    virtual void Shoot(const engine::Vector3& origin, const engine::Vector3& dir) {}
    engine::Vector3 Scatter(const engine::Vector3& dir) const;

private:
    float nextShot_ = 0;
    engine::Ref<ShooterInput> input_;
    engine::Ref<engine::AudioSource> audio_;
};

/// A ray weapon: the first non-trigger collider on the ray (not the carrier's) is hit; a collider
/// tagged "head" takes `headshotMultiplier` times the damage.
class HitscanWeapon : public Weapon {
    TRIAD_COMPONENT(HitscanWeapon, Weapon)

public:
    static void Describe(engine::Describer<HitscanWeapon>& d);

    float headshotMultiplier = 4;
    engine::Ref<engine::SceneObject> hitEffect;  ///< template spawned at the hit, facing out of the surface
    float effectLifetime = 1;                    ///< s before a hit effect is removed
    engine::Ref<engine::SceneObject> tracer;     ///< template stretched from the muzzle to the hit per shot; optional
    float tracerLifetime = 0.06f;                ///< s a tracer shows

protected:
    void Shoot(const engine::Vector3& origin, const engine::Vector3& dir) override;
};

/// Launches a `projectile` template at `launchSpeed` along the shot.
class ProjectileWeapon : public Weapon {
    TRIAD_COMPONENT(ProjectileWeapon, Weapon)

public:
    static void Describe(engine::Describer<ProjectileWeapon>& d);

    engine::Ref<engine::SceneObject> projectile;  ///< template with a Projectile and a Rigidbody
    float launchSpeed = 80;                       ///< m/s

protected:
    void Shoot(const engine::Vector3& origin, const engine::Vector3& dir) override;
};

/// Spawns `templ` at `position` facing `dir`, launches it and credits `owner`; nullptr if the
/// template has no Projectile.
Projectile* LaunchProjectile(const engine::SceneObject* templ, const engine::Vector3& position,
                             const engine::Vector3& dir, float speed, engine::SceneObject* owner);

/// Spawns a copy of `templ` stretched from `from` to `to`: placed midway, facing along the way,
/// its local Z scale set to the distance (so a unit-long mesh spans it), removed after `lifetime`
/// game seconds. Nothing when `templ` is unset or the points meet.
engine::SceneObject* SpawnTracer(const engine::SceneObject* templ, const engine::Vector3& from,
                                 const engine::Vector3& to, float lifetime);
/// How far a tracer of a shot that hit nothing reaches (m).
inline constexpr float kTracerMissLength = 120;

/// A moving body that deals damage where it strikes. Besides the physics contact, every fixed
/// step it casts a ray over the way it went since the last step and over the way it will go in
/// the next, so it never passes through a thin collider at any speed or time scale.
class Projectile : public engine::Behaviour {
    TRIAD_COMPONENT(Projectile, engine::Behaviour)

public:
    static void Describe(engine::Describer<Projectile>& d);

    float damage = 20;             ///< hit points
    float headshotMultiplier = 2;  ///< on a collider tagged "head"
    float lifetime = 5;            ///< game seconds before it is removed unspent
    int hitMask = engine::Physics::DefaultRayLayers;
    engine::Ref<engine::SceneObject> impactEffect;  ///< template spawned at the impact
    float destroyDelay = 0;                         ///< game seconds from impact to removal

    /// Sets the body's velocity (world, m/s) and who fired it.
    void Launch(const engine::Vector3& velocity, engine::SceneObject* owner);
    engine::SceneObject* owner() const { return owner_.get(); }
    bool spent() const { return spent_; }
    /// Where it struck (valid once spent).
    engine::Vector3 impactPoint() const { return impactPoint_; }
    engine::Collider* impactCollider() const { return impactCollider_.get(); }

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnContactBegin(engine::Collision& collision) override;

private:
    void Strike(engine::Collider& other, const engine::Vector3& point, const engine::Vector3& normal);
    engine::Routine Expire();
    bool Sweep(const engine::Vector3& from, const engine::Vector3& to);

    engine::Ref<engine::SceneObject> owner_;
    engine::Ref<engine::Collider> impactCollider_;
    engine::Vector3 lastPosition_{0, 0, 0};
    engine::Vector3 impactPoint_{0, 0, 0};
    bool tracked_ = false;
    bool spent_ = false;
};

/// The carried items (weapons or anything else); one is active at a time.
class Inventory : public engine::Behaviour {
    TRIAD_COMPONENT(Inventory, engine::Behaviour)

public:
    static void Describe(engine::Describer<Inventory>& d);

    engine::Array<engine::Ref<engine::SceneObject>> items;
    int current = 0;  ///< index of the active item

    /// Switches to item `index` (the game's before-switch hook runs first); out of range or the
    /// current item: nothing.
    void SwitchTo(int index);
    /// The next item, wrapping.
    void NextItem();
    /// The active item's weapon, or nullptr.
    Weapon* CurrentWeapon() const;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Ref<ShooterInput> input_;
};

}  // namespace shooter
