#pragma once
// The sniper win: once the kill counter reaches the current sniper level's quota the outcome is
// frozen (shared `win`, touch blocker, invincible player) and the gameplay controller's LevelWin
// follows 4 s of game time later, unless the level was lost in between.

#include <array>

#include "engine/core/Behaviour.h"

namespace triad {

class SniperLevelCompletion : public engine::Behaviour {
    TRIAD_COMPONENT(SniperLevelCompletion, engine::Behaviour)

public:
    static void Describe(engine::Describer<SniperLevelCompletion>& d);

    /// Kills needed on sniper levels 1 to 5 (GameManager `Enemy` >=); other levels never win.
    static constexpr std::array<int, 5> kQuota{4, 7, 7, 9, 8};
    /// Game seconds between the decision and LevelWin.
    static constexpr float kWinDelay = 4;

    /// Every frame: decides the win when the quota of the chosen sniper level is reached, the
    /// win is not decided yet and the level is not lost.
    void CheckForLevelWin();
    /// The deferred end of the win: LevelWin, unless the level was lost meanwhile.
    void GameWin();

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool gameWin = false;  ///< the win has been decided
};

}  // namespace triad
