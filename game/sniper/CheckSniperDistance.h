#pragma once
// A sniper-level soldier's switch between patrolling and attacking: on every fifth frame it
// measures the distance to the player against the radius of its own sphere collider (its
// detection range). Inside, it stops patrolling, walks at the player shooting ("WalkShoot"),
// halts 10 m away ("StandShoot") and its turret fires; outside again, it patrols. A visit
// shorter than five frames can go unnoticed. Death is the health component's business.

#include "engine/anim/Animator.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/nav/NavMeshAgent.h"

namespace triad {

class CheckSniperDistance : public engine::MonoBehaviour {
    TRIAD_COMPONENT(CheckSniperDistance, engine::MonoBehaviour)

public:
    static void Describe(engine::Describer<CheckSniperDistance>& d);

    static constexpr int kCheckEveryFrames = 5;
    static constexpr float kAttackStoppingDistance = 10;  ///< metres

    void Start() override;
    void Update() override;

private:
    /// The player came within range: chase and shoot.
    void AttackTarget();
    /// The player left the range: back to patrolling.
    void TargetLost();
    template <typename F>
    void Step(const char* what, F&& fn);

    engine::Ref<engine::GameObject> AITurret;   ///< kept for the scene data's shape, never set or read
    engine::Ref<engine::Animator> anim;         ///< the first animator in the soldier's hierarchy
    engine::Ref<engine::NavMeshAgent> navAgent; ///< the soldier's own agent
    float range = 0;                            ///< metres: the radius of its own sphere collider
    float dist = 0;                             ///< metres: the last measured distance to the player
    int count = 0;                              ///< frames since the first
    bool once = false;                          ///< attacking
    bool moveTowardsTarget = false;             ///< chasing the player
};

}  // namespace triad
