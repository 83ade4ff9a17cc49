#pragma once
// Colliders: the shapes a scene object has in the physics world. A collider with an active
// Rigidbody on its object or an ancestor moves with that body; any other collider is static
// (it follows its transform when code moves it). Triggers report overlaps and never push.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;

namespace detail {
struct WorldImpl;
struct ColliderEntry;
}  // namespace detail

class Collider : public Component {
    TRIAD_COMPONENT(Collider, Component)

public:
    static void Describe(Describer<Collider>& d);
    ~Collider() override;

    bool isTrigger = false;  ///< overlaps only: OnTriggerBegin/Exit, no contact response
    /// Layer bits of what a trigger meets (every layer by default). A trigger that acts only on
    /// some layers (a detection sphere on the player's) names them, so it costs nothing against
    /// the rest of the world. No effect on a collider that is not a trigger.
    int triggerLayers = -1;

    /// The active, enabled Rigidbody this collider moves with (on its object or the nearest
    /// ancestor), or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;

    /// Shape parameters in a flat list; a change of any value rebuilds the shape.
    virtual void ShapeKey(std::vector<float>& out) const = 0;
    /// A new shape for the world, in the object's local axes scaled by `scale` (the object's
    /// lossy scale); `offset` receives the shape's origin in the object's unscaled local space.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, Vector3& offset) const = 0;
    /// Adds the collider's outline to the debug lines.
    virtual void DrawOutline(const Color& color) const = 0;
    /// World-space triangles of the collider's surface, for navmesh baking (empty when the shape
    /// has no flat surface worth walking on).
    virtual void CollectTriangles(std::vector<Vector3>& out) const {}

    bool WantsUpdates() const override { return false; }
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    detail::ColliderEntry* entry_ = nullptr;  ///< owned by the world while registered
};

class BoxCollider : public Collider {
    TRIAD_COMPONENT(BoxCollider, Collider)

public:
    static void Describe(Describer<BoxCollider>& d);

    Vector3 center{0, 0, 0};  ///< box centre in the object's local space
    Vector3 size{1, 1, 1};    ///< full extents in local units, each > 0

    void ShapeKey(std::vector<float>& out) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, Vector3& offset) const override;
    void DrawOutline(const Color& color) const override;
    void CollectTriangles(std::vector<Vector3>& out) const override;
};

class SphereCollider : public Collider {
    TRIAD_COMPONENT(SphereCollider, Collider)

public:
    static void Describe(Describer<SphereCollider>& d);

    Vector3 center{0, 0, 0};
    float radius = 0.5f;  ///< local units; scaled by the largest axis of the lossy scale

    void ShapeKey(std::vector<float>& out) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, Vector3& offset) const override;
    void DrawOutline(const Color& color) const override;
};

class CapsuleCollider : public Collider {
    TRIAD_COMPONENT(CapsuleCollider, Collider)

public:
    static void Describe(Describer<CapsuleCollider>& d);

    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.f;  ///< full height including both caps, local units
    int direction = 1;   ///< axis of the capsule: 0 X, 1 Y, 2 Z

    void ShapeKey(std::vector<float>& out) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, Vector3& offset) const override;
    void DrawOutline(const Color& color) const override;
};

/// A static triangle mesh: given as `vertices` plus `triangles` (three indices each), or by a
/// primitive name ("Plane": 10x10 at y 0, "Quad": 1x1 facing -Z, "Cube": 1x1x1). Meshes do not
/// move with a dynamic body's simulation; under a Rigidbody they only follow its transform.
class MeshCollider : public Collider {
    TRIAD_COMPONENT(MeshCollider, Collider)

public:
    static void Describe(Describer<MeshCollider>& d);

    std::string mesh;               ///< primitive name; empty when vertices are given
    std::vector<Vector3> vertices;  ///< local space
    std::vector<int> triangles;     ///< indices into vertices, three per triangle

    /// The local-space triangle list (three vertices per triangle) the collider uses: the
    /// primitive's, or the given one. Bad indices or an unknown primitive are logged once and
    /// give an empty list.
    std::vector<Vector3> LocalTriangles() const;

    void ShapeKey(std::vector<float>& out) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, Vector3& offset) const override;
    void DrawOutline(const Color& color) const override;
    void CollectTriangles(std::vector<Vector3>& out) const override;

private:
    mutable bool reported_ = false;
};

/// One contact point of a collision.
struct ContactPoint {
    Vector3 point;   ///< world position
    Vector3 normal;  ///< world normal, pointing from the other collider towards this one
    float separation = 0;
};

/// What OnContactBegin receives: the other side of the contact. Valid only during the call.
class Collision {
public:
    Collider* collider = nullptr;        ///< the other collider
    Rigidbody* rigidbody = nullptr;      ///< the other collider's body, or nullptr when static
    SceneObject* sceneObject = nullptr;  ///< the other collider's object
    Transform* transform = nullptr;      ///< the other body's transform, else the other collider's
    Vector3 relativeVelocity{0, 0, 0};   ///< other's velocity minus this one's, at first contact
    std::vector<ContactPoint> contacts;
};

}  // namespace engine
