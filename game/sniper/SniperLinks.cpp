/*
 * Turns lookups that may come back empty into references, so callers need no null test of their
 * own. Nothing is cached: each call starts again from the level set-up or from the HUD singletons,
 * so a player or rig replaced between calls is picked up. MainCamera goes through MainCameraRig,
 * so a missing rig is reported as such before the search for a camera begins.
 */
#include "game/sniper/SniperLinks.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GamePlayScript.h"
#include "game/levels/LevelSupport.h"
#include "game/sniper/SniperController.h"

namespace triad {

engine::GameObject& Player() {
    engine::GameObject* player = LevelPlayer();
    if (!player) throw engine::MissingReference("the level set-up has no player");
    return *player;
}

engine::GameObject& MainCameraRig() {
    engine::GameObject* rig = LevelMainCamera();
    if (!rig) throw engine::MissingReference("the level set-up has no main camera rig");
    return *rig;
}

engine::Camera& MainCamera() {
    engine::GameObject& rig = MainCameraRig();
    auto* camera = rig.GetComponentInChildren<engine::Camera>(true);
    if (!camera) throw engine::MissingReference("the main camera rig " + rig.Path() + " has no Camera");
    return *camera;
}

engine::Canvas& HudCanvas() {
    engine::GameObject& hud = *GamePlayScript::Static->canvas;
    auto* canvas = hud.GetComponent<engine::Canvas>();
    if (!canvas) throw engine::MissingReference("the HUD object " + hud.Path() + " has no Canvas");
    return *canvas;
}

engine::Canvas& ScopeOverlay() { return *SniperController::Static->canvas; }

}  // namespace triad
