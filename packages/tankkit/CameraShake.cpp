/*
 * Collects pushes from shakes in the world into one decaying vector and turns it into a trembling
 * offset each frame. Static Shake calls reach the most recently created CameraShake, and
 * ShakeOnEnable sends one whenever its object is enabled.
 */
#include "packages/tankkit/CameraShake.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/render/Camera.h"

namespace tankkit {

namespace {
engine::Ref<CameraShake>& Current() {
    static engine::Ref<CameraShake> current;
    return current;
}
constexpr float kSettled = 1e-4f;  // a push below this is over
}  // namespace

void CameraShake::Describe(engine::Describer<CameraShake>& d) {
    d.Field("MaxDistance", &CameraShake::MaxDistance)
        .Field("Decay", &CameraShake::Decay)
        .Field("Frequency", &CameraShake::Frequency)
        .Field("Scale", &CameraShake::Scale);
}

void CameraShake::OnCreate() { Current() = this; }

void CameraShake::OnRemoved() {
    // Removing an older instance must not unregister a newer one.
    if (Current().get() == this) Current() = nullptr;
}

CameraShake* CameraShake::Get() { return Current().get(); }

void CameraShake::Shake(const engine::Vector3& power, const engine::Vector3& position) {
    if (CameraShake* s = Get()) s->Add(power, position);
}

engine::Vector3 CameraShake::PushFor(const engine::Vector3& power, const engine::Vector3& position,
                                     const engine::Vector3& camera) const {
    if (MaxDistance <= 0) return {0, 0, 0};
    // Fades linearly: with a MaxDistance of 20, a shake 5 away keeps 0.75 of its power, and from
    // 20 on nothing.
    float fade = 1 - engine::math::Clamp01(engine::math::Distance(position, camera) / MaxDistance);
    return power * fade;
}

void CameraShake::Add(const engine::Vector3& power, const engine::Vector3& position) {
    engine::Camera* cam = engine::Camera::main();
    engine::Vector3 at = cam ? cam->transform()->position() : transform()->position();
    push_ += PushFor(power, position, at);
}

void CameraShake::OnFrame() {
    const float dt = engine::Clock::frameTime();
    phase_ += dt * Frequency * 2 * 3.14159265f;
    // Three incommensurate waves so the tremble never repeats as a plain sway.
    offset_ = engine::Vector3(push_.x * std::sin(phase_), push_.y * std::sin(phase_ * 1.31f + 1),
                              push_.z * std::sin(phase_ * 0.77f + 2)) *
              Scale;
    // The exponential makes the decay independent of frame rate. It comes after the offset, so a
    // fresh push shows at full strength first.
    push_ *= std::exp(-Decay * dt);
    // Exponential decay never quite reaches zero by itself.
    if (engine::math::Magnitude(push_) < kSettled) push_ = {0, 0, 0};
}

void ShakeOnEnable::Describe(engine::Describer<ShakeOnEnable>& d) { d.Field("Power", &ShakeOnEnable::Power); }

void ShakeOnEnable::OnEnabled() {
    // Templates are skipped so that only real copies shake the camera.
    if (!sceneObject()->isTemplate()) CameraShake::Shake(Power, transform()->position());
}

}  // namespace tankkit
