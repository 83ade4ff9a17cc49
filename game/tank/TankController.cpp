/*
 * Connects the player to the tank mode: it finds the local player's tank, turns input into calls
 * on it, and handles the mode's menus, score display and level end. TankController::Update first
 * makes sure there is a tank, hands it to the camera rig and the radar, and then reads the
 * controls. GameManagerT registers itself in TankGame, where the menu's Continue looks up the
 * controller and the HUD. The score and the registry are static, so they are shared without
 * references between the objects.
 */
#include "game/tank/TankController.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/tank/Tank.h"
#include "game/tank/TankCamera.h"
#include "game/tank/TankHUDT.h"
#include "game/tank/TankUtil.h"
#include "packages/controls/CrossPlatformInput.h"
#include "packages/weapons/CursorLock.h"

namespace triad {

namespace {
constexpr int kTargetFrameRate = 120;
}

void tank::EndLevel(bool won) {
    // Keyed by the scene's gameplay controller: a new scene brings a new controller.
    static engine::Ref<GamePlayScript> endedFor;
    GamePlayScript* g = GamePlayScript::Static.get();
    // A scene without a gameplay controller raises an exception instead of losing the result
    // silently.
    if (!g) throw engine::MissingReference("the scene has no gameplay controller to end the level");
    if (endedFor.get() == g) return;
    // Recorded before the outcome is reported, so a further call made from inside LevelWin or
    // LevelFail is already ignored.
    endedFor = g;
    if (won) g->LevelWin();
    else g->LevelFail();
}

// ---------------------------------------------------------------- TankPlayer

void TankPlayer::Describe(engine::Describer<TankPlayer>& d) {
    d.Field("Name", &TankPlayer::Name).Field("IsMine", &TankPlayer::IsMine).Field("tank", &TankPlayer::tank);
}

void TankPlayer::Awake() { tank = GetComponent<Tank>(); }

// ---------------------------------------------------------------- TankController

void TankController::Describe(engine::Describer<TankController>& d) {
    d.Field("TargetTank", &TankController::TargetTank);
    d.Op("SwitchWeapon", &TankController::SwitchWeapon);
}

void TankController::Start() {
    tankCamera = GetComponent<TankCamera>();
    radar = GetComponent<tankkit::Radar>();
    // Covers a tank set in the scene data. One found later gets its cameras added in Update, so
    // either way they join the list once.
    if (tankCamera && TargetTank) tankCamera->AddCameras(TargetTank->gameObject());
}

void TankController::SwitchWeapon() {
    if (Tank* t = TargetTank.get())
        if (t->weapon) t->weapon->SwitchWeapon();
}

void TankController::Update() {
    // Searches only while there is no tank, and accepts a marker only if it is the local player's
    // and has found its Tank.
    if (!TargetTank) {
        for (TankPlayer* p : tank::FindAllInScene<TankPlayer>())
            if (p->IsMine && p->tank) {
                TargetTank = p->tank.get();
                if (TankCamera* rig = tankCamera.get()) rig->AddCameras(TargetTank->gameObject());
                break;
            }
    }
    // Repeated every frame so that the radar follows a tank found after the start.
    if (radar && TargetTank) radar->Player = TargetTank->gameObject();
    Controls();
}

void TankController::Controls() {
    Tank* t = TargetTank.get();
    // A time scale of 0 means the game is paused: firing, view changes, moving and aiming are all
    // ignored.
    if (!t || engine::Time::timeScale == 0) return;
    engine::Vector2 move, aim;
    if (GameManager::Instance().MobileControls) {
        // The on-screen controls, which also answer to keys, mouse and gamepad by the same names.
        using In = controls::CrossPlatformInputManager;
        // Fire1 is read as held, so FireWeapon is called every frame while it is down. Fire2
        // counts once per press, or the views would race past.
        if (In::GetButton("Fire1")) t->FireWeapon();
        if (In::GetButtonDown("Fire2"))
            if (TankCamera* rig = tankCamera.get()) rig->SwitchCameras();
        move = {In::GetAxis("THorizontal"), In::GetAxis("TVertical")};
        aim = {In::GetAxis("TCamera X"), In::GetAxis("TCamera Y")};
    } else {
        using In = engine::Input;
        if (In::GetButton("Fire1")) t->FireWeapon();
        if (In::GetButtonDown("Fire2"))
            if (TankCamera* rig = tankCamera.get()) rig->SwitchCameras();
        // Only this branch reads a key for the weapon change; with on-screen controls a button
        // calls SwitchWeapon instead.
        if (In::GetKeyDown(engine::KeyCode::Q) && t->weapon) t->weapon->SwitchWeapon();
        move = {In::GetAxis("THorizontal"), In::GetAxis("TVertical")};
        aim = {In::GetAxis("TMouse X"), In::GetAxis("TMouse Y")};
    }
    // Both calls are made even when the axes read zero, so the tank also learns that the controls
    // were released.
    t->Move(move);
    t->Aim(aim);
}

// ---------------------------------------------------------------- GameManagerT

void GameManagerT::Describe(engine::Describer<GameManagerT>& d) {
    d.Field("TankControl", &GameManagerT::TankControl).Field("HUD", &GameManagerT::HUD);
}

void GameManagerT::Start() {
    // The time scale is static and outlives a scene change. A pause left over from the scene
    // before would make Controls ignore all input.
    engine::Time::timeScale = 1;
    engine::Application::targetFrameRate = kTargetFrameRate;
    TankGame::TankGameManager = this;
    // Either lookup may come back empty, which Continue allows for.
    TankControl = tank::FindInScene<TankController>();
    HUD = tank::FindInScene<TankHUDT>();
}

// ---------------------------------------------------------------- GameMainmenu

void GameMainmenu::Describe(engine::Describer<GameMainmenu>& d) {
    d.Op("BackToMainmenu", &GameMainmenu::BackToMainmenu)
        .Op("Play", &GameMainmenu::Play)
        .Op("Continue", &GameMainmenu::Continue)
        .Op("GameOver", &GameMainmenu::GameOver)
        .Op("ExitGame", &GameMainmenu::ExitGame)
        .Op("GetProject", &GameMainmenu::GetProject);
}

void GameMainmenu::Start() {
    engine::Time::timeScale = 1;
    // The menu buttons need a free pointer, which the battle may have left locked.
    weapons::CursorLock::SetLocked(false);
}

void GameMainmenu::BackToMainmenu() { engine::SceneManager::LoadScene("Menu"); }

void GameMainmenu::Play() { engine::SceneManager::LoadScene("Battlefield"); }

// Without a manager, a controller or a living tank there is nothing to resume, so the battlefield
// is loaded anew. Otherwise the HUD hides its menu, which also sets the pointer lock again. Time
// runs on in each case, even when no HUD was found.
void GameMainmenu::Continue() {
    GameManagerT* gm = TankGame::TankGameManager.get();
    TankController* tc = gm ? gm->TankControl.get() : nullptr;
    if (!tc || !tc->TargetTank) {
        engine::SceneManager::LoadScene("Battlefield");
    } else if (TankHUDT* hud = gm->HUD.get()) {
        hud->ShowMenu(false);
    }
    engine::Time::timeScale = 1;
}

void GameMainmenu::GameOver() {
    engine::Time::timeScale = 1;
    engine::SceneManager::LoadScene("GameOver");
}

void GameMainmenu::ExitGame() { engine::Application::Quit(); }

// ---------------------------------------------------------------- GameOverScore

void GameOverScore::Describe(engine::Describer<GameOverScore>& d) { d.Field("ScoreText", &GameOverScore::ScoreText); }

void GameOverScore::Update() {
    // PlayerScore is static, so the value from the battle is still there in the game-over scene.
    if (engine::Text* t = ScoreText.get()) t->text = std::to_string(TankGame::PlayerScore);
}

}  // namespace triad
