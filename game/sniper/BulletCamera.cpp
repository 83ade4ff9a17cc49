/*
 * Runs the time scale, cameras and HUD around a sniper's bullet. The behaviours do not call each
 * other in a chain: they meet in the global `Clock::scale`, in the GameManager flags for aim lock
 * and zoom, and in the shared HUD and scope overlay. Waits are counted in game seconds, so
 * whichever behaviour last set the scale also decides how long a wait lasts in real time.
 */
#include "game/sniper/BulletCamera.h"

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GameManager.h"
#include "game/sniper/SniperLinks.h"
#include "packages/shooter/Weapons.h"

namespace triad {

// ---------------------------------------------------------------- TimeManager

engine::Ref<TimeManager> TimeManager::Static;

void TimeManager::Describe(engine::Describer<TimeManager>& d) {
    d.Field("slowdownFactor", &TimeManager::slowdownFactor).Field("slowdownLength", &TimeManager::slowdownLength);
    d.Op("DoSlowMotion", &TimeManager::DoSlowMotion).Op("ResetDeltaTime", &TimeManager::ResetDeltaTime);
}

// The newest instance takes over: a second TimeManager replaces the first as the one reached
// through `Static`.
void TimeManager::OnCreate() { Static = this; }

void TimeManager::DoSlowMotion() { engine::Clock::scale = slowdownFactor; }

void TimeManager::ResetDeltaTime() { engine::Clock::scale = 1; }

// ---------------------------------------------------------------- FollowEffect

void FollowEffect::Describe(engine::Describer<FollowEffect>& d) { d.Field("time", &FollowEffect::time); }

void FollowEffect::OnCreate() {
    // Without an aim lock the camera is left as the scene data has it; it is not switched off
    // here.
    if (!GameManager::Instance().isEnemyLocked) return;
    Step("switching the bullet camera on", [&] {
        auto* camera = Get<engine::Camera>();
        if (!camera) throw engine::MissingReference("no Camera on the bullet camera " + sceneObject()->Path());
        camera->SetEnabled(true);
    });
}

void FollowEffect::OnEnabled() { StartSequence(ShowImpact()); }

// The wait stretches with slow motion: one game second at scale 0.05 takes 20 real seconds. The
// object is destroyed last, after the HUD and overlay have been asked for.
engine::Routine FollowEffect::ShowImpact() {
    co_await engine::Wait{time};
    Step("showing the HUD", [] { HudCanvas().SetEnabled(true); });
    Step("showing the scope overlay", [] { ScopeOverlay().SetEnabled(true); });
    Destroy(sceneObject());
}

// ---------------------------------------------------------------- SkyShotWatch

void SkyShotWatch::Describe(engine::Describer<SkyShotWatch>& d) {
    d.Field("watchedDistance", &SkyShotWatch::watchedDistance);
}

void SkyShotWatch::OnFirstFrame() { start_ = transform()->position(); }

void SkyShotWatch::OnPhysicsStep() {
    if (done_) return;
    engine::Camera* camera = nullptr;
    // With several enabled cameras the last one found is used. Finding none means this round is
    // not being watched.
    for (engine::Camera* c : AllInChildren<engine::Camera>())
        if (c->enabled()) camera = c;
    auto* body = Get<engine::Rigidbody>();
    auto* projectile = Get<shooter::Projectile>();
    if (!camera || !body || !projectile || projectile->spent()) {
        done_ = true;  // not a watched flight, or already over
        return;
    }
    const engine::Vector3 at = transform()->position();
    const engine::Vector3 velocity = body->velocity();
    // Distance is measured in a straight line from the first-frame position. The speed check keeps
    // a nearly still round away from normalize, which has no direction to give for a zero vector.
    // `done_` stays false, so the next step tries again.
    if (glm::length(at - start_) < watchedDistance || glm::length(velocity) < 1e-3f) return;
    engine::RayHit hit;
    // The ray follows the present velocity as a straight line and is cast again at every step past
    // `watchedDistance`. A round that has something ahead now can therefore still be given up
    // later, once its path has bent away from it.
    if (engine::Physics::CastRay(at, glm::normalize(velocity), hit, engine::Physics::Infinity, projectile->hitMask,
                                 transform()))
        return;  // it will strike something: its impact ends the slow motion
    done_ = true;
    camera->SetEnabled(false);
    Step("switching the main camera on", [] { MainCamera().SetEnabled(true); });
    Step("showing the HUD", [] { HudCanvas().SetEnabled(true); });
    if (GameManager::Instance().isZoom) Step("showing the scope overlay", [] { ScopeOverlay().SetEnabled(true); });
    Step("ending the slow motion", [] { TimeManager::Static->ResetDeltaTime(); });
}

// ---------------------------------------------------------------- SniperDestroyObject

void SniperDestroyObject::Describe(engine::Describer<SniperDestroyObject>& d) {
    d.Field("time", &SniperDestroyObject::time);
}

void SniperDestroyObject::OnEnabled() {
    // Set before the sequence starts, so its wait begins at normal speed.
    engine::Clock::scale = 1;
    StartSequence(CleanUp());
}

// Switching this behaviour off is final, because its object goes with it; it cannot be used as a
// pause.
void SniperDestroyObject::OnDisabled() {
    engine::Clock::scale = 1;
    Destroy(sceneObject());
}

engine::Routine SniperDestroyObject::CleanUp() {
    co_await engine::Wait{time};
    Step("showing the HUD", [] { HudCanvas().SetEnabled(true); });
    if (GameManager::Instance().isZoom) Step("showing the scope overlay", [] { ScopeOverlay().SetEnabled(true); });
    Destroy(sceneObject());
}

// ---------------------------------------------------------------- CameraFollow

void CameraFollow::Describe(engine::Describer<CameraFollow>& d) {
    d.Field("target", &CameraFollow::target)
        .Field("smoothSpeed", &CameraFollow::smoothSpeed)
        .Field("offset", &CameraFollow::offset);
}

// Both branches write the time scale, so a value set elsewhere, such as 0.05 from DoSlowMotion,
// lasts only until the next physics step of an active CameraFollow.
void CameraFollow::OnPhysicsStep() {
    auto* camera = Get<engine::Camera>();
    if (engine::SceneObject* bullet = engine::SceneObject::FindByTag("Bullet")) {
        engine::Clock::scale = kBulletTimeScale;
        target = bullet->transform();
        // Only the bullet's yaw is taken over. Pitch is fixed and roll is zero, so a tumbling
        // bullet does not tilt the view.
        transform()->SetEulerAngles({kPitch, bullet->transform()->eulerAngles().y, 0});
        if (camera) camera->SetEnabled(true);
    } else {
        engine::Clock::scale = 1;
        if (camera) camera->SetEnabled(false);
    }
    // Also runs when no bullet was found: while `target` still refers to something, the
    // switched-off camera keeps easing towards it.
    if (engine::Transform* t = target.get()) {
        // With `smoothSpeed` 0.125 and 8 m to go, this step covers 1 m and the next 0.875 m of the
        // remaining 7, so the camera slows as it closes in.
        engine::Vector3 desired = t->position() + offset;
        // A fixed share per physics step, deliberately not scaled by time.
        transform()->SetPosition(glm::mix(transform()->position(), desired, smoothSpeed));
    }
}

// ---------------------------------------------------------------- FOV

void FOV::Describe(engine::Describer<FOV>& d) { d.Field("_fov", &FOV::_fov).Field("speed", &FOV::speed); }

void FOV::OnEnabled() { cam = Get<engine::Camera>(); }

void FOV::OnFrame() {
    // There is no clamp: at 60.03 degrees, speed 2 and a 0.02 s frame, the view goes to 59.99 and
    // then stays, as the test fails from there on.
    if (cam->fieldOfView > _fov) cam->fieldOfView -= engine::Clock::frameTime() * speed;
}

}  // namespace triad
