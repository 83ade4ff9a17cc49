/*
 * Steers objects over the navmesh by keeping each agent's transform and its DetourCrowd slot in
 * step. MoveTo snaps a target to the mesh and hands it to the crowd, or queues it until place has
 * given the agent a slot. Step then places waiting agents, passes their current settings to the
 * crowd, updates it and writes the resulting poses back. An index_ of -1 means no slot, so the
 * queries check it before asking the crowd. version_ tells the crowd's own transform writes from
 * moves made by other code.
 */
#include "engine/nav/NavAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// How far from the mesh a destination may lie and still be reached (half extents, m).
constexpr float kDestinationReach[3] = {5, 10, 5};

// Covers the states between a request and its outcome; a failed, valid or absent target is not
// pending.
bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

/// Length of the agent's corridor from its position to the corridor's end.
float CorridorLength(const dtCrowdAgent& ag, const dtNavMeshQuery& q) {
    constexpr int kMax = 256;
    float straight[kMax * 3];
    int n = 0;
    // The corridor's own end, which for a partial path is the last point reached and not the
    // wished destination.
    const float* target = ag.corridor.getTarget();
    q.findStraightPath(ag.npos, target, ag.corridor.getPath(), ag.corridor.getPathCount(), straight, nullptr, nullptr,
                       &n, kMax);
    float length = 0;
    const float* prev = ag.npos;
    for (int i = 0; i < n; ++i) {
        length += dtVdist(prev, &straight[i * 3]);
        prev = &straight[i * 3];
    }
    // A path of more corners than the buffer: the rest as the crow flies.
    if (n == kMax) length += dtVdist(prev, target);
    return length;
}

/// Distance along the agent's next corners, when they reach the end of the path; -1 otherwise.
float DistanceToEnd(const dtCrowdAgent& ag) {
    // The crowd keeps just the next few corners. Unless the last one carries the end flag, the
    // path goes on beyond them and the remaining distance is unknown here.
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1;
    float d = 0;
    const float* prev = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        // Height is ignored: a corner 3 m along x and 4 m along z adds 5 m whatever the slope.
        d += dtVdist2D(prev, &ag.cornerVerts[i * 3]);
        prev = &ag.cornerVerts[i * 3];
    }
    return d;
}

}  // namespace

void NavAgent::Describe(Describer<NavAgent>& d) {
    d.Field("speed", &NavAgent::speed, Range::AtLeast(0).In("m/s"))
        .Field("angularSpeed", &NavAgent::angularSpeed, Range::AtLeast(0).In("degrees/s"))
        .Field("acceleration", &NavAgent::acceleration, Range::AtLeast(0).In("m/s²"))
        .Field("stopDistance", &NavAgent::stopDistance, Range::AtLeast(0).In("m"))
        .Field("radius", &NavAgent::radius, Range::AtLeast(0).In("m"))
        .Field("height", &NavAgent::height, Range::AtLeast(0).In("m"))
        .Field("isStopped", &NavAgent::isStopped)
        .Op("ResetPath", &NavAgent::ResetPath);
}

NavAgent::~NavAgent() {
    // Without this the system would keep a dangling pointer. It may be gone already, in which case
    // its destructor has cleared registered_.
    if (registered_)
        if (NavSystem* n = NavSystem::current()) n->Unregister(this);
}

void NavAgent::OnEnabled() {
    // This only joins the list; the slot comes from place, in the next Step or through Warp.
    if (NavSystem* n = NavSystem::current()) n->Register(this);
}

void NavAgent::OnDisabled() {
    if (NavSystem* n = NavSystem::current()) n->Unregister(this);
    // A switched-off agent forgets its path; switched on again it waits for a new destination.
    hasDestination_ = requestQueued_ = planned_ = false;
    velocityOverride_ = false;
}

// destination_ is written only once the search has succeeded, so a refused call leaves the
// previous destination and path in force.
bool NavAgent::MoveTo(const Vector3& target) {
    NavSystem* n = NavSystem::current();
    if (!activeAndEnabled() || !registered_ || !n || !n->navMesh()) return false;
    const NavMesh& mesh = *n->navMesh();
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success even when the search box is empty, so the reference must be tested as
    // well as the status.
    if (dtStatusFailed(mesh.query()->findNearestPoly(&target.x, kDestinationReach, &mesh.filter(), &ref, nearest)) ||
        !ref)
        return false;
    destination_ = {nearest[0], nearest[1], nearest[2]};
    hasDestination_ = true;
    if (index_ >= 0 && n->crowd()) {
        n->crowd()->requestMoveTarget(index_, ref, nearest);
        requestQueued_ = false;
    } else {
        requestQueued_ = true;  // sent when the agent is placed
    }
    return true;
}

