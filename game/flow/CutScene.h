#pragma once
// The intro cut scene of a level: four timed shots (41 s of game time in all), each opened by a
// fade-in from black, with a skip button that shows at once for a player who has watched it to
// the end before ("CutScene" 1) and after 7 s otherwise. Its end, or the skip button, hands over
// to the level set-up (StartPlayer). Skipping does not stop the shots: the scene data removes the
// cut-scene object if it should vanish.

#include "engine/core/Behaviour.h"

namespace triad {

class CutScene : public engine::Behaviour {
    TRIAD_COMPONENT(CutScene, engine::Behaviour)

public:
    static void Describe(engine::Describer<CutScene>& d);

    engine::Array<engine::Ref<engine::SceneObject>> scenes;  ///< the four shots in playing order (0..3)
    engine::Ref<engine::SceneObject> swipeText;              ///< hint text shown from the third shot on
    engine::Ref<engine::SceneObject> Skip;                   ///< the skip button

    /// Hands over to the level set-up now (bound to the skip button).
    void SkipCutScene();
    /// Shows the skip button (run as a deferred call 7 s in, for a first viewing).
    void FirstTimeSkip();
    /// The shots: 6 s, 11 s, 6 s and 18 s of game time, each step fading in anew; the last one
    /// remembers "CutScene" 1 and starts play.
    engine::Routine StartScenes();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }

private:
    /// Hides shot `from` (when >= 0) and shows shot `to` (when >= 0), after a fade-in from black.
    void NextShot(int from, int to);
};

}  // namespace triad
