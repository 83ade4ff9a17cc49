// The game's rules inside the shooter kit.

#include "engine/audio/Audio.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/flow/Difficulty.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"
#include "game/levels/CombatFeedback.h"
#include "game/levels/EnemyAI.h"
#include "game/levels/LevelSupport.h"
#include "game/levels/LevelsTypes.h"
#include "packages/controls/OnScreenInput.h"
#include "packages/minimap/MiniMap.h"
#include "packages/shooter/Character.h"
#include "packages/shooter/Health.h"
#include "packages/shooter/ShooterHooks.h"
#include "packages/shooter/Turret.h"
#include "packages/shooter/Weapons.h"

namespace triad {

namespace {

constexpr float kMobileLookScale = 1.3f;

/// An on-screen axis by name (the controls also answer to keyboard, mouse and gamepad).
float OnScreenAxis(const std::string& name, bool raw) {
    return raw ? controls::OnScreenInput::RawAxis(name) : controls::OnScreenInput::Axis(name);
}
bool OnScreenButton(const std::string& name, bool down) {
    return down ? controls::OnScreenInput::ButtonPressed(name) : controls::OnScreenInput::ButtonHeld(name);
}

void OnDeath(shooter::Health& health) {
    engine::SceneObject* go = health.sceneObject();
    StopSoldier(go);
    if (!go->HasTag("Enemy") && !go->HasTag("MachineGun")) return;
    ++GameManager::Instance().Enemy;
    // A soldier carries its marker and its gun below its body: those count as its own, so the icon
    // goes and the gun stops while the body stays to play its death.
    engine::Component* marker = FindMapMarkerUp(go);
    if (!marker) marker = FindMapMarkerDown(go);
    if (marker) engine::Object::Destroy(marker);
    auto* turret = go->FindInParents<shooter::Turret>();
    if (!turret) turret = go->FindInChildren<shooter::Turret>(true);
    if (turret) turret->sceneObject()->Activate(false);
}

bool TurretSwitchOn(shooter::Turret& turret, engine::Collider&) {
    // A cover shooter switches its turret itself, whether the turret holds the soldier or the
    // soldier carries the turret.
    return turret.FindInChildren<CoverShoot>(true) == nullptr && turret.FindInParents<CoverShoot>() == nullptr;
}

engine::Quaternion TurretAimGoal(shooter::Turret& turret, const engine::Quaternion& look) {
    engine::Vector3 e = engine::math::EulerAngles(look);
    if (turret.sceneObject()->HasTag("MachineGun")) return engine::math::Euler(0, e.y, 0);
    return engine::math::Euler(e.x - 1.5f, e.y, 0);
}

void HeadShot(shooter::Weapon&, const engine::RayHit& hit) {
    engine::Collider* c = hit.collider.get();
    if (!c || !c->HasTag("head")) return;
    if (engine::SceneObject* sound = engine::SceneObject::Find("HeadShot"))
        if (auto* source = sound->Get<engine::AudioSource>()) source->Play();
}

/// The player's shot hit a live body other than the player's own: the crosshair marks it.
void MarkHit(shooter::Weapon& weapon, const engine::RayHit& hit) {
    engine::Collider* c = hit.collider.get();
    engine::SceneObject* player = LevelPlayer();
    if (!c || !player || weapon.owner() != player) return;
    auto* health = c->FindInParents<shooter::Health>();
    if (!health || health->isDead() || health->sceneObject() == player) return;
    if (HitMarker* marker = HitMarker::Static.get()) marker->Show(c->HasTag("head"));
}

void OnHitscanHit(shooter::Weapon& weapon, const engine::RayHit& hit) {
    HeadShot(weapon, hit);
    MarkHit(weapon, hit);
}

void InputSource(shooter::ShooterInput& input) {
    bool mobile = GameManager::Instance().MobileControls;
    input.forceMobileInput = mobile;
    input.useMobileInput = mobile;
}

bool MovementInput(shooter::CharacterMovement&, engine::Vector2& move) {
    if (!GameManager::Instance().MobileControls) return false;
    move = {OnScreenAxis("Horizontal", true), OnScreenAxis("Vertical", true)};
    return true;
}

bool LookInput(shooter::CameraHandler&, engine::Vector2& look) {
    if (!GameManager::Instance().MobileControls) return false;
    look = {OnScreenAxis("Camera X", false) * kMobileLookScale, OnScreenAxis("Camera Y", false) * kMobileLookScale};
    return true;
}

/// The player's difficulty on the guns that shoot at the player's layer ("Player", 8); anything
/// else a turret might aim at fights as its scene says.
shooter::TurretScale TurretScale(const shooter::Turret& turret) {
    if (!(turret.targetLayers & (1 << 8))) return {};
    const Difficulty d = CurrentDifficulty();
    return {d.damage, d.spread, d.delay};
}

}  // namespace

void InstallShooterRules() {
    shooter::ShooterHooks& h = shooter::Hooks();
    h.onDeath = OnDeath;
    h.turretSwitchOn = TurretSwitchOn;
    h.turretAimGoal = TurretAimGoal;
    h.turretScale = TurretScale;
    h.onHitscanHit = OnHitscanHit;
    h.onInputCreated = InputSource;
    h.onScreenAxis = OnScreenAxis;
    h.onScreenButton = OnScreenButton;
    h.movementInput = MovementInput;
    h.lookInput = LookInput;
    h.fieldOfView = [](const shooter::CameraHandler&) { return ViewFieldOfView(); };
}

}  // namespace triad