// An agent still without a slot counts as planning, since its request waits to be sent. A failed
// request does not.
bool NavAgent::planning() const {
    if (!hasDestination_) return false;
    NavSystem* n = NavSystem::current();
    if (index_ < 0 || !n || !n->crowd()) return true;
    return Pending(n->crowd()->getAgent(index_)->targetState);
}

bool NavAgent::hasPath() const {
    NavSystem* n = NavSystem::current();
    if (!hasDestination_ || index_ < 0 || !n || !n->crowd()) return false;
    const dtCrowdAgent* ag = n->crowd()->getAgent(index_);
    // After a new request the old corridor is still followed, so an agent that has planned before
    // keeps a path while the new one is pending.
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID || (Pending(ag->targetState) && planned_);
}

float NavAgent::distanceLeft() const {
    if (!hasDestination_) return 0;
    NavSystem* n = NavSystem::current();
    // Infinity, not 0, so a caller that tests for a small distance does not take an unplanned path
    // for an arrival.
    if (index_ < 0 || !n || !n->crowd()) return kInfinity;
    const dtCrowdAgent* ag = n->crowd()->getAgent(index_);
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return kInfinity;
    if (Pending(ag->targetState) && !planned_) return kInfinity;
    return CorridorLength(*ag, *n->navMesh()->query());
}

Vector3 NavAgent::velocity() const {
    // A velocity just set can be read back at once, before Step has applied it.
    if (velocityOverride_) return velocityValue_;
    NavSystem* n = NavSystem::current();
    if (index_ < 0 || !n || !n->crowd()) return {0, 0, 0};
    const float* v = n->crowd()->getAgent(index_)->vel;
    return {v[0], v[1], v[2]};
}

void NavAgent::SetVelocity(Vector3 v) {
    velocityOverride_ = true;
    velocityValue_ = v;
}

// The agent is taken out of the crowd and added again, so its corridor starts from the new spot.
// If place finds no mesh, the transform stays at the given position and Step keeps trying.
bool NavAgent::Warp(const Vector3& position) {
    NavSystem* n = NavSystem::current();
    if (!registered_ || !n || !n->crowd()) return false;
    if (index_ >= 0) n->crowd()->removeAgent(index_);
    index_ = -1;
    // Must precede place, which reads the position from the transform.
    transform()->SetPosition(position);
    if (hasDestination_) requestQueued_ = true;
    planned_ = false;
    return n->place(*this);
}

void NavAgent::ResetPath() {
    hasDestination_ = requestQueued_ = planned_ = false;
    NavSystem* n = NavSystem::current();
    if (index_ >= 0 && n && n->crowd()) n->crowd()->resetMoveTarget(index_);
}

bool NavAgent::isOnNavMesh() const {
    NavSystem* n = NavSystem::current();
    return index_ >= 0 && n && n->crowd() && n->crowd()->getAgent(index_)->state == DT_CROWDAGENT_STATE_WALKING;
}

// ---------------------------------------------------------------- the crowd update

namespace {
dtCrowdAgentParams ParamsOf(const NavAgent& a, float maxRadius) {
    dtCrowdAgentParams p{};
    // The crowd was initialised for maxRadius, so no agent may exceed it. With a limit of 0.6, a
    // radius of 2 becomes 0.6 and one of 0.01 becomes 0.05.
    p.radius = std::clamp(a.radius, 0.05f, maxRadius);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.f, a.acceleration);
    p.maxSpeed = std::max(0.f, a.speed);
    // Both ranges scale with the radius: at 0.5 m, neighbours are looked for within 6 m and the
    // path is shortened up to 15 m ahead.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}
}  // namespace

// Expects an agent without a slot: callers remove the old one first. It snaps the transform to the
// mesh and sends a queued destination.
bool NavSystem::place(NavAgent& a) {
    if (!crowd_) return false;
    Vector3 pos = a.transform()->position();
    const float* ext = crowd_->getQueryHalfExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    mesh_->query()->findNearestPoly(&pos.x, ext, &mesh_->filter(), &ref, nearest);
    if (!ref) return false;  // off the mesh: tried again next frame
    dtCrowdAgentParams p = ParamsOf(a, mesh_->settings().maxAgentRadius);
    int idx = crowd_->addAgent(nearest, &p);
    if (idx < 0) {
        Log::Error("{}: the crowd is full ({} agents, settings.navmesh.maxAgents)", a.Path(),
                   mesh_->settings().maxAgents);
        return false;
    }
    a.index_ = idx;
    a.planned_ = false;
    a.transform()->SetPosition({nearest[0], nearest[1], nearest[2]});
    // Read after the snap above, so Step does not mistake that write for a move by other code.
    a.version_ = a.transform()->version();
    if (a.hasDestination_ && a.requestQueued_) {
        dtPolyRef target = 0;
        float tp[3];
        // Searched again because only the position was kept: the mesh may have been rebuilt since
        // MoveTo, and polygon references belong to one mesh.
        mesh_->query()->findNearestPoly(&a.destination_.x, kDestinationReach, &mesh_->filter(), &target, tp);
        if (target) crowd_->requestMoveTarget(idx, target, tp);
        else a.hasDestination_ = false;
        a.requestQueued_ = false;
    }
    return true;
}

