#pragma once
// A sniper-level soldier's switch between patrolling and attacking: the infantry soldier's
// CheckEnemyDistance under its own name (the sniper scene data names it). On every fifth frame
// it measures the distance to the player against the radius of its own sphere collider; inside,
// it stops patrolling, walks at the player shooting ("WalkShoot"), halts 10 m away
// ("StandShoot") and its turret fires; outside again, it patrols. A visit shorter than five
// frames can go unnoticed.

#include "game/levels/EnemyAI.h"

namespace triad {

class CheckSniperDistance : public CheckEnemyDistance {
    TRIAD_COMPONENT(CheckSniperDistance, CheckEnemyDistance)

public:
    static void Describe(engine::Describer<CheckSniperDistance>& d) {}
};

}  // namespace triad
