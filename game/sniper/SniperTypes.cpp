/*
 * Makes the sniper mode usable in one call: its component types enter the type registry, then the
 * level-1 cut scene hook and the character package's hooks are filled.
 */
#include "game/sniper/SniperTypes.h"

#include "game/flow/LevelHooks.h"
#include "game/sniper/BulletCamera.h"
#include "game/sniper/CheckSniperDistance.h"
#include "game/sniper/SniperController.h"
#include "game/sniper/SniperCutScene.h"
#include "game/sniper/SniperLevelCompletion.h"
#include "game/sniper/SniperLevels.h"
#include "game/sniper/SniperMouseInput.h"

namespace triad {

void RegisterSniperTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Add<SniperController>();
    TypeRegistry::Add<SniperLevelCompletion>();
    TypeRegistry::Add<CheckSniperDistance>();
    TypeRegistry::Add<TimeManager>();
    TypeRegistry::Add<FollowEffect>();
    TypeRegistry::Add<SkyShotWatch>();
    TypeRegistry::Add<SniperDestroyObject>();
    TypeRegistry::Add<CameraFollow>();
    TypeRegistry::Add<FOV>();
    TypeRegistry::Add<SL1Script>();
    TypeRegistry::Add<SL5Script>();
    TypeRegistry::Add<SL5Collider>();
    TypeRegistry::Add<SniperTutorial>();
    TypeRegistry::Add<SniperMouseInput>();
    TypeRegistry::Add<SniperCutScene>();
    TypeRegistry::Add<FlyForward>();

    // The story dialog of sniper level 1 hands over to the level's cut scene; a scene without
    // the level-1 script has none.
    RegisteredHooks().startSniperCutScene = [] {
        // Static is read when the dialog ends, not when the hook is installed, so registration can
        // run before a level-1 script exists.
        if (SL1Script* script = SL1Script::Static.get()) script->StartCutScene();
    };
    // Each hook is a plain assignment there, so a repeated call puts the same handlers back
    // instead of stacking them.
    InstallSniperRules();
}

}  // namespace triad
