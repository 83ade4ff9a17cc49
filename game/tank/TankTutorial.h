#pragma once
// The tank tutorial of level 1 (wait, joystick, drive to the point; the swipe and fire steps
// follow in CheckSwipe and TankLevelCompletion), the goal trigger that wins a level when the
// player's tank reaches it, and the trigger that drops a bomb under a passing plane.

#include <array>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"

namespace triad {

class TankTutorial : public engine::Behaviour {
    TRIAD_COMPONENT(TankTutorial, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankTutorial>& d);

    static inline engine::Ref<TankTutorial> Static;
    engine::Array<engine::Ref<engine::SceneObject>> texts;     ///< 0 welcome, 1 drive, 2 swipe, 3 fire
    engine::Array<engine::Ref<engine::SceneObject>> fillings;  ///< 0 drive done, 1 swipe done, 2 fire done
    engine::Ref<engine::SceneObject> enemyTank;                ///< the target tank, inactive until the fire step
    engine::Ref<engine::SceneObject> enemySpawner;             ///< carries the level-1 EnemySpawner
    engine::Ref<engine::SceneObject> helpingText;              ///< level 1's opening hint
    engine::Ref<engine::SceneObject> collider;                 ///< the drive-to-point trigger

    void Tutorial();
    void StartTutorial();
    void EnableJoystick();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

enum class CollideType { None = 0, Collider1 = 1, Collider2 = 2 };

}  // namespace triad

namespace engine {
template <>
struct EnumNames<triad::CollideType> {
    static constexpr std::array<std::string_view, 3> values{"None", "Collider1", "Collider2"};
};
}  // namespace engine

namespace triad {

class TL1Collider : public engine::Behaviour {
    TRIAD_COMPONENT(TL1Collider, engine::Behaviour)

public:
    static void Describe(engine::Describer<TL1Collider>& d);

    CollideType collide = CollideType::None;

    void OnFirstFrame() override;
    void OnTriggerBegin(engine::Collider& other) override;
    bool WantsUpdates() const override { return false; }

private:
    bool once = false;
};

class WinCollider : public engine::Behaviour {
    TRIAD_COMPONENT(WinCollider, engine::Behaviour)

public:
    static void Describe(engine::Describer<WinCollider>& d);

    engine::Array<engine::Ref<engine::SceneObject>> turrets;  ///< the level's enemy turrets

    engine::Routine Reached(engine::Ref<engine::SceneObject> root);

    void OnFirstFrame() override;
    void OnTriggerBegin(engine::Collider& other) override;
    bool WantsUpdates() const override { return false; }

private:
    bool once = false;
};

class PlaneTrigger : public engine::Behaviour {
    TRIAD_COMPONENT(PlaneTrigger, engine::Behaviour)

public:
    static void Describe(engine::Describer<PlaneTrigger>& d);

    engine::Ref<engine::SceneObject> bomb;  ///< template dropped 5 m below the trigger

    void OnTriggerBegin(engine::Collider& other) override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
