/*
 * Runs an AI tank on a two-state cycle, one step per frame: state 0 draws a point and a duration,
 * state 1 drives toward the point until the duration has run out. Without a target the points lie
 * around the tank; with one they lie around the target, and the tank also aims and shoots. Path
 * planning belongs to a navigator object spawned for each tank: its agent heads for the point, and
 * the hull turns to the navigator's heading as it drives.
 */
#include "game/tank/TankAI.h"

#include <cmath>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/flow/Difficulty.h"
#include "game/tank/Tank.h"

namespace triad {

namespace {
constexpr float kNavigatorLeash = 1;  // metres the navigator may run ahead before it is pulled back
}

// ---------------------------------------------------------------- NavigatorInstance

void NavigatorInstance::Describe(engine::Describer<NavigatorInstance>& d) {
    d.Field("Owner", &NavigatorInstance::Owner).Field("Navigator", &NavigatorInstance::Navigator);
}

void NavigatorInstance::OnFirstFrame() { Navigator = Get<engine::NavAgent>(); }

void NavigatorInstance::OnFrame() {
    // TankAI sets Owner right after the spawn; a navigator without one removes itself here.
    if (!Owner) Destroy(sceneObject());
}

void NavigatorInstance::MoveTo(const engine::Vector3& target) {
    if (engine::NavAgent* a = Navigator.get()) a->MoveTo(target);
}

engine::Vector3 NavigatorInstance::GetDirection() const {
    engine::NavAgent* a = Navigator.get();
    if (!a) return {0, 0, 0};
    engine::Vector3 owner = Owner ? Owner->transform()->position() : engine::Vector3(0);
    return engine::math::Normalized(a->velocity() - owner);
}

// ---------------------------------------------------------------- TankAI

void TankAI::Describe(engine::Describer<TankAI>& d) {
    d.Field("PatrolDurationMax", &TankAI::PatrolDurationMax)
        .Field("PatrolDistance", &TankAI::PatrolDistance)
        .Field("StopDistance", &TankAI::StopDistance)
        .Field("FiringDurationMax", &TankAI::FiringDurationMax)
        .Field("FiringDelay", &TankAI::FiringDelay)
        .Field("FireDistance", &TankAI::FireDistance)
        .Field("FiringSpread", &TankAI::FiringSpread)
        .Field("SwitchWeaponChance", &TankAI::SwitchWeaponChance)
        .Field("Navigator", &TankAI::Navigator)
        .Field("TargetTag", &TankAI::TargetTag);
}

TankAI::TankAI() { TargetTag = {"Enemy"}; }

void TankAI::OnCreate() { tank = Get<Tank>(); }

void TankAI::OnFirstFrame() {
    Tank* t = tank.get();
    if (t && t->weapon) t->weapon->TargetTag = TargetTag;
    // With no template the tank never drives, but it still aims and fires.
    if (NavigatorInstance* tmpl = Navigator.get()) {
        engine::SceneObject* copy =
            engine::SceneObject::Spawn(tmpl->sceneObject(), transform()->position(), tmpl->transform()->rotation());
        navigator = copy ? copy->Get<NavigatorInstance>() : nullptr;
        if (NavigatorInstance* n = navigator.get()) {
            if (n->Navigator && t) n->Navigator->speed = t->TankSpeed;
            n->Owner = sceneObject();
        }
    }
}

// Leaves currentTarget null when no tag has a candidate besides this tank, which keeps OnFrame
// patrolling. With two tags, an object of the second at 50 m is taken over one of the first at 5
// m.
void TankAI::FindNewTarget() {
    currentTarget = nullptr;
    const engine::Vector3 here = transform()->position();
    for (const std::string& tag : TargetTag) {
        // Afresh for every tag: the nearest object of the last tag with any candidate wins.
        float best = std::numeric_limits<float>::max();
        for (engine::SceneObject* go : engine::SceneObject::AllWithTag(tag)) {
            if (!go || go == sceneObject()) continue;
            float dist = engine::math::Distance(go->transform()->position(), here);
            if (dist < best) {
                currentTarget = go;
                best = dist;
            }
        }
    }
}

// When the ray meets nothing, the start point comes back with its height unchanged.
engine::Vector3 TankAI::DetectGround(const engine::Vector3& position) const {
    engine::RayHit hit;
    if (engine::Physics::CastRay(position, engine::math::down, hit)) return hit.point;
    return position;
}

bool TankAI::SeesTarget() const {
    engine::SceneObject* target = currentTarget.get();
    if (!target) return false;
    const engine::Vector3 here = transform()->position();
    const engine::Vector3 there = target->transform()->position();
    float dist = engine::math::Distance(here, there);
    engine::Vector3 dir = engine::math::Normalized(there - here);
    engine::RayHit hit;
    // The ray starts 1 m up and 2 m from the target on the tank's side, to clear the target's own
    // colliders, and runs back to the tank. Whatever it meets first decides, so an obstacle in
    // between blocks the view.
    if (!engine::Physics::CastRay(there + engine::Vector3(0, 1, 0) - dir * 2.f, -dir, hit)) return false;
    engine::Collider* c = hit.collider.get();
    return c && c->sceneObject() == sceneObject() && dist <= FireDistance;
}

// The hull takes only its heading from the navigator, so a short lead is enough: at 1.2 m it is
// set back onto the tank, at 0.8 m it is left alone.
void TankAI::PullNavigatorBack() {
    if (NavigatorInstance* n = navigator.get())
        if (engine::math::Distance(n->transform()->position(), transform()->position()) > kNavigatorLeash)
            n->transform()->SetPosition(transform()->position());
}

void TankAI::OnFrame() {
    Tank* t = tank.get();
    if (!t) return;
    const float dt = engine::Clock::frameTime();
    const engine::Vector3 here = transform()->position();
    const float d = engine::math::Distance(here, positionAround);

    engine::SceneObject* target = currentTarget.get();
    if (!target) {
        // A target found here is acted on from the next frame. The state is kept, so a patrol
        // point already drawn is still driven to until aiTime runs out.
        FindNewTarget();
        if (aiMoveState == 1) {
            if (NavigatorInstance* n = navigator.get()) {
                PullNavigatorBack();
                if (d > StopDistance) {
                    n->MoveTo(positionAround);
                    t->MoveTo(*n);
                }
            }
            t->Aim(positionAround);
        } else if (aiMoveState == 0) {
            int x = engine::Random::Range(-PatrolDistance, PatrolDistance);
            int z = engine::Random::Range(-PatrolDistance, PatrolDistance);
            positionAround = DetectGround(here + engine::Vector3(float(x), 1000, float(z)));
            aiMoveState = 1;
            aiTime = float(engine::Random::Range(0, PatrolDurationMax));
        }
        // A drawn duration of 0 ends the state at once, and the next frame draws another point.
        if (aiTime <= 0) {
            aiMoveState = 0;
            return;
        }
        aiTime -= dt;
        return;
    }

    const engine::Vector3 there = target->transform()->position();
    const float dist = engine::math::Distance(here, there);
    const bool sees = SeesTarget();
    if (aiMoveState == 0) {
        // The player's difficulty widens or narrows the aim error and stretches the pauses.
        const Difficulty level = CurrentDifficulty();
        const int spread = int(std::lround(float(FiringSpread) * level.spread));
        int ax = engine::Random::Range(-spread, spread);
        int az = engine::Random::Range(-spread, spread);
        int ay = engine::Random::Range(0, spread);
        // Thousandths of a metre: at 20 m with ay = 300 the aim point rises 0.32 m. The error is
        // held until the next state 0, not redrawn each frame.
        aimAround = engine::Vector3(float(ax), dist + float(ay), float(az)) * 0.001f;
        positionAround = there + engine::Vector3(engine::Random::Range(-FireDistance, FireDistance), 0,
                                                 engine::Random::Range(-FireDistance, FireDistance));
        aiMoveState = 1;
        aiTime = float(engine::Random::Range(0, PatrolDurationMax));
    }
    if (NavigatorInstance* n = navigator.get()) {
        // Holds still only while it sees the target and is within half of FireDistance (10 m by
        // default) of its attack point. In the frame that draws a new point, d still measures the
        // old one.
        if (!(sees && d <= FireDistance * 0.5f)) {
            n->MoveTo(positionAround);
            t->MoveTo(*n);
            PullNavigatorBack();
        }
    }
    // Must come before the firing test, since this call sets AimingAngle.
    t->Aim(there + aimAround);
    if (sees && t->AimingAngle < 5) {
        // Burst and pause start together, and both run only while the target is seen and the aim
        // is good. A 2 s burst with a 6 s pause gives 2 s of fire and about 4 s of silence.
        if (aiFireDelay <= 0) {
            aiFireTime = engine::Random::Range(0.f, FiringDurationMax);
            aiFireDelay = engine::Random::Range(0.f, FiringDelay * CurrentDifficulty().delay);
            if (t->weapon) {
                int r = engine::Random::Range(0, 100);
                // At the default 49 the bar is 51, so a draw of 52 or more switches, before this
                // burst's first shot.
                if (engine::math::Clamp(100 - SwitchWeaponChance, 0, 100) < float(r)) t->weapon->SwitchWeapon();
            }
        } else {
            aiFireDelay -= dt;
        }
        if (aiFireTime > 0) {
            t->FireWeapon();
            aiFireTime -= dt;
        }
    }
    if (aiTime <= 0) {
        aiMoveState = 0;
        // Searching again with each new state lets a nearer object replace the current target.
        FindNewTarget();
        return;
    }
    aiTime -= dt;
}

}  // namespace triad
