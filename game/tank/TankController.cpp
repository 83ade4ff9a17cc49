/*
 * Turns player input into calls on one target tank, and holds the mode's level ending, start-up
 * and menu actions. TankController takes its tank from the scene data or finds the local player's,
 * hands that tank's cameras to the rig, then passes input on every frame the clock runs.
 * GameManagerT publishes itself in TankGame on its first frame, and the menu's Continue reaches
 * the controller and HUD through it, treating a missing link as no game to resume.
 */
#include "game/tank/TankController.h"

#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/input/Controls.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/tank/Tank.h"
#include "game/tank/TankCamera.h"
#include "game/tank/TankHUDT.h"
#include "game/tank/TankUtil.h"
#include "packages/controls/OnScreenInput.h"
#include "packages/weapons/CursorLock.h"

namespace triad {

namespace {
constexpr int kTargetFrameRate = 120;
}

// Both outcomes come through here, and only the first call for a given gameplay controller has an
// effect. If a win arrives and a loss follows in the same scene, the loss finds endedFor already
// equal to the controller and returns.
void tank::EndLevel(bool won) {
    // Keyed by the scene's gameplay controller: a new scene brings a new controller.
    static engine::Ref<GamePlayScript> endedFor;
    GamePlayScript* g = GamePlayScript::Static.get();
    if (!g) throw engine::MissingReference("the scene has no gameplay controller to end the level");
    if (endedFor.get() == g) return;
    // Recorded before the outcome call, so a nested call to EndLevel made from inside it would
    // return at once.
    endedFor = g;
    if (won) g->LevelWin();
    else g->LevelFail();
}

// ---------------------------------------------------------------- TankPlayer

void TankPlayer::Describe(engine::Describer<TankPlayer>& d) {
    d.Field("Name", &TankPlayer::Name).Field("IsMine", &TankPlayer::IsMine).Field("tank", &TankPlayer::tank);
}

// Set on creation, so searches that require a tank can match this entry from then on.
void TankPlayer::OnCreate() { tank = Get<Tank>(); }

// ---------------------------------------------------------------- TankController

void TankController::Describe(engine::Describer<TankController>& d) {
    d.Field("TargetTank", &TankController::TargetTank);
    d.Op("SwitchWeapon", &TankController::SwitchWeapon);
}

// The rig must be looked up before its cameras can be added. This covers a tank set in the scene
// data; one found later gets its cameras added in OnFrame.
void TankController::OnFirstFrame() {
    tankCamera = Get<TankCamera>();
    radar = Get<tankkit::Radar>();
    if (tankCamera && TargetTank) tankCamera->AddCameras(TargetTank->sceneObject());
}

void TankController::SwitchWeapon() {
    if (Tank* t = TargetTank.get())
        if (t->weapon) t->weapon->SwitchWeapon();
}

// The search runs only while the target is empty, so a tank's cameras are appended once when it is
// found, not every frame. Input is handled last, so a tank found in this frame already responds in
// it.
void TankController::OnFrame() {
    if (!TargetTank) {
        for (TankPlayer* p : tank::FindAllInScene<TankPlayer>())
            if (p->IsMine && p->tank) {
                TargetTank = p->tank.get();
                if (TankCamera* rig = tankCamera.get()) rig->AddCameras(TargetTank->sceneObject());
                break;
            }
    }
    if (radar && TargetTank) radar->Player = TargetTank->sceneObject();
    Controls();
}

void TankController::Controls() {
    Tank* t = TargetTank.get();
    // A time scale of 0 drops all input, so the tank cannot fire, turn or change view while time
    // is stopped.
    if (!t || engine::Clock::scale == 0) return;
    engine::Vector2 move, aim;
    if (GameManager::Instance().MobileControls) {
        // The on-screen controls, which also answer to keys, mouse and gamepad by the same names.
        using In = controls::OnScreenInput;
        // Fire is passed on in every frame the button is held, while the view changes once per
        // press; with a held test the cameras would cycle every frame.
        if (In::ButtonHeld("Fire1")) t->FireWeapon();
        if (In::ButtonPressed("Fire2"))
            if (TankCamera* rig = tankCamera.get()) rig->SwitchCameras();
        move = {In::Axis("THorizontal"), In::Axis("TVertical")};
        aim = {In::Axis("TCamera X"), In::Axis("TCamera Y")};
    } else {
        using In = engine::Controls;
        if (In::ButtonHeld("Fire1")) t->FireWeapon();
        if (In::ButtonPressed("Fire2"))
            if (TankCamera* rig = tankCamera.get()) rig->SwitchCameras();
        if (In::KeyPressed(engine::KeyCode::Q) && t->weapon) t->weapon->SwitchWeapon();
        move = {In::Axis("THorizontal"), In::Axis("TVertical")};
        aim = {In::Axis("TMouse X"), In::Axis("TMouse Y")};
    }
    // Sent even when the axes are zero, so the tank also hears that the stick or keys were
    // released.
    t->Move(move);
    t->Aim(aim);
}

// ---------------------------------------------------------------- GameManagerT

void GameManagerT::Describe(engine::Describer<GameManagerT>& d) {
    d.Field("TankControl", &GameManagerT::TankControl).Field("HUD", &GameManagerT::HUD);
}

// The clock is set running again here because its scale is global and may still be 0 from a pause.
// The registry entry set here is what kill scoring and the menu's Continue start from.
void GameManagerT::OnFirstFrame() {
    engine::Clock::scale = 1;
    engine::App::frameRateTarget = kTargetFrameRate;
    TankGame::TankGameManager = this;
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

void GameMainmenu::OnFirstFrame() {
    engine::Clock::scale = 1;
    // The pointer is released so that the menu buttons can be clicked.
    weapons::CursorLock::SetLocked(false);
}

void GameMainmenu::BackToMainmenu() { engine::Scenes::Load("Menu"); }

void GameMainmenu::Play() { engine::Scenes::Load("Battlefield"); }

// Resumes only if the manager, its controller and a target tank all exist; otherwise it loads the
// battlefield afresh. Every path ends with the clock at 1, since Controls ignores input while it
// is 0.
void GameMainmenu::Continue() {
    GameManagerT* gm = TankGame::TankGameManager.get();
    TankController* tc = gm ? gm->TankControl.get() : nullptr;
    if (!tc || !tc->TargetTank) {
        engine::Scenes::Load("Battlefield");
    } else if (TankHUDT* hud = gm->HUD.get()) {
        hud->ShowMenu(false);
    }
    engine::Clock::scale = 1;
}

void GameMainmenu::GameOver() {
    engine::Clock::scale = 1;
    engine::Scenes::Load("GameOver");
}

void GameMainmenu::ExitGame() { engine::App::Quit(); }

// ---------------------------------------------------------------- GameOverScore

void GameOverScore::Describe(engine::Describer<GameOverScore>& d) { d.Field("ScoreText", &GameOverScore::ScoreText); }

void GameOverScore::OnFrame() {
    if (engine::Text* t = ScoreText.get()) t->text = std::to_string(TankGame::PlayerScore);
}

}  // namespace triad
