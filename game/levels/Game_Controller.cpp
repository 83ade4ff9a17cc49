/*
 * Sets a level scene up for the chosen mode and level. OnCreate places the player, and in mode 3
 * the camera, before OnFirstFrame switches the level on, bakes the navmesh, applies the mode's
 * start conditions and publishes the enemy total. The steps that index the per-level arrays ask
 * CurrentLevel anew and stop when it is empty. StartPlayer repeats the activation and the mode's
 * start, but neither the placement nor the enemy total.
 */
#include "game/levels/Game_Controller.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Material.h"
#include "engine/render/SceneLook.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/LevelHooks.h"
#include "game/flow/ProgressPrefs.h"

namespace triad {

engine::Ref<Game_Controller> Game_Controller::Static;

void Game_Controller::Describe(engine::Describer<Game_Controller>& d) {
    d.Field("LPlay", &Game_Controller::LPlay)
        .Field("levelPositions", &Game_Controller::levelPositions)
        .Field("cameraPositons", &Game_Controller::cameraPositons)
        .Field("player", &Game_Controller::player)
        .Field("mainCamera", &Game_Controller::mainCamera)
        .Field("TotalEnemy", &Game_Controller::TotalEnemy, engine::Range::AtLeast(0))
        .Op("StartPlayer", &Game_Controller::StartPlayer);
}

// Level numbers count from 1 and the arrays from 0, so callers index with n - 1: level 3 uses
// entry 2. Modes other than 1 to 3 also give an empty result. There is no upper limit here, so the
// arrays need an entry for each level that can be chosen.
std::optional<int> Game_Controller::CurrentLevel(int mode) {
    int n = 0;
    switch (mode) {
        case 1: n = ProgressPrefs::GetSniperCurrentLevelNumber(); break;
        case 2: n = ProgressPrefs::GetInfantoryCurrentLevelNumber(); break;
        case 3: n = ProgressPrefs::GetTankCurrentLevelNumber(); break;
        default: return std::nullopt;
    }
    // No level chosen yet (the scene opened without the level selection): nothing to set up.
    if (n < 1) return std::nullopt;
    return n;
}

void Game_Controller::OnCreate() {
    Static = this;
    int mode = GameManager::Instance().Mode;
    // Logged only for modes 1 to 3; other modes have no level number to miss.
    if (mode >= 1 && mode <= 3 && !CurrentLevel(mode))
        engine::Log::Info("{}: no level of mode {} is chosen; the scene stays as it is", Path(), mode);
    PositonPlayer();
}

void Game_Controller::OnFirstFrame() {
    SetInitial();
    CheckLevel();
    SetTotalEnemy();
}

void Game_Controller::StartPlayer() {
    SetInitial();
    CheckLevel();
}

void Game_Controller::MovePlayer(engine::SceneObject* obj, engine::Vector3 pos, engine::Vector3 rot) {
    if (!obj) throw engine::MissingReference("the object to place is not set");
    obj->transform()->SetLocalPosition(pos);
    obj->transform()->SetEulerAngles(rot);
}

void Game_Controller::PositonPlayer() {
    int mode = GameManager::Instance().Mode;
    std::optional<int> n = CurrentLevel(mode);
    if (!n) return;
    step_(this, "placing the player", [&] {
        engine::Transform* marker = levelPositions[*n - 1]->transform();
        MovePlayer(player.get(), marker->localPosition(), marker->localEulerAngles());
    });
    // cameraPositons is read only in mode 3, so a scene for the other modes can leave it empty.
    if (mode != 3) return;
    step_(this, "placing the camera", [&] {
        engine::Transform* marker = cameraPositons[*n - 1]->transform();
        MovePlayer(mainCamera.get(), marker->localPosition(), marker->localEulerAngles());
    });
}

void Game_Controller::SetInitial() {
    std::optional<int> n = CurrentLevel(GameManager::Instance().Mode);
    if (!n) return;
    step_(this, "activating the level", [&] { LPlay[*n - 1]->Activate(true); });
    // The scene's navmesh was baked while every level lay switched off: soldiers and tanks would
    // plan through the chosen level's buildings, walls and cover. Bake again around what now
    // stands (a later load of the same level finds this bake in the cache).
    if (engine::NavSystem* nav = engine::NavSystem::current(); nav && sceneObject()->scene())
        nav->Bake(*sceneObject()->scene());
}

void Game_Controller::SetTotalEnemy() {
    std::optional<int> n = CurrentLevel(GameManager::Instance().Mode);
    if (!n) return;
    // Copies this level's entry from the scene's list into the game-wide count of the same name.
    step_(this, "the enemy total", [&] { GameManager::Instance().TotalEnemy = TotalEnemy[*n - 1]; });
}

void Game_Controller::CheckLevel() {
    GameManager& gm = GameManager::Instance();
    if (gm.Mode == 2) {
        step_(this, "the fade-in", [] { FadeScript::Static->FadeOut(); });
        if (ProgressPrefs::GetInfantoryCurrentLevelNumber() == 1) gm.tag = true;
    }
    if (gm.Mode == 3) {
        // Mode 3 has three outcomes: with the tutorial done the timed opening starts, level 1
        // without it gets the tutorial layout, and a later level without it gets neither.
        // StartPlayer called once the tutorial is recorded as done therefore takes the first
        // branch.
        bool tutorialDone = ProgressPrefs::GetTankTutorial() != 0;
        int n = ProgressPrefs::GetTankCurrentLevelNumber();
        if (tutorialDone) {
            if (n == 1) gm.Enemy = 1;
            StartSequence(MoveToGamePlay());
        } else if (n == 1) {
            step_(this, "the tank tutorial layout", [] {
                GamePlayScript& g = *GamePlayScript::Static;
                g.pause->Activate(false);
                g.map->Activate(false);
                g.enemyCounter->Activate(false);
                g.crosshair->Activate(false);
                g.tutorial->Activate(true);
                for (auto& c : g.controls) c->Activate(false);
            });
        }
    }
}

// The hooks are called 2 s and 8 s after the start, each only if one is installed. The level
// number is read anew after each wait, and both hooks receive true on level 1 only.
engine::Routine Game_Controller::MoveToGamePlay() {
    co_await engine::Wait{2};
    if (auto& show = Hooks().showTankHelpingText) show(ProgressPrefs::GetTankCurrentLevelNumber() == 1);
    co_await engine::Wait{6};
    if (auto& enable = Hooks().enableTankSpawner) enable(ProgressPrefs::GetTankCurrentLevelNumber() == 1);
}

void Game_Controller::OnPhysicsStep() {
    // The angle is set from the total game time rather than added up step by step, so it does not
    // depend on how often this runs.
    if (GameManager::Instance().Mode != 2) return;
    // One unit of the sky's rotation per game second; a scene without a sky has nothing to turn.
    if (engine::Material* sky = engine::SceneLook::skybox.get()) sky->SetFloat("_Rotation", engine::Clock::gameTime());
}

}  // namespace triad
