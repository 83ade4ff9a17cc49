/*
 * Shows the hint panel and hides it again with two chained scale tweens, about 6.2 s from start to
 * end.
 */
#include "game/levels/InfantoryTutorial.h"

#include "engine/tween/Tween.h"
#include "game/flow/GameManager.h"
#include "game/flow/ProgressPrefs.h"

namespace triad {

using engine::Tweens;

// The first tween names ScaleZero as a string in its "done" argument, so the name registered here
// has to match it.
void InfantoryTutorial::Describe(engine::Describer<InfantoryTutorial>& d) {
    d.Op("ScaleZero", &InfantoryTutorial::ScaleZero);
}

void InfantoryTutorial::OnFrame() {
    GameManager& gm = GameManager::Instance();
    if (ProgressPrefs::GetInfantoryCurrentLevelNumber() != 1 || !gm.tag || !gm.onetime) return;
    Tweens::ScaleTo(sceneObject(), Tweens::Args("scale", engine::Vector3(1, 1, 1), "time", 0.1f, "delay", 0.f, "ease",
                                                engine::Ease::linear, "done", std::string("ScaleZero")));
    // Clearing the shared flag keeps the next frames from starting the tween again.
    gm.onetime = false;
}

void InfantoryTutorial::ScaleZero() {
    Tweens::ScaleTo(sceneObject(), Tweens::Args("scale", engine::Vector3(0, 0, 0), "time", 0.1f, "delay", 6.f, "ease",
                                                engine::Ease::linear));
}

}  // namespace triad
