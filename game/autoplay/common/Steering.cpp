/*
 * Turns a goal into a list of corners through Detour queries on the current navigation mesh, then
 * turns the next corner into a stick push relative to the view. Plan fills the corners and Stick
 * follows them, so Stick returns zero until a Plan has succeeded. Stick also watches the distance
 * left and, when that stops shrinking, steps aside and calls Plan itself.
 */
#include "game/autoplay/common/Steering.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include "engine/nav/NavMesh.h"

namespace autoplay {

using engine::Vector2;
using engine::Vector3;

namespace {

const engine::NavMesh* Mesh() {
    engine::NavSystem* nav = engine::NavSystem::current();
    return nav ? nav->navMesh() : nullptr;
}

// Detour can report success with a zero reference when the box holds no polygon, so both are
// tested.
bool Nearest(const engine::NavMesh& mesh, const Vector3& p, const float* extents, dtPolyRef& ref, Vector3& at) {
    float pos[3] = {p.x, p.y, p.z}, out[3];
    if (dtStatusFailed(mesh.query()->findNearestPoly(pos, extents, &mesh.filter(), &ref, out)) || !ref) return false;
    at = {out[0], out[1], out[2]};
    return true;
}

constexpr int kMaxPolys = 512;
constexpr int kMaxCorners = 128;

bool Corners(const Vector3& from, const Vector3& to, std::vector<Vector3>& out) {
    out.clear();
    const engine::NavMesh* mesh = Mesh();
    if (!mesh) return false;
    // Half sizes: the box searched is 8 by 12 by 8 around the point. Only the goal gets a second,
    // wider try; a start farther off the mesh fails.
    const float extents[3] = {4, 6, 4};
    dtPolyRef a = 0, b = 0;
    Vector3 pa, pb;
    if (!Nearest(*mesh, from, extents, a, pa)) return false;
    if (!Nearest(*mesh, to, extents, b, pb)) {
        const float wide[3] = {30, 10, 30};
        if (!Nearest(*mesh, to, wide, b, pb)) return false;
    }
    dtPolyRef polys[kMaxPolys];
    int n = 0;
    float s[3] = {pa.x, pa.y, pa.z}, e[3] = {pb.x, pb.y, pb.z};
    if (dtStatusFailed(mesh->query()->findPath(a, b, s, e, &mesh->filter(), polys, &n, kMaxPolys)) || n == 0)
        return false;
    // A partial path ends at the reachable point nearest the goal.
    if (polys[n - 1] != b) {
        // Also covers a path cut short at kMaxPolys, which Detour still reports as a success.
        float closest[3];
        if (dtStatusSucceed(mesh->query()->closestPointOnPoly(polys[n - 1], e, closest, nullptr)))
            e[0] = closest[0], e[1] = closest[1], e[2] = closest[2];
    }
    float straight[kMaxCorners * 3];
    int count = 0;
    if (dtStatusFailed(
            mesh->query()->findStraightPath(s, e, polys, n, straight, nullptr, nullptr, &count, kMaxCorners)))
        return false;
    for (int i = 0; i < count; ++i) out.push_back({straight[3 * i], straight[3 * i + 1], straight[3 * i + 2]});
    return !out.empty();
}

// Height is ignored, so points on floors above one another count as close.
float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

}  // namespace

bool Steering::Plan(const Vector3& from, const Vector3& goal) {
    // A new plan for much the same goal keeps the headway measure: planning again and again
    // must not hide a body that is stuck.
    const bool sameGoal = !corners_.empty() && glm::distance(goal, goal_) < 2.f;
    goal_ = goal;
    next_ = 0;
    arrived_ = false;
    if (!sameGoal) {
        bestDistance_ = 1e9f;
        sinceProgress_ = 0;
    }
    if (!Corners(from, goal, corners_)) {
        corners_.clear();
        return false;
    }
    return true;
}

// With no corners left, the next Plan counts as a new goal and restarts the headway measure.
void Steering::Clear() {
    corners_.clear();
    next_ = 0;
    arrived_ = false;
}

Vector2 Steering::StickFor(const Vector3& dir, float viewYawDegrees) {
    Vector2 flat(dir.x, dir.z);
    float len = glm::length(flat);
    if (len < 1e-5f) return {0, 0};
    flat /= len;
    // The view's right and forward on the ground.
    float yaw = viewYawDegrees * float(M_PI) / 180.f;
    // Yaw 0 faces +z and yaw 90 faces +x: at yaw 90 a push along +x gives the stick (0, 1),
    // straight ahead.
    Vector2 forward(std::sin(yaw), std::cos(yaw));
    Vector2 right(std::cos(yaw), -std::sin(yaw));
    return {glm::dot(flat, right), glm::dot(flat, forward)};
}

Vector2 Steering::Stick(const Vector3& position, float viewYawDegrees, float dt, float arrive) {
    arrived_ = false;
    if (corners_.empty()) return {0, 0};
    // Measured to the last corner, not to goal_, so a partial path also ends in an arrival.
    if (Flat(position, corners_.back()) <= arrive) {
        arrived_ = true;
        return {0, 0};
    }
    // Corners already reached are passed.
    while (next_ + 1 < corners_.size() && Flat(position, corners_[next_]) < 0.6f) ++next_;
    const Vector3 target = corners_[next_];
    // Headway is measured along the whole way: the distance left to the goal.
    float d = Flat(position, target);
    // With 3 m to the next corner and 5 m from there to the last, d is 8.
    for (std::size_t i = next_; i + 1 < corners_.size(); ++i) d += Flat(corners_[i], corners_[i + 1]);
    // The best only moves on a gain above 0.2 m, so jitter is no headway while a slow walk still
    // adds up to some.
    if (d < bestDistance_ - 0.2f) {
        bestDistance_ = d;
        sinceProgress_ = 0;
    } else {
        sinceProgress_ += dt;
    }
    // No headway for a while: something stands in the way (a soldier, a car's corner). Step aside
    // for a moment, then plan again from here.
    if (sinceProgress_ > 1.5f && sidestep_ <= 0) {
        sidestep_ = 0.8f;
        // Sides alternate, so a blocked step is followed by one the other way.
        sidestepSign_ = -sidestepSign_;
        sinceProgress_ = 0;
        bestDistance_ = 1e9f;
    }
    Vector3 dir = target - position;
    if (sidestep_ > 0) {
        sidestep_ -= dt;
        // The direction turned a quarter on the ground: for (0, 0, 1) and sign 1 it is (1, 0, 0).
        // The line after adds a slight pull backwards.
        Vector3 side(dir.z * sidestepSign_, 0, -dir.x * sidestepSign_);
        dir = side - dir * 0.3f;
        // If this fails the corners are cleared, and later calls return zero until a caller plans
        // again.
        if (sidestep_ <= 0) Plan(position, goal_);
    }
    return StickFor(dir, viewYawDegrees);
}

// Callers must test for the negative result before comparing lengths, or an unreachable point
// looks nearest.
float Steering::PathLength(const Vector3& from, const Vector3& to) {
    const engine::NavMesh* mesh = Mesh();
    float len = 0;
    if (!mesh || !mesh->PathLength(from, to, len)) return -1;
    return len;
}

bool Steering::OnMesh(const Vector3& p, float radius, Vector3& out) {
    const engine::NavMesh* mesh = Mesh();
    return mesh && mesh->SamplePosition(p, radius, out);
}

}  // namespace autoplay
