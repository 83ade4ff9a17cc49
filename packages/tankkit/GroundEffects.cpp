/*
 * TrackDust divides the distance moved since the last frame by the frame time and turns that speed
 * into an emission rate. HullTilt records the rest pose of the named parts on its first frame; in
 * each late frame it decides whether the body moved enough for Measure to cast again, and eases
 * the current tilt towards the measured goal. The tilt is applied to the recorded rest poses, not
 * to the parts' present ones, so it doesn't build up from frame to frame.
 */
#include "packages/tankkit/GroundEffects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"

namespace tankkit {

void TrackDust::Describe(engine::Describer<TrackDust>& d) {
    d.Field("MaxRate", &TrackDust::MaxRate, engine::Range::AtLeast(0).In("per second"))
        .Field("FullSpeed", &TrackDust::FullSpeed, engine::Range::Above(0).In("m/s"));
}

// Forgets the last position, so a move made while switched off isn't read as speed on the first
// frame back.
void TrackDust::OnEnabled() {
    known_ = false;
    speed_ = 0;
}

void TrackDust::OnFrame() {
    const float dt = engine::Clock::frameTime();
    // A stopped clock would mean dividing by zero; the last rate stays in force.
    if (dt <= 0) return;
    const engine::Vector3 at = transform()->position();
    speed_ = known_ ? engine::math::Distance(at, last_) / dt : 0;
    // With FullSpeed 7, anything above 28 m/s counts as a jump and gives no dust.
    if (speed_ > FullSpeed * 4) speed_ = 0;
    last_ = at;
    known_ = true;
    if (auto* ps = Get<engine::ParticleSystem>())
        ps->rateOverTime = MaxRate * engine::math::Clamp(speed_ / FullSpeed, 0, 1);
}

void HullTilt::Describe(engine::Describer<HullTilt>& d) {
    d.Field("Parts", &HullTilt::Parts)
        .Field("TrackLength", &HullTilt::TrackLength, engine::Range::Above(0).In("m"))
        .Field("TrackGauge", &HullTilt::TrackGauge, engine::Range::Above(0).In("m"))
        .Field("RayHeight", &HullTilt::RayHeight, engine::Range::AtLeast(0).In("m"))
        .Field("RayDepth", &HullTilt::RayDepth, engine::Range::Above(0).In("m"))
        .Field("MaxTilt", &HullTilt::MaxTilt, engine::Range::Between(0, 89).In("degrees"))
        .Field("Interval", &HullTilt::Interval, engine::Range::AtLeast(0).In("s"))
        .Field("Ease", &HullTilt::Ease, engine::Range::AtLeast(0).In("per second"));
}

void HullTilt::OnFirstFrame() {
    rest_.clear();
    for (const std::string& name : Parts) {
        engine::Transform* part = transform()->Find(name);
        if (!part) {
            engine::Log::Error("{}: HullTilt.Parts: no child named \"{}\"", sceneObject()->Path(), name);
            continue;
        }
        rest_.push_back({part, part->localPosition(), part->localRotation()});
    }
    sinceCast_ = Interval;  // read the ground on the first frame
    cast_ = false;
}

engine::Quaternion HullTilt::Measure() const {
    const engine::Transform* t = transform();
    const float x = TrackGauge * 0.5f;
    const float z = TrackLength * 0.5f;
    // Front left, front right, rear left, rear right, in the root's frame.
    const std::array<engine::Vector3, 4> corners{{{-x, 0, z}, {x, 0, z}, {-x, 0, -z}, {x, 0, -z}}};
    std::array<engine::Vector3, 4> ground{};
    std::array<bool, 4> hit{};
    int hits = 0;
    const engine::Vector3 down = -t->up();
    for (size_t i = 0; i < corners.size(); ++i) {
        const engine::Vector3 from = t->TransformPoint(corners[i] + engine::Vector3(0, RayHeight, 0));
        engine::RayHit h;
        if (!engine::Physics::CastRay(from, down, h, RayHeight + RayDepth, engine::Physics::DefaultRayLayers, t))
            continue;
        ground[i] = t->InverseTransformPoint(h.point);
        hit[i] = true;
        ++hits;
    }
    // Three points are the least that fix a plane.
    if (hits < 3) return engine::math::identity;
    // A missing corner lies on the plane of the other three.
    for (size_t i = 0; i < 4; ++i) {
        if (hit[i]) continue;
        // Bit 0 of the index is the side and bit 1 the end, so for front left (0) these are 1, 2
        // and 3, giving ground[1] + ground[2] - ground[3].
        const size_t across = i ^ 1U, along = i ^ 2U, opposite = i ^ 3U;
        ground[i] = ground[across] + ground[along] - ground[opposite];
    }
    const engine::Vector3 forward = (ground[0] + ground[1]) - (ground[2] + ground[3]);
    const engine::Vector3 right = (ground[1] + ground[3]) - (ground[0] + ground[2]);
    // Forward (z) cross right (x) points up (y); the other order would point down.
    engine::Vector3 normal = engine::math::Normalized(glm::cross(forward, right));
    if (normal.y <= 0) return engine::math::identity;
    const float angle = engine::math::Angle(engine::math::up, normal);
    // Level ground (within a few hundredths of a degree of rounding) leaves the pose untouched.
    if (angle < 0.05f) return engine::math::identity;
    const engine::Vector3 axis = glm::cross(engine::math::up, normal);
    return engine::math::AngleAxis(std::min(angle, MaxTilt), axis);
}

void HullTilt::OnLateFrame() {
    if (rest_.empty()) return;
    const float dt = engine::Clock::frameTime();
    sinceCast_ += dt;
    if (sinceCast_ >= Interval) {
        // The ground under a tank standing still stays as it was read.
        const engine::Transform* t = transform();
        // sinceCast_ is reset only by a cast, so a tank that stood for an Interval or longer is
        // read again as soon as it passes either threshold.
        const bool moved = !cast_ || engine::math::Distance(t->position(), castAt_) > 0.02f ||
                           engine::math::Angle(t->rotation(), castRotation_) > 0.2f;
        if (moved) {
            sinceCast_ = 0;
            goal_ = Measure();
            castAt_ = t->position();
            castRotation_ = t->rotation();
            cast_ = true;
        }
    }
    if (!applied_ && goal_ == engine::math::identity) return;  // resting and staying so
    // Exponential easing keeps the same pace at differing frame rates: Ease 10 at 0.02 s covers 1
    // - e^-0.2, about 18% of the gap.
    const float follow = Ease > 0 ? 1 - std::exp(-Ease * dt) : 1;
    tilt_ = engine::math::Slerp(tilt_, goal_, follow);
    // Easing alone only nears identity; the snap reaches it exactly, so applied_ turns false and
    // the early return above can take over.
    if (goal_ == engine::math::identity && engine::math::Angle(tilt_, goal_) < 0.01f) tilt_ = goal_;
    applied_ = tilt_ != engine::math::identity;
    for (const Rest& r : rest_) {
        engine::Transform* part = r.part.get();
        if (!part) continue;
        // Turning the position as well as the rotation swings the part about the root's origin
        // instead of its own.
        part->SetLocalPosition(tilt_ * r.position);
        part->SetLocalRotation(tilt_ * r.rotation);
    }
}

}  // namespace tankkit
