/*
 * Starts one tween per component from its Start hook and leaves the motion to the tween library,
 * so nothing here runs per frame. The iTween calls take alternating names and values, which must
 * stay in pairs; RotationHelper uses LeanTween instead. StartCameraMover is the only one with a
 * second stage: its tween calls StartMoveCamera on completion, which enables the Look_At
 * component.
 */
#include "game/effects/TweenEffects.h"

#include <functional>

#include "engine/tween/Tween.h"
#include "game/effects/Facing.h"

namespace triad {

using engine::EaseType;
using engine::iTween;
using engine::LoopType;
using engine::Vector3;

namespace {
/// Far enough that a spin at any sane speed never reaches it in a session.
constexpr float kEndlessTurn = 150000.f;
constexpr const char* kAxes[] = {"x", "y", "z"};
}  // namespace

// ---------------------------------------------------------------- LoopRotate

void LoopRotate::Describe(engine::Describer<LoopRotate>& d) {
    d.Field("movement", &LoopRotate::movement).Field("speed", &LoopRotate::speed);
}

void LoopRotate::Start() {
    const int m = int(movement);
    // Checked before the table lookup, because a negative value would give a negative remainder
    // and index outside kAxes.
    if (m < 0 || m > 5) return;  // a value the enumeration does not have
    // x, y, z towards the negative end, then the same three towards the positive end.
    const char* axis = kAxes[m % 3];
    // Value 4, for example, gives 4 % 3 = 1, the y axis, and since 4 is not below 3 the positive
    // target.
    const float target = m < 3 ? -kEndlessTurn : kEndlessTurn;
    iTween::RotateTo(gameObject(), iTween::Hash(axis, target, "speed", speed, "islocal", true, "easetype",
                                                EaseType::linear, "looptype", LoopType::loop));
}

// ---------------------------------------------------------------- Rotation

void Rotation::Start() {
    // Tilts the object before the tween begins, so the spin starts from the tilted pose. The
    // target of -1080 degrees is three full turns, so an object starting at y 0 ends each 0.8 s
    // pass at the heading where the next begins.
    transform()->Rotate(Vector3(0, 0, 5));
    iTween::RotateTo(gameObject(), iTween::Hash("y", -1080.f, "time", 0.8f, "easetype", EaseType::linear, "looptype",
                                                LoopType::loop));
}

// ---------------------------------------------------------------- boatEffect

void boatEffect::Describe(engine::Describer<boatEffect>& d) {
    d.Field("movement", &boatEffect::movement).Field("time", &boatEffect::time);
}

void boatEffect::Start() {
    const int m = int(movement);
    if (m < 0 || m > 2) return;  // a value the enumeration does not have
    // The same number picks the coordinate here and the axis name below, so the two agree. The
    // range check above keeps both lookups in bounds.
    const float from = transform()->localPosition()[m];
    // Added to the starting coordinate, so the ping-pong swings between the placed position and a
    // point above it on that axis: a y of 2 moves between 2 and 2.1.
    const float rise = movement == moveType::yMove ? 0.1f : 0.07f;
    iTween::MoveTo(gameObject(), iTween::Hash(kAxes[m], from + rise, "time", time, "islocal", true, "easetype",
                                              EaseType::linear, "looptype", LoopType::pingPong));
}

// ---------------------------------------------------------------- OpenBoatGate

void OpenBoatGate::Describe(engine::Describer<OpenBoatGate>& d) { d.Field("delay", &OpenBoatGate::delay); }

void OpenBoatGate::Start() {
    // Runs once: after the delay, the local x angle takes 6 s to reach -20 degrees and stays
    // there.
    iTween::RotateTo(gameObject(), iTween::Hash("x", -20.f, "time", 6.f, "delay", delay, "islocal", true, "easetype",
                                                EaseType::linear, "looptype", LoopType::none));
}

// ---------------------------------------------------------------- StartCameraMover

void StartCameraMover::Describe(engine::Describer<StartCameraMover>& d) {
    // The tween's "oncomplete" entry refers to this operation by its string, so both names must
    // change together.
    d.Op("StartMoveCamera", &StartCameraMover::StartMoveCamera);
}

void StartCameraMover::Start() {
    // Given a speed rather than a time, the trip's length depends on the distance: 180 units at 18
    // a second take 10 s, after the 2 s delay.
    iTween::MoveTo(gameObject(), iTween::Hash("position", Vector3(728, 8.51f, 132.78f), "speed", 18.f, "delay", 2.f,
                                              "islocal", true, "easetype", EaseType::linear, "oncomplete",
                                              "StartMoveCamera"));
}

void StartCameraMover::StartMoveCamera() {
    // The scene data gives the camera its Look_At; without one there is nothing to hand over to.
    engine::Ref<Look_At> look = GetComponent<Look_At>();
    // Enabled only once the move has ended, so that Look_At::Update and the tween do not both
    // write the camera's transform. This relies on the Look_At starting out disabled.
    look->SetEnabled(true);
}

// ---------------------------------------------------------------- hint and button effects

void ArrowEffect::Start() {
    // From a scale of 1, a change of 0.02 at 0.1 a second takes 0.2 s each way.
    iTween::ScaleTo(gameObject(), iTween::Hash("x", 0.98f, "speed", 0.1f, "easetype", EaseType::linear, "looptype",
                                               LoopType::pingPong));
}

void ButtonEffect::Start() {
    // Sets one end of the swing; the tween supplies the other. A button placed at z 0 rocks
    // between 5 and -5 degrees, 10 degrees at 45 a second, or about 0.22 s each way.
    transform()->Rotate(Vector3(0, 0, 5));
    iTween::RotateTo(gameObject(), iTween::Hash("z", -5.f, "speed", 45.f, "easetype", EaseType::linear, "looptype",
                                                LoopType::pingPong));
}

void DownArrowEffect::Start() {
    const Vector3 p = transform()->position();
    // The end point is worked out once from the starting position, so the arrow bobs between its
    // own y and 0.2 below it, half a second each way.
    iTween::MoveTo(gameObject(), iTween::Hash("position", Vector3(p.x, p.y - 0.2f, 0), "time", 0.5f, "easetype",
                                              EaseType::easeOutSine, "looptype", LoopType::pingPong));
}

void LeftArrowEffect::Start() {
    const Vector3 p = transform()->position();
    // Same bob as DownArrowEffect, but along x and toward the positive side.
    iTween::MoveTo(gameObject(), iTween::Hash("position", Vector3(p.x + 0.2f, p.y, 0), "time", 0.5f, "easetype",
                                              EaseType::easeOutSine, "looptype", LoopType::pingPong));
}

void ScaleBtnEffect::Start() {
    // The scale is absolute, not a factor: a button at 1 grows by a tenth, while one already at
    // 1.1 shows no change. The elastic ease overshoots the target before settling.
    iTween::ScaleTo(gameObject(), iTween::Hash("x", 1.1f, "y", 1.1f, "time", 0.5f, "easetype",
                                               EaseType::easeOutElastic, "looptype", LoopType::pingPong));
}

// ---------------------------------------------------------------- RotationHelper

void RotationHelper::Describe(engine::Describer<RotationHelper>& d) {
    d.Field("duration", &RotationHelper::duration).Field("rotation", &RotationHelper::rotation);
}

void RotationHelper::Start() {
    // A repeat count of -1 means endless in LeanTween. Each pass turns by the given degrees about
    // the local right axis, so a multiple of 360 makes the repeats join without a jump.
    engine::LeanTween::rotateAroundLocal(gameObject(), engine::math::right, float(rotation), duration)
        .setEase(engine::LeanTweenType::linear)
        .setRepeat(-1);
}

}  // namespace triad
