/*
 * Polls the kill counter each frame and settles the win in two stages, CheckForLevelWin at once
 * and GameWin after a delay. The gameover flag is tested in both, since a loss can fall between
 * them.
 */
#include "game/sniper/SniperLevelCompletion.h"

#include "engine/core/Runtime.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/ProgressPrefs.h"
#include "game/sniper/SniperLinks.h"
#include "packages/shooter/Health.h"

namespace triad {

void SniperLevelCompletion::Describe(engine::Describer<SniperLevelCompletion>& d) {
    d.Op("CheckForLevelWin", &SniperLevelCompletion::CheckForLevelWin).Op("GameWin", &SniperLevelCompletion::GameWin);
}

void SniperLevelCompletion::OnFirstFrame() { gameWin = false; }

void SniperLevelCompletion::OnFrame() { CheckForLevelWin(); }

void SniperLevelCompletion::CheckForLevelWin() {
    int level = ProgressPrefs::GetSniperCurrentLevelNumber();
    if (level < 1 || level > int(kQuota.size())) return;
    GameManager& gm = GameManager::Instance();
    // Levels count from 1 and the array from 0: level 4 reads kQuota[3], so the ninth kill decides
    // it.
    if (gm.Enemy < kQuota[std::size_t(level - 1)] || gameWin || gm.gameover) return;

    // Set at once so the next frame cannot queue a second GameWin; gm.win also makes
    // SL5Script::LevelFail return early during the delay.
    gameWin = true;
    gm.win = true;
    Step("showing the touch blocker", [] { GamePlayScript::Static->ZeroAlphaImage->Activate(true); });
    Step("making the player invincible", [] {
        engine::SceneObject& player = Player();
        auto* health = player.Get<shooter::Health>();
        if (!health) throw engine::MissingReference("the player " + player.Path() + " has no Health");
        health->invincible = true;
    });
    CallLater("GameWin", kWinDelay);
}

void SniperLevelCompletion::GameWin() {
    if (GameManager::Instance().gameover) return;
    Step("winning the level", [] { GamePlayScript::Static->LevelWin(); });
}

}  // namespace triad
