#pragma once
// Enemy soldiers: five behaviours that decide when a soldier moves, which animation it shows and
// when its turret may fire, plus the supporting turret facing, repeating projectile shooter and
// fading muzzle light. Range decisions are taken on every fifth frame only (the first on the
// fifth); the detection range is the radius of the soldier's (or its turret's) sphere trigger.

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/nav/NavAgent.h"
#include "engine/render/Light.h"
#include "game/levels/LevelSupport.h"

namespace triad {

/// Walks between waypoints with random pauses: every decision period (AiDelayMin..AiDelayMax s)
/// it walks (state 0) or stands (state 1).
class EnemyPatrolling : public engine::Behaviour {
    TRIAD_COMPONENT(EnemyPatrolling, engine::Behaviour)

public:
    static void Describe(engine::Describer<EnemyPatrolling>& d);

    float AiDelayMax = 10;  ///< s, longest decision period
    float AiDelayMin = 1;   ///< s, shortest decision period
    std::string WalkPose = "Walk";
    std::string IdlePose = "Idle";
    int state = 0;                                         ///< 0 walk, 1 idle
    engine::Array<engine::Ref<engine::Transform>> points;  ///< waypoints

    void OnFirstFrame() override;
    void OnFrame() override;

    float timethink = 0;  ///< s to the next decision (read by tests)
    int destPoint = 0;    ///< index of the next waypoint

private:
    void GotoNextPoint();

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::NavAgent> agent;
};

/// Fields and the chase step shared by the two soldiers that steer their agent at the player.
class ChasingSoldier : public engine::Behaviour {
    TRIAD_COMPONENT(ChasingSoldier, engine::Behaviour)

public:
    static void Describe(engine::Describer<ChasingSoldier>& d);

    float range = 0;  ///< m, radius of the own sphere
    float dist = 0;   ///< m, last measured distance to the player
    int count = 0;    ///< frame counter
    bool once = false;
    bool moveTowardsTarget = false;

protected:
    void Chase();
    void SetTurret(bool on);
    void Measure();

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::NavAgent> navAgent;
    StepGuard step_;
};

/// A patroller that breaks off to chase and shoot when the player comes within range and resumes
/// patrolling when the player leaves it.
class CheckEnemyDistance : public ChasingSoldier {
    TRIAD_COMPONENT(CheckEnemyDistance, ChasingSoldier)

public:
    static void Describe(engine::Describer<CheckEnemyDistance>& d);
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Attack();
    void TargetLost();
};

/// Stands idle until the player comes in range, then walks at the player while shooting; holds
/// ("StandShoot") when the player is nearer than the stopping distance or beyond the range.
class EnemyFollowAI : public ChasingSoldier {
    TRIAD_COMPONENT(EnemyFollowAI, ChasingSoldier)

public:
    static void Describe(engine::Describer<EnemyFollowAI>& d);
    void OnFirstFrame() override;
    void OnFrame() override;
};

/// Crouches behind cover and, while the player is in range, cycles: sit (hidden), stand, shoot,
/// exposed and firing, sit again.
class CoverShoot : public engine::Behaviour {
    TRIAD_COMPONENT(CoverShoot, engine::Behaviour)

public:
    static void Describe(engine::Describer<CoverShoot>& d);

    engine::Ref<engine::SceneObject> turret;  ///< sphere trigger (range) and turret component
    float ForStandWait = 2;                   ///< s crouched before standing up
    float ShootStartWait = 1.3f;              ///< s of the shooting animation before exposure
    float ShootStopWait = 3;                  ///< s exposed and firing

    float range = 0;
    float dist = 0;
    int count = 0;
    bool once = false;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Routine ShootingCycle();
    void StopShooting();
    void Expose(bool on);
    void SetIK(bool on);

    engine::Ref<engine::Animator> anim;
    StepGuard step_;
};

/// A stationary gunner: raises its weapon (flag "Shoot") when the player is in range and lets its
/// turret fire 1 s later.
class CheckDistance : public engine::Behaviour {
    TRIAD_COMPONENT(CheckDistance, engine::Behaviour)

public:
    static void Describe(engine::Describer<CheckDistance>& d);

    engine::Ref<engine::SceneObject> turret;
    float colRadius = 0;
    float dist = 0;
    int count = 0;

    void IdleState();
    void EnableTurret();
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Ref<engine::Animator> anim;
    StepGuard step_;
};

/// A turret part that keeps facing the player (turned on every fifth frame).
class StartLookAtToPlayer : public engine::Behaviour {
    TRIAD_COMPONENT(StartLookAtToPlayer, engine::Behaviour)

public:
    static void Describe(engine::Describer<StartLookAtToPlayer>& d);

    float range = 0;
    float dist = 0;
    int count = 0;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Ref<engine::SceneObject> turret;
    StepGuard step_;
};

/// A dead soldier stops deciding: its behaviours above are switched off with their timed
/// sequences and deferred calls, and its weapon IK lets go, so nothing replays a pose over its
/// death or makes its corpse a target again.
void StopSoldier(engine::SceneObject* body);

/// A repeating projectile shooter: one shot every 2 x timeDelay s, the first timeDelay s after
/// the loop starts; each projectile is removed 2 s after it was fired.
class BulletsFire : public engine::Behaviour {
    TRIAD_COMPONENT(BulletsFire, engine::Behaviour)

public:
    static void Describe(engine::Describer<BulletsFire>& d);

    engine::Ref<engine::Transform> shootPoint;
    engine::Ref<engine::SceneObject> Projectile;
    float ShootForce = 3000;  ///< impulse along the projectile's forward
    engine::Ref<engine::SceneObject> ShootFX;
    engine::Ref<engine::AudioClip> SoundShoot;
    engine::Ref<engine::AudioSource> Audio;
    float timeDelay = 1;  ///< s of each wait in the loop

    /// The firing loop.
    engine::Routine StartFiring();
    /// Fires one shot.
    void shootTarget();
    void StartMyRoutine();
    void StopMyRoutine();

    void OnFirstFrame() override;
};

/// A light that fades out after it was lit.
class MuzzleFlash : public engine::Behaviour {
    TRIAD_COMPONENT(MuzzleFlash, engine::Behaviour)

public:
    static void Describe(engine::Describer<MuzzleFlash>& d);

    float Speed = 0;  ///< intensity lost per second (scene data)
    engine::Ref<engine::Light> lightComp;

    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace triad
