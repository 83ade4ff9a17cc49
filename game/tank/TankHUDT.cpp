/*
 * Shows the player tank's state on screen and runs the swipe step of the tank tutorial. TankHUDT
 * copies ammunition, health and score into its texts each frame, going through the controller to
 * the tank. ReloadingTankMissile is driven by reload events instead and finds its indicator
 * through Static. CheckSwipe waits for a drag on its pad, then marks the step done and brings in
 * the fire button, its hint and the enemy tank on a timed sequence.
 */
#include "game/tank/TankHUDT.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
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
        .Field("GameMenu", &TankHUDT::GameMenu);
    d.Op("ShowMenu", &TankHUDT::ShowMenu);
}

void TankHUDT::ShowMenu(bool active) {
    engine::GameObject* menu = GameMenu.get();
    // Without a menu object the pointer lock is left as it is, too.
    if (!menu) return;
    menu->SetActive(active);
    // The pointer is held only for mouse aiming: with the on-screen controls (and for the pause
    // and result popups) it must stay free to press buttons.
    weapons::CursorLock::SetLocked(!active && !GameManager::Instance().MobileControls);
}

void TankHUDT::Start() {
    // Hidden directly, because ShowMenu(false) would also lock the pointer when the on-screen
    // controls are off.
    if (engine::GameObject* menu = GameMenu.get()) menu->SetActive(false);
    // The member has the same name as the class and hides it here, hence the triad:: prefix.
    TankController = tank::FindInScene<triad::TankController>();
}

void TankHUDT::Update() {
    triad::TankController* tc = TankController.get();
    Tank* t = tc ? tc->TargetTank.get() : nullptr;
    // While there is no tank the texts keep their last values.
    if (!t) return;
    if (engine::Text* ammo = AmmoText.get(); ammo && t->weapon)
        if (weapons::WeaponLauncher* w = t->weapon->Current()) {
            if (w->Reloading)
                ammo->text = std::to_string(int(std::floor((1 - w->ReloadingProcess) * 100))) + "%";
            else
                ammo->text = std::to_string(w->Ammo);
        }
    if (engine::Text* hp = HPText.get()) hp->text = std::to_string(t->HP);
    if (engine::Text* score = ScoreText.get()) score->text = std::to_string(TankGame::PlayerScore);
}

// ---------------------------------------------------------------- ReloadingTankMissile

void ReloadingTankMissile::Describe(engine::Describer<ReloadingTankMissile>& d) {
    d.Field("filling", &ReloadingTankMissile::filling).Field("loadingText", &ReloadingTankMissile::loadingText);
}

// OnReload does nothing until this is set.
void ReloadingTankMissile::Awake() { Static = this; }

void ReloadingTankMissile::OnReload(weapons::WeaponLauncher& launcher, weapons::ReloadPhase phase) {
    ReloadingTankMissile* r = Static.get();
    // Launchers on other layers report reloads as well; only those on the player's weapon layer
    // may move this gauge.
    if (!r || launcher.gameObject()->layer() != kPlayerWeaponLayer) return;
    auto fill = [r](float amount) {
        if (engine::GameObject* f = r->filling.get())
            if (auto* img = f->GetComponent<engine::Image>()) img->fillAmount = amount;
    };
    switch (phase) {
        case weapons::ReloadPhase::Started:
            // The loading text means that the weapon is empty. A reload begun with rounds left
            // moves only the gauge.
            if (launcher.Ammo < 1)
                if (engine::GameObject* t = r->loadingText.get()) t->SetActive(true);
            // The gauge fills as the process falls: 1 gives an empty gauge, 0.75 a quarter.
            fill(1 - launcher.ReloadingProcess);
            break;
        case weapons::ReloadPhase::Progress:
            fill(1 - launcher.ReloadingProcess);
            break;
        case weapons::ReloadPhase::Finished:
            // Set to full outright, since the last progress event need not have reached it. The
            // text is hidden whether or not this reload had shown it.
            fill(1);
            if (engine::GameObject* t = r->loadingText.get()) t->SetActive(false);
            break;
    }
}

// ---------------------------------------------------------------- CheckSwipe

void CheckSwipe::Start() {
    once = false;
    swiped = false;
}

void CheckSwipe::OnDrag(engine::PointerEventData&) {
    GameManager& gm = GameManager::Instance();
    // A drag counts only in level 1 while the stored tutorial value is still 0.
    if (ProgressPrefs::GetTankTutorial() != 0 || ProgressPrefs::GetTankCurrentLevelNumber() != 1) return;
    // This flag belongs to the pad and isSwipe to the game manager; Update needs both.
    swiped = true;
    if (!gm.isSwipe) gm.isSwipe = true;
}

void CheckSwipe::Update() {
    // isSwipe stays set for the rest of the run; the step belongs to a swipe on this pad in this
    // level's tutorial. (Else any later tank level, or the next tutorial visit before its drive
    // step, would run the swipe step at once, in a scene whose tutorial is not at that step.)
    if (!GameManager::Instance().isSwipe || !swiped || once) return;
    // Set before the steps run, so later frames cannot repeat them or start a second FireStep.
    once = true;
    tank::Step(this, "marking the swipe done", [] { TankTutorial::Static->fillings[1]->SetActive(true); });
    tank::Step(this, "hiding the swipe hint", [] { TankTutorial::Static->texts[2]->SetActive(false); });
    tank::Step(this, "hiding the swipe pointer", [] { GamePlayScript::Static->tutorials[1]->SetActive(false); });
    // The button cannot be pressed from here until FireStep releases it, about 2.5 seconds later.
    tank::Step(this, "holding the fire button", [] {
        if (auto* b = GamePlayScript::Static->controls[2]->GetComponent<engine::Button>()) b->interactable = false;
    });
    StartCoroutine(FireStep());
}

// Spreads the fire lesson over time: the button appears after 1.5 seconds, and one second later
// come its hint, its release and the enemy tank. The animation therefore plays before the button
// can be pressed.
engine::Routine CheckSwipe::FireStep() {
    co_await engine::WaitForSeconds{1.5f};
    tank::Step(this, "showing the fire button", [] {
        engine::GameObject& fire = *GamePlayScript::Static->controls[2];
        fire.SetActive(true);
        // The animator is optional; without one the button simply appears.
        if (auto* a = fire.GetComponent<engine::Animator>()) a->SetEnabled(true);
    });
    co_await engine::WaitForSeconds{1};
    tank::Step(this, "showing the fire hint", [] { TankTutorial::Static->texts[3]->SetActive(true); });
    tank::Step(this, "releasing the fire button", [] {
        if (auto* b = GamePlayScript::Static->controls[2]->GetComponent<engine::Button>()) b->interactable = true;
    });
    // Comes last, so the target appears once the player is able to fire at it.
    tank::Step(this, "showing the target tank", [] { TankTutorial::Static->enemyTank->SetActive(true); });
}

}  // namespace triad
