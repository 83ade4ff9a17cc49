/*
 * Switches a sniper-level soldier between patrolling and attacking by the player's distance. Start
 * caches the animator, the agent and the radius of the detection sphere; Update compares the
 * distance with that radius on every kCheckEveryFrames-th frame and calls AttackTarget or
 * TargetLost on a crossing. Between checks it keeps steering the agent and matching the shooting
 * pose. Patrol, turret and map marker are reached through the callbacks in Links(), which must be
 * set for those steps to work.
 */
#include "game/sniper/CheckSniperDistance.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/sniper/SniperLinks.h"

namespace triad {

namespace {

engine::SphereCollider& Sphere(const engine::Component& c) {
    auto* sphere = c.GetComponent<engine::SphereCollider>();
    if (!sphere) throw engine::MissingReference("no SphereCollider (detection range) on " + c.gameObject()->Path());
    return *sphere;
}

// Tests the callback first, so an unset link raises a MissingReference that names it, not the
// generic std::bad_function_call.
void Link(const std::function<void(engine::GameObject&, bool)>& fn, const char* what, engine::GameObject& soldier,
          bool on) {
    if (!fn) throw engine::MissingReference(std::string(what) + " is not linked");
    fn(soldier, on);
}

}  // namespace

void CheckSniperDistance::Describe(engine::Describer<CheckSniperDistance>& d) { (void)d; }

template <typename F>
void CheckSniperDistance::Step(const char* what, F&& fn) {
    engine::Runtime::Get().Guard(this, what, std::forward<F>(fn));
}

void CheckSniperDistance::Start() {
    count = 0;
    once = false;
    anim = GetComponentInChildren<engine::Animator>();
    navAgent = GetComponent<engine::NavMeshAgent>();
    // The radius is copied, so switching the sphere off in TargetLost does not change the range.
    // Without a sphere the throw comes before the assignment and `range` keeps its former value.
    Step("reading the detection range", [&] { range = Sphere(*this).radius; });
}

void CheckSniperDistance::Update() {
    if (++count % kCheckEveryFrames == 0) {
        Step("measuring the distance to the player", [&] {
            dist = engine::math::Distance(Player().transform()->position(), transform()->position());
            // `once` remembers that the soldier is attacking, so each crossing acts a single time.
            // With a range of 30, a distance of exactly 30 starts the attack, further checks
            // inside do nothing, and 31 ends it.
            if (dist > range && once) {
                once = false;
                TargetLost();
            } else if (dist <= range && !once) {
                once = true;
                AttackTarget();
            }
        });
    }

    // Chase: only while the agent runs and the player is there to chase.
    engine::NavMeshAgent* agent = navAgent.get();
    engine::GameObject* player = Links().player ? Links().player() : nullptr;
    if (!agent || !agent->enabled() || !player || !player->activeInHierarchy() || !moveTowardsTarget) return;
    // Renewed on every frame, not just on the checked ones, so the agent keeps after a moving
    // player.
    agent->SetDestination(player->transform()->position());
    float r = agent->remainingDistance(), s = agent->stoppingDistance;
    // The current state is tested before each Play, so a pose is not restarted on every frame and
    // an animation other than these two is not interrupted.
    Step("choosing the shooting pose", [&] {
        engine::AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
        if (r <= s && state.IsName("WalkShoot"))
            anim->Play("StandShoot");
        else if (r > s && state.IsName("StandShoot"))
            anim->Play("WalkShoot");
    });
}

// Each action is a separate Step, so each is guarded and named on its own. The patrol is stopped
// here because Update now sets the agent's destination.
void CheckSniperDistance::AttackTarget() {
    moveTowardsTarget = true;
    Step("setting the stopping distance", [&] { navAgent->stoppingDistance = kAttackStoppingDistance; });
    Step("playing \"WalkShoot\"", [&] { anim->Play("WalkShoot"); });
    Step("stopping the patrol", [&] { Link(Links().setPatrolling, "the patrol", *gameObject(), false); });
    Step("switching the detection sphere on", [&] { Sphere(*this).SetEnabled(true); });
    Step("switching the turret on", [&] { Link(Links().setTurret, "the turret", *gameObject(), true); });
}

void CheckSniperDistance::TargetLost() {
    // Ends the chase in Update at once; the later steps undo what AttackTarget set up.
    moveTowardsTarget = false;
    Step("clearing the stopping distance", [&] { navAgent->stoppingDistance = 0; });
    Step("straightening the map marker", [&] {
        if (!Links().resetMarker) throw engine::MissingReference("the map marker is not linked");
        Links().resetMarker(*gameObject());
    });
    Step("switching the detection sphere off", [&] { Sphere(*this).SetEnabled(false); });
    Step("switching the turret off", [&] { Link(Links().setTurret, "the turret", *gameObject(), false); });
    // The agent is enabled before the patrol resumes, so the patrol callback finds it running.
    Step("switching the agent on", [&] { navAgent->SetEnabled(true); });
    Step("resuming the patrol", [&] { Link(Links().setPatrolling, "the patrol", *gameObject(), true); });
    // Update has already cleared this before calling; it matters for a call from elsewhere, after
    // which a player in range is attacked again at the next check.
    once = false;
}

}  // namespace triad
