/*
 * Flies shots by hand in the physics step: each step ages the shot, steers it, adds gravity, casts
 * a ray along the path, then moves or bursts it. A burst spawns the explosion template, lets it
 * deal area damage, deals the direct damage and returns the shot to its pool or destroys it.
 * Pooled shots are reused, so OnEnable and Launch both reset the flight state, and done_ stops a
 * burst shot from flying on.
 */
#include "packages/weapons/WeaponProjectile.h"

#include <cmath>
#include <unordered_set>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "packages/weapons/ObjectPool.h"

namespace weapons {

namespace {
/// True when `t` is `root` or lies below it.
bool Within(const engine::Transform* t, const engine::GameObject* root) {
    // With no owner set, nothing is excluded on its account.
    if (!root) return false;
    for (; t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}
}  // namespace

// ---- Explosion ----

void Explosion::Describe(engine::Describer<Explosion>& d) {
    d.Field("Radius", &Explosion::Radius).Field("Damage", &Explosion::Damage).Field("Force", &Explosion::Force);
}

void Explosion::Detonate(engine::GameObject* owner, const engine::GameObject* spared) {
    if (Radius <= 0) return;
    const engine::Vector3 centre = transform()->position();
    std::unordered_set<engine::GameObject*> struck;
    std::unordered_set<engine::Rigidbody*> pushed;
    std::vector<std::pair<engine::GameObject*, float>> hits;
    for (engine::Collider* c : engine::Physics::OverlapSphere(centre, Radius)) {
        engine::GameObject* go = c->gameObject();
        // Measured to the collider's transform, not its nearest surface, so an object can overlap
        // the sphere and still get 0. At 1 m with Radius 4 the factor is 0.75, and Damage 50
        // becomes 38.
        float falloff = 1 - engine::math::Clamp01(engine::math::Distance(centre, c->transform()->position()) / Radius);
        if (Force > 0) {
            engine::Rigidbody* rb = c->attachedRigidbody();
            // A body with several colliders is pushed once, with the falloff of whichever came
            // first; the spared object is still pushed.
            if (rb && !rb->isKinematic && pushed.insert(rb).second) {
                // The upward bias adds lift and gives a body exactly at the centre a direction.
                engine::Vector3 dir = engine::math::Normalized(rb->position() - centre + engine::math::up * 0.5f);
                rb->AddForce(dir * Force * falloff, engine::ForceMode::Impulse);
            }
        }
        if (Damage > 0 && go != spared && struck.insert(go).second) hits.emplace_back(go, falloff);
    }
    // Delivered after the overlap walk: a receiver may die and remove colliders.
    for (auto& [go, falloff] : hits) {
        // Rounded to whole points; a share below half a point delivers nothing.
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

void WeaponProjectile::OnEnable() {
    // A pooled shot starts afresh on every spawn; Launch then sets the credit.
    velocity_ = transform()->forward() * Speed;
    age_ = 0;
    done_ = false;
}

void WeaponProjectile::Launch(engine::GameObject* owner) {
    Owner = owner;
    // Read again from the transform, so a turn or a Speed change made between the spawn and Launch
    // counts.
    velocity_ = transform()->forward() * Speed;
    age_ = 0;
    done_ = false;
}

engine::GameObject* WeaponProjectile::FindTarget() const {
    const engine::Vector3 pos = transform()->position();
    const engine::Vector3 heading = engine::math::Normalized(velocity_);
    engine::GameObject* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    for (const std::string& tag : TargetTag)
        for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag(tag)) {
            if (go == Owner.get()) continue;
            engine::Vector3 to = go->transform()->position() - pos;
            float dist = engine::math::Magnitude(to);
            // The angle is to either side of the flight direction, so SeekAngle 30 sees a cone 60
            // degrees wide; a nearer object outside it does not displace a farther one inside.
            if (dist < bestDist && engine::math::Angle(heading, to) <= SeekAngle) {
                best = go;
                bestDist = dist;
            }
        }
    return best;
}

void WeaponProjectile::FixedUpdate() {
    if (done_) return;
    const float dt = engine::Time::fixedDeltaTime;
    engine::Transform* t = transform();
    const engine::Vector3 from = t->position();
    age_ += dt;
    if (age_ >= LifeTime) {
        Burst(from, nullptr);
        return;
    }
    if (Seeking && !TargetTag.empty())
        if (engine::GameObject* target = FindTarget()) {
            engine::Vector3 want = engine::math::Normalized(target->transform()->position() - from);
            float speed = engine::math::Magnitude(velocity_);
            // Only the direction turns, the speed is kept: TurnSpeed 60 with a 0.02 s step allows
            // 1.2 degrees.
            engine::Quaternion q = engine::math::RotateTowards(engine::math::LookRotation(velocity_),
                                                               engine::math::LookRotation(want), TurnSpeed * dt);
            velocity_ = (q * engine::math::forward) * speed;
        }
    if (UseGravity) velocity_ += engine::Physics::gravity * dt;
    const engine::Vector3 step = velocity_ * dt;
    const float length = engine::math::Magnitude(step);
    // Guards the division by length below; the age has already advanced, so a motionless shot
    // still expires.
    if (length <= 0) return;
    // The whole segment of this step, nearest first; the firing tank and the shot itself are
    // passed through (a shell leaves from inside its own gun).
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(from, step / length, length, HitMask)) {
        engine::Collider* c = hit.collider.get();
        if (!c || Within(c->transform(), Owner.get()) || Within(c->transform(), gameObject())) continue;
        Burst(hit.point, c->gameObject());
        return;
    }
    t->SetPosition(from + step);
    if (length > 1e-4f) t->SetRotation(engine::math::LookRotation(step));
}

void WeaponProjectile::Burst(const engine::Vector3& point, engine::GameObject* struck) {
    // Set first, so that a FixedUpdate arriving before the removal takes effect does nothing.
    done_ = true;
    transform()->SetPosition(point);
    engine::GameObject* owner = Owner.get();
    if (Explosion) {
        engine::GameObject* boom = ObjectPool::Spawn(Explosion.get(), point, transform()->rotation());
        // The type needs its namespace because the member named Explosion hides it. Passing the
        // struck object leaves it only the direct damage below.
        if (boom)
            if (auto* e = boom->GetComponent<weapons::Explosion>()) e->Detonate(owner, struck);
    }
    if (struck) DeliverDamage(struck, {Damage, owner});
    auto* handle = GetComponent<PoolObject>();
    if (handle && handle->pooled()) handle->Release();
    else Destroy(gameObject());
}

}  // namespace weapons
