/*
 * Tracks tank health and kills and turns them into the level's outcome. TankHealthController draws
 * the player's health and starts the loss when the target tank is gone; TankIsDead counts the
 * player's kills, which TankLevelCompletion compares with the level's quota. The win and gameover
 * flags in GameManager are shared by both sides: each checks the other's flag before setting its
 * own, then waits a delay and ends the level through tank::EndLevel. The first kill of the
 * tutorial also starts the sequence that opens normal play.
 */
#include "game/tank/TankHealth.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/ProgressPrefs.h"
#include "game/tank/Spawning.h"
#include "game/tank/Tank.h"
#include "game/tank/TankController.h"
#include "game/tank/TankTutorial.h"
#include "game/tank/TankUtil.h"

namespace triad {

namespace {
constexpr float kLoseDelay = 3;
constexpr float kWinDelay = 4;
// These limits are fractions of full health, compared with the bar's fill from 0 to 1.
constexpr float kOfferBelow = 0.5f;
constexpr float kRedBelow = 0.3f;
constexpr float kYellowBelow = 0.6f;
}  // namespace

// ---------------------------------------------------------------- TankHealthController

void TankHealthController::Describe(engine::Describer<TankHealthController>& d) {
    d.Field("TankController", &TankHealthController::TankController)
        .Field("currentHealth", &TankHealthController::currentHealth, engine::Range::AtLeast(0))
        .Field("maxhealth", &TankHealthController::maxhealth, engine::Range::Above(0))
        .Field("increaseHealth", &TankHealthController::increaseHealth);
    d.Op("ZeroHealth", &TankHealthController::ZeroHealth).Op("GameLose", &TankHealthController::GameLose);
}

void TankHealthController::OnFirstFrame() {
    Static = this;
    once = false;
    isPlusEnable = false;
    if (engine::Image* img = image()) img->color = engine::Color::green();
}

// Empties only the picture; the tank's hit points are untouched, and OnFrame refills the bar while
// the tank still has some.
void TankHealthController::ZeroHealth() {
    if (engine::Image* img = image()) img->fillAmount = 0;
}

// Button and animation switch together. The scale is reset when the offer is withdrawn because a
// stopped animation can leave the button at whatever size it had reached.
void TankHealthController::Offer(bool show) {
    isPlusEnable = show;
    tank::Step(this, "switching the health offer", [&] {
        engine::SceneObject& button = *increaseHealth;
        if (auto* b = button.Get<engine::Button>()) b->interactable = show;
        if (auto* a = button.Get<engine::Animator>()) a->SetEnabled(show);
        if (!show) button.transform()->SetLocalScale({1, 1, 1});
    });
}

void TankHealthController::OnFrame() {
    engine::Image* img = image();
    if (!img) return;
    triad::TankController& tc = *TankController;  // expected in the scene data
    Tank* t = tc.TargetTank.get();
    GameManager& gm = GameManager::Instance();
    // An empty reference means the tank is gone, and once makes the loss start a single time. A
    // tank that still exists with no hit points matches neither branch, so the loss waits until
    // the object itself is gone.
    if (!t) {
        if (!once) {
            once = true;
            img->fillAmount = 0;
            // A level already won stays won: the first outcome decided is the level's.
            if (!gm.win) {
                gm.gameover = true;
                tank::Step(this, "blocking touches", [] { GamePlayScript::Static->ZeroAlphaImage->Activate(true); });
                CallLater("GameLose", kLoseDelay);
            }
        }
    } else if (t->HP > 0) {
        // Stored as a fraction: 45 hit points with a maxhealth of 90 give 0.5.
        currentHealth = float(t->HP) / maxhealth;
        img->fillAmount = currentHealth;
    }
    const float fill = img->fillAmount;
    // isPlusEnable remembers the current state, so Offer runs only when the fill crosses the
    // limit. At exactly 0.5 neither test holds and the offer stays as it is.
    if (fill < kOfferBelow && !isPlusEnable) Offer(true);
    else if (fill > kOfferBelow && isPlusEnable) Offer(false);
    // For example, a fill of 0.4 turns the bar yellow and 0.2 turns it red.
    if (fill > kRedBelow && fill < kYellowBelow) img->color = engine::Color::yellow();
    else if (fill < kRedBelow) img->color = engine::Color::red();
}

// Win is tested again because the flag may have changed during the delay.
void TankHealthController::GameLose() {
    if (!GameManager::Instance().win) tank::EndLevel(false);
}

// ---------------------------------------------------------------- TankIsDead

void TankIsDead::Describe(engine::Describer<TankIsDead>& d) {
    d.Field("ScorePlus", &TankIsDead::ScorePlus);
    d.Op("OnDead", &TankIsDead::OnDead);
}

// A kill counts only when the dead tank's last hit came from the player's tank object. Enemy is
// the count that CheckForLevelWin reads; ScorePlus only affects the score. Without a manager,
// controller or living player tank, nothing is credited.
void TankIsDead::OnDead() {
    Tank* dead = Get<Tank>();
    GameManagerT* gm = TankGame::TankGameManager.get();
    triad::TankController* tc = gm ? gm->TankControl.get() : nullptr;
    Tank* player = tc ? tc->TargetTank.get() : nullptr;
    if (!dead || !player) return;
    if (dead->LatestHit.get() == player->sceneObject()) {
        TankGame::PlayerScore += ScorePlus;
        GameManager::Instance().Enemy += 1;
    }
}

// ---------------------------------------------------------------- TankLevelCompletion

void TankLevelCompletion::Describe(engine::Describer<TankLevelCompletion>& d) {
    d.Op("GameWin", &TankLevelCompletion::GameWin).Op("CheckForLevelWin", &TankLevelCompletion::CheckForLevelWin);
}

// Kills needed per level: level 3 reads index 2 and gives 6. Levels outside 1 to 5 give 0, which
// the caller takes as no win by kills; the range test also keeps the index inside the table.
int TankLevelCompletion::Quota(int level) {
    static constexpr int kQuotas[] = {3, 4, 6, 8, 10};
    return level >= 1 && level <= 5 ? kQuotas[level - 1] : 0;
}

void TankLevelCompletion::OnFirstFrame() {
    gameWin = false;
    once = false;
}

void TankLevelCompletion::OnFrame() { CheckForLevelWin(); }

// Polled every frame, so both blocks need their latches. The tutorial kill stays in the count: on
// level 1 it is the first of the three needed.
void TankLevelCompletion::CheckForLevelWin() {
    GameManager& gm = GameManager::Instance();
    const int level = ProgressPrefs::GetTankCurrentLevelNumber();
    if (ProgressPrefs::GetTankTutorial() == 0 && level == 1 && gm.Enemy > 0 && !once) {
        once = true;
        // Saving the tutorial as done also makes the block's own condition false from the next
        // frame on, and stops CheckSwipe from counting further swipes.
        ProgressPrefs::SetTankTutorial(1);
        tank::Step(this, "marking the fire step done", [] { TankTutorial::Static->fillings[2]->Activate(true); });
        StartSequence(MoveToGamePlay());
    }
    const int quota = Quota(level);
    if (quota > 0 && gm.Enemy >= quota && !gameWin && !gm.gameover) {
        gameWin = true;
        // Set at once, not after the delay, so that losing the tank while GameWin is pending no
        // longer starts a loss.
        gm.win = true;
        tank::Step(this, "blocking touches", [] { GamePlayScript::Static->ZeroAlphaImage->Activate(true); });
        CallLater("GameWin", kWinDelay);
    }
}

void TankLevelCompletion::GameWin() {
    if (!GameManager::Instance().gameover) tank::EndLevel(true);
}

// Runs in two stages: after the first wait the tutorial closes and the normal controls and
// displays appear, and the spawner starts only after a further 6, giving the player time with the
// helping text. Each action is its own step with its own label, so a failure can be told apart by
// name.
engine::Routine TankLevelCompletion::MoveToGamePlay() {
    co_await engine::Wait{2};
    tank::Step(this, "fading in", [] { FadeScript::Static->FadeOut(); });
    tank::Step(this, "closing the tutorial", [] { GamePlayScript::Static->tutorial->Activate(false); });
    tank::Step(this, "showing the controls", [] {
        // Empty slots in the list are skipped.
        for (auto& c : GamePlayScript::Static->controls)
            if (c) c->Activate(true);
    });
    tank::Step(this, "showing the pause button", [] { GamePlayScript::Static->pause->Activate(true); });
    tank::Step(this, "showing the map", [] { GamePlayScript::Static->map->Activate(true); });
    tank::Step(this, "showing the kill counter", [] { GamePlayScript::Static->enemyCounter->Activate(true); });
    tank::Step(this, "showing the helping text", [] { TankTutorial::Static->helpingText->Activate(true); });
    co_await engine::Wait{6};
    tank::Step(this, "starting the spawner", [] {
        auto* s = TankTutorial::Static->enemySpawner->Get<EnemySpawner>();
        if (!s) throw engine::MissingReference("the tutorial's spawner object has no EnemySpawner");
        s->Enabled = true;
    });
}

// ---------------------------------------------------------------- EnemyTankHealthController

void EnemyTankHealthController::Describe(engine::Describer<EnemyTankHealthController>& d) {
    d.Field("filling", &EnemyTankHealthController::filling);
}

// Full health is whatever the tank has on this first frame, so hit points must be set before then
// for the bar to start full.
void EnemyTankHealthController::OnFirstFrame() {
    enemyTank = FindInParents<Tank>();
    if (Tank* t = enemyTank.get()) maxHealth = float(t->HP);
}

void EnemyTankHealthController::OnFrame() {
    Tank* t = enemyTank.get();
    // Skips the update without a living tank, and the maxHealth test keeps the division below from
    // using zero. With 200 at the start and 50 left, the fill is 0.25.
    if (!t || t->HP <= 0 || maxHealth <= 0) return;
    currentHealth = float(t->HP) / maxHealth;
    if (engine::Image* img = filling.get()) img->fillAmount = currentHealth;
}

}  // namespace triad
