#pragma once
// The physics service (Bullet) and the queries the game makes of it.
//
// Each fixed step: transforms the game moved are pushed into their bodies and colliders (a
// moved transform teleports), the world advances by exactly one step of dt, dynamic bodies
// write their pose back to their transforms, then contact starts and ends are delivered:
// OnTriggerBegin/OnTriggerEnd and OnContactBegin reach every component (enabled or not) of
// both objects, if active, once per contact start. Trigger events need
// a Rigidbody (dynamic or kinematic) on one side and collision events a dynamic one; the layer
// matrix can switch pairs of layers off.

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

/// A ray cast result. Handles: they read as missing once their objects are gone.
struct RayHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  ///< unset for static colliders
    Ref<Transform> transform;  ///< the body's transform, else the collider's
    Vector3 point{0, 0, 0};    ///< world position of the hit
    Vector3 normal{0, 0, 0};   ///< world surface normal at the hit
    float distance = 0;        ///< from the ray origin, world units
};

class PhysicsWorld;

/// Scene-wide physics settings and queries. Queries use the running PhysicsWorld; without one
/// they find nothing.
class Physics {
public:
    /// World gravity, m/s²; a change applies from the next step. Back to the default at the start
    /// of every run.
    static inline Vector3 gravity{0, -9.81f, 0};
    static constexpr int IgnoreRaysLayer = 2;
    static constexpr int AllLayers = -1;
    /// Every layer but "Ignore CastRay" (2).
    static constexpr int DefaultRayLayers = ~(1 << IgnoreRaysLayer);
    /// Longest ray cast; an infinite maxDistance is clamped to it (world units).
    static constexpr float MaxRayDistance = 100000.f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// The closest non-trigger collider on `layerMask` the ray meets within maxDistance.
    static bool CastRay(const Vector3& origin, const Vector3& direction, RayHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRayLayers);
    static bool CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask, RayHit& hit);
    /// The same, leaving out every collider on `ignore` or below it (a body's own colliders, for a
    /// ray cast from inside it); objects wholly left out are not tested at all.
    static bool CastRay(const Vector3& origin, const Vector3& direction, RayHit& hit, float maxDistance, int layerMask,
                        const Transform* ignore);
    static bool CastRay(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRayLayers);
    static bool CastRay(const Ray& ray, RayHit& hit, float maxDistance = Infinity, int layerMask = DefaultRayLayers);
    /// Every non-trigger collider the ray meets, nearest first.
    static std::vector<RayHit> CastRayAll(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                                          int layerMask = DefaultRayLayers);
    /// Colliders overlapping the sphere (triggers only if asked), in registration order.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = AllLayers,
                                                bool includeTriggers = false);

    /// Queries see colliders added, removed or moved at once; changes of a collider's shape,
    /// trigger flag or layer from the next frame (or step) on, when the world reads them.
    /// While one lives, queries see the world as the first of them found it: placements and
    /// moved transforms are brought up to date once, not before every query. For a burst of
    /// queries with nothing added, moved or changed in between (one frame's sight lines).
    class QueryBatch {
    public:
        QueryBatch();
        ~QueryBatch();
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;

    private:
        PhysicsWorld* world_;
    };

    /// Switches contacts between two layers (0..31) off or back on for the rest of the run;
    /// applies at once. Every run starts with all pairs colliding.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

namespace detail {
struct WorldImpl;
}

/// The physics service. One per runtime; colliders and bodies register with it when enabled.
class PhysicsWorld : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    const char* name() const override { return "physics"; }
    void BeginFrame() override;
    void FixedStep(float dt) override;
    void Render() override;

    /// The world of the running runtime, or nullptr.
    static PhysicsWorld* current();

    /// Counts, for tests and benchmarks.
    int bodyCount() const;
    int colliderCount() const;

    // Used by colliders, bodies and the queries.
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);
    /// Drops a collider that is being destroyed without having been disabled (runtime teardown):
    /// no callbacks.
    void Forget(Collider* c);
    detail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

/// Adds the physics component types to the registry.
void RegisterPhysicsTypes();

}  // namespace engine
