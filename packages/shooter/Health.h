#pragma once
// Hit points of a character, a soldier or a destructible object. Damage lowers `currentHealth`
// (never below 0); at 0 the object dies once: its death animation plays, its colliders, turrets,
// navigation agent and movement stop, death listeners and the game's death hook run, and the
// object is removed `removeDelay` game seconds later unless `destroyOnDeath` is off (the player).

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace shooter {

class Health : public engine::Behaviour {
    TRIAD_COMPONENT(Health, engine::Behaviour)

public:
    static void Describe(engine::Describer<Health>& d);

    float currentHealth = 100;            ///< hit points, 0..maxHealth
    float maxHealth = 100;                ///< hit points, > 0
    bool invincible = false;              ///< damage is ignored while set
    std::string deathAnimation = "Dead";  ///< animator state played on death (skipped if the controller lacks it)
    bool destroyOnDeath = true;           ///< remove the object after death
    float removeDelay = 3;                ///< game seconds from death to removal

    /// Takes `amount` points (ignored when <= 0, dead or invincible). `direction` is where the
    /// damage travelled (world, may be zero); listeners see it.
    void ApplyDamage(float amount, engine::SceneObject* instigator = nullptr, engine::Vector3 direction = {0, 0, 0});
    /// The "ApplyDamage" message: a float (or int) is that many points with no instigator.
    void ApplyDamageMessage(const std::any& arg);
    /// Dies at once, whatever the health (a fall out of the level, a script).
    void Kill();
    bool isDead() const { return dead_; }

    using DamageListener = std::function<void(Health&, float amount, engine::Vector3 direction)>;
    using DeathListener = std::function<void(Health&)>;
    /// Listeners stay until removed; each returns an id for Remove*. Listeners must not outlive
    /// what they capture: remove them in OnDisabled/OnRemoved.
    int AddDamageListener(DamageListener l);
    int AddDeathListener(DeathListener l);
    void RemoveListener(int id);

    /// The last instigator of damage (a handle: reads as missing once it is gone).
    engine::SceneObject* lastInstigator() const { return lastInstigator_.get(); }

private:
    void Die();

    bool dead_ = false;
    engine::Ref<engine::SceneObject> lastInstigator_;
    int nextId_ = 1;
    std::vector<std::pair<int, DamageListener>> damageListeners_;
    std::vector<std::pair<int, DeathListener>> deathListeners_;
};

}  // namespace shooter
