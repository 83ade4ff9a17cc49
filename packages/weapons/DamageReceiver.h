#pragma once
// The damage receiver: hit points taken by "ApplyDamage" messages, the object credited with the
// latest hit, and the death routine (effect, removal, then "OnDead").

#include <any>

#include "engine/core/Behaviour.h"
#include "packages/weapons/Damage.h"

namespace weapons {

class PoolObject;

class DamageReceiver : public engine::Behaviour {
    TRIAD_COMPONENT(DamageReceiver, engine::Behaviour)

public:
    static void Describe(engine::Describer<DamageReceiver>& d);

    engine::Ref<engine::SceneObject> Effect;     ///< template spawned where the object dies
    int HP = 100;                                ///< hit points; dead at 0 or below
    engine::Ref<engine::SceneObject> LatestHit;  ///< owner of the last damage taken

    /// The "ApplyDamage" message: a DamagePack or a plain number of points. Ignored once `HP` is
    /// below 0 (an object at exactly 0 still takes hits); runs the death routine at `HP` <= 0.
    virtual void ApplyDamage(const std::any& arg);
    /// Spawns `Effect` at the object's pose (through the pool when one exists and the effect is
    /// poolable, else as a copy), removes the object (back to its pool when it has a pool handle,
    /// else destroyed at the end of the frame), then sends "OnDead" to its components (no
    /// receiver needed).
    void Dead();

    /// Looks up the object's own pool handle. Subclasses that define their own OnCreate skip it, and
    /// their objects are then always destroyed.
    void OnCreate() override;
    /// A pooled object comes back with the hit points it first woke with.
    void OnEnabled() override;
    bool WantsUpdates() const override { return false; }

protected:
    engine::Ref<PoolObject> poolHandle;  ///< set by OnCreate when the object came from a pool
    int spawnHP = 0;                     ///< `HP` when OnCreate ran
};

}  // namespace weapons
