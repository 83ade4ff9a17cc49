/*
 * Keeps a smoothed view rotation and a smoothed position that chase the target, and places the rig
 * from them late in each frame. Follow builds a goal rotation from the target's heading, eases
 * view_ towards it, then eases position_ towards the spot DesiredPosition gives for that view.
 * Wall clearance and shake go only into the final placement and are not stored back, so neither
 * disturbs the smoothing of later frames.
 */
#include "packages/tankkit/FollowCamera.h"

#include "engine/core/Clock.h"
#include "engine/physics/PhysicsWorld.h"
#include "packages/tankkit/CameraShake.h"

namespace tankkit {

namespace {
constexpr float kWallGap = 0.3f;  // metres kept between the rig and an occluding wall

bool Within(const engine::Transform* t, const engine::Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}
}  // namespace

void FollowCamera::Describe(engine::Describer<FollowCamera>& d) {
    d.Field("Target", &FollowCamera::Target)
        .Field("TurnSpeedMult", &FollowCamera::TurnSpeedMult)
        .Field("Offset", &FollowCamera::Offset)
        .Field("Distance", &FollowCamera::Distance)
        .Field("Damping", &FollowCamera::Damping)
        .Field("useOcclusion", &FollowCamera::useOcclusion)
        .Field("occlusionLayerMask", &FollowCamera::occlusionLayerMask)
        .Field("MinPitch", &FollowCamera::MinPitch)
        .Field("MaxPitch", &FollowCamera::MaxPitch);
}

engine::Vector3 FollowCamera::DesiredPosition(const engine::Vector3& pivot, const engine::Quaternion& view) const {
    return pivot - (view * engine::math::forward) * Distance;
}

// Uses the first hit that belongs neither to the target's hierarchy nor to the rig's own, so it
// depends on the hits coming nearest first. A wall 3 m out puts the rig at 2.7 m; one nearer than
// 0.3 m puts it on the pivot itself.
engine::Vector3 FollowCamera::Unoccluded(const engine::Vector3& pivot, const engine::Vector3& wanted) const {
    engine::Vector3 toRig = wanted - pivot;
    float length = engine::math::Magnitude(toRig);
    if (length < 1e-4f) return wanted;
    engine::Vector3 dir = toRig / length;
    const engine::Transform* own = Target ? Target->transform()->root() : nullptr;
    for (const engine::RayHit& hit : engine::Physics::CastRayAll(pivot, dir, length, occlusionLayerMask)) {
        engine::Collider* c = hit.collider.get();
        if (!c || (own && Within(c->transform(), own)) || Within(c->transform(), transform())) continue;
        return pivot + dir * std::max(0.f, hit.distance - kWallGap);
    }
    return wanted;
}

void FollowCamera::Follow(float dt) {
    if (!Target) return;
    engine::Transform* target = Target->transform();
    const engine::Vector3 pivot = target->position() + Offset;
    // The target's heading, with its pitch kept in a range a chase view can show.
    engine::Vector3 fwd = target->forward();
    // A target pointing straight up or down has no heading on the ground, so world forward stands
    // in.
    engine::Vector3 flat(fwd.x, 0, fwd.z);
    float yaw = engine::math::EulerAngles(
                    engine::math::LookRotation(engine::math::Magnitude(flat) > 1e-4f ? flat : engine::math::forward))
                    .y;
    float up = std::asin(engine::math::Clamp(fwd.y, -1, 1)) * 57.29578f;  // degrees above the horizon
    // Positive pitch looks down, hence the sign change: a fwd.y of 0.5 is 30 degrees up, giving
    // -30, held at a MinPitch of -10.
    float viewPitch = engine::math::Clamp(-up, MinPitch, MaxPitch);
    engine::Quaternion goal = engine::math::Euler(viewPitch, yaw, 0);
    // The first call jumps to the goal, so the rig doesn't sweep in from the origin.
    if (!placed_) {
        view_ = goal;
        position_ = DesiredPosition(pivot, view_);
        placed_ = true;
    } else {
        view_ = engine::math::Slerp(view_, goal, engine::math::Clamp01(TurnSpeedMult * dt));
        engine::Vector3 wanted = DesiredPosition(pivot, view_);
        // Share of the gap closed this frame: 0.04 at 0.02 s and Damping 0.5. The clamp keeps a
        // long frame from overshooting.
        float k = Damping <= 0 ? 1 : engine::math::Clamp01(dt / Damping);
        position_ = position_ + (wanted - position_) * k;
    }
    engine::Vector3 at = useOcclusion ? Unoccluded(pivot, position_) : position_;
    engine::Vector3 shake = CameraShake::Get() ? CameraShake::Get()->ShakeOffset() : engine::Vector3(0);
    engine::Transform* t = transform();
    t->SetPosition(at + shake);
    // Aims from the unshaken spot, so a shake shifts the rig without turning it.
    engine::Vector3 look = pivot - at;
    if (engine::math::Magnitude(look) > 1e-4f) t->SetRotation(engine::math::LookRotation(look));
}

void FollowCamera::OnLateFrame() { Follow(engine::Clock::frameTime()); }

}  // namespace tankkit
