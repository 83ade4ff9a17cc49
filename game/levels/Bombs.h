#pragma once
// The demolition finale of infantry level 5: bomb sites planted by walking into them, the
// 59-second countdown to the final point, the closing sequence of three explosion scenes, and
// ambient explosions at random places.

#include <array>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelSupport.h"

namespace triad {

class BombSetup : public engine::Behaviour {
    TRIAD_COMPONENT(BombSetup, engine::Behaviour)

public:
    static void Describe(engine::Describer<BombSetup>& d);

    enum class CollideType { None = 0, Collider1 = 1, Collider2 = 2, Collider3 = 3, FinalPoint = 4 };
    CollideType collide = CollideType::None;
    engine::Ref<engine::SceneObject> bombPoint;       ///< the site's marker; destroyed when used
    engine::Ref<engine::SceneObject> bomb;            ///< the planted bomb, inactive until planted
    engine::Ref<engine::SceneObject> finalPointText;  ///< message sending the player to the final point
    engine::Ref<engine::SceneObject> finalPoint;      ///< the final point's trigger

    void OnFrame() override;
    void OnTriggerBegin(engine::Collider& other) override;

    bool once = false;
    bool detonerEnabled = false;

private:
    StepGuard step_;
};

class TimeHandler : public engine::Behaviour {
    TRIAD_COMPONENT(TimeHandler, engine::Behaviour)

public:
    static void Describe(engine::Describer<TimeHandler>& d);

    static engine::Ref<TimeHandler> Static;  ///< set on creation

    engine::Ref<engine::SceneObject> timerPopup;  ///< countdown panel with the countdown sound
    engine::Ref<engine::Text> timer;              ///< the countdown text
    bool startTime = false;                       ///< the countdown is running
    bool timeover = false;                        ///< the countdown has expired

    static constexpr float kSeconds = 59;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    float count = 0;  ///< s left

private:
    StepGuard step_;
};

class Blasts : public engine::Behaviour {
    TRIAD_COMPONENT(Blasts, engine::Behaviour)

public:
    static void Describe(engine::Describer<Blasts>& d);

    static engine::Ref<Blasts> Static;                       ///< set on its first frame
    engine::Array<engine::Ref<engine::SceneObject>> blasts;  ///< the explosion scenes, shown in turn

    /// Plays the explosion sound and starts the closing sequence (3 x 4 s, then win or fail).
    void Blast();
    void OnFirstFrame() override;

private:
    engine::Routine Closing();
    StepGuard step_;
};

class RandomBlast : public engine::Behaviour {
    TRIAD_COMPONENT(RandomBlast, engine::Behaviour)

public:
    static void Describe(engine::Describer<RandomBlast>& d);

    engine::Array<engine::Ref<engine::SceneObject>> positions;
    engine::Ref<engine::SceneObject> blast;  ///< explosion template
    float time = 2;                          ///< s between explosions

    void OnFirstFrame() override;

    int rand = 0;  ///< index of the last position used

private:
    engine::Routine Loop();
    StepGuard step_;
};

/// Shared by the final point and the expired countdown: the gameplay screen, map, main camera and
/// player go away and the closing sequence starts.
void StartDetonation(StepGuard& step, const engine::Component* owner);

}  // namespace triad

template <>
struct engine::EnumNames<triad::BombSetup::CollideType> {
    static constexpr std::array<std::string_view, 5> values{"None", "Collider1", "Collider2", "Collider3",
                                                            "FinalPoint"};
};