void NavSystem::Step(float dt) {
    if (!crowd_) return;
    const float maxRadius = mesh_->settings().maxAgentRadius;
    for (NavAgent* a : agents_) {
        if (a->index_ < 0 && !place(*a)) continue;
        if (a->transform()->version() != a->version_) {
            // Moved by code: the agent is put where its transform now is.
            crowd_->removeAgent(a->index_);
            a->index_ = -1;
            if (a->hasDestination_) a->requestQueued_ = true;
            if (!place(*a)) continue;
        }
        dtCrowdAgent* ag = crowd_->getEditableAgent(a->index_);
        // Rebuilt from the fields each update, so changed settings apply at once and a brake or
        // hold lasts one update.
        dtCrowdAgentParams p = ParamsOf(*a, maxRadius);
        if (a->isStopped || !a->hasDestination_) {
            // With no top speed the agent slows at its acceleration instead of stopping dead.
            p.maxSpeed = 0;
        } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            // Brake so as to stop at the stopping distance.
            float left = DistanceToEnd(*ag);
            if (left >= 0) {
                float room = std::max(0.f, left - std::max(0.f, a->stopDistance));
                // The highest speed from which braking still fits the room, v = sqrt(2ad). At 8
                // m/s² with 0.25 m of room that is 2 m/s; with 1 m it is 4, above the default
                // speed of 3.5, so nothing changes.
                p.maxSpeed = std::min(p.maxSpeed, std::sqrt(2 * p.maxAcceleration * room));
            }
        }
        if (a->velocityOverride_) {
            const Vector3& v = a->velocityValue_;
            // The actual, adjusted and desired velocities are all replaced; otherwise the update
            // would start from the old motion.
            dtVcopy(ag->vel, &v.x);
            dtVcopy(ag->nvel, &v.x);
            dtVcopy(ag->dvel, &v.x);
            p.maxSpeed = std::min(p.maxSpeed, glm::length(v));
            if (glm::length(v) < 1e-4f) p.maxAcceleration = 0;  // held in place this update
        }
        // An agent with no speed this update comes out of the avoidance at rest whatever its
        // neighbours do: its sampling (most of a dense crowd's cost) is skipped. The speed it
        // samples within is set from maxSpeed when it has a target; without one it is the last.
        const bool zero = ag->desiredSpeed == 0 && dtVlenSqr(ag->dvel) == 0;
        if (p.maxSpeed == 0 && (ag->targetState == DT_CROWDAGENT_TARGET_VALID ||
                                (ag->targetState != DT_CROWDAGENT_TARGET_VELOCITY && zero)))
            p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
        crowd_->updateAgentParameters(a->index_, &p);
    }
    crowd_->update(dt, nullptr);
    for (NavAgent* a : agents_) {
        if (a->index_ < 0) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(a->index_);
        // Remembered so that hasPath and distanceLeft can trust the old corridor during a later
        // request.
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) a->planned_ = true;
        a->velocityOverride_ = false;
        Transform* t = a->transform();
        const Vector3 at{ag->npos[0], ag->npos[1], ag->npos[2]};
        // Height is left out, so the object turns without pitching on slopes.
        Vector3 flat{ag->vel[0], 0, ag->vel[2]};
        // One change of the pose a step (a soldier's model below is marked once), none while it
        // stands.
        if (glm::length(flat) > 0.05f && dt > 0) {
            Quaternion goal = math::LookRotation(glm::normalize(flat));
            // The turn is capped per step: 120 degrees/s over 0.05 s gives at most 6 degrees.
            t->SetPositionAndRotation(at, math::RotateTowards(t->rotation(), goal, a->angularSpeed * dt));
        } else if (t->position() != at) {
            t->SetPosition(at);
        }
        // Taken after the writes above, so a difference at the next Step means other code moved
        // the object.
        a->version_ = t->version();
    }
}

}  // namespace engine
