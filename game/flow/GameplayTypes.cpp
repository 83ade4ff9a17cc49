/*
 * Adds six component classes, LoadingBar among them, to the engine's type registry in one call; a
 * further component of this group needs its include and its own Add line here.
 */
#include "game/flow/GameplayTypes.h"

#include "game/flow/CheckLevelCompletion.h"
#include "game/flow/CutScene.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/LoadingBar.h"
#include "game/flow/LoadingFactsText.h"

namespace triad {

void RegisterGameplayTypes() {
    engine::TypeRegistry::Add<GamePlayScript>();
    engine::TypeRegistry::Add<FadeScript>();
    engine::TypeRegistry::Add<CutScene>();
    engine::TypeRegistry::Add<CheckLevelCompletion>();
    engine::TypeRegistry::Add<LoadingFactsText>();
    engine::TypeRegistry::Add<LoadingBar>();
}

}  // namespace triad
