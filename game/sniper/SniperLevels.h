#pragma once
// The scripted sniper levels: level 1's opening cut scene and one-time tutorial hint, and level
// 5's three waves tied to the kill counter with the trigger zones that lead the player to the
// sniping point. Each sits in its level's content, so it runs only when that level is played.

#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/Codec.h"

namespace engine {
class Collider;
}

namespace triad {

/// Which level-5 trigger zone an SL5Collider is.
enum class CollideType : int { None = 0, Collider1 = 1, Collider2 = 2 };

}  // namespace triad

template <>
struct engine::EnumNames<triad::CollideType> {
    static constexpr std::array<const char*, 3> values{"None", "Collider1", "Collider2"};
};

namespace triad {

/// Sniper level 1: the opening cut scene, then play.
class SL1Script : public engine::Behaviour {
    TRIAD_COMPONENT(SL1Script, engine::Behaviour)

public:
    static void Describe(engine::Describer<SL1Script>& d);

    engine::Ref<engine::SceneObject> enemies;   ///< the level's enemy group, on when play starts
    engine::Ref<engine::SceneObject> cutScene;  ///< the opening cut scene

    /// The live instance; set on its first frame.
    static engine::Ref<SL1Script> Static;

    /// HUD canvas off, main camera rig and player off, the cut scene on. Also run when the
    /// level-1 story dialog is confirmed.
    void StartCutScene();
    /// Play begins (the cut scene's end and its skip button call it): HUD on, fade-in, cut
    /// scene off, player, camera rig and enemies on, shared `tag` set.
    void StartGame();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// Sniper level 5: the waves. The second comes when the kill counter is exactly 4, the third
/// when it is exactly 7; each release switches the previous wave's group off, living enemies
/// and all.
class SL5Script : public engine::Behaviour {
    TRIAD_COMPONENT(SL5Script, engine::Behaviour)

public:
    static void Describe(engine::Describer<SL5Script>& d);

    engine::Ref<engine::SceneObject> enemies1;       ///< first wave (a trigger zone releases it)
    engine::Ref<engine::SceneObject> enemies2;       ///< second wave
    engine::Ref<engine::SceneObject> enemies3;       ///< third wave
    engine::Ref<engine::SceneObject> text1;          ///< first instruction, shown from the start
    engine::Ref<engine::SceneObject> text2;          ///< second instruction, at the sniping point
    engine::Ref<engine::SceneObject> snippingPoint;  ///< the sniping-point zone, on with the second wave
    engine::Ref<engine::SceneObject> followArrow;    ///< the arrow to the sniping point
    engine::Ref<engine::SceneObject> joystick;       ///< kept for the scene data, never used

    /// The live instance; set on its first frame.
    static engine::Ref<SL5Script> Static;

    /// The player reached the sniping point: arrow off, second instruction on.
    void SetSnippingPosition();
    /// The scene's defeat call: LevelFail unless the level is already won.
    void LevelFail();

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool onetime = false;  ///< the second wave is out
    bool twotime = false;  ///< the third wave is out
};

/// A level-5 trigger zone; fires once, for the object tagged "Player" only.
class SL5Collider : public engine::Behaviour {
    TRIAD_COMPONENT(SL5Collider, engine::Behaviour)

public:
    static void Describe(engine::Describer<SL5Collider>& d);

    CollideType collide = CollideType::None;  ///< which zone this is

    void OnFirstFrame() override;
    void OnTriggerBegin(engine::Collider& other) override;
    bool WantsUpdates() const override { return false; }

private:
    bool once = false;  ///< the zone has fired
};

/// The sniper tutorial hint: pops up once per run when sniper level 1 is in play (shared `tag`)
/// and stays about 6 s.
class SniperTutorial : public engine::Behaviour {
    TRIAD_COMPONENT(SniperTutorial, engine::Behaviour)

public:
    static void Describe(engine::Describer<SniperTutorial>& d);

    /// Shrinks the hint away in 0.1 s after 6 s (the pop-up tween's completion).
    void ScaleZero();

    void OnFrame() override;
};

}  // namespace triad
