#pragma once
// Internal to the physics layer: what the world keeps per collider and per body.

#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace engine::detail {

struct BodyEntry;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

/// btCollisionObject::getUserIndex() tells which entry its user pointer is.
enum : int { kColliderObject = 1, kBodyObject = 2 };

struct ColliderEntry {
    Collider* collider = nullptr;
    Transform* t = nullptr;  ///< the collider's transform (as long as it is registered)
    ObjectId id;
    BodyEntry* attached = nullptr;  ///< the body it moves with, or nullptr when static
    bool member = false;            ///< a child shape of `attached`'s compound
    int child = -1;                 ///< index in that compound
    bool trigger = false;
    int triggerLayers = -1;  ///< what a trigger pairs with, as bound
    bool needsBind = true;   ///< placement in the world is out of date
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  ///< own object when not a member
    Vector3 offset{0, 0, 0};                    ///< shape origin in the object's rotated frame
    std::vector<float> key;                     ///< shape parameters + scale the shape was built from
    uint64_t version = ~0ull;                   ///< transform version last pushed
    uint64_t scaleVersion = ~0ull;              ///< transform version the key's scale was read at
    int layer = 0;
    int slot = -1;             ///< index in WorldImpl::colliders
    uint64_t serial = 0;       ///< registration order, for a stable contact order
    uint64_t touchedStep = 0;  ///< last step it was in a touching pair (0: never)
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    Transform* t = nullptr;  ///< the body's transform
    ObjectId id;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;  ///< unset while the body uses its one member's shape
    std::vector<ColliderEntry*> members;
    std::vector<ColliderEntry*> attachedHere;  ///< every collider moving with it: members, triggers, meshes
    bool dirty = true;                         ///< compound or mass out of date
    bool inWorld = false;
    uint64_t version = ~0ull;
    // Settings last applied, to see changes.
    float mass = -1, drag = -1, angularDrag = -1, dt = -1;
    bool kinematic = false, gravity = true;
    Vector3 appliedGravity{0, 0, 0};
    int constraints = -1;
    int layer = 0;
    // A pending MovePosition/MoveRotation.
    bool moveTo = false;
    bool moved = false;  ///< a kinematic move was applied this step
    bool wake = false;   ///< to be woken once its settings are applied
    btTransform target;
    float sweepRadius = 0;  ///< radius of the sphere inside its shape, for the path check (m)
    btVector3 before;       ///< its centre before the step, for the path check
    int slot = -1;
};

/// Wakes a dynamic body that sleeps (or is about to): its settings, shape or pose changed, or
/// the game pushed it. Kinematic bodies never sleep.
inline void WakeBody(BodyEntry& b) {
    b.wake = false;
    if (b.kinematic || !b.inWorld) return;
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
}

/// Tells the running world that a body has a kinematic move to apply before the next query.
void NoteKinematicMove();

/// A touching pair, keyed by the two colliders' registration serials (smaller first), so the
/// order of delivery depends only on the order of registration.
struct PairKey {
    uint64_t a = 0, b = 0;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const {
        return std::hash<uint64_t>{}(k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x632BE59BD9B4E019ull));
    }
};

struct PairInfo {
    PairKey key;
    ObjectId a, b;  ///< the colliders, in key order
    bool trigger = false;
    ContactPoint first;                 ///< as seen from `a` (normal points from b towards a)
    Vector3 relativeVelocity{0, 0, 0};  ///< b's velocity minus a's
};

}  // namespace engine::detail
