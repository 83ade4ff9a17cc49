#pragma once
// The sniper level-1 opening cut scene as a short timeline: its shots one after another, each
// for its own game seconds, then a natural end that the scene data binds to the level script's
// StartGame (the skip button calls the same). The clock stands while the story dialog covers
// the cut scene, so the player who reads the briefing still sees the whole film. A shot may
// chase a round in flight with the bullet chase camera (CameraFollow, which slows time while a
// "Bullet" flies): a film never leaves the game in slow motion when a shot or the film ends.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Codec.h"
#include "engine/ui/Button.h"

namespace triad {

/// One shot of the cut scene: the object shown and how long, in game seconds.
struct CutSceneShot {
    engine::Ref<engine::SceneObject> shot;
    float seconds = 0;

    static void Describe(engine::Describer<CutSceneShot>& d);
};

class SniperCutScene : public engine::Behaviour {
    TRIAD_COMPONENT(SniperCutScene, engine::Behaviour)

public:
    static void Describe(engine::Describer<SniperCutScene>& d);

    std::vector<CutSceneShot> shots;             ///< played in order, the first when enabled
    engine::Ref<engine::SceneObject> holdWhile;  ///< while shown (the story dialog), the clock stands
    std::vector<engine::Binding> onFirstStart;   ///< run the first time it is switched on (the story)
    std::vector<engine::Binding> onStart;        ///< run each time it is switched on (the skip button)
    std::vector<engine::Binding> onEnd;          ///< run once when the last shot has played
    /// The skip button: while it shows (and nothing holds the film) the focus ring is on it, and
    /// Escape, Return, Space and the pad's A press it.
    engine::Ref<engine::Button> skip;

    /// Index of the shot on screen; shots.size() once the cut scene has ended.
    int currentShot() const { return shot_; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void Show(int index, bool on);

    int shot_ = 0;
    float clock_ = 0;       ///< game seconds into the current shot
    bool ended_ = false;    ///< the natural end has run
    bool started_ = false;  ///< switched on before
};

/// A film's round: flies along its own forward at `speed` metres per game second, from where
/// it was placed each time it is switched on.
class FlyForward : public engine::Behaviour {
    TRIAD_COMPONENT(FlyForward, engine::Behaviour)

public:
    static void Describe(engine::Describer<FlyForward>& d);

    float speed = 10;  ///< metres per game second

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    engine::Vector3 start_{0, 0, 0};  ///< local position as placed
};

}  // namespace triad
