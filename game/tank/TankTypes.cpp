/*
 * Registers the tank mode's components and connects the mode to the rest of the game through the
 * level hooks. RegisterTankTypes ends by calling InstallTankHooks, which can also be called alone.
 * The hooks keep no tank objects: each call looks up the current player, health bar or level
 * object, so they can be installed before a level exists and keep working when the level changes.
 */
#include "game/tank/TankTypes.h"

#include "game/flow/LevelHooks.h"
#include "game/tank/Spawning.h"
#include "game/tank/Tank.h"
#include "game/tank/TankAI.h"
#include "game/tank/TankCamera.h"
#include "game/tank/TankController.h"
#include "game/tank/TankHUDT.h"
#include "game/tank/TankHealth.h"
#include "game/tank/TankTutorial.h"
#include "game/tank/TankUtil.h"

namespace triad {

namespace {
/// The player's tank: the tank controller's, else the level set-up's player.
Tank* PlayerTank() {
    // Each link may be null, and any gap falls through to the level set-up's player.
    if (GameManagerT* gm = TankGame::TankGameManager.get())
        if (TankController* tc = gm->TankControl.get())
            if (Tank* t = tc->TargetTank.get()) return t;
    // Tests both that the hook is filled and that it returns an object; that object may still have
    // no Tank, which gives null too.
    if (auto& player = Hooks().player)
        if (engine::SceneObject* go = player()) return go->Get<Tank>();
    return nullptr;
}

/// The level's spawner registry: the tutorial's on level 1, TankSpawnerEnabled's otherwise.
engine::SceneObject* LevelObject(bool levelOne, bool spawner) {
    // Throws when the level's holder is missing, but returns null when the holder exists and its
    // reference is unset; callers must check for that second case.
    if (levelOne) {
        TankTutorial* t = TankTutorial::Static.get();
        if (!t) throw engine::MissingReference("tank level 1 has no TankTutorial");
        return spawner ? t->enemySpawner.get() : t->helpingText.get();
    }
    TankSpawnerEnabled* s = TankSpawnerEnabled::Static.get();
    if (!s) throw engine::MissingReference("the tank level has no TankSpawnerEnabled");
    return spawner ? s->enemySpawner.get() : s->helpingText.get();
}
}  // namespace

void RegisterTankTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Add<Tank>();
    TypeRegistry::Add<TankController>();
    TypeRegistry::Add<TankPlayer>();
    TypeRegistry::Add<GameManagerT>();
    TypeRegistry::Add<GameMainmenu>();
    TypeRegistry::Add<GameOverScore>();
    TypeRegistry::Add<TankCamera>();
    TypeRegistry::Add<TankCameraFPS>();
    TypeRegistry::Add<TankZoomEffect>();
    TypeRegistry::Add<TankHUDT>();
    TypeRegistry::Add<ReloadingTankMissile>();
    TypeRegistry::Add<CheckSwipe>();
    TypeRegistry::Add<TankHealthController>();
    TypeRegistry::Add<TankIsDead>();
    TypeRegistry::Add<TankLevelCompletion>();
    TypeRegistry::Add<EnemyTankHealthController>();
    TypeRegistry::Add<EnemySpawner>();
    TypeRegistry::Add<Spawner>();
    TypeRegistry::Add<TankSpawnerEnabled>();
    TypeRegistry::Add<Warfactory>();
    TypeRegistry::Add<HitMultiplier>();
    TypeRegistry::Add<LifeTime>();
    TypeRegistry::Add<MoveTankForward>();
    TypeRegistry::Add<TankTutorial>();
    TypeRegistry::Add<TL1Collider>();
    TypeRegistry::Add<WinCollider>();
    TypeRegistry::Add<PlaneTrigger>();
    TypeRegistry::Add<TankAI>();
    TypeRegistry::Add<NavigatorInstance>();
    InstallTankHooks();
}

// Assigns and never appends, so calling it again simply overwrites the same entries.
void InstallTankHooks() {
    // The observer is one static pointer shared by the launchers, so this replaces whatever was
    // set before.
    weapons::WeaponLauncher::reloadObserver = &ReloadingTankMissile::OnReload;
    LevelHooks& h = RegisteredHooks();
    h.setTankHP = [](float hp) {
        // The cast drops the fraction: 62.9 becomes 62. Without a player tank the call does
        // nothing.
        if (Tank* t = PlayerTank()) t->HP = int(hp);
    };
    h.tankHealthImage = []() -> engine::Image* {
        TankHealthController* bar = TankHealthController::Static.get();
        // Null until a health bar has registered itself, so callers must allow for that.
        return bar ? bar->image() : nullptr;
    };
    h.showTankHelpingText = [](bool levelOne) {
        engine::SceneObject* text = LevelObject(levelOne, false);
        if (!text) throw engine::MissingReference("the tank level's helping text is not set");
        text->Activate(true);
    };
    h.enableTankSpawner = [](bool levelOne) {
        engine::SceneObject* obj = LevelObject(levelOne, true);
        // A missing object and an object without an EnemySpawner end in the same error below.
        auto* s = obj ? obj->Get<EnemySpawner>() : nullptr;
        if (!s) throw engine::MissingReference("the tank level's spawner object has no EnemySpawner");
        s->Enabled = true;
    };
}

}  // namespace triad
