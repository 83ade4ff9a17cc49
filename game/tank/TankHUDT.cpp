#include "game/tank/TankHUDT.h"

#include <cctype>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/ProgressPrefs.h"
#include "game/tank/Tank.h"
#include "game/tank/TankController.h"
#include "game/tank/TankTutorial.h"
#include "game/tank/TankUtil.h"
#include "packages/weapons/CursorLock.h"

namespace triad {

// ---------------------------------------------------------------- TankHUDT

void TankHUDT::Describe(engine::Describer<TankHUDT>& d) {
    d.Field("TankController", &TankHUDT::TankController)
        .Field("HPText", &TankHUDT::HPText)
        .Field("AmmoText", &TankHUDT::AmmoText)
        .Field("ScoreText", &TankHUDT::ScoreText)
        .Field("WeaponText", &TankHUDT::WeaponText)
        .Field("GameMenu", &TankHUDT::GameMenu);
    d.Op("ShowMenu", &TankHUDT::ShowMenu);
}

void TankHUDT::ShowMenu(bool active) {
    engine::SceneObject* menu = GameMenu.get();
    if (!menu) return;
    menu->Activate(active);
    // The pointer is held only for mouse aiming: with the on-screen controls (and for the pause
    // and result popups) it must stay free to press buttons.
    weapons::CursorLock::SetLocked(!active && !GameManager::Instance().MobileControls);
}

void TankHUDT::OnFirstFrame() {
    if (engine::SceneObject* menu = GameMenu.get()) menu->Activate(false);
    TankController = tank::FindInScene<triad::TankController>();
}

void TankHUDT::OnFrame() {
    triad::TankController* tc = TankController.get();
    Tank* t = tc ? tc->TargetTank.get() : nullptr;
    if (!t) return;
    weapons::WeaponLauncher* w = t->weapon ? t->weapon->Current() : nullptr;
    if (engine::Text* ammo = AmmoText.get(); ammo && w) {
        if (w->Reloading) ammo->text = std::to_string(int(std::floor((1 - w->ReloadingProcess) * 100))) + "%";
        else ammo->text = std::to_string(w->Ammo);
    }
    // The launcher's own name says which weapon the fire button and the ammo count are for.
    if (engine::Text* weapon = WeaponText.get(); weapon && w) {
        std::string name = w->sceneObject()->name();
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        weapon->text = name;
    }
    if (engine::Text* hp = HPText.get()) hp->text = std::to_string(t->HP);
    if (engine::Text* score = ScoreText.get()) score->text = std::to_string(TankGame::PlayerScore);
}

// ---------------------------------------------------------------- ReloadingTankMissile

void ReloadingTankMissile::Describe(engine::Describer<ReloadingTankMissile>& d) {
    d.Field("filling", &ReloadingTankMissile::filling).Field("loadingText", &ReloadingTankMissile::loadingText);
}

void ReloadingTankMissile::OnCreate() { Static = this; }

void ReloadingTankMissile::OnReload(weapons::WeaponLauncher& launcher, weapons::ReloadPhase phase) {
    ReloadingTankMissile* r = Static.get();
    if (!r || launcher.sceneObject()->layer() != kPlayerWeaponLayer) return;
    auto fill = [r](float amount) {
        if (engine::SceneObject* f = r->filling.get())
            if (auto* img = f->Get<engine::Image>()) img->fillAmount = amount;
    };
    switch (phase) {
        case weapons::ReloadPhase::Started:
            if (launcher.Ammo < 1)
                if (engine::SceneObject* t = r->loadingText.get()) t->Activate(true);
            fill(1 - launcher.ReloadingProcess);
            break;
        case weapons::ReloadPhase::Progress: fill(1 - launcher.ReloadingProcess); break;
        case weapons::ReloadPhase::Finished:
            fill(1);
            if (engine::SceneObject* t = r->loadingText.get()) t->Activate(false);
            break;
    }
}

// ---------------------------------------------------------------- CheckSwipe

void CheckSwipe::OnFirstFrame() {
    once = false;
    swiped = false;
}

void CheckSwipe::OnDrag(engine::PointerEvent&) { MarkSwiped(); }

void CheckSwipe::MarkSwiped() {
    GameManager& gm = GameManager::Instance();
    if (ProgressPrefs::GetTankTutorial() != 0 || ProgressPrefs::GetTankCurrentLevelNumber() != 1) return;
    swiped = true;
    if (!gm.isSwipe) gm.isSwipe = true;
}

void CheckSwipe::OnFrame() {
    // The turret turned by the look keys, a stick or the mouse does the step as a swipe on the pad
    // does: else a player without a touch screen could never finish the tutorial.
    if (!swiped) {
        using In = engine::Controls;
        for (const char* axis : {"TCamera X", "TCamera Y"})
            if (In::HasAxis(axis) && std::fabs(In::Axis(axis)) > kTurnedAxis) MarkSwiped();
    }
    // isSwipe stays set for the rest of the run; the step belongs to a swipe on this pad in this
    // level's tutorial. (Else any later tank level, or the next tutorial visit before its drive
    // step, would run the swipe step at once, in a scene whose tutorial is not at that step.)
    if (!GameManager::Instance().isSwipe || !swiped || once) return;
    once = true;
    tank::Step(this, "marking the swipe done", [] { TankTutorial::Static->fillings[1]->Activate(true); });
    tank::Step(this, "hiding the swipe hint", [] { TankTutorial::Static->texts[2]->Activate(false); });
    tank::Step(this, "hiding the swipe pointer", [] { GamePlayScript::Static->tutorials[1]->Activate(false); });
    tank::Step(this, "holding the fire button", [] {
        if (auto* b = GamePlayScript::Static->controls[2]->Get<engine::Button>()) b->interactable = false;
    });
    StartSequence(FireStep());
}

engine::Routine CheckSwipe::FireStep() {
    co_await engine::Wait{1.5f};
    tank::Step(this, "showing the fire button", [] {
        engine::SceneObject& fire = *GamePlayScript::Static->controls[2];
        fire.Activate(true);
        if (auto* a = fire.Get<engine::Animator>()) a->SetEnabled(true);
    });
    co_await engine::Wait{1};
    tank::Step(this, "showing the fire hint", [] { TankTutorial::Static->texts[3]->Activate(true); });
    tank::Step(this, "releasing the fire button", [] {
        if (auto* b = GamePlayScript::Static->controls[2]->Get<engine::Button>()) b->interactable = true;
    });
    tank::Step(this, "showing the target tank", [] { TankTutorial::Static->enemyTank->Activate(true); });
}

}  // namespace triad
