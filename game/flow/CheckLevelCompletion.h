#pragma once
// End-of-level hooks the scene data triggers: an end cut scene shown for 14 s that then wins the
// level (unless it was lost meanwhile), a plain defeat, and a black screen at once.

#include "engine/core/Behaviour.h"

namespace triad {

class CheckLevelCompletion : public engine::Behaviour {
    TRIAD_COMPONENT(CheckLevelCompletion, engine::Behaviour)

public:
    static void Describe(engine::Describer<CheckLevelCompletion>& d);

    engine::Ref<engine::SceneObject> cutScene;  ///< the end cut scene
    bool gameWin = false;                       ///< cleared on the first frame; nothing else uses it

    /// HUD off, the end cut scene on, GameWin 14 game seconds later.
    void SetCutScene();
    /// Unless the level is lost (`gameover`): overlay clear, cut scene hidden, HUD on, LevelWin.
    void GameWin();
    /// LevelFail, unless the level is won (`win`).
    void GameFail();
    /// The fade overlay fully opaque at once (no animation).
    void SetFade();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
