#include "game/autoplay/common/Aim.h"

#include <algorithm>
#include <cmath>

#include "game/autoplay/common/Eyes.h"
#include "game/autoplay/common/Hands.h"

namespace autoplay {

using engine::Vector3;

namespace {
constexpr float kDeg = 180.f / float(M_PI);
constexpr float kMemory = 1.0f;  ///< s a target out of sight is still the one being tracked
}

Aim::Aim(std::string lookX, std::string lookY, AimProfile profile)
    : lookX_(std::move(lookX)), lookY_(std::move(lookY)), profile_(profile) {}

void Aim::Track(engine::SceneObject* object, float realTime) {
    if (object == target_.get()) return;
    if (!object) {
        // Out of sight for a moment (behind a post, a frame of flicker) is not forgotten.
        lost_ = target_;
        lostSince_ = since_;
        lostAt_ = realTime;
        target_ = {};
        return;
    }
    if (object == lost_.get() && realTime - lostAt_ < kMemory) {
        target_ = lost_;
        since_ = lostSince_;
        return;
    }
    target_ = engine::Ref<engine::SceneObject>(object);
    since_ = realTime;
}

bool Aim::Reacted(float realTime) const { return target_ && realTime - since_ >= profile_.reaction; }

float Aim::Delta(float a, float b) {
    float d = std::fmod(a - b + 540.f, 360.f);
    if (d < 0) d += 360.f;
    return d - 180.f;
}

float Aim::YawTo(const Vector3& from, const Vector3& to) {
    Vector3 d = to - from;
    return std::atan2(d.x, d.z) * kDeg;
}

float Aim::ElevationTo(const Vector3& from, const Vector3& to) {
    Vector3 d = to - from;
    return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kDeg;
}

void Aim::Learn() {
    float yaw = Eyes::ViewYaw(), elev = Eyes::ViewElevation();
    if (haveLast_) {
        // Only clear pushes teach; a view eased by something else (a zoom) is taken as noise.
        // The look input turns the view one way only (right and up for positive values); a
        // frame that says otherwise (the view swung by the camera's pull-in at a wall, a
        // zoom's easing) teaches nothing, and the gain stays within what any sensitivity gives.
        auto learn = [](float& gain, float input, float turned) {
            if (std::fabs(input) < 0.05f) return;
            float g = turned / input;
            if (!std::isfinite(g) || g < 0.2f || g > 20.f) return;
            gain = gain * 0.7f + g * 0.3f;
        };
        learn(gainX_, lastX_, Delta(yaw, lastYaw_));
        learn(gainY_, lastY_, elev - lastElevation_);
    }
    lastYaw_ = yaw;
    lastElevation_ = elev;
    haveLast_ = true;
}

void Aim::Apply(Hands& hands, float wantYaw, float wantElevation) {
    auto axis = [](float want, float gain) {
        if (std::fabs(gain) < 1e-3f) return 0.f;
        return std::clamp(want / gain, -1.f, 1.f);
    };
    lastX_ = axis(wantYaw, gainX_);
    lastY_ = axis(wantElevation, gainY_);
    hands.Axis(lookX_, lastX_);
    hands.Axis(lookY_, lastY_);
}

float Aim::Towards(Hands& hands, const Vector3& point, float realTime, float dt) {
    Learn();
    const Vector3 eye = Eyes::ViewPosition();
    float dy = Delta(YawTo(eye, point), Eyes::ViewYaw());
    float de = ElevationTo(eye, point) - Eyes::ViewElevation();
    error_ = std::sqrt(dy * dy + de * de);
    if (target_ && !Reacted(realTime)) {
        Apply(hands, 0, 0);
        return error_;
    }
    float step = profile_.turnRate * dt;
    float wantYaw = dy * profile_.settle, wantElev = de * profile_.settle;
    float len = std::sqrt(wantYaw * wantYaw + wantElev * wantElev);
    if (len > step && len > 0) wantYaw *= step / len, wantElev *= step / len;
    Apply(hands, wantYaw, wantElev);
    return error_;
}

void Aim::Turn(Hands& hands, float yawDegrees, float elevationDegrees, float dt) {
    Learn();
    float step = profile_.turnRate * dt;
    Apply(hands, std::clamp(yawDegrees, -step, step), std::clamp(elevationDegrees, -step, step));
}

void Aim::Hold(Hands& hands) {
    Learn();
    Apply(hands, 0, 0);
}

bool ShouldFire(const Aim& aim, float realTime, float range) {
    engine::SceneObject* t = aim.target();
    if (!t || !aim.Reacted(realTime)) return false;
    return Eyes::CrosshairOn(t, range);
}

}  // namespace autoplay
