/*
 * Spawns enemies and objects over time, and adds small tank helpers for damage, lifetime and an
 * opening drive. Both spawners combine a cap on living copies with a minimum gap between spawns.
 * EnemySpawner counts active objects by tag and switches itself off at a total, while Spawner
 * counts its own list and has no total. The components do not call one another: frame callbacks
 * drive them, except that HitMultiplier acts when ApplyDamage is called.
 */
#include "game/tank/Spawning.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/tank/Tank.h"

namespace triad {

// ---------------------------------------------------------------- EnemySpawner

void EnemySpawner::Describe(engine::Describer<EnemySpawner>& d) {
    d.Field("Enabled", &EnemySpawner::Enabled)
        .Field("Objectman", &EnemySpawner::Objectman)
        .Field("spawnPositions", &EnemySpawner::spawnPositions)
        .Field("timeSpawn", &EnemySpawner::timeSpawn)
        .Field("enemyCount", &EnemySpawner::enemyCount, engine::Range::AtLeast(0))
        .Field("totalEnemy", &EnemySpawner::totalEnemy, engine::Range::AtLeast(0))
        .Field("Tag", &EnemySpawner::Tag);
}

// Picks the template and place for the next spawn in advance: once on the first frame, then again
// after each spawn.
void EnemySpawner::DrawIndices() {
    indexSpawn = engine::Random::Range(0, Objectman.Length());
    indexPosition = engine::Random::Range(0, spawnPositions.Length());
}

void EnemySpawner::OnFirstFrame() {
    DrawIndices();
    timetemp = engine::Clock::gameTime();
}

void EnemySpawner::OnFrame() {
    if (!Enabled) return;
    // Switched on again after its total (a second start-up): off again without a spawn. Testing
    // only after the spawn step would let that spawn take Count past the total, and the spawner
    // would never stop.
    if (Count >= totalEnemy) {
        Enabled = false;
        return;
    }
    const float now = engine::Clock::gameTime();
    int live = 0;
    // Counts by tag across the scene, so tagged objects from elsewhere, such as a second spawner
    // with the same Tag, also fill the cap. Inactive ones do not.
    for (engine::SceneObject* go : engine::SceneObject::AllWithTag(Tag))
        if (go->active()) ++live;
    // With enemyCount 3, timeSpawn 5 and the last spawn at 10 s, a third enemy comes once the
    // clock is past 15 s. If the gap has long passed when an enemy falls, its replacement comes
    // without further waiting.
    if (live < enemyCount && now > timetemp + timeSpawn) {
        // Restarted before the lists are read, so after an empty list has thrown, the next try
        // still waits out timeSpawn.
        timetemp = now;
        // Out-of-range indices (empty lists) are reported once by the frame loop.
        engine::SceneObject* tmpl = Objectman[std::size_t(indexSpawn)].get();
        engine::Transform& at = *spawnPositions[std::size_t(indexPosition)];
        // The tag is what makes the copy count as live in the following frames.
        if (engine::SceneObject* copy = engine::SceneObject::Spawn(tmpl, at.position(), at.rotation()))
            copy->SetTag(Tag);
        DrawIndices();
        Count += 1;
    }
    // Tested again after the spawn, so the spawner goes off in the very frame that reaches the
    // total.
    if (Count >= totalEnemy) Enabled = false;
}

// ---------------------------------------------------------------- Spawner

void Spawner::Describe(engine::Describer<Spawner>& d) {
    d.Field("SpawnOnStart", &Spawner::SpawnOnStart)
        .Field("TimeSpawn", &Spawner::TimeSpawn)
        .Field("Object", &Spawner::Object)
        .Field("MaxSpwawn", &Spawner::MaxSpwawn)
        .Field("Offset", &Spawner::Offset);
}

void Spawner::OnFirstFrame() {
    // Spawn restarts the timer, so the next copy comes a full TimeSpawn after this one.
    if (SpawnOnStart) Spawn();
}

void Spawner::OnFrame() {
    if (engine::Clock::gameTime() > timeTemp + TimeSpawn) Spawn();
}

engine::Vector3 Spawner::GroundBelow(const engine::Vector3& p) const {
    engine::RayHit hit;
    // Offset is added only to a ground hit; with nothing below, the point comes back unchanged.
    if (engine::Physics::CastRay(p, engine::math::down, hit)) return hit.point + Offset;
    return p;
}

void Spawner::Spawn() {
    ObjectsNumber = 0;
    // Entries whose object is gone stay in the list but count as 0: five entries with two gone
    // give 3, so a MaxSpwawn of 4 allows another.
    for (auto& s : spwnedList) ObjectsNumber += s ? 1 : 0;
    if (ObjectsNumber >= MaxSpwawn) return;  // full: a spawn follows as soon as a copy is gone
    if (!Object.empty()) {
        engine::SceneObject* tmpl = Object[std::size_t(engine::Random::Range(0, Object.Length()))].get();
        const engine::Vector3 scale = transform()->localScale();
        // The spawner's scale sets the area, in whole units: a scale of 5 gives int(2.5) = 2,
        // hence bounds of -2 and 2. A scale below 2 gives 0, which keeps that axis at the centre.
        const int a = int(scale.x * 0.5f), b = int(scale.z * 0.5f);
        const int x = engine::Random::Range(-a, a), z = engine::Random::Range(-b, b);
        engine::Vector3 point = GroundBelow(transform()->position() + engine::Vector3(float(x), 0, float(z)));
        if (engine::SceneObject* copy = engine::SceneObject::Spawn(tmpl, point, engine::math::identity))
            spwnedList.push_back(copy);
    }
    // Also reached when Object is empty, which restarts the wait. The return for a full list skips
    // this line and leaves the timer run out.
    timeTemp = engine::Clock::gameTime();
}

// ---------------------------------------------------------------- TankSpawnerEnabled

void TankSpawnerEnabled::Describe(engine::Describer<TankSpawnerEnabled>& d) {
    d.Field("enemySpawner", &TankSpawnerEnabled::enemySpawner).Field("helpingText", &TankSpawnerEnabled::helpingText);
}

void TankSpawnerEnabled::OnFirstFrame() { Static = this; }

// ---------------------------------------------------------------- HitMultiplier

void HitMultiplier::Describe(engine::Describer<HitMultiplier>& d) {
    d.Field("DamageMultiplier", &HitMultiplier::DamageMultiplier);
    d.Op("ApplyDamage", &HitMultiplier::ApplyDamage);
}

// Searches from the root and includes inactive objects, so the hit part may sit at any depth below
// the tank's root.
void HitMultiplier::OnFirstFrame() { tank = transform()->root()->sceneObject()->FindInChildren<Tank>(true); }

void HitMultiplier::ApplyDamage(const std::any& arg) {
    Tank* t = tank.get();
    weapons::DamagePack pack;
    // ReadDamage fills pack and must come last, as its result decides whether pack may be used
    // below.
    if (!t || t->HP < 0 || !weapons::ReadDamage(arg, pack)) return;
    // Stored before the health check, so the attacker is already known when Dead runs.
    t->LatestHit = pack.Owner.get();
    // The product is cut to a whole number: 25 damage at a multiplier of 1.5 is 37.5 and takes 37
    // HP.
    t->HP -= int(DamageMultiplier * float(pack.Damage));
    if (t->HP <= 0) t->Dead();
}

// ---------------------------------------------------------------- LifeTime

void LifeTime::Describe(engine::Describer<LifeTime>& d) { d.Field("Lifetime", &LifeTime::Lifetime); }

void LifeTime::OnFirstFrame() { Destroy(sceneObject(), Lifetime); }

// ---------------------------------------------------------------- MoveTankForward

void MoveTankForward::Describe(engine::Describer<MoveTankForward>& d) {
    d.Field("targetPosition", &MoveTankForward::targetPosition);
    d.Op("Reached", &MoveTankForward::Reached);
}

void MoveTankForward::OnFirstFrame() {
    isForward = true;
    // Time ends the drive, not distance: after 2.7 s the tank stops wherever it is.
    CallLater("Reached", 2.7f);
}

void MoveTankForward::OnFrame() {
    if (!isForward) return;
    engine::Transform* t = transform();
    // The share of the remaining way covered per frame grows with the game clock: at 10 s it is
    // 0.01, so a tank 100 units away moves 1 unit in that frame.
    float k = engine::Clock::gameTime() * 0.001f;
    t->SetPosition(t->position() + (targetPosition - t->position()) * k);
}

void MoveTankForward::Reached() {
    isForward = false;
    // A kinematic body is no longer moved by forces or collisions, so the tank holds its place. A
    // tank without a Rigidbody just stops.
    if (auto* rb = Get<engine::Rigidbody>()) rb->isKinematic = true;
}

}  // namespace triad
