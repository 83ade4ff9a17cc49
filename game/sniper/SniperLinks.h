#pragma once
// What the sniper mode reaches outside itself, in one place: the level set-up's player and main
// camera rig and the HUD canvases the bullet camera switches. The accessors throw
// engine::MissingReference when the scene lacks the object, so a caller inside a guarded step
// logs it once and skips that step.

namespace engine {
class Camera;
class Canvas;
class SceneObject;
}  // namespace engine

namespace triad {

/// Game_Controller.Static.player.
engine::SceneObject& Player();
/// Game_Controller.Static.mainCamera: the main camera rig.
engine::SceneObject& MainCameraRig();
/// The camera of the main camera rig (on the rig or below it, inactive children included).
engine::Camera& MainCamera();
/// The Canvas of GamePlayScript.Static.canvas: the gameplay HUD.
engine::Canvas& HudCanvas();
/// SniperController.Static.canvas: the scope overlay.
engine::Canvas& ScopeOverlay();

}  // namespace triad
