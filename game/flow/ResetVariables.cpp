/*
 * Writes the start values of a level straight into the shared GameManager, with gernade at 3 and
 * MobileControls on, and registers the component's type.
 */
#include "game/flow/ResetVariables.h"

#include "game/flow/GameManager.h"

namespace triad {

void ResetVariables::OnCreate() {
    GameManager& gm = GameManager::Instance();
    gm.gameover = false;
    gm.win = false;
    gm.timeover = false;
    gm.Fade = false;
    gm.MobileControls = true;
    gm.Enemy = 0;
    gm.gernade = 3;
    gm.CountBombForInfantory = 0;
    gm.isEnemyLocked = false;
    gm.isZoom = false;
}

void RegisterFlowStateTypes() { engine::TypeRegistry::Add<ResetVariables>(); }

}  // namespace triad
