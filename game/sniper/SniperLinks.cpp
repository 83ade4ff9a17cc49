/*
 * Resolves the scene objects that sniper code switches, and hands them out as references. No
 * result is kept here between calls, so each call asks the level set-up or the HUD scripts again.
 */
#include "game/sniper/SniperLinks.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GamePlayScript.h"
#include "game/levels/LevelSupport.h"
#include "game/sniper/SniperController.h"

namespace triad {

engine::SceneObject& Player() {
    engine::SceneObject* player = LevelPlayer();
    if (!player) throw engine::MissingReference("the level set-up has no player");
    return *player;
}

engine::SceneObject& MainCameraRig() {
    engine::SceneObject* rig = LevelMainCamera();
    if (!rig) throw engine::MissingReference("the level set-up has no main camera rig");
    return *rig;
}

engine::Camera& MainCamera() {
    engine::SceneObject& rig = MainCameraRig();
    // The true includes inactive objects, so the camera is found even while level 1's cut scene
    // has the rig switched off.
    auto* camera = rig.FindInChildren<engine::Camera>(true);
    if (!camera) throw engine::MissingReference("the main camera rig " + rig.Path() + " has no Camera");
    return *camera;
}

engine::Canvas& HudCanvas() {
    // This canvas field holds a scene object, so its Canvas component must be fetched; the
    // controller's field in ScopeOverlay is the Canvas already.
    engine::SceneObject& hud = *GamePlayScript::Static->canvas;
    auto* canvas = hud.Get<engine::Canvas>();
    if (!canvas) throw engine::MissingReference("the HUD object " + hud.Path() + " has no Canvas");
    return *canvas;
}

engine::Canvas& ScopeOverlay() { return *SniperController::Static->canvas; }

}  // namespace triad
