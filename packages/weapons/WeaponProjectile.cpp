/*
 * Flies a shot by physics steps and ends it in Burst, on a hit or when its lifetime runs out. Each
 * step ages the shot, steers it, adds gravity, casts a ray along the coming move and only then
 * moves the object. Burst spawns the explosion and detonates it, delivers the direct hit, then
 * returns the shot to its pool or destroys it. The done_ flag stops further steps until OnEnabled
 * or Launch clears it for a new flight.
 */
#include "packages/weapons/WeaponProjectile.h"

#include <cmath>
#include <unordered_set>

#include "engine/core/Clock.h"
#include "engine/physics/PhysicsWorld.h"
#include "packages/weapons/ObjectPool.h"

namespace weapons {

namespace {
/// True when `t` is `root` or lies below it.
bool Within(const engine::Transform* t, const engine::SceneObject* root) {
    // Without this a missing owner would still cost a walk up to the scene root.
    if (!root) return false;
    for (; t; t = t->parent())
        if (t->sceneObject() == root) return true;
    return false;
}
}  // namespace

// ---- Explosion ----

void Explosion::Describe(engine::Describer<Explosion>& d) {
    d.Field("Radius", &Explosion::Radius).Field("Damage", &Explosion::Damage).Field("Force", &Explosion::Force);
}

void Explosion::Detonate(engine::SceneObject* owner, const engine::SceneObject* spared) {
    if (Radius <= 0) return;
    const engine::Vector3 centre = transform()->position();
    // The overlap yields colliders, so an object or body with several of them would otherwise be
    // struck or pushed several times. The first collider met sets the falloff.
    std::unordered_set<engine::SceneObject*> struck;
    std::unordered_set<engine::Rigidbody*> pushed;
    std::vector<std::pair<engine::SceneObject*, float>> hits;
    for (engine::Collider* c : engine::Physics::OverlapSphere(centre, Radius)) {
        engine::SceneObject* go = c->sceneObject();
        // Measured to the collider's transform, not its surface: with Radius 4, a distance of 1
        // gives 0.75, and a position beyond 4 gives 0 even if the shape reaches into the sphere.
        float falloff = 1 - engine::math::Clamp01(engine::math::Distance(centre, c->transform()->position()) / Radius);
        if (Force > 0) {
            engine::Rigidbody* rb = c->attachedRigidbody();
            if (rb && !rb->isKinematic && pushed.insert(rb).second) {
                // The added half unit of up tilts the push, so bodies level with the blast are
                // lifted as well.
                engine::Vector3 dir = engine::math::Normalized(rb->position() - centre + engine::math::up * 0.5f);
                rb->AddForce(dir * Force * falloff, engine::ForceMode::Impulse);
            }
        }
        // The spared object is left out of the damage only; its body has still been pushed above.
        if (Damage > 0 && go != spared && struck.insert(go).second) hits.emplace_back(go, falloff);
    }
    // Delivered after the overlap walk: a receiver may die and remove colliders.
    for (auto& [go, falloff] : hits) {
        // Rounded to the nearest point: Damage 50 at falloff 0.75 is 37.5 and gives 38. Results of
        // 0 are not delivered.
        int points = int(std::lround(Damage * falloff));
        if (points > 0) DeliverDamage(go, {points, owner});
    }
}

// ---- WeaponProjectile ----

void WeaponProjectile::Describe(engine::Describer<WeaponProjectile>& d) {
    d.Field("Speed", &WeaponProjectile::Speed)
        .Field("UseGravity", &WeaponProjectile::UseGravity)
        .Field("Damage", &WeaponProjectile::Damage)
        .Field("LifeTime", &WeaponProjectile::LifeTime)
        .Field("Explosion", &WeaponProjectile::Explosion)
        .Field("Seeking", &WeaponProjectile::Seeking)
        .Field("TurnSpeed", &WeaponProjectile::TurnSpeed)
        .Field("SeekAngle", &WeaponProjectile::SeekAngle)
        .Field("HitMask", &WeaponProjectile::HitMask)
        .Field("TargetTag", &WeaponProjectile::TargetTag)
        .Field("Owner", &WeaponProjectile::Owner);
}

void WeaponProjectile::OnEnabled() {
    // A pooled shot starts afresh on every spawn; Launch then sets the credit.
    velocity_ = transform()->forward() * Speed;
    age_ = 0;
    done_ = false;
}

void WeaponProjectile::Launch(engine::SceneObject* owner) {
    Owner = owner;
    // Repeats the reset of OnEnabled, so the flight follows the object's pose and Speed as they
    // are at launch.
    velocity_ = transform()->forward() * Speed;
    age_ = 0;
    done_ = false;
}

engine::SceneObject* WeaponProjectile::FindTarget() const {
    const engine::Vector3 pos = transform()->position();
    const engine::Vector3 heading = engine::math::Normalized(velocity_);
    engine::SceneObject* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    for (const std::string& tag : TargetTag)
        for (engine::SceneObject* go : engine::SceneObject::AllWithTag(tag)) {
            // Skips only the owner object itself; a tagged child of it can still be chosen.
            if (go == Owner.get()) continue;
            engine::Vector3 to = go->transform()->position() - pos;
            float dist = engine::math::Magnitude(to);
            // Nearest wins among those inside the cone, whose half angle is SeekAngle. The search
            // runs anew each step, so the target may change in flight.
            if (dist < bestDist && engine::math::Angle(heading, to) <= SeekAngle) {
                best = go;
                bestDist = dist;
            }
        }
    return best;
}

void WeaponProjectile::OnPhysicsStep() {
    if (done_) return;
    const float dt = engine::Clock::stepTime;
    engine::Transform* t = transform();
    const engine::Vector3 from = t->position();
    age_ += dt;
    if (age_ >= LifeTime) {
        // No object was struck, so only the explosion can do damage here.
        Burst(from, nullptr);
        return;
    }
    if (Seeking && !TargetTag.empty())
        if (engine::SceneObject* target = FindTarget()) {
            engine::Vector3 want = engine::math::Normalized(target->transform()->position() - from);
            float speed = engine::math::Magnitude(velocity_);
            // Turns by at most TurnSpeed * dt: at 60 degrees per second and a step of 0.02 s that
            // is 1.2 degrees. The speed is put back afterwards, so steering changes the direction
            // alone.
            engine::Quaternion q = engine::math::RotateTowards(engine::math::LookRotation(velocity_),
                                                               engine::math::LookRotation(want), TurnSpeed * dt);
            velocity_ = (q * engine::math::forward) * speed;
        }
    if (UseGravity) velocity_ += engine::Physics::gravity * dt;
    const engine::Vector3 step = velocity_ * dt;
    const float length = engine::math::Magnitude(step);
    // Guards the division by length below. The age was already advanced, so a shot standing still
    // expires all the same.
    if (length <= 0) return;
    // The whole segment of this step, nearest first; the firing tank and the shot itself are
    // passed through (a shell leaves from inside its own gun).
    for (const engine::RayHit& hit : engine::Physics::CastRayAll(from, step / length, length, HitMask)) {
        engine::Collider* c = hit.collider.get();
        // Skipped hits let the loop go on to the next one along the ray, so a target behind the
        // gun's own colliders is still found.
        if (!c || Within(c->transform(), Owner.get()) || Within(c->transform(), sceneObject())) continue;
        Burst(hit.point, c->sceneObject());
        return;
    }
    t->SetPosition(from + step);
    if (length > 1e-4f) t->SetRotation(engine::math::LookRotation(step));
}

void WeaponProjectile::Burst(const engine::Vector3& point, engine::SceneObject* struck) {
    // Set first, so that no later step moves or bursts the shot again while its removal is
    // pending.
    done_ = true;
    transform()->SetPosition(point);
    engine::SceneObject* owner = Owner.get();
    if (Explosion) {
        engine::SceneObject* boom = ObjectPool::Spawn(Explosion.get(), point, transform()->rotation());
        if (boom)
            if (auto* e = boom->Get<weapons::Explosion>()) e->Detonate(owner, struck);
    }
    if (struck) DeliverDamage(struck, {Damage, owner});
    auto* handle = Get<PoolObject>();
    if (handle && handle->pooled()) handle->Release();
    else Destroy(sceneObject());
}

}  // namespace weapons
