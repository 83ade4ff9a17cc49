#pragma once
// How a tank meets the ground it drives on, seen from outside: dust thrown up behind the tracks
// as fast as the tank moves, and the hull's visual parts tilted to the slope under the tracks.
// Both only change what is drawn: the body, its colliders and the game's rules stay as they are.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace tankkit {

/// Sets the rate of its object's particle system from how fast the object moves: none standing
/// still, `MaxRate` a second at `FullSpeed` and above. A jump much faster than a tank goes (a
/// respawn, a teleport) counts as standing still.
class TrackDust : public engine::Behaviour {
    TRIAD_COMPONENT(TrackDust, engine::Behaviour)

public:
    static void Describe(engine::Describer<TrackDust>& d);

    float MaxRate = 30;   ///< particles a second at full speed
    float FullSpeed = 7;  ///< metres a second

    /// The speed measured over the last frame, metres a second.
    float speed() const { return speed_; }

    void OnEnabled() override;
    void OnFrame() override;

private:
    engine::Vector3 last_{0, 0, 0};
    bool known_ = false;
    float speed_ = 0;
};

/// On a tank's root: while the tank moves or turns, casts a ray down under each end of both
/// tracks every `Interval` seconds, fits the ground's slope through the four points and tilts
/// the children named in `Parts` (pure visuals: hull, glacis, tracks) about the root's origin to
/// lie on it, easing towards it. A tank standing still keeps the slope it last read. A slope
/// steeper than `MaxTilt` is held at it; with fewer than three rays on ground, or on ground level
/// with the body, the parts rest where the scene data put them.
class HullTilt : public engine::Behaviour {
    TRIAD_COMPONENT(HullTilt, engine::Behaviour)

public:
    static void Describe(engine::Describer<HullTilt>& d);

    engine::Array<std::string> Parts;  ///< names of the children that tilt
    float TrackLength = 6;             ///< metres between the front and rear rays
    float TrackGauge = 3.3f;           ///< metres between the left and right rays
    float RayHeight = 1.5f;            ///< metres above the root the rays start
    float RayDepth = 4;                ///< metres below the root they reach
    float MaxTilt = 30;                ///< degrees
    float Interval = 0.2f;             ///< seconds between casts
    float Ease = 10;                   ///< per second: how fast the parts follow a new slope

    /// The tilt the parts have now, in the root's frame.
    const engine::Quaternion& tilt() const { return tilt_; }
    /// The tilt the last cast found.
    const engine::Quaternion& goal() const { return goal_; }

    void OnFirstFrame() override;
    void OnLateFrame() override;

    /// Casts the rays now and returns the tilt they find (identity when the ground cannot be read).
    engine::Quaternion Measure() const;

private:
    struct Rest {
        engine::Ref<engine::Transform> part;
        engine::Vector3 position;
        engine::Quaternion rotation;
    };
    std::vector<Rest> rest_;
    engine::Quaternion tilt_{1, 0, 0, 0};
    engine::Quaternion goal_{1, 0, 0, 0};
    float sinceCast_ = 0;
    engine::Vector3 castAt_{0, 0, 0};  ///< the root's pose at the last cast
    engine::Quaternion castRotation_{1, 0, 0, 0};
    bool cast_ = false;
    bool applied_ = false;  ///< the parts are off their rest pose
};

}  // namespace tankkit
