/*
 * Runs two self-repeating soldier behaviours. One is a coroutine that sets animator flags and
 * switches the gun, then starts itself again. The other is a pair of methods that hand over to
 * each other when a tween completes.
 */
#include "game/levels/FriendlySoldiers.h"

#include "engine/tween/Tween.h"
#include "game/levels/EnemyAI.h"

namespace triad {

void FriendSitStandShootAI::Start() {
    anim = GetComponent<engine::Animator>();
    if (!anim) anim = GetComponentInChildren<engine::Animator>(true);
    StartCoroutine(Cycle());
}

engine::Routine FriendSitStandShootAI::Cycle() {
    BulletsFire* gun = GetComponent<BulletsFire>();
    if (gun) gun->StopMyRoutine();
    if (anim) anim->SetBool("Sit", true);
    co_await engine::WaitForSeconds{2};
    if (anim) anim->SetBool("Stand", true);
    co_await engine::WaitForSeconds{0.1f};
    if (anim) anim->SetBool("Shoot", true);
    co_await engine::WaitForSeconds{1.3f};
    // The gun is looked up again because 3.4 s have passed since the first lookup and the
    // component may be gone.
    if ((gun = GetComponent<BulletsFire>())) gun->StartMyRoutine();
    co_await engine::WaitForSeconds{3};
    if (anim) anim->SetBool("Shoot", false);
    StartCoroutine(Cycle());
}

void AnimationScript::Describe(engine::Describer<AnimationScript>& d) {
    d.Op("ChangeRotation", &AnimationScript::ChangeRotation).Op("MoveSoldier", &AnimationScript::MoveSoldier);
}

void AnimationScript::Start() { ChangeRotation(); }

// The tween calls `then` by name, so it must be an Op registered in Describe. The target is
// absolute: from x = 4 a +15 stride ends at 19 after 15 s.
void AnimationScript::Walk(float dx, const char* then) {
    using engine::iTween;
    iTween::MoveTo(gameObject(), iTween::Hash("x", transform()->position().x + dx, "speed", kSpeed, "easetype",
                                              engine::EaseType::linear, "oncomplete", std::string(then)));
}

void AnimationScript::ChangeRotation() {
    if (auto* a = GetComponent<engine::Animator>()) a->SetBool("right_move", true);
    Walk(kStride, "MoveSoldier");
}

void AnimationScript::MoveSoldier() {
    if (auto* a = GetComponent<engine::Animator>()) a->SetBool("right_move", false);
    Walk(-kStride, "ChangeRotation");
}

}  // namespace triad
