#pragma once
// The bullet camera's small parts: the time-scale switch, the bullet camera's own life after an
// impact, a timed clean-up, a chase camera for any bullet in flight and a narrowing field of
// view. The rules inside the character package's weapon and projectile (aim lock, locked shot,
// impact) are in SniperHooks.h.
//
// The time scale has several writers (locked shot, impact, SniperDestroyObject, CameraFollow and
// the gameplay controller's pause and end screens); the last one in a frame wins.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"

namespace triad {

/// The slow-motion switch of the sniper scene. Neither operation touches the physics step.
class TimeManager : public engine::Behaviour {
    TRIAD_COMPONENT(TimeManager, engine::Behaviour)

public:
    static void Describe(engine::Describer<TimeManager>& d);

    float slowdownFactor = 0.05f;  ///< time scale during slow motion
    float slowdownLength = 2;      ///< seconds; kept for the scene data, never read

    /// The live instance; set on creation.
    static engine::Ref<TimeManager> Static;

    /// Time scale to `slowdownFactor` (the locked shot).
    void DoSlowMotion();
    /// Time scale back to 1 (the impact).
    void ResetDeltaTime();

    void OnCreate() override;
    bool WantsUpdates() const override { return false; }
};

/// On the bullet's camera. A bullet created while the aim is locked flies with its camera on;
/// once enabled (at the impact) it keeps the impact view for `time` game seconds, then brings
/// the HUD and the scope overlay back and removes its object.
class FollowEffect : public engine::Behaviour {
    TRIAD_COMPONENT(FollowEffect, engine::Behaviour)

public:
    static void Describe(engine::Describer<FollowEffect>& d);

    float time = 0;  ///< game seconds the impact view lasts (set in the scene data)

    engine::Routine ShowImpact();

    void OnCreate() override;
    void OnEnabled() override;
    bool WantsUpdates() const override { return false; }
};

/// On the sniper's round. A round fired with the aim locked whose way ahead meets nothing at all
/// (the aim left the enemy for the empty sky) would be watched in slow motion for its whole life,
/// minutes of real time; once it has flown `watchedDistance` so, the main view, the HUD (and the
/// scope overlay while zoomed) and normal time come back, and its camera goes off. It flies on
/// unwatched until its life runs out. A round that will strike something is left to its impact.
class SkyShotWatch : public engine::Behaviour {
    TRIAD_COMPONENT(SkyShotWatch, engine::Behaviour)

public:
    static void Describe(engine::Describer<SkyShotWatch>& d);

    float watchedDistance = 20;  ///< metres of a sky-bound flight shown before the view returns

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    engine::Vector3 start_{0, 0, 0};
    bool done_ = false;
};

/// A timed clean-up: time scale 1 when enabled, and `time` game seconds later the HUD back (the
/// scope overlay too while zoomed) and its object removed; disabled, it removes its object at
/// once, also at time scale 1.
class SniperDestroyObject : public engine::Behaviour {
    TRIAD_COMPONENT(SniperDestroyObject, engine::Behaviour)

public:
    static void Describe(engine::Describer<SniperDestroyObject>& d);

    float time = 1;  ///< game seconds before the clean-up

    engine::Routine CleanUp();

    void OnEnabled() override;
    void OnDisabled() override;
    bool WantsUpdates() const override { return false; }
};

/// A chase camera for the bullet in flight: every physics step, while an active object tagged
/// "Bullet" exists, the time scale is held at 0.6 and this camera is on, looking 15 degrees
/// down along the bullet's heading; otherwise the time scale is 1 and the camera off. It eases
/// towards the last bullet followed by `smoothSpeed` of the remaining way per step.
class CameraFollow : public engine::Behaviour {
    TRIAD_COMPONENT(CameraFollow, engine::Behaviour)

public:
    static void Describe(engine::Describer<CameraFollow>& d);

    static constexpr float kBulletTimeScale = 0.6f;
    static constexpr float kPitch = -15;  ///< degrees

    engine::Ref<engine::Transform> target;  ///< the bullet followed; overwritten while one exists
    float smoothSpeed = 0.125f;             ///< fraction of the remaining distance per physics step
    engine::Vector3 offset{0, 0, 0};        ///< added to the target's position

    void OnPhysicsStep() override;
};

/// Narrows its camera's field of view down to `_fov`, `speed` degrees per game second. The last
/// step may end slightly below `_fov`; a camera already at or below it is left alone.
class FOV : public engine::Behaviour {
    TRIAD_COMPONENT(FOV, engine::Behaviour)

public:
    static void Describe(engine::Describer<FOV>& d);

    float _fov = 60;                  ///< degrees
    float speed = 2;                  ///< degrees per game second
    engine::Ref<engine::Camera> cam;  ///< its own camera, taken when enabled

    void OnEnabled() override;
    void OnFrame() override;
};

}  // namespace triad
