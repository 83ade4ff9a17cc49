#include "game/autoplay/common/Aim.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "game/autoplay/common/Eyes.h"
#include "game/autoplay/common/Hands.h"
#include "game/autoplay/common/Skill.h"

namespace autoplay {

using engine::Vector3;

namespace {
constexpr float kDeg = 180.f / float(M_PI);
constexpr float kMemory = 1.0f;  ///< s a target out of sight is still the one being tracked

/// How much narrower than the 60-degree view the player looks through now (1 without a camera).
float ViewShare() {
    engine::Camera* cam = Eyes::ViewCamera();
    return cam ? std::clamp(cam->fieldOfView / 60.f, 0.05f, 2.f) : 1.f;
}
}  // namespace

AimProfile Limited(AimProfile p, bool human) {
    if (!human) return p;
    p.reaction = std::max(p.reaction, HumanLimits::kReaction);
    p.turnRate = std::min(p.turnRate, HumanLimits::kTurnRate);
    p.aimError = HumanLimits::kAimError;
    p.drift = HumanLimits::kDrift;
    p.confirm = HumanLimits::kConfirm;
    p.screenScaled = true;
    return p;
}

bool ParseSkill(std::string_view text, Skill& out) {
    if (text == "machine") return out = Skill::Machine, true;
    if (text == "human") return out = Skill::Human, true;
    return false;
}

const char* SkillName(Skill skill) { return skill == Skill::Human ? "human" : "machine"; }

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
    strayUntil_ = -1;  // a new target, a new settling of the hand
    onSince_ = -1;
}

bool Aim::Confirmed(bool onNow, float realTime) {
    if (!onNow) {
        onSince_ = -1;
        return false;
    }
    if (onSince_ < 0) onSince_ = realTime;
    return realTime - onSince_ >= profile_.confirm;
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
    const float share = profile_.screenScaled ? ViewShare() : 1.f;
    if (profile_.aimError > 0 && realTime >= strayUntil_) {
        // Where the hand settles this time: a little off the point, as a person's does.
        std::normal_distribution<float> stray(0, profile_.aimError);
        strayYaw_ = stray(noise_);
        strayElevation_ = stray(noise_);
        strayUntil_ = realTime + profile_.drift;
    }
    float dy = Delta(YawTo(eye, point), Eyes::ViewYaw()) + strayYaw_ * share;
    float de = ElevationTo(eye, point) - Eyes::ViewElevation() + strayElevation_ * share;
    error_ = std::sqrt(dy * dy + de * de);
    if (target_ && !Reacted(realTime)) {
        Apply(hands, 0, 0);
        return error_;
    }
    float step = profile_.turnRate * share * dt;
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

bool ShouldFire(Aim& aim, float realTime, float range) {
    engine::SceneObject* t = aim.target();
    if (!t || !aim.Reacted(realTime)) return aim.Confirmed(false, realTime);
    return aim.Confirmed(Eyes::CrosshairOn(t, range), realTime);
}

}  // namespace autoplay
