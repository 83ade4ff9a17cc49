/*
 * Keeps one target taken from trigger contacts and, while it stays usable, turns towards it each
 * frame and shoots once the muzzle lines up and the shot interval has passed. `target_`,
 * `targetHealth_` and `deathListener_` form one state: OnTriggerBegin fills them together and
 * ClearTarget empties them together, when the target leaves or dies or the turret is removed. Game
 * hooks can veto switching on, replace the aim rotation and scale turn time, scatter and damage.
 */
#include "packages/shooter/Turret.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "packages/shooter/Character.h"
#include "packages/shooter/EffectPool.h"
#include "packages/shooter/Health.h"
#include "packages/shooter/ShooterHooks.h"
#include "packages/shooter/Weapons.h"

namespace shooter {

using namespace engine;

void Turret::Describe(Describer<Turret>& d) {
    d.Field("targetLayers", &Turret::targetLayers)
        .Field("rotationSpeed", &Turret::rotationSpeed)
        .Field("fireRate", &Turret::fireRate)
        .Field("damage", &Turret::damage)
        .Field("accuracy", &Turret::accuracy)
        .Field("aimTolerance", &Turret::aimTolerance)
        .Field("targetOffset", &Turret::targetOffset)
        .Field("firePoint", &Turret::firePoint)
        .Field("projectile", &Turret::projectile)
        .Field("launchSpeed", &Turret::launchSpeed)
        .Field("hitMask", &Turret::hitMask)
        .Field("muzzleFlash", &Turret::muzzleFlash)
        .Field("fireSound", &Turret::fireSound)
        .Field("yawBase", &Turret::yawBase)
        .Field("tracer", &Turret::tracer)
        .Field("tracerLifetime", &Turret::tracerLifetime)
        .Field("shotsFired", &Turret::shotsFired)
        .Field("hitsLanded", &Turret::hitsLanded);
}

void Turret::OnFirstFrame() { audio_ = FindInParents<AudioSource>(); }

bool Turret::TargetUsable() const {
    Collider* t = target_.get();
    if (!t || !t->activeAndEnabled()) return false;
    // A target without a Health stays usable as long as its collider is active.
    return !(targetHealth_ && targetHealth_->isDead());
}

void Turret::ClearTarget() {
    // Has to come before `targetHealth_` is cleared, since the listener is taken off through that
    // Health. An id of 0 means none is registered.
    if (Health* h = targetHealth_.get(); h && deathListener_) h->RemoveListener(deathListener_);
    deathListener_ = 0;
    target_ = nullptr;
    targetHealth_ = nullptr;
}

void Turret::OnRemoved() { ClearTarget(); }

void Turret::OnTriggerBegin(Collider& other) {
    // A usable target is kept, so later arrivals do not replace it.
    if (TargetUsable()) return;
    if (other.isTrigger || !(targetLayers & (1 << other.sceneObject()->layer()))) return;
    if (InHierarchy(other.transform(), BodyOf(transform()))) return;
    Health* health = other.FindInParents<Health>();
    if (health && health->isDead()) return;
    // A target that became unusable may still hold the death listener, so it is unhooked before
    // the fields are overwritten.
    ClearTarget();
    target_ = &other;
    targetHealth_ = health;
    if (health) deathListener_ = health->AddDeathListener([this](Health&) { ClearTarget(); });
    bool on = true;
    if (auto& hook = Hooks().turretSwitchOn) on = hook(*this, other);
    if (on) SetEnabled(true);
}

void Turret::OnTriggerEnd(Collider& other) {
    if (target_.get() == &other) ClearTarget();
}

Vector3 Turret::AimPoint() const {
    Collider* t = target_.get();
    // With no target the point lies straight ahead, so turning towards it keeps the present
    // heading.
    return t ? t->transform()->position() + targetOffset : transform()->position() + transform()->forward();
}

TurretScale Turret::Scale() const {
    if (auto& hook = Hooks().turretScale) return hook(*this);
    return {};
}

void Turret::TurnTowardsTarget(float dt) {
    Vector3 to = AimPoint() - transform()->position();
    if (glm::length(to) < 1e-4f) return;
    Quaternion look = math::LookRotation(to);
    Quaternion goal = look;
    if (auto& hook = Hooks().turretAimGoal) goal = hook(*this, look);
    // A longer turn time slows the turn: 5 with a turnTime of 2 gives 2.5 per second, so a 0.02 s
    // frame covers 0.05 of the remaining angle. The floor keeps a zero turnTime from dividing by
    // zero.
    const float speed = rotationSpeed / std::max(0.01f, Scale().turnTime);
    Quaternion next = math::Slerp(transform()->rotation(), goal, dt * speed);
    // The base turns first because it sits above the turret and carries it along; the world
    // rotation set afterwards undoes that.
    if (Transform* base = yawBase.get(); base && base != transform())
        base->SetRotation(math::Euler(0, math::EulerAngles(next).y, 0));
    transform()->SetRotation(next);
}

void Turret::OnFrame() {
    if (!TargetUsable()) return;
    TurnTowardsTarget(Clock::frameTime());
    Transform* muzzle = firePoint ? firePoint.get() : transform();
    Vector3 to = AimPoint() - muzzle->position();
    if (math::Angle(muzzle->forward(), to) > aimTolerance) return;
    if (Clock::gameTime() < nextShot_) return;
    // Counted from now, so a rate of 2 waits 0.5 s and a slow frame is not made up for with extra
    // shots.
    nextShot_ = Clock::gameTime() + 1.f / std::max(0.01f, fireRate);
    Shoot();
}

void Turret::Shoot() {
    Transform* muzzle = firePoint ? firePoint.get() : transform();
    Vector3 origin = muzzle->position();
    // The body turns towards the target; the shot leaves the muzzle for the aim point, so a
    // muzzle above or beside the pivot still hits what the turret faces.
    Vector3 dir = muzzle->forward();
    if (Vector3 to = AimPoint() - origin; glm::length(to) > 1e-3f) dir = glm::normalize(to);
    const TurretScale scale = Scale();
    // The cap stays below 90 degrees, where the tangent used next grows without bound.
    const float scatter = std::min(89.f, accuracy * std::max(0.f, scale.scatter));
    if (scatter > 0) {
        Vector2 c = Random::insideUnitCircle() * std::tan(glm::radians(scatter));
        // The up axis is nearly parallel to a steep shot and their cross product would shrink
        // towards zero, so the right axis takes over.
        Vector3 side = glm::normalize(glm::cross(std::abs(dir.y) > 0.99f ? math::right : math::up, dir));
        dir = glm::normalize(dir + side * c.x + glm::cross(dir, side) * c.y);
    }
    ++shotsFired;
    EffectPool::Spawn(muzzleFlash.get(), origin, muzzle->rotation(), 0.2f);
    if (audio_ && fireSound) audio_->PlayOneShot(fireSound.get());
    SceneObject* self = const_cast<Transform*>(BodyOf(transform()))->sceneObject();
    if (projectile) {
        // The projectile's own damage is scaled here; the turret's `damage` serves the ray below,
        // and `hitsLanded` counts ray hits only.
        if (Projectile* p = LaunchProjectile(projectile.get(), origin, dir, launchSpeed, self))
            p->damage *= scale.damage;
        return;
    }
    RayHit hit;
    if (!RaycastIgnoring(origin, dir, 1000, hitMask, BodyOf(transform()), hit) || !hit.collider) {
        SpawnTracer(tracer.get(), origin, origin + dir * kTracerMissLength, tracerLifetime);
        return;
    }
    SpawnTracer(tracer.get(), origin, hit.point, tracerLifetime);
    Health* health = hit.collider->FindInParents<Health>();
    if (!health || health->isDead()) return;
    health->ApplyDamage(damage * scale.damage, self, dir);
    ++hitsLanded;
}

}  // namespace shooter
