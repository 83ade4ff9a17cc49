/*
 * Two friendly soldiers run in endless loops. One sits, stands and shoots in a sequence that stops
 * the BulletsFire beside it at the start of a round and starts it once the shooting pose is up.
 * The other paces by tween, with ChangeRotation and MoveSoldier each naming the other as the step
 * to run when a leg ends.
 */
#include "game/levels/FriendlySoldiers.h"

#include "engine/tween/Tween.h"
#include "game/levels/EnemyAI.h"

namespace triad {

void FriendSitStandShootAI::OnFirstFrame() {
    anim = Get<engine::Animator>();
    if (!anim) anim = FindInChildren<engine::Animator>(true);
    StartSequence(Cycle());
}

engine::Routine FriendSitStandShootAI::Cycle() {
    BulletsFire* gun = Get<BulletsFire>();
    if (gun) gun->StopMyRoutine();
    if (anim) anim->SetBool("Sit", true);
    co_await engine::Wait{2};
    if (anim) anim->SetBool("Stand", true);
    co_await engine::Wait{0.1f};
    if (anim) anim->SetBool("Shoot", true);
    co_await engine::Wait{1.3f};
    // Fetched again because the component may have gone during the waits; its first shot comes one
    // timeDelay later.
    if ((gun = Get<BulletsFire>())) gun->StartMyRoutine();
    co_await engine::Wait{3};
    if (anim) anim->SetBool("Shoot", false);
    StartSequence(Cycle());
}

void AnimationScript::Describe(engine::Describer<AnimationScript>& d) {
    d.Op("ChangeRotation", &AnimationScript::ChangeRotation).Op("MoveSoldier", &AnimationScript::MoveSoldier);
}

void AnimationScript::OnFirstFrame() { ChangeRotation(); }

void AnimationScript::Walk(float dx, const char* then) {
    using engine::Tweens;
    // The target is relative to where the soldier stands now; at 1 m/s a 15 m leg takes 15 s.
    Tweens::MoveTo(sceneObject(), Tweens::Args("x", transform()->position().x + dx, "speed", kSpeed, "ease",
                                               engine::Ease::linear, "done", std::string(then)));
}

void AnimationScript::ChangeRotation() {
    if (auto* a = Get<engine::Animator>()) a->SetBool("right_move", true);
    Walk(kStride, "MoveSoldier");
}

void AnimationScript::MoveSoldier() {
    if (auto* a = Get<engine::Animator>()) a->SetBool("right_move", false);
    Walk(-kStride, "ChangeRotation");
}

}  // namespace triad
