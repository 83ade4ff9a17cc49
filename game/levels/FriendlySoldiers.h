#pragma once
// Soldiers the player does not fight: one crouches, stands and fires in an endless 6.4 s cycle
// through its BulletsFire; the other walks 15 m along world x and back forever.

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"

namespace triad {

class FriendSitStandShootAI : public engine::Behaviour {
    TRIAD_COMPONENT(FriendSitStandShootAI, engine::Behaviour)

public:
    static void Describe(engine::Describer<FriendSitStandShootAI>& d) {}
    void OnFirstFrame() override;

private:
    engine::Routine Cycle();
    engine::Ref<engine::Animator> anim;
};

class AnimationScript : public engine::Behaviour {
    TRIAD_COMPONENT(AnimationScript, engine::Behaviour)

public:
    static void Describe(engine::Describer<AnimationScript>& d);
    static constexpr float kStride = 15;  ///< m along world x
    static constexpr float kSpeed = 1;    ///< m/s

    void OnFirstFrame() override;
    /// Turn right: walk +15 m, then MoveSoldier.
    void ChangeRotation();
    /// Turn left: walk -15 m, then ChangeRotation.
    void MoveSoldier();

private:
    void Walk(float dx, const char* then);
};

}  // namespace triad
