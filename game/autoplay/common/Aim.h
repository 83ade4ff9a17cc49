#pragma once
// Aiming like a person: a new target is noticed only after a reaction time, the view turns
// towards it no faster than a turn rate, through the look input (the look pad's or mouse's
// axes), and settles on it. How far a unit of look input turns the view is learnt from what the
// view did (so any look sensitivity, zoom or scheme works). Fire discipline: pull the trigger
// only with the crosshair on the target, after the reaction time, within range.

#include <random>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace autoplay {

class Hands;

struct AimProfile {
    float turnRate = 220;       ///< degrees per second, at most
    float reaction = 0.3f;      ///< seconds from first sight to the first turn
    float settle = 0.5f;        ///< share of the remaining error turned per frame
    float tolerance = 1.5f;     ///< degrees off the point that still count as on it
    float aimError = 0;         ///< degrees (one standard deviation) the settled aim strays, at a 60-degree view
    float drift = 0.5f;         ///< seconds between new draws of that error
    float confirm = 0;          ///< seconds the crosshair rests on the target before the trigger
    bool screenScaled = false;  ///< turn rate and error shrink with the view's field (a scope)
};

/// The profile `base` held to a person's limits (Skill.h) when `human`.
AimProfile Limited(AimProfile base, bool human);

class Aim {
public:
    Aim(std::string lookX, std::string lookY, AimProfile profile = {});

    /// Takes `object` as the target (a new one starts the reaction time; the same one keeps
    /// it). Null lets go.
    void Track(engine::SceneObject* object, float realTime);
    engine::SceneObject* target() const { return target_.get(); }
    /// True once the reaction time since the target was first tracked has passed.
    bool Reacted(float realTime) const;

    /// Turns the view towards `point` through the look axes this frame; `dt` real seconds.
    /// Returns the angle left between the view and the point, degrees.
    float Towards(Hands& hands, const engine::Vector3& point, float realTime, float dt);
    /// Turns the view by the given heading (right positive) and elevation (up positive) at
    /// the turn rate: a look around with no target.
    void Turn(Hands& hands, float yawDegrees, float elevationDegrees, float dt);
    /// Stops turning.
    void Hold(Hands& hands);
    /// The angle left at the last Towards call.
    float error() const { return error_; }
    const AimProfile& profile() const { return profile_; }
    void SetProfile(const AimProfile& p) { profile_ = p; }
    /// Seeds the draws of the aim error.
    void Seed(unsigned seed) { noise_.seed(seed); }
    /// Whether the crosshair has been on the target for the profile's confirm time; `onNow` is
    /// this frame's look.
    bool Confirmed(bool onNow, float realTime);

    /// Heading and elevation (degrees) of the direction from `from` to `to`.
    static float YawTo(const engine::Vector3& from, const engine::Vector3& to);
    static float ElevationTo(const engine::Vector3& from, const engine::Vector3& to);
    /// `a - b` wrapped into -180..180.
    static float Delta(float a, float b);

private:
    void Learn();
    void Apply(Hands& hands, float wantYaw, float wantElevation);

    std::string lookX_, lookY_;
    AimProfile profile_;
    engine::Ref<engine::SceneObject> target_;
    float since_ = 0;
    engine::Ref<engine::SceneObject> lost_;  ///< the last target, just out of sight
    float lostSince_ = 0, lostAt_ = -100;
    float error_ = 180;
    // Degrees a unit of look input turned the view in one frame, learnt as it goes.
    float gainX_ = 2.6f, gainY_ = 2.6f;
    float lastX_ = 0, lastY_ = 0;
    float lastYaw_ = 0, lastElevation_ = 0;
    bool haveLast_ = false;
    std::mt19937 noise_{1};
    float strayYaw_ = 0, strayElevation_ = 0, strayUntil_ = -1;
    float onSince_ = -1;
};

/// Whether to hold the trigger this frame: the target tracked, the reaction time past, the
/// crosshair on it (nothing else first: no shots into walls or at friends) for the profile's
/// confirm time, nearer than `range`.
bool ShouldFire(Aim& aim, float realTime, float range);

}  // namespace autoplay
