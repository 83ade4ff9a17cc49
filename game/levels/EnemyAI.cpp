/*
 * Soldier behaviours turn the player's distance into movement, poses and a turret that is switched
 * on or off. The range-driven ones copy a sphere's radius in OnFirstFrame and compare a fresh
 * distance with it on every fifth frame; where there is a `once` flag, it marks that the in-range
 * reaction has begun. CheckEnemyDistance shares its agent with EnemyPatrolling by disabling the
 * patrol while it attacks. Lookups that throw on a missing object run inside `step_` calls, and
 * StopSoldier ends the soldier behaviours at death.
 */
#include "game/levels/EnemyAI.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/levels/WeaponPosing.h"
#include "packages/shooter/Turret.h"

namespace triad {

namespace {

engine::Animator* FindAnimator(engine::Component& c) {
    if (auto* a = c.Get<engine::Animator>()) return a;
    return c.FindInChildren<engine::Animator>(true);
}

// Throws rather than returning null, so DistanceToPlayer and whatever uses it belong inside a
// `step_` call. Chase runs outside one and therefore asks LevelPlayer itself and tests the result.
engine::SceneObject& ThePlayer() {
    engine::SceneObject* p = LevelPlayer();
    if (!p) throw engine::MissingReference("Game_Controller.Static.player is not set");
    return *p;
}

float DistanceToPlayer(engine::Component& c) {
    return engine::math::Distance(ThePlayer().transform()->position(), c.transform()->position());
}

/// A soldier's own gun: the turret on the soldier, else the one it carries below it (so that the
/// gun can be switched off at death while the body stays to fall).
engine::SceneObject* OwnTurretObject(engine::SceneObject* soldier) {
    if (soldier->Get<shooter::Turret>()) return soldier;
    auto* t = soldier->FindInChildren<shooter::Turret>(true);
    return t ? t->sceneObject() : soldier;
}

shooter::Turret& TurretOf(engine::SceneObject* go) {
    if (!go) throw engine::MissingReference("the turret object is not set");
    auto* t = go->Get<shooter::Turret>();
    if (!t) throw engine::MissingReference(go->Path() + " has no Turret");
    return *t;
}

engine::SphereCollider& SphereOf(engine::SceneObject* go) {
    if (!go) throw engine::MissingReference("the turret object is not set");
    auto* s = go->Get<engine::SphereCollider>();
    if (!s) throw engine::MissingReference(go->Path() + " has no SphereCollider");
    return *s;
}

}  // namespace

// ---------------------------------------------------------------- EnemyPatrolling

void EnemyPatrolling::Describe(engine::Describer<EnemyPatrolling>& d) {
    d.Field("AiDelayMax", &EnemyPatrolling::AiDelayMax)
        .Field("AiDelayMin", &EnemyPatrolling::AiDelayMin)
        .Field("WalkPose", &EnemyPatrolling::WalkPose)
        .Field("IdlePose", &EnemyPatrolling::IdlePose)
        .Field("state", &EnemyPatrolling::state)
        .Field("points", &EnemyPatrolling::points)
        .Field("timethink", &EnemyPatrolling::timethink)
        .Field("destPoint", &EnemyPatrolling::destPoint);
}

void EnemyPatrolling::OnFirstFrame() {
    anim = FindAnimator(*this);
    agent = Get<engine::NavAgent>();
    GotoNextPoint();
}

// Heads for the waypoint drawn last time, then draws the one after it, so destPoint already names
// the next target while the agent is still walking. The draw excludes its upper bound: 4 points
// give 0 to 3, and the same point may come up twice running.
void EnemyPatrolling::GotoNextPoint() {
    if (points.empty()) return;
    if (agent) agent->MoveTo(points[destPoint]->position());
    destPoint = engine::Random::Range(0, points.Length());
}

void EnemyPatrolling::OnFrame() {
    // With timethink at its default 0 the first frame already decides. A draw of 4 s then counts
    // down by frame time, and the next decision falls in the frame after it reaches 0 or less.
    if (timethink <= 0) {
        timethink = engine::Random::Range(AiDelayMin, AiDelayMax);
        state = engine::Random::Range(0, 2);
    } else {
        timethink -= engine::Clock::frameTime();
    }
    if (state == 1) {
        if (anim) anim->Play(IdlePose);
        if (agent) agent->SetVelocity({0, 0, 0});
    } else if (state == 0) {
        if (anim) anim->Play(WalkPose);
        // The planning test comes first so that a path still being worked out is not taken for a
        // waypoint reached.
        if (agent && !agent->planning() && agent->distanceLeft() < 0.5f) GotoNextPoint();
    }
}

// ---------------------------------------------------------------- chasing soldiers

void ChasingSoldier::Describe(engine::Describer<ChasingSoldier>& d) {
    d.Field("range", &ChasingSoldier::range)
        .Field("dist", &ChasingSoldier::dist)
        .Field("count", &ChasingSoldier::count)
        .Field("once", &ChasingSoldier::once)
        .Field("moveTowardsTarget", &ChasingSoldier::moveTowardsTarget);
}

void ChasingSoldier::Measure() { dist = DistanceToPlayer(*this); }

void ChasingSoldier::SetTurret(bool on) {
    engine::SceneObject* gun = OwnTurretObject(sceneObject());
    step_(this, "the own sphere", [&] { SphereOf(gun).SetEnabled(on); });
    step_(this, "the own turret", [&] { TurretOf(gun).SetEnabled(on); });
}

// Runs every frame, not only on range checks, so the agent follows a moving player. Does nothing
// while the agent is missing or disabled, the player is missing or inactive, or moveTowardsTarget
// is false.
void ChasingSoldier::Chase() {
    engine::SceneObject* player = LevelPlayer();
    if (!navAgent || !navAgent->enabled() || !player || !player->active() || !moveTowardsTarget) return;
    navAgent->MoveTo(player->transform()->position());
    float r = navAgent->distanceLeft();
    float s = navAgent->stopDistance;
    if (!anim) return;
    engine::AnimState state = anim->CurrentState(0);
    // Swaps only between the two shooting poses, so another animation in progress is left alone.
    // With a stopping distance of 10, 8 m left turns WalkShoot into StandShoot and 12 m turns it
    // back.
    if (r <= s && state.IsName("WalkShoot")) anim->Play("StandShoot");
    else if (r > s && state.IsName("StandShoot")) anim->Play("WalkShoot");
}

void CheckEnemyDistance::Describe(engine::Describer<CheckEnemyDistance>& d) {}

void CheckEnemyDistance::OnFirstFrame() {
    count = 0;
    once = false;
    anim = FindAnimator(*this);
    navAgent = Get<engine::NavAgent>();
    step_(this, "the range", [&] { range = SphereRadius(OwnTurretObject(sceneObject())); });
}

void CheckEnemyDistance::OnFrame() {
    if (FifthFrame(count)) {
        step_(this, "the range check", [&] {
            Measure();
            // `once` lets each crossing act a single time: with range 20, coming from 25 to 20
            // calls Attack, staying inside does nothing more, and 20.1 calls TargetLost. A
            // distance equal to the range counts as inside.
            if (dist > range && once) {
                once = false;
                TargetLost();
            }
            if (dist <= range && !once) {
                once = true;
                Attack();
            }
        });
    }
    Chase();
}

void CheckEnemyDistance::Attack() {
    moveTowardsTarget = true;
    if (navAgent) navAgent->stopDistance = 10;
    if (anim) anim->Play("WalkShoot");
    // The patrol would otherwise keep sending the agent to waypoints and replaying its walk or
    // idle pose over the attack.
    if (auto* patrol = Get<EnemyPatrolling>()) patrol->SetEnabled(false);
    SetTurret(true);
}

void CheckEnemyDistance::TargetLost() {
    moveTowardsTarget = false;
    // Back to 0, or the agent would halt 10 m short of a waypoint and the patrol's 0.5 m arrival
    // test would not be met.
    if (navAgent) navAgent->stopDistance = 0;
    if (engine::Component* marker = FindMapMarkerDown(sceneObject()))
        marker->transform()->SetLocalEulerAngles({0, 0, 0});
    // Detection survives the sphere being switched off, because `range` was copied from it in
    // OnFirstFrame.
    SetTurret(false);
    if (navAgent) navAgent->SetEnabled(true);
    if (auto* patrol = Get<EnemyPatrolling>()) patrol->SetEnabled(true);
    once = false;
}

void EnemyFollowAI::Describe(engine::Describer<EnemyFollowAI>& d) {}

void EnemyFollowAI::OnFirstFrame() {
    count = 0;
    once = false;
    TagEnemies(sceneObject());
    anim = FindAnimator(*this);
    navAgent = Get<engine::NavAgent>();
    step_(this, "the range", [&] { range = SphereRadius(OwnTurretObject(sceneObject())); });
    if (anim) anim->Play("Idle");
}

void EnemyFollowAI::OnFrame() {
    if (FifthFrame(count)) {
        step_(this, "the range check", [&] {
            Measure();
            float stop = navAgent ? navAgent->stopDistance : 0;
            // The chase band is open at both ends: with a stopping distance of 5 and a range of
            // 30, 20 m starts the chase, while 5 m or 30 m ends it. Without an agent the inner
            // limit is 0.
            if (stop < dist && dist < range && !once) {
                once = true;
                moveTowardsTarget = true;
                if (anim) anim->Play("WalkShoot");
                SetTurret(true);
            } else if (!(stop < dist && dist < range) && once) {
                once = false;
                moveTowardsTarget = false;
                if (anim) anim->Play("StandShoot");
            }
        });
    }
    Chase();
}

// ---------------------------------------------------------------- CoverShoot

void CoverShoot::Describe(engine::Describer<CoverShoot>& d) {
    d.Field("turret", &CoverShoot::turret)
        .Field("ForStandWait", &CoverShoot::ForStandWait)
        .Field("ShootStartWait", &CoverShoot::ShootStartWait)
        .Field("ShootStopWait", &CoverShoot::ShootStopWait)
        .Field("range", &CoverShoot::range)
        .Field("dist", &CoverShoot::dist)
        .Field("count", &CoverShoot::count)
        .Field("once", &CoverShoot::once);
}

void CoverShoot::OnFirstFrame() {
    count = 0;
    once = false;
    TagEnemies(sceneObject());
    anim = FindAnimator(*this);
    step_(this, "the range", [&] { range = SphereRadius(turret.get()); });
}

void CoverShoot::OnFrame() {
    if (!FifthFrame(count)) return;
    step_(this, "the range check", [&] {
        dist = DistanceToPlayer(*this);
        // Out of range, StopShooting repeats at each check; in range, `once` keeps a second cycle
        // from being started beside the running one. A distance equal to the range changes
        // nothing.
        if (dist > range) {
            once = false;
            StopShooting();
        } else if (dist < range && !once) {
            once = true;
            StartSequence(ShootingCycle());
        }
    });
}

void CoverShoot::SetIK(bool on) {
    if (auto* ik = FindInChildren<IKControl>(true)) ik->ikActive = on;
}

void CoverShoot::Expose(bool on) {
    step_(this, "the turret's sphere", [&] { SphereOf(turret.get()).SetEnabled(on); });
    step_(this, "the turret", [&] { TurretOf(turret.get()).SetEnabled(on); });
    if (auto* body = Get<engine::CapsuleCollider>()) body->SetEnabled(on);
}

void CoverShoot::StopShooting() {
    step_(this, "the turret's sphere", [&] { SphereOf(turret.get()).SetEnabled(false); });
    step_(this, "the turret", [&] { TurretOf(turret.get()).SetEnabled(false); });
    SetIK(false);
    // Ends a cycle caught in one of its waits, which could otherwise go on to call Expose(true)
    // after the turret was switched off.
    StopSequences();
    if (anim) anim->Play("Idle");
}

// One round of cover fire. With the default waits it hides for 2 s, stands for 0.1 s, plays the
// shooting pose for 1.3 s before being exposed, then fires for 3 s: 6.4 s in all.
engine::Routine CoverShoot::ShootingCycle() {
    SetIK(true);
    if (anim) anim->Play("Sit");
    Expose(false);
    co_await engine::Wait{ForStandWait};
    if (anim) anim->Play("Stand");
    co_await engine::Wait{0.1f};
    if (anim) anim->Play("Shoot");
    co_await engine::Wait{ShootStartWait};
    Expose(true);
    co_await engine::Wait{ShootStopWait};
    if (anim) anim->Play("Sit");
    // The next round is a new sequence of this behaviour, so StopSequences still reaches it; its
    // opening Expose(false) is what ends the exposure.
    StartSequence(ShootingCycle());
}

// ---------------------------------------------------------------- CheckDistance

void CheckDistance::Describe(engine::Describer<CheckDistance>& d) {
    d.Field("turret", &CheckDistance::turret)
        .Field("colRadius", &CheckDistance::colRadius)
        .Field("dist", &CheckDistance::dist)
        .Field("count", &CheckDistance::count)
        .Op("IdleState", &CheckDistance::IdleState)
        .Op("EnableTurret", &CheckDistance::EnableTurret);
}

void CheckDistance::OnFirstFrame() {
    count = 0;
    TagEnemies(sceneObject());
    anim = Get<engine::Animator>();
    if (!anim) anim = FindInChildren<engine::Animator>(true);
    step_(this, "the range", [&] { colRadius = SphereRadius(turret.get()); });
}

void CheckDistance::OnFrame() {
    if (!FifthFrame(count)) return;
    step_(this, "the range check", [&] {
        dist = DistanceToPlayer(*this);
        // Leaving the range cuts the turret at once and lowers the weapon 1 s later; entering
        // raises the weapon at once and enables the turret 1 s later. CallLater is given the op
        // names registered in Describe.
        if (dist > colRadius) {
            CallLater("IdleState", 1);
            TurretOf(turret.get()).SetEnabled(false);
        } else {
            if (anim) anim->SetBool("Shoot", true);
            CallLater("EnableTurret", 1);
        }
    });
}

void CheckDistance::IdleState() {
    if (anim) anim->SetBool("Shoot", false);
}

void CheckDistance::EnableTurret() {
    step_(this, "the turret", [&] { TurretOf(turret.get()).SetEnabled(true); });
}

// ---------------------------------------------------------------- StartLookAtToPlayer

void StartLookAtToPlayer::Describe(engine::Describer<StartLookAtToPlayer>& d) {
    d.Field("range", &StartLookAtToPlayer::range)
        .Field("dist", &StartLookAtToPlayer::dist)
        .Field("count", &StartLookAtToPlayer::count);
}

void StartLookAtToPlayer::OnFirstFrame() {
    count = 0;
    TagEnemies(sceneObject());
    auto* t = FindInParents<shooter::Turret>();
    turret = t ? t->sceneObject() : nullptr;
    step_(this, "the range", [&] { range = SphereRadius(turret.get()); });
}

void StartLookAtToPlayer::OnFrame() {
    if (!FifthFrame(count)) return;
    step_(this, "facing the player", [&] {
        dist = DistanceToPlayer(*this);
        // Turns whatever the distance: `range` and `dist` are recorded but not compared.
        transform()->LookAt(ThePlayer().transform()->position());
    });
}

// ---------------------------------------------------------------- death

void StopSoldier(engine::SceneObject* body) {
    if (!body) return;
    // Waiting sequences and deferred calls are ended along with the component: a cover cycle could
    // otherwise stand the body up and expose it again, and a queued EnableTurret could switch the
    // gun back on.
    auto stop = [](engine::Behaviour* b) {
        b->StopSequences();
        b->CancelCalls();
        b->SetEnabled(false);
    };
    for (auto* b : body->AllInChildren<EnemyPatrolling>(true)) stop(b);
    for (auto* b : body->AllInChildren<ChasingSoldier>(true)) stop(b);
    for (auto* b : body->AllInChildren<CoverShoot>(true)) stop(b);
    for (auto* b : body->AllInChildren<CheckDistance>(true)) stop(b);
    for (auto* b : body->AllInChildren<StartLookAtToPlayer>(true)) stop(b);
    for (auto* ik : body->AllInChildren<IKControl>(true)) ik->ikActive = false;
}

// ---------------------------------------------------------------- BulletsFire

void BulletsFire::Describe(engine::Describer<BulletsFire>& d) {
    d.Field("shootPoint", &BulletsFire::shootPoint)
        .Field("Projectile", &BulletsFire::Projectile)
        .Field("ShootForce", &BulletsFire::ShootForce)
        .Field("ShootFX", &BulletsFire::ShootFX)
        .Field("SoundShoot", &BulletsFire::SoundShoot)
        .Field("Audio", &BulletsFire::Audio)
        .Field("timeDelay", &BulletsFire::timeDelay)
        .Op("shootTarget", &BulletsFire::shootTarget)
        .Op("StartMyRoutine", &BulletsFire::StartMyRoutine)
        .Op("StopMyRoutine", &BulletsFire::StopMyRoutine);
}

void BulletsFire::OnFirstFrame() {
    Audio = Get<engine::AudioSource>();
    StartMyRoutine();
}

// Waits on both sides of the shot, so shots are twice timeDelay apart: with 1 s they fall at 1, 3
// and 5 s. The loop goes on by starting itself anew as a sequence, which StopMyRoutine can end
// during a wait.
engine::Routine BulletsFire::StartFiring() {
    co_await engine::Wait{timeDelay};
    shootTarget();
    co_await engine::Wait{timeDelay};
    StartSequence(StartFiring());
}

// Does not end a loop already running; a second call without StopMyRoutine in between would fire
// from two loops.
void BulletsFire::StartMyRoutine() { StartSequence(StartFiring()); }

void BulletsFire::StopMyRoutine() { StopSequences(); }

void BulletsFire::shootTarget() {
    engine::Transform& point = *shootPoint;
    if (Projectile) {
        engine::SceneObject* copy = engine::SceneObject::Spawn(Projectile.get(), point.position(), point.rotation());
        if (copy) {
            // A projectile without a Rigidbody is still spawned and removed, but gets no push. The
            // impulse acts once, so 3000 on a 10 kg body at rest gives 300 m/s.
            if (auto* rb = copy->Get<engine::Rigidbody>())
                rb->AddForce(copy->transform()->forward() * ShootForce, engine::ForceMode::Impulse);
            Destroy(copy, 2);
        }
        if (Audio && SoundShoot) Audio->PlayOneShot(SoundShoot.get());
    }
    if (ShootFX) {
        if (engine::SceneObject* fx =
                engine::SceneObject::Spawn(ShootFX.get(), point.position(), engine::math::identity))
            Destroy(fx, 1);
    }
}

// ---------------------------------------------------------------- MuzzleFlash

void MuzzleFlash::Describe(engine::Describer<MuzzleFlash>& d) {
    d.Field("Speed", &MuzzleFlash::Speed).Field("lightComp", &MuzzleFlash::lightComp);
}

void MuzzleFlash::OnFirstFrame() { lightComp = Get<engine::Light>(); }

void MuzzleFlash::OnFrame() {
    engine::Light* light = lightComp.get();
    if (!light) return;
    if (light->intensity > 0) light->intensity -= Speed * engine::Clock::frameTime();
    // Catches the small rest and the overshoot below 0: at Speed 10 and a 0.02 s frame, 0.24 falls
    // to 0.04 and is set to 0. Raising the intensity again starts a new fade.
    if (light->intensity < 0.05f) light->intensity = 0;
}

}  // namespace triad
