/*
 * Describes motions as tweens and hands them over on the first frame, so no component here needs
 * per-frame updates. Targets and options travel as name and value pairs, where "time" fixes the
 * length of a run and "speed" fixes its rate. Loop::loop starts each run again from the beginning,
 * while Loop::pingPong goes back and forth. Some objects are tilted before their tween is
 * requested, and the camera's tween names a method to call when it is done.
 */
#include "game/effects/TweenEffects.h"

#include <functional>

#include "engine/tween/Tween.h"
#include "game/effects/Facing.h"

namespace triad {

using engine::Ease;
using engine::Loop;
using engine::Tweens;
using engine::Vector3;

namespace {
/// Far enough that a spin at any sane speed never reaches it in a session.
constexpr float kEndlessTurn = 150000.f;
// Indexed by the enumeration values, so the order must match the x, y, z order of both rotateType
// and moveType.
constexpr const char* kAxes[] = {"x", "y", "z"};
}  // namespace

// ---------------------------------------------------------------- LoopRotate

void LoopRotate::Describe(engine::Describer<LoopRotate>& d) {
    d.Field("movement", &LoopRotate::movement).Field("speed", &LoopRotate::speed);
}

void LoopRotate::OnFirstFrame() {
    const int m = int(movement);
    if (m < 0 || m > 5) return;  // a value the enumeration does not have
    // x, y, z towards the negative end, then the same three towards the positive end.
    const char* axis = kAxes[m % 3];
    // yRotate (1) gives "y" and the negative target; zRotateOpposite (5) gives 5 % 3 = 2, so "z",
    // and the positive one.
    const float target = m < 3 ? -kEndlessTurn : kEndlessTurn;
    Tweens::RotateTo(sceneObject(), Tweens::Args(axis, target, "speed", speed, "local", true, "ease", Ease::linear,
                                                 "loop", Loop::loop));
}

// ---------------------------------------------------------------- Rotation

void Rotation::OnFirstFrame() {
    // The tilt comes before the request, so the tween begins from the tilted pose.
    transform()->Rotate(Vector3(0, 0, 5));
    // From a y angle of 0, -1080 is three whole turns, so each restart picks up at the facing
    // where the last run ended.
    Tweens::RotateTo(sceneObject(), Tweens::Args("y", -1080.f, "time", 0.8f, "ease", Ease::linear, "loop", Loop::loop));
}

// ---------------------------------------------------------------- boatEffect

void boatEffect::Describe(engine::Describer<boatEffect>& d) {
    d.Field("movement", &boatEffect::movement).Field("time", &boatEffect::time);
}

void boatEffect::OnFirstFrame() {
    const int m = int(movement);
    if (m < 0 || m > 2) return;  // a value the enumeration does not have
    // Read in local space because the tween target is local too; m doubles as the component index.
    const float from = transform()->localPosition()[m];
    // A boat at local y 2 bobs between 2 and 2.1; on x or z the travel is 0.07.
    const float rise = movement == moveType::yMove ? 0.1f : 0.07f;
    Tweens::MoveTo(sceneObject(), Tweens::Args(kAxes[m], from + rise, "time", time, "local", true, "ease", Ease::linear,
                                               "loop", Loop::pingPong));
}

// ---------------------------------------------------------------- OpenBoatGate

void OpenBoatGate::Describe(engine::Describer<OpenBoatGate>& d) { d.Field("delay", &OpenBoatGate::delay); }

void OpenBoatGate::OnFirstFrame() {
    // The angle is an absolute local target, not an amount added to the current one, and
    // Loop::none plays it a single time.
    Tweens::RotateTo(sceneObject(), Tweens::Args("x", -20.f, "time", 6.f, "delay", delay, "local", true, "ease",
                                                 Ease::linear, "loop", Loop::none));
}

// ---------------------------------------------------------------- StartCameraMover

void StartCameraMover::Describe(engine::Describer<StartCameraMover>& d) {
    // Registered under the same name that the fly-in passes as "done", so the two strings must
    // change together.
    d.Op("StartMoveCamera", &StartCameraMover::StartMoveCamera);
}

void StartCameraMover::OnFirstFrame() {
    // With a fixed speed the flight time follows from the distance: starting 180 units away, it
    // takes 10 s after the 2 s delay.
    Tweens::MoveTo(sceneObject(), Tweens::Args("position", Vector3(728, 8.51f, 132.78f), "speed", 18.f, "delay", 2.f,
                                               "local", true, "ease", Ease::linear, "done", "StartMoveCamera"));
}

void StartCameraMover::StartMoveCamera() {
    // The scene data gives the camera its Look_At; without one there is nothing to hand over to.
    engine::Ref<Look_At> look = Get<Look_At>();
    look->SetEnabled(true);
}

// ---------------------------------------------------------------- hint and button effects

void ArrowEffect::OnFirstFrame() {
    // From a scale of 1 the travel is 0.02, which at 0.1 a second takes 0.2 s each way.
    Tweens::ScaleTo(sceneObject(),
                    Tweens::Args("x", 0.98f, "speed", 0.1f, "ease", Ease::linear, "loop", Loop::pingPong));
}

void ButtonEffect::OnFirstFrame() {
    transform()->Rotate(Vector3(0, 0, 5));
    // On an object that began level, the swing runs from 5 to -5 degrees, 10 degrees at 45 a
    // second, or about 0.22 s each way.
    Tweens::RotateTo(sceneObject(),
                     Tweens::Args("z", -5.f, "speed", 45.f, "ease", Ease::linear, "loop", Loop::pingPong));
}

void DownArrowEffect::OnFirstFrame() {
    const Vector3 p = transform()->position();
    // The target is a world position, hence position() above; y 3 goes down to 2.8.
    Tweens::MoveTo(sceneObject(), Tweens::Args("position", Vector3(p.x, p.y - 0.2f, 0), "time", 0.5f, "ease",
                                               Ease::easeOutSine, "loop", Loop::pingPong));
}

void LeftArrowEffect::OnFirstFrame() {
    const Vector3 p = transform()->position();
    // Adding to x moves it right: x 3 goes to 3.2.
    Tweens::MoveTo(sceneObject(), Tweens::Args("position", Vector3(p.x + 0.2f, p.y, 0), "time", 0.5f, "ease",
                                               Ease::easeOutSine, "loop", Loop::pingPong));
}

void ScaleBtnEffect::OnFirstFrame() {
    // An elastic ease overshoots before settling, so the scale briefly passes 1.1; driving x and y
    // alike keeps the proportions.
    Tweens::ScaleTo(sceneObject(), Tweens::Args("x", 1.1f, "y", 1.1f, "time", 0.5f, "ease", Ease::easeOutElastic,
                                                "loop", Loop::pingPong));
}

// ---------------------------------------------------------------- RotationHelper

void RotationHelper::Describe(engine::Describer<RotationHelper>& d) {
    d.Field("duration", &RotationHelper::duration).Field("rotation", &RotationHelper::rotation);
}

void RotationHelper::OnFirstFrame() {
    // A rotation of 360 with duration 2 turns at 180 degrees a second without a jump; a value that
    // is not a multiple of 360 snaps back at each restart.
    engine::Tweens::RotateAround(sceneObject(), engine::math::right, float(rotation),
                                 engine::Tweens::Args("time", duration, "local", true, "loop", engine::Loop::loop));
}

}  // namespace triad
