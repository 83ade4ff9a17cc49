#pragma once
// Enemies and props of the tank levels: the enemy spawner that keeps a number of tagged enemies
// alive until its total is produced, the area spawner that drops templates on the ground of a
// box, the level's spawner registry, the destructible factory, the weak spot that multiplies hits
// on its tank, the self-destroying object and the intro tank that rolls to a point.

#include <any>
#include <string>

#include "engine/core/Behaviour.h"
#include "packages/weapons/DamageReceiver.h"

namespace triad {

class Tank;

class EnemySpawner : public engine::Behaviour {
    TRIAD_COMPONENT(EnemySpawner, engine::Behaviour)

public:
    static void Describe(engine::Describer<EnemySpawner>& d);

    bool Enabled = true;                                           ///< spawning is on (off for good after the total)
    engine::Array<engine::Ref<engine::SceneObject>> Objectman;     ///< enemy templates
    engine::Array<engine::Ref<engine::Transform>> spawnPositions;  ///< spawn points
    float timeSpawn = 3;                                           ///< seconds between spawns
    int enemyCount = 10;                                           ///< most live objects tagged `Tag`
    int totalEnemy = 10;                                           ///< spawns after which it switches off
    std::string Tag = "Enemy";                                     ///< counted, and given to every copy

    int spawned() const { return Count; }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void DrawIndices();
    float timetemp = 0;
    int indexSpawn = 0;
    int indexPosition = 0;
    int Count = 0;
};

class Spawner : public engine::Behaviour {
    TRIAD_COMPONENT(Spawner, engine::Behaviour)

public:
    static void Describe(engine::Describer<Spawner>& d);

    bool SpawnOnStart = true;                                ///< spawn once on the first frame
    float TimeSpawn = 120;                                   ///< seconds between spawns
    engine::Array<engine::Ref<engine::SceneObject>> Object;  ///< templates
    int MaxSpwawn = 3;                                       ///< most live copies from this spawner
    engine::Vector3 Offset{0, 0.1f, 0};                      ///< added to the ground point

    /// Copies still alive after the last spawn attempt.
    int alive() const { return ObjectsNumber; }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Spawn();
    engine::Vector3 GroundBelow(const engine::Vector3& p) const;
    float timeTemp = 0;
    std::vector<engine::Ref<engine::SceneObject>> spwnedList;
    int ObjectsNumber = 0;
};

class TankSpawnerEnabled : public engine::Behaviour {
    TRIAD_COMPONENT(TankSpawnerEnabled, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankSpawnerEnabled>& d);

    static inline engine::Ref<TankSpawnerEnabled> Static;
    engine::Ref<engine::SceneObject> enemySpawner;  ///< carries this level's EnemySpawner
    engine::Ref<engine::SceneObject> helpingText;   ///< the level's opening hint

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// A destructible building: the damage receiver as it is, pool handle included.
class Warfactory : public weapons::DamageReceiver {
    TRIAD_COMPONENT(Warfactory, weapons::DamageReceiver)
};

class HitMultiplier : public engine::Behaviour {
    TRIAD_COMPONENT(HitMultiplier, engine::Behaviour)

public:
    static void Describe(engine::Describer<HitMultiplier>& d);

    float DamageMultiplier = 2;

    /// The hit on this part, multiplied onto its tank (whole points, cut toward zero). No shake.
    void ApplyDamage(const std::any& arg);

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }

private:
    engine::Ref<Tank> tank;
};

class LifeTime : public engine::Behaviour {
    TRIAD_COMPONENT(LifeTime, engine::Behaviour)

public:
    static void Describe(engine::Describer<LifeTime>& d);

    float Lifetime = 3;  ///< seconds from the first frame to its object's removal

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

class MoveTankForward : public engine::Behaviour {
    TRIAD_COMPONENT(MoveTankForward, engine::Behaviour)

public:
    static void Describe(engine::Describer<MoveTankForward>& d);

    engine::Vector3 targetPosition{0, 0, 0};  ///< world position it rolls toward

    /// Parks it: no more rolling, its body kinematic (the deferred call at 2.7 s).
    void Reached();

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool isForward = false;
};

}  // namespace triad
