/*
 * Makes the level components known to the type registry and connects them to the game flow and the
 * shooter kit. Game flow reaches the level through the function hooks filled in here, which find
 * their target through the static instances of Game_Controller and InfantoryHealthController.
 */
#include "game/levels/LevelsTypes.h"

#include "game/flow/LevelHooks.h"
#include "game/levels/Bombs.h"
#include "game/levels/CombatFeedback.h"
#include "game/levels/EnemyAI.h"
#include "game/levels/FriendlySoldiers.h"
#include "game/levels/Game_Controller.h"
#include "game/levels/Grenades.h"
#include "game/levels/InfantoryHealth.h"
#include "game/levels/InfantoryTutorial.h"
#include "game/levels/WeaponPosing.h"
#include "packages/shooter/ShooterHooks.h"

namespace triad {

namespace {
// The hooks capture nothing and look up the static instance on each call. They can therefore be
// installed before a scene has created its controllers, and they follow whichever instance is
// current.
void InstallLevelHooks() {
    LevelHooks& h = RegisteredHooks();
    h.player = []() -> engine::SceneObject* { return LevelPlayer(); };
    h.startPlayer = [] {
        if (Game_Controller* gc = Game_Controller::Static.get()) gc->StartPlayer();
    };
    // Writes currentHealth directly, with no clamp to maxHealth; without a controller or a found
    // Health it does nothing. The bar follows when InfantoryHealthController next runs its frame.
    h.setCharacterHealth = [](float health) {
        InfantoryHealthController* hc = InfantoryHealthController::Static.get();
        if (shooter::Health* ph = hc ? hc->playerHealth.get() : nullptr) ph->currentHealth = health;
    };
    // Gives access to the bar's image, for example to set its colour, and returns nullptr when any
    // link to it is missing.
    h.infantoryHealthImage = []() -> engine::Image* {
        InfantoryHealthController* hc = InfantoryHealthController::Static.get();
        engine::SceneObject* fill = hc ? hc->fillingImage.get() : nullptr;
        return fill ? fill->Get<engine::Image>() : nullptr;
    };
}
}  // namespace

// The shooter kit's types are registered before the game's own. InstallShooterRules comes last and
// fills the kit's hooks with this game's rules.
void RegisterLevelsTypes() {
    shooter::RegisterShooterTypes();
    engine::TypeRegistry::Add<Game_Controller>();
    engine::TypeRegistry::Add<InfantoryHealthController>();
    engine::TypeRegistry::Add<InfantoryLevelCompletion>();
    engine::TypeRegistry::Add<EnemyPatrolling>();
    engine::TypeRegistry::Add<CheckEnemyDistance>();
    engine::TypeRegistry::Add<EnemyFollowAI>();
    engine::TypeRegistry::Add<CoverShoot>();
    engine::TypeRegistry::Add<CheckDistance>();
    engine::TypeRegistry::Add<StartLookAtToPlayer>();
    engine::TypeRegistry::Add<BulletsFire>();
    engine::TypeRegistry::Add<MuzzleFlash>();
    engine::TypeRegistry::Add<MyGernadeThrower>();
    engine::TypeRegistry::Add<GernadeButtonInput>();
    engine::TypeRegistry::Add<ApplyThrowForce>();
    engine::TypeRegistry::Add<BombSetup>();
    engine::TypeRegistry::Add<TimeHandler>();
    engine::TypeRegistry::Add<Blasts>();
    engine::TypeRegistry::Add<RandomBlast>();
    engine::TypeRegistry::Add<FriendSitStandShootAI>();
    engine::TypeRegistry::Add<AnimationScript>();
    engine::TypeRegistry::Add<IKControl>();
    engine::TypeRegistry::Add<WeaponPositioning>();
    engine::TypeRegistry::Add<InfantoryTutorial>();
    engine::TypeRegistry::Add<HitMarker>();
    engine::TypeRegistry::Add<DamageIndicator>();
    InstallLevelHooks();
    InstallShooterRules();
}

}  // namespace triad
