/*
 * Turns a fire request into damage and keeps track of which carried item is active. Weapon::Fire
 * checks the shot interval, works out origin and direction, and hands the scattered direction to
 * the subclass's Shoot, which either casts a ray at once or launches a Projectile. A projectile
 * finds its hit by ray sweeps in the physics step or by a contact; both end in Strike, where
 * `spent_` lets a single impact through. Rays and projectiles share DealDamage, so headshots and
 * dead targets are treated alike.
 */
#include "packages/shooter/Weapons.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DebugDraw.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "packages/shooter/Character.h"
#include "packages/shooter/EffectPool.h"
#include "packages/shooter/Health.h"
#include "packages/shooter/ShooterHooks.h"

namespace shooter {

using namespace engine;

namespace {

/// A copy of `templ` at `pos` facing along `dir`, removed after `lifetime` s (0: kept).
void SpawnEffect(const SceneObject* templ, const Vector3& pos, const Vector3& dir, float lifetime) {
    if (!templ) return;
    // A zero direction has no facing to derive, so the effect is left unrotated.
    Quaternion rot = glm::length(dir) > 1e-4f ? math::LookRotation(dir) : math::identity;
    EffectPool::Spawn(templ, pos, rot, lifetime);
}

}  // namespace

SceneObject* SpawnTracer(const SceneObject* templ, const Vector3& from, const Vector3& to, float lifetime) {
    const Vector3 way = to - from;
    const float length = glm::length(way);
    // Points closer than a millimetre give no direction, and the division by `length` below would
    // break down.
    if (!templ || length < 1e-3f) return nullptr;
    const Vector3 mid = (from + to) * 0.5f;
    const Quaternion rot = math::LookRotation(way / length);
    // One with no lifetime goes at the end of this frame, as a plain copy.
    SceneObject* fx = lifetime > 0 ? EffectPool::Spawn(templ, mid, rot, lifetime) : SceneObject::Spawn(templ, mid, rot);
    if (!fx) return nullptr;
    if (lifetime <= 0) Object::Destroy(fx);
    // Z is replaced, not multiplied, so a stretch left on the copy does not build up. From z = 0
    // to z = 10 the tracer sits at 5 with a Z scale of 10; width and height stay as they were.
    Vector3 scale = fx->transform()->localScale();
    fx->transform()->SetLocalScale({scale.x, scale.y, length});
    return fx;
}

namespace {

/// Damage of a strike on `collider`: the health component of the body it belongs to, with the
/// headshot multiplier on a collider tagged "head". Returns whether a live health took it.
bool DealDamage(Collider& collider, float amount, float headshotMultiplier, SceneObject* instigator,
                const Vector3& dir) {
    Health* health = collider.FindInParents<Health>();
    // Scenery and the already dead give false, which keeps them out of the callers' hit counts.
    if (!health || health->isDead()) return false;
    if (collider.HasTag("head")) amount *= headshotMultiplier;
    health->ApplyDamage(amount, instigator, dir);
    return true;
}

}  // namespace

// ------------------------------------------------------------------ Weapon

void Weapon::Describe(Describer<Weapon>& d) {
    d.Field("firePoint", &Weapon::firePoint)
        .Field("fireRate", &Weapon::fireRate)
        .Field("damage", &Weapon::damage)
        .Field("range", &Weapon::range)
        .Field("spread", &Weapon::spread)
        .Field("hitMask", &Weapon::hitMask)
        .Field("automatic", &Weapon::automatic)
        .Field("debugFireRay", &Weapon::debugFireRay)
        .Field("muzzleFlash", &Weapon::muzzleFlash)
        .Field("fireSound", &Weapon::fireSound)
        .Field("aimCamera", &Weapon::aimCamera)
        .Field("shotsFired", &Weapon::shotsFired)
        .Field("hitsLanded", &Weapon::hitsLanded)
        .Op("Fire", &Weapon::FireOnce)
        .Op("Delay", &Weapon::Delay);
}

void Weapon::Delay() {
    if (auto& hook = Hooks().aimLockDelay) hook(*this);
}

void Weapon::OnFirstFrame() {
    input_ = FindInParents<ShooterInput>();
    audio_ = FindInParents<AudioSource>();
}

SceneObject* Weapon::owner() const { return const_cast<Transform*>(BodyOf(transform()))->sceneObject(); }

Vector3 Weapon::FireOrigin() const { return (firePoint ? firePoint.get() : transform())->position(); }

Vector3 Weapon::FireDirection() const {
    Vector3 origin = FireOrigin();
    if (aimCamera) {
        Vector3 aim = aimCamera->AimPoint(range);
        Vector3 d = aim - origin;
        // A point behind the muzzle (a wall between camera and player) keeps the muzzle's own line.
        if (glm::length(d) > 0.5f && glm::dot(d, aimCamera->transform()->forward()) > 0) return glm::normalize(d);
        // The fallback shot runs parallel to the camera's view, starting at the muzzle.
        return aimCamera->transform()->forward();
    }
    return (firePoint ? firePoint.get() : transform())->forward();
}

Vector3 Weapon::Scatter(const Vector3& dir) const {
    if (spread <= 0) return dir;
    // Picks a point in a disc one unit ahead whose radius is the tangent of the half-angle. For 1
    // degree that is about 0.0175, so a shot strays at most some 1.75 m over 100 m.
    Vector2 c = Random::insideUnitCircle() * std::tan(glm::radians(spread));
    // For a nearly vertical shot the cross product with up would be close to zero and could not be
    // normalized.
    Vector3 side = glm::cross(std::abs(dir.y) > 0.99f ? math::right : math::up, dir);
    side = glm::normalize(side);
    Vector3 up = glm::cross(dir, side);
    return glm::normalize(dir + side * c.x + up * c.y);
}

bool Weapon::Fire() {
    if (!activeAndEnabled() || Clock::gameTime() < nextShot_) return false;
    // A rate of 8 gives 0.125 s between shots. The floor limits the wait to 100 s when the rate is
    // zero or negative.
    nextShot_ = Clock::gameTime() + 1.f / std::max(0.01f, fireRate);
    Vector3 origin = FireOrigin();
    Vector3 dir = FireDirection();
    ++shotsFired;
    // The flash follows the unscattered line; only the shot itself is scattered.
    SpawnEffect(muzzleFlash.get(), origin, dir, 0.2f);
    if (audio_ && fireSound) audio_->PlayOneShot(fireSound.get());
    Shoot(origin, Scatter(dir));
    return true;
}

void Weapon::OnFrame() {
    if (debugFireRay) {
        DebugDraw::AddLine(FireOrigin(), FireOrigin() + FireDirection() * range, Color::red());
        // Runs before the trigger is read, so an aim change made by the hook applies to a shot in
        // the same frame.
        if (auto& hook = Hooks().aimLock) hook(*this);
    }
    // A held trigger calls Fire every frame and the interval in Fire sets the pace. Without an
    // input the weapon fires only when Fire is called from elsewhere.
    if (input_ && (automatic ? input_->FireHeld() : input_->FirePressed())) Fire();
}

// ------------------------------------------------------------------ HitscanWeapon

void HitscanWeapon::Describe(Describer<HitscanWeapon>& d) {
    d.Field("headshotMultiplier", &HitscanWeapon::headshotMultiplier)
        .Field("hitEffect", &HitscanWeapon::hitEffect)
        .Field("effectLifetime", &HitscanWeapon::effectLifetime)
        .Field("tracer", &HitscanWeapon::tracer)
        .Field("tracerLifetime", &HitscanWeapon::tracerLifetime);
}

void HitscanWeapon::Shoot(const Vector3& origin, const Vector3& dir) {
    RayHit hit;
    if (!RaycastIgnoring(origin, dir, range, hitMask, BodyOf(transform()), hit)) {
        // A range of 300 still draws a 120 m tracer, while a range of 50 draws 50 m.
        SpawnTracer(tracer.get(), origin, origin + dir * std::min(range, kTracerMissLength), tracerLifetime);
        return;
    }
    SpawnTracer(tracer.get(), origin, hit.point, tracerLifetime);
    Collider* c = hit.collider.get();
    if (auto& hook = Hooks().onHitscanHit) hook(*this, hit);
    if (!c) return;  // the hook may have removed what was hit
    if (DealDamage(*c, damage, headshotMultiplier, owner(), dir)) ++hitsLanded;
    // Spawned on whatever was struck, whether or not it took damage.
    SpawnEffect(hitEffect.get(), hit.point, hit.normal, effectLifetime);
}

// ------------------------------------------------------------------ ProjectileWeapon

void ProjectileWeapon::Describe(Describer<ProjectileWeapon>& d) {
    d.Field("projectile", &ProjectileWeapon::projectile).Field("launchSpeed", &ProjectileWeapon::launchSpeed);
}

Projectile* LaunchProjectile(const SceneObject* templ, const Vector3& position, const Vector3& dir, float speed,
                             SceneObject* owner) {
    if (!templ) return nullptr;
    SceneObject* go = SceneObject::Spawn(templ, position, math::LookRotation(dir));
    Projectile* p = go ? go->Get<Projectile>() : nullptr;
    // The speed holds only if `dir` has unit length, as the velocity is their plain product.
    if (p) p->Launch(dir * speed, owner);
    return p;
}

void ProjectileWeapon::Shoot(const Vector3& origin, const Vector3& dir) {
    // The projectile strikes with its own damage and hit mask; of this weapon's values it gets
    // only the launch speed and the owner.
    Projectile* p = LaunchProjectile(projectile.get(), origin, dir, launchSpeed, owner());
    if (!p) return;
    if (auto& hook = Hooks().afterLaunch) hook(*this, *p);
}

// ------------------------------------------------------------------ Projectile

void Projectile::Describe(Describer<Projectile>& d) {
    d.Field("damage", &Projectile::damage)
        .Field("headshotMultiplier", &Projectile::headshotMultiplier)
        .Field("lifetime", &Projectile::lifetime)
        .Field("hitMask", &Projectile::hitMask)
        .Field("impactEffect", &Projectile::impactEffect)
        .Field("destroyDelay", &Projectile::destroyDelay);
}

void Projectile::Launch(const Vector3& velocity, SceneObject* owner) {
    owner_ = owner;
    if (auto* rb = Get<Rigidbody>()) rb->SetVelocity(velocity);
    // Starting the track at the launch point makes the first sweep cover the way from the muzzle.
    // With `tracked_` set, OnFirstFrame leaves this point alone.
    lastPosition_ = transform()->position();
    tracked_ = true;
}

void Projectile::OnFirstFrame() {
    // Covers a projectile that was placed in the scene and never launched.
    if (!tracked_) {
        lastPosition_ = transform()->position();
        tracked_ = true;
    }
    // A lifetime of zero or less sets no expiry, so the projectile then stays until it strikes.
    if (lifetime > 0) {
        StartSequence(Expire());
        // Removed in any case, should its object be switched off before the end of its flight.
        Destroy(sceneObject(), lifetime + 0.5f);
    }
}

engine::Routine Projectile::Expire() {
    co_await Wait{lifetime};
    if (!spent_) {
        // It flew out its life without striking anything: whoever watched its flight is told.
        spent_ = true;
        if (auto& hook = Hooks().onExpire) hook(*this);
    }
    // Also reached after a strike, so a `destroyDelay` that outlasts the lifetime is cut short:
    // struck at 1 s with a delay of 10, the default projectile goes at 5 s.
    Destroy(sceneObject());
}

bool Projectile::Sweep(const Vector3& from, const Vector3& to) {
    Vector3 d = to - from;
    float len = glm::length(d);
    if (len < 1e-6f) return false;
    const Transform* ignore = owner_ ? owner_->transform() : nullptr;
    // The first hit that passes the filters is struck, which relies on the hits coming nearest
    // first.
    for (RayHit& h : Physics::CastRayAll(from, d / len, len, hitMask)) {
        Collider* c = h.collider.get();
        if (!c || InHierarchy(c->transform(), transform())) continue;
        // The shooter's own colliders are passed over, otherwise a shot could strike its owner
        // while leaving the muzzle.
        if (ignore && InHierarchy(c->transform(), ignore)) continue;
        Strike(*c, h.point, h.normal);
        return true;
    }
    return false;
}

void Projectile::OnPhysicsStep() {
    if (spent_) return;
    Vector3 pos = transform()->position();
    // The way since the last step (what the solver may have let through), then the next step's.
    if (tracked_ && Sweep(lastPosition_, pos)) return;
    lastPosition_ = pos;
    tracked_ = true;
    if (auto* rb = Get<Rigidbody>()) {
        Vector3 v = rb->velocity();
        float dt = Clock::stepTime;
        // Predicts the next position under constant acceleration. At 80 m/s and a 0.02 s step the
        // sweep looks 1.6 m ahead, with gravity adding about 2 mm of drop.
        Vector3 next = pos + v * dt + (rb->useGravity ? 0.5f * Physics::gravity * dt * dt : Vector3(0));
        Sweep(pos, next);
    }
}

void Projectile::OnContactBegin(Collision& collision) {
    if (spent_ || !enabled() || !collision.collider || collision.collider->isTrigger) return;
    if (owner_ && InHierarchy(collision.collider->transform(), owner_->transform())) return;
    // Without contact points the projectile's own position and the reverse of its facing stand in.
    Vector3 point = collision.contacts.empty() ? transform()->position() : collision.contacts[0].point;
    Vector3 normal = collision.contacts.empty() ? -transform()->forward() : collision.contacts[0].normal;
    Strike(*collision.collider, point, normal);
}

void Projectile::Strike(Collider& other, const Vector3& point, const Vector3& normal) {
    if (spent_) return;
    // Set before the hook and the damage, so a contact or sweep that follows from either cannot
    // strike a second time.
    spent_ = true;
    impactPoint_ = point;
    impactCollider_ = &other;
    // The hook may remove the collider; this reference is tested again before damage is dealt.
    Ref<Collider> hit(&other);
    if (activeAndEnabled())
        if (auto& hook = Hooks().onImpact) hook(*this, other);
    Vector3 dir = transform()->forward();
    if (auto* rb = Get<Rigidbody>()) {
        // The flight direction has to be read before the velocity is zeroed below. A body almost
        // at rest falls back to its facing.
        dir = glm::length(rb->velocity()) > 1e-3f ? glm::normalize(rb->velocity()) : dir;
        rb->SetVelocity({0, 0, 0});
        // Holds the projectile at the impact point during `destroyDelay` instead of letting it
        // fall or bounce.
        rb->isKinematic = true;
    }
    // A look-ahead sweep strikes before the body has arrived, so it is moved to the point it hit.
    transform()->SetPosition(point);
    if (hit) DealDamage(*hit, damage, headshotMultiplier, owner_.get(), dir);
    SpawnEffect(impactEffect.get(), point, normal, 1.5f);
    Destroy(sceneObject(), destroyDelay);
}

// ------------------------------------------------------------------ Inventory

void Inventory::Describe(Describer<Inventory>& d) {
    d.Field("items", &Inventory::items)
        .Field("current", &Inventory::current)
        .Op("SwitchTo", &Inventory::SwitchTo)
        .Op("NextItem", &Inventory::NextItem);
}

void Inventory::OnFirstFrame() {
    input_ = FindInParents<ShooterInput>();
    // Overrides whatever active states the items started with, leaving only the current one on.
    for (int i = 0; i < items.Length(); ++i)
        if (SceneObject* item = items.at(i).get()) item->Activate(i == current);
}

void Inventory::SwitchTo(int index) {
    if (index < 0 || index >= items.Length() || index == current) return;
    // Runs while `current` still names the old item and that item has not yet been switched off
    // here.
    if (auto& hook = Hooks().beforeSwitch) hook(*this, current, index);
    // The old item goes off before the new one comes on, so the two are not active together. An
    // empty slot can become current and simply shows nothing.
    if (SceneObject* old = items.at(current).get()) old->Activate(false);
    current = index;
    if (SceneObject* now = items.at(current).get()) now->Activate(true);
}

void Inventory::NextItem() {
    // Also keeps the modulo below from dividing by zero. With three items index 2 wraps to 0; with
    // one, the index stays the same and SwitchTo does nothing.
    if (items.empty()) return;
    SwitchTo((current + 1) % items.Length());
}

Weapon* Inventory::CurrentWeapon() const {
    if (current < 0 || current >= items.Length()) return nullptr;
    SceneObject* item = items.at(current).get();
    return item ? item->FindInChildren<Weapon>() : nullptr;
}

void Inventory::OnFrame() {
    if (input_ && input_->SwitchPressed()) NextItem();
}

}  // namespace shooter
