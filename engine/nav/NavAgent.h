#pragma once
// An agent that walks its object over the navmesh: path planning, steering, braking at the
// stopping distance, turning toward its motion and avoiding other agents (DetourCrowd).

#include <limits>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

class NavSystem;

class NavAgent : public Behaviour {
    TRIAD_COMPONENT(NavAgent, Behaviour)

public:
    static void Describe(Describer<NavAgent>& d);
    ~NavAgent() override;

    float speed = 3.5f;          ///< m/s, top speed along the path
    float angularSpeed = 120.f;  ///< degrees per second the object turns toward its motion
    float acceleration = 8.f;    ///< m/s², speeding up and braking
    float stopDistance = 0.f;    ///< m, the agent brakes to stop this far from the destination
    float radius = 0.5f;         ///< m, for avoidance between agents
    float height = 2.f;          ///< m
    bool isStopped = false;      ///< brakes and holds while true; the path is kept

    /// Plans a path to the point of the navmesh nearest `target`. False when there is no navmesh
    /// or no mesh near the target, or the agent is disabled.
    bool MoveTo(const Vector3& target);
    /// The destination on the mesh (the last one set).
    Vector3 destination() const { return destination_; }
    /// Path length left to the destination (the end of the path when it is partial). Infinity
    /// while the first path is pending; while a new path is pending, the length left on the
    /// current one. 0 without a destination.
    float distanceLeft() const;
    /// True from MoveTo until the path is planned (at least until the next update).
    bool planning() const;
    bool hasPath() const;
    /// The agent's velocity, m/s. Setting it replaces the velocity for the next update: zero
    /// holds the agent in place (the destination is kept).
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    /// Moves the agent to the mesh point nearest `position` at once; false when none is near.
    bool Warp(const Vector3& position);
    /// Forgets the destination and the path.
    void ResetPath();
    /// True while the agent stands on the navmesh.
    bool isOnNavMesh() const;

    bool WantsUpdates() const override { return false; }
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class NavSystem;

    int index_ = -1;  ///< slot in the crowd, -1 while not placed
    bool registered_ = false;
    bool hasDestination_ = false;  ///< a destination is set (requested or planned)
    bool requestQueued_ = false;   ///< set while not placed yet: sent once placed
    bool planned_ = false;         ///< a path was planned since the agent was placed
    Vector3 destination_{0, 0, 0};
    bool velocityOverride_ = false;
    Vector3 velocityValue_{0, 0, 0};
    uint64_t version_ = ~0ull;  ///< transform version last written or read
};

}  // namespace engine
