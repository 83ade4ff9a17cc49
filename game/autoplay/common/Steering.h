#pragma once
// Walking towards a goal over the navigation mesh, as a player who knows the map would: a path
// of corners from the mesh, followed by pushing the movement stick towards the next corner,
// relative to where the view faces (the stick moves the body relative to the camera). A body
// that stops making headway gets a new path and a step aside.

#include <vector>

#include "engine/core/Math.h"

namespace autoplay {

class Steering {
public:
    /// Plans a path from `from` to `goal`. False when the level has no navmesh or neither end is
    /// near it; a goal off the mesh is walked to its nearest reachable point.
    bool Plan(const engine::Vector3& from, const engine::Vector3& goal);
    /// Forgets the path.
    void Clear();
    bool hasPath() const { return !corners_.empty(); }
    const engine::Vector3& goal() const { return goal_; }
    const std::vector<engine::Vector3>& corners() const { return corners_; }

    /// The stick (x right, y forward, each -1..1) that walks from `position` along the path for
    /// a view facing `viewYawDegrees`; zero once within `arrive` metres of the goal. `dt` is the
    /// game time since the last call (headway is measured in it).
    engine::Vector2 Stick(const engine::Vector3& position, float viewYawDegrees, float dt, float arrive = 1.0f);
    /// True once the last Stick call found the goal within its arrival distance.
    bool arrived() const { return arrived_; }

    /// The stick that pushes the body along the world direction `dir` for a view facing
    /// `viewYawDegrees`.
    static engine::Vector2 StickFor(const engine::Vector3& dir, float viewYawDegrees);
    /// Length of the walkable path between two points, or a negative number when there is none.
    static float PathLength(const engine::Vector3& from, const engine::Vector3& to);
    /// The nearest point on the mesh within `radius`; false if none.
    static bool OnMesh(const engine::Vector3& p, float radius, engine::Vector3& out);

private:
    std::vector<engine::Vector3> corners_;
    std::size_t next_ = 0;
    engine::Vector3 goal_{0, 0, 0};
    bool arrived_ = false;
    // Headway: how close the body came to the next corner in the last while.
    float bestDistance_ = 1e9f;
    float sinceProgress_ = 0;
    float sidestep_ = 0;  ///< seconds left of a step aside
    float sidestepSign_ = 1;
};

}  // namespace autoplay
