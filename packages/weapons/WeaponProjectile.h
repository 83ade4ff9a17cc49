#pragma once
// Shells and missiles: bodies that fly each physics step and test the whole path of the step
// with a ray, so that no collider is ever skipped however thin it is or however fast the shot
// flies. A hit delivers the damage pack to the struck object and sets off the explosion.

#include <string>

#include "engine/core/Behaviour.h"
#include "packages/weapons/Damage.h"

namespace weapons {

/// The area effect a shot leaves behind: damage to everything within `Radius` (less with
/// distance), a push on loose bodies. Its particles, light and sound are the template's.
class Explosion : public engine::Behaviour {
    TRIAD_COMPONENT(Explosion, engine::Behaviour)

public:
    static void Describe(engine::Describer<Explosion>& d);

    float Radius = 4;  ///< metres
    int Damage = 0;    ///< points at the centre, falling linearly to 0 at `Radius`
    float Force = 0;   ///< impulse (N·s) on bodies at the centre, falling like the damage

    /// Applies the area effect now, credited to `owner`; `spared` (the object a direct hit already
    /// struck) takes no area damage.
    void Detonate(engine::SceneObject* owner, const engine::SceneObject* spared = nullptr);

    bool WantsUpdates() const override { return false; }
};

class WeaponProjectile : public engine::Behaviour {
    TRIAD_COMPONENT(WeaponProjectile, engine::Behaviour)

public:
    static void Describe(engine::Describer<WeaponProjectile>& d);

    float Speed = 80;                            ///< m/s at launch
    bool UseGravity = false;                     ///< shells arc, missiles fly straight
    int Damage = 20;                             ///< points of a direct hit
    float LifeTime = 5;                          ///< seconds before it bursts in the air
    engine::Ref<engine::SceneObject> Explosion;  ///< template spawned where it bursts
    bool Seeking = false;                        ///< steers toward the nearest target in view
    float TurnSpeed = 60;                        ///< degrees per second of steering
    float SeekAngle = 30;                        ///< degrees off its heading within which it sees a target
    int HitMask = ~(1 << 2);                     ///< layers it can strike (bit per layer; all but "Ignore Raycast")
    engine::Array<std::string> TargetTag;        ///< tags it seeks (set by the launcher)
    engine::Ref<engine::SceneObject> Owner;      ///< credited with the damage (set by the launcher)

    /// Starts the flight along the object's forward: velocity, clock and credit.
    void Launch(engine::SceneObject* owner);
    /// World velocity, m/s.
    engine::Vector3 velocity() const { return velocity_; }

    void OnEnabled() override;
    void OnPhysicsStep() override;

private:
    /// Bursts at `point`: the explosion, the direct hit's damage, then the shot is removed.
    void Burst(const engine::Vector3& point, engine::SceneObject* struck);
    engine::SceneObject* FindTarget() const;

    engine::Vector3 velocity_{0, 0, 0};
    float age_ = 0;
    bool done_ = false;
};

}  // namespace weapons
