/*
 * Controls what the player sees and how fast time runs while a sniper round flies and after it
 * lands. FollowEffect and SniperDestroyObject wait in a coroutine, bring the overlays back and
 * destroy their object, while SkyShotWatch does the same restoring early for a round with nothing
 * ahead of it. CameraFollow polls for a tagged bullet on each physics step instead. They share the
 * global time scale, the HUD and the scope overlay, so a change to one class can show up in the
 * others.
 */
#include "game/sniper/BulletCamera.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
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

void TimeManager::Awake() { Static = this; }

// Stays in force until some other code writes the time scale; slowdownLength does not end it.
void TimeManager::DoSlowMotion() { engine::Time::timeScale = slowdownFactor; }

void TimeManager::ResetDeltaTime() { engine::Time::timeScale = 1; }

// ---------------------------------------------------------------- FollowEffect

void FollowEffect::Describe(engine::Describer<FollowEffect>& d) { d.Field("time", &FollowEffect::time); }

void FollowEffect::Awake() {
    // Decided once, at creation: a later change of the lock does not affect this camera, and
    // without the lock its enabled state is left as loaded.
    if (!GameManager::Instance().isEnemyLocked) return;
    Step("switching the bullet camera on", [&] {
        auto* camera = GetComponent<engine::Camera>();
        if (!camera) throw engine::MissingReference("no Camera on the bullet camera " + gameObject()->Path());
        camera->SetEnabled(true);
    });
}

void FollowEffect::OnEnable() { StartCoroutine(ShowImpact()); }

engine::Routine FollowEffect::ShowImpact() {
    // Counted in scaled time: at a time scale of 0.05, one second of `time` takes 20 real seconds.
    co_await engine::WaitForSeconds{time};
    Step("showing the HUD", [] { HudCanvas().SetEnabled(true); });
    Step("showing the scope overlay", [] { ScopeOverlay().SetEnabled(true); });
    Destroy(gameObject());
}

// ---------------------------------------------------------------- SkyShotWatch

void SkyShotWatch::Describe(engine::Describer<SkyShotWatch>& d) {
    d.Field("watchedDistance", &SkyShotWatch::watchedDistance);
}

// The flown distance is measured in a straight line from this point, not along the path.
void SkyShotWatch::Start() { start_ = transform()->position(); }

void SkyShotWatch::FixedUpdate() {
    if (done_) return;
    engine::Camera* camera = nullptr;
    // If several cameras are enabled, the last one found is used; having none marks the round as
    // one nobody is watching.
    for (engine::Camera* c : GetComponentsInChildren<engine::Camera>())
        if (c->enabled()) camera = c;
    auto* body = GetComponent<engine::Rigidbody>();
    auto* projectile = GetComponent<shooter::Projectile>();
    if (!camera || !body || !projectile || projectile->spent()) {
        done_ = true;  // not a watched flight, or already over
        return;
    }
    const engine::Vector3 at = transform()->position();
    const engine::Vector3 velocity = body->velocity();
    // Neither condition ends the watch; both are tried again on the next step. The speed test also
    // keeps normalize below from dividing by zero.
    if (glm::length(at - start_) < watchedDistance || glm::length(velocity) < 1e-3f) return;
    engine::RaycastHit hit;
    // Cast again on each step beyond the watched distance, since the heading and the things ahead
    // can change during the flight.
    if (engine::Physics::Raycast(at, glm::normalize(velocity), hit, engine::Physics::Infinity, projectile->hitMask,
                                 transform()))
        return;  // it will strike something: its impact ends the slow motion
    // Latched before the view is restored, so later steps cannot switch the cameras and overlays
    // again.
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

void SniperDestroyObject::OnEnable() {
    // Reset before the wait begins, so `time` passes at normal speed unless another writer changes
    // the scale meanwhile.
    engine::Time::timeScale = 1;
    StartCoroutine(CleanUp());
}

void SniperDestroyObject::OnDisable() {
    engine::Time::timeScale = 1;
    // Disabling is final: the object cannot be switched off and kept for reuse.
    Destroy(gameObject());
}

engine::Routine SniperDestroyObject::CleanUp() {
    co_await engine::WaitForSeconds{time};
    Step("showing the HUD", [] { HudCanvas().SetEnabled(true); });
    if (GameManager::Instance().isZoom) Step("showing the scope overlay", [] { ScopeOverlay().SetEnabled(true); });
    Destroy(gameObject());
}

// ---------------------------------------------------------------- CameraFollow

void CameraFollow::Describe(engine::Describer<CameraFollow>& d) {
    d.Field("target", &CameraFollow::target)
        .Field("smoothSpeed", &CameraFollow::smoothSpeed)
        .Field("offset", &CameraFollow::offset);
}

void CameraFollow::FixedUpdate() {
    auto* camera = GetComponent<engine::Camera>();
    // Searched anew on every physics step, so a following bullet is picked up without any
    // hand-over from the last one.
    if (engine::GameObject* bullet = engine::GameObject::FindWithTag("Bullet")) {
        engine::Time::timeScale = kBulletTimeScale;
        target = bullet->transform();
        transform()->SetEulerAngles({kPitch, bullet->transform()->eulerAngles().y, 0});
        if (camera) camera->SetEnabled(true);
    } else {
        engine::Time::timeScale = 1;
        if (camera) camera->SetEnabled(false);
    }
    // Also runs with no bullet in flight: the switched-off camera goes on easing while the last
    // target still exists.
    if (engine::Transform* t = target.get()) {
        // With smoothSpeed 0.125, a gap of 8 units shrinks to 7 in one step and to 6.125 in the
        // next; 1 would jump straight there.
        engine::Vector3 desired = t->position() + offset;
        // A fixed share per physics step, deliberately not scaled by time.
        transform()->SetPosition(glm::mix(transform()->position(), desired, smoothSpeed));
    }
}

// ---------------------------------------------------------------- FOV

void FOV::Describe(engine::Describer<FOV>& d) {
    d.Field("_fov", &FOV::_fov).Field("speed", &FOV::speed);
}

void FOV::OnEnable() { cam = GetComponent<engine::Camera>(); }

void FOV::Update() {
    // At speed 2 and a frame of 0.02 s the view narrows by 0.04 degrees, so 60.01 becomes 59.97
    // and then stays.
    if (cam->fieldOfView > _fov) cam->fieldOfView -= engine::Time::deltaTime() * speed;
}

}  // namespace triad
