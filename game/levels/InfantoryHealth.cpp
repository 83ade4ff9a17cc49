/*
 * Decides whether an infantry mission is won or lost by polling the player's health and the kill
 * count every frame. The two components meet in GameManager: on levels 1 to 4 a win is not
 * declared once gm.gameover is set, and a loss is not declared once gm.win is set. Each verdict
 * reaches GamePlayScript after a delay, and GameLose and GameWin check the opposite flag again
 * before passing it on.
 */
#include "game/levels/InfantoryHealth.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/ProgressPrefs.h"

namespace triad {

engine::Ref<InfantoryHealthController> InfantoryHealthController::Static;

void InfantoryHealthController::Describe(engine::Describer<InfantoryHealthController>& d) {
    d.Field("player", &InfantoryHealthController::player)
        .Field("fillingImage", &InfantoryHealthController::fillingImage)
        .Field("increaseHealth", &InfantoryHealthController::increaseHealth)
        .Field("playerHealth", &InfantoryHealthController::playerHealth)
        .Field("once", &InfantoryHealthController::once)
        .Field("isPlusEnable", &InfantoryHealthController::isPlusEnable)
        .Op("GameLose", &InfantoryHealthController::GameLose);
}

void InfantoryHealthController::OnFirstFrame() {
    Static = this;
    isPlusEnable = false;
    step_(this, "the health bar", [&] { filling = fillingImage->Get<engine::Image>(); });
    if (!player) player = engine::SceneObject::FindByTag("Player");
    step_(this, "the player's health", [&] {
        playerHealth = player->FindInChildren<shooter::Health>(true);
        if (!playerHealth) throw engine::MissingReference(player->Path() + " has no Health");
    });
    step_(this, "colouring the bar", [&] { filling->color = kGreen; });
}

// isPlusEnable changes before the guarded step, so a missing button is not tried again each frame.
// Switching off also restores the scale to 1, since the disabled animator may have left the button
// at another size.
void InfantoryHealthController::SetPlus(bool on) {
    isPlusEnable = on;
    step_(this, "the extra-health button", [&] {
        if (auto* b = increaseHealth->Get<engine::Button>()) b->interactable = on;
        if (auto* a = increaseHealth->Get<engine::Animator>()) a->SetEnabled(on);
        if (!on) increaseHealth->transform()->SetLocalScale({1, 1, 1});
    });
}

void InfantoryHealthController::OnFrame() {
    GameManager& gm = GameManager::Instance();
    shooter::Health& health = *playerHealth;
    engine::Image& bar = *filling;
    float h = health.currentHealth;
    // Health of 45 out of 100 fills the bar to 0.45, while 0.8 already counts as dead and empties
    // it. once keeps the loss from being scheduled again on the following frames.
    if (h > 1) {
        bar.fillAmount = h / health.maxHealth;
    } else if (!once && !gm.win) {
        once = true;
        bar.fillAmount = 0;
        gm.gameover = true;
        step_(this, "the touch blocker", [] { GamePlayScript::Static->ZeroAlphaImage->Activate(true); });
        CallLater("GameLose", 3);
    }
    float f = bar.fillAmount;
    // isPlusEnable makes SetPlus run just when the fill crosses one half; at exactly 0.5 the
    // button stays as it is. A fill of 0.45 gives an active button and a yellow bar, 0.25 a red
    // bar.
    if (f < 0.5f && !isPlusEnable) SetPlus(true);
    else if (f > 0.5f && isPlusEnable) SetPlus(false);
    // Colour only moves towards red; a health restore paints it green again.
    if (f > 0.3f && f < 0.6f) bar.color = kYellow;
    else if (f < 0.3f) bar.color = kRed;
}

void InfantoryHealthController::GameLose() {
    if (!GameManager::Instance().win) GamePlayScript::Static->LevelFail();
}

// ---------------------------------------------------------------- level completion

void InfantoryLevelCompletion::Describe(engine::Describer<InfantoryLevelCompletion>& d) {
    d.Field("bombPoints", &InfantoryLevelCompletion::bombPoints)
        .Field("plantBombText", &InfantoryLevelCompletion::plantBombText)
        .Field("gameWin", &InfantoryLevelCompletion::gameWin)
        .Op("SetBomb", &InfantoryLevelCompletion::SetBomb)
        .Op("GameWin", &InfantoryLevelCompletion::GameWin);
}

void InfantoryLevelCompletion::OnFirstFrame() { gameWin = false; }

void InfantoryLevelCompletion::OnFrame() { CheckForLevelWin(); }

void InfantoryLevelCompletion::MakePlayerInvincible() {
    step_(this, "making the player invincible", [] {
        engine::SceneObject* p = LevelPlayer();
        if (!p) throw engine::MissingReference("Game_Controller.Static.player is not set");
        if (auto* h = p->FindInChildren<shooter::Health>(true)) h->invincible = true;
    });
}

void InfantoryLevelCompletion::CheckForLevelWin() {
    GameManager& gm = GameManager::Instance();
    int level = ProgressPrefs::GetInfantoryCurrentLevelNumber();
    int kills = gm.Enemy;
    static constexpr int kQuota[] = {10, 12, 14, 16};
    // The range test comes first because it protects the index: level 3 reads kQuota[2], so 14
    // kills win it. The comparison is >= since several kills may be counted between two checks.
    bool quota = level >= 1 && level <= 4 && kills >= kQuota[level - 1];
    if (!gameWin && !gm.gameover && quota) {
        // Without this latch every later frame would schedule another GameWin.
        gameWin = true;
        // Set 4 s ahead of LevelWin, so that InfantoryHealthController cannot declare a loss
        // during the wait.
        gm.win = true;
        step_(this, "the touch blocker", [] { GamePlayScript::Static->ZeroAlphaImage->Activate(true); });
        MakePlayerInvincible();
        CallLater("GameWin", 4);
    } else if (level == 5 && kills >= 16 && !gameWin) {
        // gm.win stays unset here, because 16 kills on level 5 start the bomb phase and do not end
        // the mission.
        gameWin = true;
        MakePlayerInvincible();
        SetBomb();
    }
}

void InfantoryLevelCompletion::GameWin() {
    if (!GameManager::Instance().gameover) GamePlayScript::Static->LevelWin();
}

void InfantoryLevelCompletion::SetBomb() {
    step_(this, "the fade-in", [] { FadeScript::Static->FadeOut(); });
    step_(this, "the bomb sites", [&] { bombPoints->Activate(true); });
    step_(this, "the bomb-planting text", [&] { plantBombText->Activate(true); });
}

}  // namespace triad
