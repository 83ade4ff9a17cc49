#pragma once
// The enemy tank's driver: picks the nearest object of its target tags, patrols at random while
// it has none, otherwise circles to random points near the target, keeps its turret on the target
// with a small random aim error and fires in bursts while it sees the target and aims well. It
// steers through its navigator, a companion object whose navigation agent plans the path.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/nav/NavAgent.h"

namespace triad {

class Tank;

class NavigatorInstance : public engine::Behaviour {
    TRIAD_COMPONENT(NavigatorInstance, engine::Behaviour)

public:
    static void Describe(engine::Describer<NavigatorInstance>& d);

    engine::Ref<engine::SceneObject> Owner;   ///< the tank it serves
    engine::Ref<engine::NavAgent> Navigator;  ///< its navigation agent (set in the template)

    /// Passes the world point to the agent, when there is one.
    void MoveTo(const engine::Vector3& target);
    /// Normalised (agent velocity - owner position); zero without an agent.
    engine::Vector3 GetDirection() const;

    void OnFirstFrame() override;
    /// Gone the frame after its tank.
    void OnFrame() override;
};

class TankAI : public engine::Behaviour {
    TRIAD_COMPONENT(TankAI, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankAI>& d);
    TankAI();

    int PatrolDurationMax = 20;                ///< whole seconds a move state may last (exclusive bound)
    int PatrolDistance = 100;                  ///< half-width of the square of patrol points, metres
    float StopDistance = 2;                    ///< without a target the tank stops this close to its point
    float FiringDurationMax = 5;               ///< longest burst, seconds
    float FiringDelay = 10;                    ///< longest pause between bursts, seconds
    float FireDistance = 20;                   ///< line-of-sight range; half-width of the square of attack points
    int FiringSpread = 500;                    ///< aim error range, thousandths of a metre
    float SwitchWeaponChance = 49;             ///< percent of new bursts that switch to the next weapon
    engine::Ref<NavigatorInstance> Navigator;  ///< template of the navigator object
    engine::Array<std::string> TargetTag;      ///< tags of the objects it attacks

    /// The object being attacked, or nullptr.
    engine::SceneObject* target() const { return currentTarget.get(); }
    NavigatorInstance* navigatorCopy() const { return navigator.get(); }
    const engine::Vector3& attackPoint() const { return positionAround; }
    const engine::Vector3& aimError() const { return aimAround; }
    int moveState() const { return aiMoveState; }
    float moveTime() const { return aiTime; }
    float burstTime() const { return aiFireTime; }
    float pauseTime() const { return aiFireDelay; }
    /// True when the ray back from the target meets this tank's own object within FireDistance.
    bool SeesTarget() const;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void FindNewTarget();
    engine::Vector3 DetectGround(const engine::Vector3& position) const;
    void PullNavigatorBack();

    engine::Ref<Tank> tank;
    engine::Ref<engine::SceneObject> currentTarget;
    engine::Ref<NavigatorInstance> navigator;
    float aiTime = 0;
    int aiMoveState = 0;
    float aiFireDelay = 0;
    float aiFireTime = 0;
    engine::Vector3 positionAround{0, 0, 0};
    engine::Vector3 aimAround{0, 0, 0};
};

}  // namespace triad
