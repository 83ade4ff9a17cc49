#pragma once
// What the sniper mode reaches outside itself, in one place: the level set-up's player and main
// camera rig, the player's health component and the character camera handler's zoom, plus the
// HUD canvases the bullet camera switches. The accessors throw engine::MissingReference when the
// scene lacks the object, so a caller inside a guarded step logs it once and skips that step.

#include <functional>

namespace engine {
class Camera;
class Canvas;
class GameObject;
}  // namespace engine

namespace triad {

/// The level set-up and character-package side of the sniper mode.
/// FIXME: filled by tests until the level set-up and the character package are on this branch;
/// then these become direct calls and the struct goes.
struct SniperLinks {
    std::function<engine::GameObject*()> player;      ///< Game_Controller.Static.player
    std::function<engine::GameObject*()> mainCamera;  ///< Game_Controller.Static.mainCamera
    /// Sets the invincible flag of the player's health component.
    std::function<void(engine::GameObject& player)> makeInvincible;
    /// The camera handler on the rig: `isZoom` set to true, then its Zoom() (which toggles it
    /// back to false and mirrors that into the shared `isZoom`).
    std::function<void(engine::GameObject& mainCamera)> zoomOut;
    /// Switches the soldier's EnemyPatrolling component on or off.
    std::function<void(engine::GameObject& soldier, bool on)> setPatrolling;
    /// Switches the soldier's turret component (the package's shooting turret) on or off.
    std::function<void(engine::GameObject& soldier, bool on)> setTurret;
    /// The mini-map marker among the soldier's descendants: local Euler angles to (0, 0, 0).
    std::function<void(engine::GameObject& soldier)> resetMarker;
};
SniperLinks& Links();

/// Game_Controller.Static.player.
engine::GameObject& Player();
/// Game_Controller.Static.mainCamera: the main camera rig.
engine::GameObject& MainCameraRig();
/// The camera of the main camera rig (on the rig or below it, inactive children included).
engine::Camera& MainCamera();
/// The Canvas of GamePlayScript.Static.canvas: the gameplay HUD.
engine::Canvas& HudCanvas();
/// SniperController.Static.canvas: the scope overlay.
engine::Canvas& ScopeOverlay();

}  // namespace triad
