#pragma once
// The tips on a loading panel: one at random, replaced by a random one (possibly the same) every
// 4 s of game time for as long as the panel is active.

#include "engine/core/Behaviour.h"

namespace triad {

class LoadingFactsText : public engine::Behaviour {
    TRIAD_COMPONENT(LoadingFactsText, engine::Behaviour)

public:
    static void Describe(engine::Describer<LoadingFactsText>& d);

    engine::Array<engine::Ref<engine::SceneObject>> texts;  ///< the tip texts
    int rand = 0;                                           ///< index of the tip last picked

    /// Hides every tip, shows a random one, waits 4 s, picks again and starts itself anew.
    engine::Routine StartRoutine();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }

private:
    void ShowPicked();
};

}  // namespace triad
