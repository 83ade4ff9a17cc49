/*
 * Ends a level by driving the HUD, the fade overlay and the gameplay controller, which it reaches
 * through their static instances. SetCutScene leads to GameWin through a deferred call, while
 * GameFail and SetFade act at once. The work is split into labelled steps so that the win does not
 * depend on the HUD.
 */
#include "game/flow/CheckLevelCompletion.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"

namespace triad {

namespace {
constexpr float kEndCutSceneSeconds = 14;

/// The Canvas component of the gameplay controller's HUD object.
engine::Canvas& HudCanvas() {
    engine::SceneObject& hud = *GamePlayScript::Static->canvas;
    auto* c = hud.Get<engine::Canvas>();
    // Names the object's path in the error instead of dereferencing a null canvas.
    if (!c) throw engine::MissingReference("the HUD object " + hud.Path() + " has no Canvas");
    return *c;
}
}  // namespace

void CheckLevelCompletion::Describe(engine::Describer<CheckLevelCompletion>& d) {
    d.Field("cutScene", &CheckLevelCompletion::cutScene).Field("gameWin", &CheckLevelCompletion::gameWin);
    d.Op("SetCutScene", &CheckLevelCompletion::SetCutScene)
        .Op("GameWin", &CheckLevelCompletion::GameWin)
        .Op("GameFail", &CheckLevelCompletion::GameFail)
        .Op("SetFade", &CheckLevelCompletion::SetFade);
}

void CheckLevelCompletion::OnFirstFrame() { gameWin = false; }

void CheckLevelCompletion::SetCutScene() {
    Step("switching the HUD off", [] { HudCanvas().SetEnabled(false); });
    Step("showing the end cut scene", [&] { cutScene->Activate(true); });
    // The call is deferred by name, so the string must match the one registered in Describe.
    CallLater("GameWin", kEndCutSceneSeconds);
}

void CheckLevelCompletion::GameWin() {
    // Tested when the delay is over, not when it starts, because the level can be lost during the
    // cut scene.
    if (GameManager::Instance().gameover) return;
    Step("clearing the fade", [] { FadeScript::Static->fadeImg->alpha = 0; });
    Step("hiding the end cut scene", [&] { cutScene->Activate(false); });
    Step("switching the HUD on", [] { HudCanvas().SetEnabled(true); });
    // The win itself must not hang on the HUD: without a controller there is nothing to tell.
    Step("winning the level", [] { GamePlayScript::Static->LevelWin(); });
}

void CheckLevelCompletion::GameFail() {
    // The counterpart of the check in GameWin: a result already reached stands.
    if (GameManager::Instance().win) return;
    Step("failing the level", [] { GamePlayScript::Static->LevelFail(); });
}

void CheckLevelCompletion::SetFade() {
    Step("darkening the fade", [] { FadeScript::Static->fadeImg->alpha = 1; });
}

}  // namespace triad
