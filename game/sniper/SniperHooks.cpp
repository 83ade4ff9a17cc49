/*
 * Moves the view between the main camera with its HUD and the camera the bullet carries. The
 * functions share no state of their own: AimLock and AimLockDelay write isEnemyLocked on the
 * GameManager singleton, and LockedShot and BulletImpact branch on it. What LockedShot switches
 * off must be switched back on by BulletImpact or BulletExpired, whichever ends the flight. Each
 * scene change is a guarded step of its own, so a missing object costs that step and the later
 * ones still run.
 */
#include "game/sniper/SniperHooks.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GameManager.h"
#include "game/sniper/BulletCamera.h"
#include "game/sniper/SniperLinks.h"

namespace triad {

namespace {

// These are free functions, so the component is handed in for the guard to know on whose behalf
// the step runs.
template <typename F>
void Step(engine::Component& owner, const char* what, F&& fn) {
    engine::Runtime::Get().Guard(&owner, what, std::forward<F>(fn));
}

// The index counts from 0, so the callers' 0 and 2 mean the first and third child. The throw is
// meant for the guard, so call this inside a Step.
void SetChildActive(engine::SceneObject& go, int index, bool active) {
    engine::Transform* child = go.transform()->GetChild(index);
    if (!child) throw engine::MissingReference("the bullet " + go.Path() + " has no child " + std::to_string(index));
    child->sceneObject()->Activate(active);
}

}  // namespace

void AimLock(engine::Behaviour& weapon, const engine::Vector3& firePoint, const engine::Vector3& direction) {
    engine::RayHit hit;
    if (!engine::Physics::CastRay(firePoint, direction, hit)) return;  // the sky: a lock stays on
    GameManager& gm = GameManager::Instance();
    // A hit without a collider leaves target null and is treated like any non-enemy hit: it queues
    // a release if the lock is on.
    engine::SceneObject* target = hit.collider ? hit.collider->sceneObject() : nullptr;
    if (target && (target->HasTag("Enemy") || target->HasTag("head"))) {
        if (!gm.isEnemyLocked) {
            gm.isEnemyLocked = true;
            // Only a fresh lock drops the pending releases: a Delay queued before the aim came
            // back to the same enemy still clears the lock, and the next frame sets it again.
            weapon.CancelCalls();
        }
    } else if (gm.isEnemyLocked) {
        // At 60 frames a second, looking away for 1.5 s queues about 90 calls. The first to run
        // clears the flag, which ends the queuing; the others stay pending until they run or a
        // fresh lock cancels them.
        weapon.CallLater("Delay", kAimLockHoldSeconds);
    }
}

void AimLockDelay() { GameManager::Instance().isEnemyLocked = false; }

void LockedShot(engine::Component& weapon) {
    if (!GameManager::Instance().isEnemyLocked) return;
    // The accessor is called inside the lambda because it can throw; looked up outside, one
    // missing canvas would also cost the slow motion.
    Step(weapon, "hiding the HUD", [] { HudCanvas().SetEnabled(false); });
    Step(weapon, "hiding the scope overlay", [] { ScopeOverlay().SetEnabled(false); });
    Step(weapon, "switching the main camera off", [] { MainCamera().SetEnabled(false); });
    Step(weapon, "starting the slow motion", [] { TimeManager::Static->DoSlowMotion(); });
}

void BulletImpact(engine::Component& projectile) {
    GameManager& gm = GameManager::Instance();
    engine::SceneObject& bullet = *projectile.sceneObject();
    if (gm.Mode != 1 || !bullet.HasTag("Bullet")) return;

    Step(projectile, "switching the bullet's first child off", [&] { SetChildActive(bullet, 0, false); });
    Step(projectile, "switching the bullet's third child off", [&] { SetChildActive(bullet, 2, false); });
    // The lock is read at the impact, not remembered from the launch, so a Delay that ran during
    // the flight leads into the unlocked branch, which brings the HUD back itself.
    if (!gm.isEnemyLocked) {
        Step(projectile, "switching the main camera on", [] { MainCamera().SetEnabled(true); });
        Step(projectile, "showing the HUD", [] { HudCanvas().SetEnabled(true); });
        if (gm.isZoom) Step(projectile, "showing the scope overlay", [] { ScopeOverlay().SetEnabled(true); });
    } else {
        Step(projectile, "leaving the bullet camera at the impact", [&] {
            // Finds active cameras only, and children 0 and 2 are already off by now, so the
            // bullet's camera must not sit under either of them.
            auto* camera = bullet.FindInChildren<engine::Camera>();
            if (!camera) throw engine::MissingReference("the bullet " + bullet.Path() + " has no active camera");
            camera->transform()->SetParent(nullptr, true);
            camera->fieldOfView = kImpactFieldOfView;
            auto* follow = camera->Get<FollowEffect>();
            if (!follow) throw engine::MissingReference("the bullet camera has no FollowEffect");
            follow->SetEnabled(true);
        });
    }
    // Placed after both branches as a separate step, so time returns to normal even if handing
    // over the bullet camera failed.
    Step(projectile, "ending the slow motion", [] { TimeManager::Static->ResetDeltaTime(); });
    Step(projectile, "switching the main camera on", [] { MainCamera().SetEnabled(true); });
}

void BulletExpired(engine::Component& projectile) {
    GameManager& gm = GameManager::Instance();
    if (gm.Mode != 1 || !projectile.sceneObject()->HasTag("Bullet")) return;
    Step(projectile, "switching the main camera on", [] { MainCamera().SetEnabled(true); });
    Step(projectile, "showing the HUD", [] { HudCanvas().SetEnabled(true); });
    // LockedShot hides the overlay whether or not the player is zoomed, so isZoom decides here if
    // it belongs on screen.
    if (gm.isZoom) Step(projectile, "showing the scope overlay", [] { ScopeOverlay().SetEnabled(true); });
    Step(projectile, "ending the slow motion", [] { TimeManager::Static->ResetDeltaTime(); });
}

}  // namespace triad
