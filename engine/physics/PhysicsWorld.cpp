#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {
/// Physics state of the run: its world and the layer pairs switched off.
struct PhysicsRun {
    PhysicsWorld* world = nullptr;
    std::array<std::bitset<32>, 32> ignored;  ///< symmetric 32x32 bit matrix
    uint64_t layerEpoch = 0;                  ///< raised on every change, so the world re-filters its pairs
};
PhysicsRun& Run() { return Runtime::Get().State<PhysicsRun>(); }

// The constant exists for the registration its initialiser performs when the program starts.
const bool kRunDefaults = Runtime::AddRunDefaults([] { Physics::gravity = {0, -9.81f, 0}; });

constexpr float kTouch = 0.001f;
constexpr int kProbe =
    99;  // user index of a query's temporary object  // contact points closer than this count as touching

// The range is tested first because shifting by a negative count, or by 32 or more, is undefined.
// Mask 5 (binary 101) accepts layers 0 and 2.
bool LayerOk(int layer, int mask) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }
int ClampLayer(int layer) { return std::clamp(layer, 0, 31); }

btTransform PoseOf(const Transform* t) { return btTransform(detail::ToBt(t->rotation()), detail::ToBt(t->position())); }
}  // namespace

namespace detail {

using detail::BodyEntry;
using detail::ColliderEntry;

/// What the broadphase filter needs to know of a collision object.
struct ObjectView {
    ColliderEntry* collider = nullptr;  // standalone objects
    BodyEntry* body = nullptr;          // the body it is or follows
    bool trigger = false;
    bool dynamic = false;
    int layer = 0;
    int triggerLayers = -1;  // what a trigger pairs with
};

ObjectView View(const btCollisionObject* o) {
    ObjectView v;
    if (o->getUserIndex() == kColliderObject) {
        v.collider = static_cast<ColliderEntry*>(o->getUserPointer());
        v.body = v.collider->attached;
        v.trigger = v.collider->trigger;
        v.layer = v.collider->layer;
        v.triggerLayers = v.collider->triggerLayers;
    } else if (o->getUserIndex() == kBodyObject) {
        v.body = static_cast<BodyEntry*>(o->getUserPointer());
        v.dynamic = !v.body->kinematic;
        v.layer = v.body->layer;
    }
    return v;
}

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        ObjectView a = View(static_cast<btCollisionObject*>(p0->m_clientObject));
        ObjectView b = View(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a.body && !b.body) return false;          // static against static
        if (a.body && a.body == b.body) return false;  // parts of one body
        if (Run().ignored[ClampLayer(a.layer)][ClampLayer(b.layer)]) return false;
        if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;  // nothing to report or push
        // A trigger meets only the layers it acts on.
        if (a.trigger && !LayerOk(b.layer, a.triggerLayers)) return false;
        if (b.trigger && !LayerOk(a.layer, b.triggerLayers)) return false;
        return true;
    }
};

struct WorldImpl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    using PairMap = std::unordered_map<PairKey, PairInfo, PairKeyHash>;
    PairMap contacts;                                          ///< touching pairs as of the last step
    PairMap fresh;                                             ///< this step's pairs (kept to reuse its storage)
    uint64_t step = 0;                                         ///< steps taken, for ColliderEntry::touchedStep
    std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // shapes replaced during a flush
    std::vector<float> scratch;
    uint64_t nextSerial = 1;
    uint64_t layerEpoch = 0;
    bool bindsPending = false;       ///< placements, compounds or new colliders to read before the next query
    int batches = 0;                 ///< query batches alive (Physics::QueryBatch)
    bool prepared = false;           ///< brought up to date for the batches alive
    bool polled = false;             ///< settings and shapes read this frame (by a step or a query)
    uint64_t seenHierarchy = ~0ull;  ///< Transform::hierarchyChanges() at the last SyncIn
    uint64_t seenPoses = ~0ull;      ///< Transform::poseChanges() at the last SyncIn
    bool movesPending = false;       ///< a kinematic MovePosition/MoveRotation since the last SyncIn
    Vector3 gravity{0, 0, 0};

    WorldImpl() {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Bullet then refreshes the bounds of active objects only, so code that moves a static or
        // sleeping object has to call updateSingleAabb itself.
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = 10;
        // Starting at the current epoch spares a new world a needless re-filtering on its first
        // Flush.
        layerEpoch = Run().layerEpoch;
    }

    void Remove(Collider* c, bool notify);

    ~WorldImpl() {
        for (auto& e : colliders) {
            if (e->object) world.removeCollisionObject(e->object.get());
            // Components can outlive the world; a null entry tells them they are no longer
            // registered.
            e->collider->entry_ = nullptr;
        }
        for (auto& b : bodies) {
            if (b->inWorld) world.removeRigidBody(b->body.get());
            b->rb->entry_ = nullptr;
        }
    }

    // ---------------------------------------------------------- placement

    BodyEntry* BodyFor(Collider* c) {
        Rigidbody* rb = c->attachedRigidbody();
        return rb ? rb->entry_ : nullptr;
    }

    void Detach(ColliderEntry& e) {
        if (e.attached) {
            auto& all = e.attached->attachedHere;
            all.erase(std::remove(all.begin(), all.end(), &e), all.end());
        }
        if (e.member && e.attached) {
            auto& m = e.attached->members;
            m.erase(std::remove(m.begin(), m.end(), &e), m.end());
            e.attached->dirty = true;
            bindsPending = true;  // the compound is rebuilt before the next query
        }
        e.member = false;
        e.child = -1;
        if (e.object) {
            WakeAround(*e.object);
            world.removeCollisionObject(e.object.get());
            e.object.reset();
        }
        e.attached = nullptr;
    }

    /// Rebuilds the collider's shape if its parameters or scale changed. A replaced shape is kept
    /// until the end of the flush: compounds may still point at it.
    bool RebuildShape(ColliderEntry& e) {
        bool same = KeyMatches(e);
        if (e.shape && same) return false;
        e.key = scratch;
        if (e.shape) graveyard.push_back(std::move(e.shape));
        // The last three floats are the scale that KeyMatches appended.
        Vector3 s(scratch[scratch.size() - 3], scratch[scratch.size() - 2], scratch[scratch.size() - 1]);
        e.shape = e.collider->MakeShape(s, e.offset);
        return true;
    }

    /// Whether the collider's parameters and scale are still those its shape was built from;
    /// leaves the current key in `scratch`. The scale is read again only when the transform
    /// changed (its version follows every change of the world matrix).
    bool KeyMatches(ColliderEntry& e) {
        const Transform* t = e.t;
        scratch.clear();
        e.collider->ShapeKey(scratch);
        if (t->version() != e.scaleVersion || e.key.size() != scratch.size() + 3) {
            Vector3 s = t->lossyScale();
            scratch.insert(scratch.end(), {s.x, s.y, s.z});
            e.scaleVersion = t->version();
            return scratch == e.key;
        }
        bool same = std::equal(scratch.begin(), scratch.end(), e.key.begin());
        scratch.insert(scratch.end(), e.key.end() - 3, e.key.end());
        return same;
    }

    btTransform ColliderPose(const ColliderEntry& e) const {
        const Transform* t = e.t;
        btTransform pose = PoseOf(t);
        pose.setOrigin(pose.getOrigin() + detail::ToBt(t->rotation() * e.offset));
        return pose;
    }

    void Bind(ColliderEntry& e) {
        Detach(e);
        if (e.shape) graveyard.push_back(std::move(e.shape));
        e.needsBind = false;
        e.trigger = e.collider->isTrigger;
        e.triggerLayers = e.collider->triggerLayers;
        e.layer = e.collider->sceneObject()->layer();
        RebuildShape(e);
        e.version = e.t->version();
        if (!e.shape) return;  // reported by the collider
        e.attached = BodyFor(e.collider);
        if (e.attached) e.attached->attachedHere.push_back(&e);
        bool mesh = dynamic_cast<MeshCollider*>(e.collider) != nullptr;
        if (e.attached && !e.trigger && !mesh) {
            e.member = true;
            e.attached->members.push_back(&e);
            e.attached->dirty = true;
            bindsPending = true;
            return;
        }
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(e.shape.get());
        obj->setWorldTransform(ColliderPose(e));
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj->setCollisionFlags(flags);
        obj->setActivationState(ISLAND_SLEEPING);
        obj->setUserIndex(kColliderObject);
        obj->setUserPointer(&e);
        world.addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        WakeAround(*obj);
        e.object = std::move(obj);
    }

    void ApplyBodySettings(BodyEntry& b, float dt) {
        Rigidbody& rb = *b.rb;
        bool kinematic = rb.isKinematic;
        bool readd = kinematic != b.kinematic || b.dirty || rb.sceneObject()->layer() != b.layer;
        if (readd && b.inWorld) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        btRigidBody& body = *b.body;
        if (b.dirty) {
            // One collider placed exactly at the body is its shape; anything else a compound.
            ColliderEntry* only = b.members.size() == 1 ? b.members[0] : nullptr;
            if (only && only->collider->transform() == rb.transform() && only->offset == Vector3(0)) {
                only->child = 0;
                body.setCollisionShape(only->shape.get());
                b.compound.reset();
            } else {
                auto compound = std::make_unique<btCompoundShape>();
                btTransform inv = PoseOf(rb.transform()).inverse();
                for (std::size_t i = 0; i < b.members.size(); ++i) {
                    b.members[i]->child = int(i);
                    compound->addChildShape(inv * ColliderPose(*b.members[i]), b.members[i]->shape.get());
                }
                body.setCollisionShape(compound.get());
                b.compound = std::move(compound);
            }
            b.mass = -1;  // inertia depends on the shape
            b.wake = true;
            btTransform ident;
            ident.setIdentity();
            btVector3 lo, hi;
            body.getCollisionShape()->getAabb(ident, lo, hi);
            btVector3 half = btScalar(0.5) * (hi - lo);
            b.sweepRadius = std::max(1e-3f, float(std::min({half.x(), half.y(), half.z()})));
        }
        if (kinematic != b.kinematic || rb.mass != b.mass) {
            if (kinematic) {
                body.setMassProps(0, btVector3(0, 0, 0));
                body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            } else {
                float m = rb.mass > 0 ? rb.mass : 1e-3f;
                btVector3 inertia(0, 0, 0);
                if (b.compound && !b.members.empty()) b.compound->calculateLocalInertia(m, inertia);
                else if (!b.members.empty()) BoxInertia(*body.getCollisionShape(), m, inertia);
                else inertia = btVector3(1, 1, 1) * (m / 6.f);  // a unit cube's
                body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
                body.setMassProps(m, inertia);
            }
            body.updateInertiaTensor();
            b.kinematic = kinematic;
            b.mass = rb.mass;
            b.wake = true;
        }
        if (rb.useGravity != b.gravity || gravity != b.appliedGravity) {
            body.setGravity(detail::ToBt(rb.useGravity ? gravity : Vector3(0)));
            b.gravity = rb.useGravity;
            b.appliedGravity = gravity;
            b.wake = true;
        }
        if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || dt != b.dt) {
            // Bullet damps by (1 - d)^dt; choose d so that one step scales by 1 - drag * dt.
            auto damping = [dt](float drag) {
                if (dt <= 0 || drag <= 0) return 0.f;
                float perStep = std::max(1e-6f, 1.f - drag * dt);
                return std::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
            };
            body.setDamping(damping(rb.drag), damping(rb.angularDrag));
            b.drag = rb.drag;
            b.angularDrag = rb.angularDrag;
            b.dt = dt;
            b.wake = true;
        }
        if (rb.constraints != b.constraints) {
            int c = rb.constraints;
            body.setLinearFactor(btVector3(c & 2 ? 0 : 1, c & 4 ? 0 : 1, c & 8 ? 0 : 1));
            body.setAngularFactor(btVector3(c & 16 ? 0 : 1, c & 32 ? 0 : 1, c & 64 ? 0 : 1));
            b.constraints = c;
            b.wake = true;
        }
        b.dirty = false;
        b.layer = rb.sceneObject()->layer();
        if (!b.inWorld) {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            body.setGravity(detail::ToBt(rb.useGravity ? gravity : Vector3(0)));
            // Kinematic bodies are moved by the game and never sleep; dynamic ones sleep once
            // at rest, as Bullet decides, and wake on anything the game does to them.
            if (b.kinematic) body.forceActivationState(DISABLE_DEACTIVATION);
            else b.wake = true;
            b.inWorld = true;
        }
        if (b.wake) Wake(b);
    }

    // Static so that the local callback in WakeAround, which has no WorldImpl at hand, can call
    // it.
    static void Wake(BodyEntry& b) { WakeBody(b); }

    // ---------------------------------------------------------- path check

    /// Notes where each moving body starts the step.
    void NoteStarts() {
        for (auto& b : bodies)
            if (!b->kinematic && b->inWorld) b->before = b->body->getWorldTransform().getOrigin();
    }

    /// A small fast body (a thrown grenade) moves further in one step than its own size and can
    /// pass through a thin or one-sided surface (a ground plane) between two steps, where no
    /// contact ever holds it. After the step, the line its centre travelled (and its radius on)
    /// is checked against what it collides with; at the first surface facing the motion the body
    /// is put back touching it, its speed into the surface taken away, so the next step's contact
    /// holds it there (and is reported) as if it had landed.
    void StopPassingThrough() {
        for (auto& bp : bodies) {
            BodyEntry& b = *bp;
            if (b.kinematic || !b.inWorld || b.sweepRadius <= 0 || !b.body->isActive()) continue;
            btRigidBody& body = *b.body;
            btVector3 from = b.before, to = body.getWorldTransform().getOrigin();
            btVector3 d = to - from;
            btScalar len = d.length();
            if (len <= b.sweepRadius) continue;
            btVector3 dir = d / len;
            struct Path : btCollisionWorld::ClosestRayResultCallback {
                Path(const btVector3& a, const btVector3& z, btRigidBody* self, const PairFilter* f)
                    : ClosestRayResultCallback(a, z), self(self), filter(f) {}
                bool needsCollision(btBroadphaseProxy* proxy) const override {
                    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                    if (o == self || !o->hasContactResponse()) return false;
                    return filter->needBroadphaseCollision(proxy, self->getBroadphaseHandle());
                }
                btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
                    btVector3 n = normalInWorldSpace
                                      ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                    if (n.dot(m_rayToWorld - m_rayFromWorld) >= 0) return m_closestHitFraction;  // a back face
                    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
                }
                btRigidBody* self;
                const PairFilter* filter;
            } path(from, to + dir * b.sweepRadius, &body, &filter);
            world.rayTest(path.m_rayFromWorld, path.m_rayToWorld, path);
            if (!path.hasHit()) continue;
            btVector3 n = path.m_hitNormalWorld.normalized();
            btTransform pose = body.getWorldTransform();
            pose.setOrigin(path.m_hitPointWorld + n * b.sweepRadius);
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            btVector3 v = body.getLinearVelocity();
            body.setLinearVelocity(v - n * std::min(btScalar(0), v.dot(n)));
            world.updateSingleAabb(&body);
        }
    }

    /// Wakes the sleeping dynamic bodies whose bounds overlap `o`'s: a static collider that
    /// appears, moves or goes away changes what rests on it.
    void WakeAround(const btCollisionObject& o) {
        const btBroadphaseProxy* p = o.getBroadphaseHandle();
        // An object outside the world has no bounds to test.
        if (!p) return;
        struct Cb : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (other->getUserIndex() == kBodyObject && !other->isActive())
                    Wake(*static_cast<BodyEntry*>(other->getUserPointer()));
                // True lets the search go on to the next overlapping object.
                return true;
            }
        } cb;
        broadphase.aabbTest(p->m_aabbMin, p->m_aabbMax, cb);
    }

    /// The inertia a compound of the shape alone would have (Bullet takes a compound's from its
    /// bounding box), so a body keeps its inertia whether or not it needs a compound.
    static void BoxInertia(const btCollisionShape& shape, float mass, btVector3& inertia) {
        btTransform ident;
        ident.setIdentity();
        btVector3 lo, hi;
        shape.getAabb(ident, lo, hi);
        btVector3 half = btScalar(0.5) * (hi - lo), center = btScalar(0.5) * (hi + lo);
        // Comes to hi - lo. For mass 12 and size (1, 2, 3) the inertia is (4 + 9, 1 + 9, 1 + 4) =
        // (13, 10, 5).
        btVector3 size = btScalar(2.) * ((center + half) - (center - half)) * btScalar(0.5);
        inertia = btVector3(mass / btScalar(12.0) * (size.y() * size.y() + size.z() * size.z()),
                            mass / btScalar(12.0) * (size.x() * size.x() + size.z() * size.z()),
                            mass / btScalar(12.0) * (size.x() * size.x() + size.y() * size.y()));
    }

    /// Brings every placement and shape up to date (before a step or a query).
    void Flush(float dt) {
        if (layerEpoch != Run().layerEpoch) {
            layerEpoch = Run().layerEpoch;
            // Pairs are filtered when they form: re-add everything to filter again.
            for (auto& e : colliders) e->needsBind = true;
            for (auto& b : bodies) b->dirty = true;
            bindsPending = true;
        }
        Vector3 g = Physics::gravity;
        if (g != gravity) {
            gravity = g;
            world.setGravity(detail::ToBt(g));
        }
        for (auto& e : colliders) {
            Collider* c = e->collider;
            if (!e->needsBind && (e->trigger != c->isTrigger || e->layer != c->sceneObject()->layer() ||
                                  (e->trigger && e->triggerLayers != c->triggerLayers)))
                e->needsBind = true;
            if (e->needsBind) {
                Bind(*e);
                continue;
            }
            if (e->member) {
                if (RebuildShape(*e)) e->attached->dirty = true;
            } else if (!KeyMatches(*e)) {
                Bind(*e);  // detaches the old object before its shape goes
            }
        }
        bindsPending = false;
        for (auto& b : bodies) ApplyBodySettings(*b, dt > 0 ? dt : (b->dt > 0 ? b->dt : Clock::stepTime));
        graveyard.clear();
        polled = true;
    }

    /// Pushes poses the game changed into the world.
    void SyncIn() {
        // Without a re-parenting since the last look, a moved collider still has its body.
        const bool reparented = Transform::hierarchyChanges() != seenHierarchy;
        seenHierarchy = Transform::hierarchyChanges();
        seenPoses = Transform::poseChanges();
        movesPending = false;
        for (auto& b : bodies) {
            Transform* t = b->t;
            btRigidBody& body = *b->body;
            if (t->version() != b->version) {
                btTransform pose = PoseOf(t);
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                if (b->inWorld) world.updateSingleAabb(&body);
                b->version = t->version();
                b->moveTo = false;
                Wake(*b);
            }
            if (b->moveTo) {
                // A kinematic move: the world derives the body's velocity from the two poses.
                body.setWorldTransform(b->target);
                b->moveTo = false;
                b->moved = true;
            }
            bool childMoved = false;
            for (std::size_t i = 0; i < b->members.size(); ++i) {
                ColliderEntry& m = *b->members[i];
                uint64_t v = m.t->version();
                if (v == m.version) continue;
                m.version = v;
                if (reparented && BodyFor(m.collider) != b.get()) {
                    m.needsBind = true;
                    bindsPending = true;
                    continue;
                }
                if (!b->compound) continue;  // its own shape: placed with the body
                if (b->dirty) continue;      // the compound is rebuilt, placing it anyway
                b->compound->updateChildTransform(int(i), PoseOf(t).inverse() * ColliderPose(m), false);
                childMoved = true;
            }
            if (childMoved) {
                b->compound->recalculateLocalAabb();
                Wake(*b);
            }
        }
        for (auto& e : colliders) {
            if (e->member || !e->object) continue;
            uint64_t v = e->t->version();
            if (v == e->version) continue;
            e->version = v;
            if (reparented && BodyFor(e->collider) != e->attached) {
                e->needsBind = true;
                bindsPending = true;
                continue;
            }
            WakeAround(*e->object);
            e->object->setWorldTransform(ColliderPose(*e));
            world.updateSingleAabb(e->object.get());
            WakeAround(*e->object);
        }
        if (bindsPending) Flush(-1);
    }

    /// Before a query: moved transforms and placements up to date; once for a batch. Settings
    /// and shapes are read once a frame (a step reads them too), or again when bodies or
    /// colliders came or went or layers were switched.
    void Prepare() {
        if (prepared) return;
        if (!polled || bindsPending || layerEpoch != Run().layerEpoch) Flush(-1);
        // With no transform moved or re-parented and no kinematic move since the last look,
        // every pose in the world is still the game's: the walk over all of them is skipped
        // (a character's probes, many a step, would each repeat it).
        if (movesPending || Transform::poseChanges() != seenPoses || Transform::hierarchyChanges() != seenHierarchy)
            SyncIn();
        prepared = batches > 0;
    }

    /// Writes simulated poses back to the transforms.
    void SyncOut() {
        for (auto& b : bodies) {
            Transform* t = b->t;
            const btTransform& pose = b->body->getWorldTransform();
            // A sleeping body did not move: its transform still holds the pose last written.
            if ((!b->kinematic && b->body->isActive()) || b->moved)
                t->SetPositionAndRotation(detail::FromBt(pose.getOrigin()), detail::FromBt(pose.getRotation()));
            b->moved = false;
            b->version = t->version();
            for (ColliderEntry* m : b->members) m->version = m->t->version();
        }
        // Triggers and meshes that follow a body move with it.
        for (auto& e : colliders) {
            if (e->member || !e->object || !e->attached) continue;
            uint64_t v = e->t->version();
            if (v == e->version) continue;
            e->version = v;
            WakeAround(*e->object);
            e->object->setWorldTransform(ColliderPose(*e));
            world.updateSingleAabb(e->object.get());
            WakeAround(*e->object);
        }
    }

    // Maps a Bullet hit back to a collider. A standalone object is its own answer and ignores
    // `child`, which may be a triangle number. For a body it is the index in the compound; a body
    // with a single plain shape can report -1, which becomes 0. The result is null for a body
    // without colliders and for a query's probe.
    ColliderEntry* Resolve(const btCollisionObject* o, int child) const {
        if (o->getUserIndex() == kColliderObject) return static_cast<ColliderEntry*>(o->getUserPointer());
        if (o->getUserIndex() == kBodyObject) {
            auto* b = static_cast<BodyEntry*>(o->getUserPointer());
            if (b->members.empty()) return nullptr;
            if (child < 0 || child >= int(b->members.size())) child = 0;
            return b->members[child];
        }
        return nullptr;
    }

    // Uses the linear velocity of the body and leaves its spin out; a collider without a body
    // counts as still.
    static Vector3 VelocityOf(const ColliderEntry& e) {
        return e.attached ? detail::FromBt(e.attached->body->getLinearVelocity()) : Vector3(0);
    }

    // ---------------------------------------------------------- contacts

    struct Event {
        enum Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
        PairInfo info;
    };
    std::vector<Event> events;  ///< storage reused by UpdateContacts

    void Deliver(const std::vector<Event>& events) {
        for (const Event& ev : events) {
            auto* a = dynamic_cast<Collider*>(Object::Lookup(ev.info.a));
            auto* b = dynamic_cast<Collider*>(Object::Lookup(ev.info.b));
            if (!a || !b) continue;
            if (ev.kind == Event::CollisionEnter) {
                Collision ca = MakeCollision(b, ev.info.first, ev.info.relativeVelocity);
                ContactPoint flipped = ev.info.first;
                flipped.normal = -flipped.normal;
                Collision cb = MakeCollision(a, flipped, -ev.info.relativeVelocity);
                Send(
                    ev.info.a, ev.info.b, [&](Component& c, Collider&) { c.OnContactBegin(ca); }, "OnContactBegin");
                Send(
                    ev.info.b, ev.info.a, [&](Component& c, Collider&) { c.OnContactBegin(cb); }, "OnContactBegin");
            } else {
                bool enter = ev.kind == Event::TriggerEnter;
                auto call = [enter](Component& c, Collider& other) {
                    if (enter) c.OnTriggerBegin(other);
                    else c.OnTriggerEnd(other);
                };
                const char* hook = enter ? "OnTriggerBegin" : "OnTriggerEnd";
                Send(ev.info.a, ev.info.b, call, hook);
                Send(ev.info.b, ev.info.a, call, hook);
            }
        }
    }

    static Collision MakeCollision(Collider* other, const ContactPoint& p, const Vector3& relVel) {
        Collision c;
        c.collider = other;
        c.rigidbody = other->attachedRigidbody();
        c.sceneObject = other->sceneObject();
        c.transform = c.rigidbody ? c.rigidbody->transform() : other->transform();
        c.relativeVelocity = relVel;
        c.contacts.push_back(p);
        return c;
    }

    /// Calls `fn` on every component of `self`'s object and of its body's object (if another),
    /// enabled or not, while the object is active and both colliders still exist.
    template <typename F>
    static void Send(ObjectId selfId, ObjectId otherId, F&& fn, const char* hook) {
        auto* self = dynamic_cast<Collider*>(Object::Lookup(selfId));
        if (!self) return;
        SceneObject* targets[2] = {self->sceneObject(), nullptr};
        if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->sceneObject() != targets[0])
            targets[1] = rb->sceneObject();
        Ref<SceneObject> refs[2] = {targets[0], targets[1]};
        for (auto& ref : refs) {
            SceneObject* go = ref.get();
            if (!go || !go->active()) continue;
            for (std::size_t i = 0; i < go->components().size(); ++i) {
                Component* c = go->components()[i].get();
                auto* other = dynamic_cast<Collider*>(Object::Lookup(otherId));
                if (!other || !ref.get() || !go->active()) return;
                Runtime::Get().Guard(c, hook, [&] { fn(*c, *other); });
            }
        }
    }

    /// This step's touching pairs into `now`; of a pair seen in several manifold points the
    /// first in the dispatcher's order stands.
    void CollectContacts(PairMap& now) {
        now.clear();
        ++step;
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() > kTouch) continue;
                ColliderEntry* ea = Resolve(m->getBody0(), pt.m_index0);
                ColliderEntry* eb = Resolve(m->getBody1(), pt.m_index1);
                if (!ea || !eb || ea == eb) continue;
                bool trigger = ea->trigger || eb->trigger;
                bool eligible = trigger ? (ea->attached || eb->attached)
                                        : ((ea->attached && !ea->attached->kinematic) ||
                                           (eb->attached && !eb->attached->kinematic));
                if (!eligible) continue;
                // A body's parts may lie on other layers than the body the broadphase saw.
                if ((ea->trigger && !LayerOk(eb->layer, ea->triggerLayers)) ||
                    (eb->trigger && !LayerOk(ea->layer, eb->triggerLayers)))
                    continue;
                bool swap = eb->serial < ea->serial;
                ColliderEntry* first = swap ? eb : ea;
                ColliderEntry* second = swap ? ea : eb;
                auto [it, added] = now.try_emplace(PairKey{first->serial, second->serial});
                if (!added) continue;
                PairInfo& info = it->second;
                info.key = it->first;
                info.a = first->id;
                info.b = second->id;
                info.trigger = trigger;
                // Bullet's normal points from body1 towards body0.
                Vector3 normal = detail::FromBt(pt.m_normalWorldOnB);
                info.first.normal = swap ? -normal : normal;
                info.first.point = detail::FromBt(swap ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
                info.first.separation = pt.getDistance();
                info.relativeVelocity = VelocityOf(*second) - VelocityOf(*first);
                ea->touchedStep = eb->touchedStep = step;
            }
        }
    }

    static void SortByKey(std::vector<Event>::iterator from, std::vector<Event>::iterator to) {
        std::sort(from, to, [](const Event& x, const Event& y) { return x.info.key < y.info.key; });
    }

    /// Starts, then ends, each in key order; only the changes are sorted.
    void UpdateContacts() {
        CollectContacts(fresh);
        events.clear();
        for (const auto& [key, info] : fresh)
            if (!contacts.contains(key))
                events.push_back({info.trigger ? Event::TriggerEnter : Event::CollisionEnter, info});
        const std::size_t starts = events.size();
        for (const auto& [key, info] : contacts)
            if (info.trigger && !fresh.contains(key)) events.push_back({Event::TriggerExit, info});
        SortByKey(events.begin(), events.begin() + std::ptrdiff_t(starts));
        SortByKey(events.begin() + std::ptrdiff_t(starts), events.end());
        contacts.swap(fresh);
        if (events.empty()) return;
        // Hooks may step queries or remove colliders (which edits `contacts`), so deliver a copy.
        std::vector<Event> batch = std::move(events);
        Deliver(batch);
        if (events.empty()) events = std::move(batch);
    }

    /// Ends the contacts of a collider leaving the world; trigger exits are delivered at once.
    void DropContacts(const ColliderEntry& e, bool notify) {
        if (e.touchedStep != step || step == 0) return;  // in no pair of the last step
        std::vector<Event> exits;
        std::erase_if(contacts, [&](const auto& kv) {
            const PairInfo& p = kv.second;
            if (p.key.a != e.serial && p.key.b != e.serial) return false;
            if (p.trigger) exits.push_back({Event::TriggerExit, p});
            return true;
        });
        SortByKey(exits.begin(), exits.end());
        if (notify && Runtime::Exists() && !exits.empty()) Deliver(exits);
    }
};

}  // namespace detail

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>()) { Run().world = this; }

PhysicsWorld::~PhysicsWorld() {
    impl_.reset();
    // Another world may have become the current one in the meantime; that one must stay
    // registered.
    if (auto* run = Runtime::StateIfRunning<PhysicsRun>(); run && run->world == this) run->world = nullptr;
}

void detail::NoteKinematicMove() {
    if (PhysicsWorld* pw = PhysicsWorld::current()) pw->impl().movesPending = true;
}

// Null when no run exists or the run has no world, so callers have to test the result.
PhysicsWorld* PhysicsWorld::current() {
    auto* run = Runtime::StateIfRunning<PhysicsRun>();
    return run ? run->world : nullptr;
}

int PhysicsWorld::bodyCount() const { return int(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return int(impl_->colliders.size()); }

void PhysicsWorld::Register(Collider* c) {
    if (c->entry_) return;
    auto e = std::make_unique<detail::ColliderEntry>();
    e->collider = c;
    e->t = c->transform();
    e->id = c->id();
    e->serial = impl_->nextSerial++;
    e->slot = int(impl_->colliders.size());
    c->entry_ = e.get();
    impl_->colliders.push_back(std::move(e));
    // Placed at once, so a query right after sees it; read again at the next query, as its
    // fields are often set just after it is added.
    impl_->Bind(*c->entry_);
    impl_->bindsPending = true;
}

void PhysicsWorld::Unregister(Collider* c) { impl_->Remove(c, true); }
void PhysicsWorld::Forget(Collider* c) { impl_->Remove(c, false); }

// Contacts are dropped last, once the list is consistent again and `entry_` is null, because exit
// hooks may themselves add or remove colliders. `doomed` keeps the entry alive until then.
void detail::WorldImpl::Remove(Collider* c, bool notify) {
    detail::ColliderEntry* e = c->entry_;
    if (!e) return;
    auto& list = colliders;
    Detach(*e);
    c->entry_ = nullptr;
    std::unique_ptr<detail::ColliderEntry> doomed = std::move(list[e->slot]);
    // The last entry fills the gap, so removal takes constant time: taking slot 1 out of 4 moves
    // the entry from slot 3 to slot 1. Its `slot` has to follow, or its own removal would hit the
    // wrong entry.
    if (e->slot != int(list.size()) - 1) {
        list[e->slot] = std::move(list.back());
        list[e->slot]->slot = e->slot;
    }
    list.pop_back();
    // A compound may still point at the shape until the next flush.
    if (doomed->shape) graveyard.push_back(std::move(doomed->shape));
    DropContacts(*doomed, notify);
}

void PhysicsWorld::Register(Rigidbody* rb) {
    if (rb->entry_) return;
    auto b = std::make_unique<detail::BodyEntry>();
    b->rb = rb;
    b->t = rb->transform();
    b->id = rb->id();
    b->slot = int(impl_->bodies.size());
    b->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, b->compound.get());
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(detail::kBodyObject);
    b->body->setUserPointer(b.get());
    btTransform pose = PoseOf(rb->transform());
    b->body->setWorldTransform(pose);
    b->body->setInterpolationWorldTransform(pose);
    b->version = rb->transform()->version();
    b->body->setLinearVelocity(detail::ToBt(rb->velocity_));
    b->body->setAngularVelocity(detail::ToBt(rb->angularVelocity_));
    rb->entry_ = b.get();
    impl_->bodies.push_back(std::move(b));
    // Colliders below it move with it from the next step or query on; only they can change body.
    std::vector<Transform*> stack{rb->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (auto& comp : t->sceneObject()->components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->entry_) {
                detail::ColliderEntry& e = *c->entry_;
                if (c->attachedRigidbody() != (e.attached ? e.attached->rb : nullptr)) {
                    e.needsBind = true;
                    impl_->bindsPending = true;
                }
            }
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
    detail::BodyEntry* b = rb->entry_;
    if (!b) return;
    rb->velocity_ = detail::FromBt(b->body->getLinearVelocity());
    rb->angularVelocity_ = detail::FromBt(b->body->getAngularVelocity());
    // Its colliders leave the body now; they are placed again (static, or on another body) at
    // the next step or query.
    for (detail::ColliderEntry* e : std::vector<detail::ColliderEntry*>(b->attachedHere)) {
        impl_->Detach(*e);
        e->needsBind = true;
        impl_->bindsPending = true;
    }
    if (b->inWorld) {
        impl_->WakeAround(*b->body);
        impl_->world.removeRigidBody(b->body.get());
    }
    rb->entry_ = nullptr;
    auto& list = impl_->bodies;
    int slot = b->slot;
    std::unique_ptr<detail::BodyEntry> doomed = std::move(list[slot]);
    if (slot != int(list.size()) - 1) {
        list[slot] = std::move(list.back());
        list[slot]->slot = slot;
    }
    list.pop_back();
}

void PhysicsWorld::FixedStep(float dt) {
    detail::WorldImpl& w = *impl_;
    w.Flush(dt);
    w.SyncIn();
    w.NoteStarts();
    // maxSubSteps 0: exactly one step of dt, no interpolation.
    w.world.stepSimulation(dt, 0);
    w.StopPassingThrough();
    w.SyncOut();
    w.UpdateContacts();
}

void PhysicsWorld::BeginFrame() { impl_->polled = false; }

void PhysicsWorld::Render() {
    if (!DebugDraw::enabled) return;
    for (auto& e : impl_->colliders) {
        // Green marks triggers, yellow colliders on a body, grey the rest. Trigger state and body
        // are those of the last placement, while the outline follows the current transform.
        Color c = e->trigger ? Color(0.2f, 1, 0.2f) : e->attached ? Color(1, 0.8f, 0.2f) : Color(0.6f, 0.6f, 0.7f);
        e->collider->DrawOutline(c);
    }
}

// ---------------------------------------------------------------- queries

namespace {

using detail::ColliderEntry;

bool Hittable(const ColliderEntry* e, int mask, bool includeTriggers) {
    return e && (includeTriggers || !e->trigger) && LayerOk(e->layer, mask);
}

// Broad phase of a ray: colliders on the mask's layers (never triggers) and bodies, whose
// compound children are filtered per hit.
bool RayMayHit(btBroadphaseProxy* proxy, int mask) {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == detail::kColliderObject)
        return Hittable(static_cast<ColliderEntry*>(o->getUserPointer()), mask, false);
    // Bodies pass whatever their layer, since each collider on them has its own. The layer is
    // checked once the hit child is known.
    return o->getUserIndex() == detail::kBodyObject;
}

bool Below(const Transform* t, const Transform* root) {
    // The root itself counts as below.
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

/// A collider the ray leaves out: on `ignore` or below it.
bool Ignored(const ColliderEntry* e, const Transform* ignore) {
    return ignore && e && Below(e->collider->transform(), ignore);
}

struct ClosestHit : btCollisionWorld::ClosestRayResultCallback {
    ClosestHit(const btVector3& from, const btVector3& to, detail::WorldImpl& w, int mask,
               const Transform* ignore = nullptr)
        : ClosestRayResultCallback(from, to), world(w), layerMask(mask), ignore(ignore) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!RayMayHit(proxy, layerMask)) return false;
        if (!ignore) return true;
        // Objects wholly left out are not tested at all (a body cast from inside of).
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == detail::kColliderObject)
            return !Ignored(static_cast<ColliderEntry*>(o->getUserPointer()), ignore);
        const auto* b = static_cast<const detail::BodyEntry*>(o->getUserPointer());
        return b->members.empty() || !std::all_of(b->members.begin(), b->members.end(),
                                                  [&](const ColliderEntry* m) { return Ignored(m, ignore); });
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        ColliderEntry* e = world.Resolve(r.m_collisionObject, child);
        if (!Hittable(e, layerMask, false) || Ignored(e, ignore) || r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        hit = e;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    detail::WorldImpl& world;
    int layerMask;
    const Transform* ignore;
    ColliderEntry* hit = nullptr;
};

struct AllHits : btCollisionWorld::RayResultCallback {
    struct One {
        float fraction;
        ColliderEntry* entry;
        btVector3 normal;
    };
    AllHits(detail::WorldImpl& w, int mask) : world(w), layerMask(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return RayMayHit(proxy, layerMask); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        ColliderEntry* e = world.Resolve(r.m_collisionObject, child);
        if (!Hittable(e, layerMask, false)) return m_closestHitFraction;
        // Bullet may give the normal in the object's own space; only the rotation applies to a
        // direction.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Hits are not merged, so a collider can appear more than once, for example when the ray
        // crosses two triangles of a mesh.
        hits.push_back({float(r.m_hitFraction), e, n});
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // keep going: every hit is wanted
    }
    detail::WorldImpl& world;
    int layerMask;
    std::vector<One> hits;
};

RayHit MakeHit(ColliderEntry* e, const Vector3& origin, const Vector3& dir, float distance, const btVector3& n) {
    RayHit h;
    h.collider = e->collider;
    Rigidbody* rb = e->attached ? e->attached->rb : nullptr;
    h.rigidbody = rb;
    h.transform = rb ? rb->transform() : e->collider->transform();
    h.distance = distance;
    h.point = origin + dir * distance;
    h.normal = math::Normalized(detail::FromBt(n));
    return h;
}

bool RayArgs(const Vector3& direction, float maxDistance, Vector3& dir, float& length) {
    dir = math::Normalized(direction);
    // Written as a negation so that NaN is refused too. A direction without length has no ray.
    if (dir == Vector3(0) || !(maxDistance > 0)) return false;
    // An infinite distance is cut here, since Bullet needs a finite end point.
    length = std::min(maxDistance, Physics::MaxRayDistance);
    return true;
}

}  // namespace

bool Physics::CastRay(const Vector3& origin, const Vector3& direction, RayHit& hit, float maxDistance, int layerMask) {
    return CastRay(origin, direction, hit, maxDistance, layerMask, nullptr);
}

bool Physics::CastRay(const Vector3& origin, const Vector3& direction, RayHit& hit, float maxDistance, int layerMask,
                      const Transform* ignore) {
    PhysicsWorld* pw = PhysicsWorld::current();
    Vector3 dir;
    float length;
    if (!pw || !RayArgs(direction, maxDistance, dir, length)) return false;
    detail::WorldImpl& w = pw->impl();
    w.Prepare();
    btVector3 from = detail::ToBt(origin), to = detail::ToBt(origin + dir * length);
    ClosestHit cb(from, to, w, layerMask, ignore);
    w.world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit) return false;
    hit = MakeHit(cb.hit, origin, dir, float(cb.m_closestHitFraction) * length, cb.m_hitNormalWorld);
    return true;
}

bool Physics::CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask, RayHit& hit) {
    return CastRay(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
    RayHit hit;
    return CastRay(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::CastRay(const Ray& ray, RayHit& hit, float maxDistance, int layerMask) {
    return CastRay(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

std::vector<RayHit> Physics::CastRayAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                        int layerMask) {
    std::vector<RayHit> out;
    PhysicsWorld* pw = PhysicsWorld::current();
    Vector3 dir;
    float length;
    if (!pw || !RayArgs(direction, maxDistance, dir, length)) return out;
    detail::WorldImpl& w = pw->impl();
    w.Prepare();
    AllHits cb(w, layerMask);
    w.world.rayTest(detail::ToBt(origin), detail::ToBt(origin + dir * length), cb);
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
    for (auto& h : cb.hits) out.push_back(MakeHit(h.entry, origin, dir, h.fraction * length, h.normal));
    return out;
}

Physics::QueryBatch::QueryBatch() : world_(PhysicsWorld::current()) {
    // Batches may nest; the count decides when the last one has ended.
    if (world_) ++world_->impl().batches;
}

Physics::QueryBatch::~QueryBatch() {
    // The pointers are compared before `world_` is used, because the world may have been destroyed
    // since the batch began.
    if (world_ != PhysicsWorld::current() || !world_) return;  // the world went with its run
    detail::WorldImpl& w = world_->impl();
    if (--w.batches == 0) w.prepared = false;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              bool includeTriggers) {
    std::vector<Collider*> out;
    PhysicsWorld* pw = PhysicsWorld::current();
    if (!pw || !(radius > 0)) return out;
    detail::WorldImpl& w = pw->impl();
    w.Prepare();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setUserIndex(kProbe);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::ToBt(center)));
    struct Cb : btCollisionWorld::ContactResultCallback {
        detail::WorldImpl* world;
        int mask;
        bool triggers;
        std::vector<ColliderEntry*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                                 const btCollisionObjectWrapper* b, int, int indexB) override {
            if (cp.getDistance() > kTouch) return 0;
            bool probeIsA = a->getCollisionObject()->getUserIndex() == kProbe;
            const btCollisionObjectWrapper* other = probeIsA ? b : a;
            ColliderEntry* e = world->Resolve(other->getCollisionObject(), probeIsA ? indexB : indexA);
            if (Hittable(e, mask, triggers) && std::find(found.begin(), found.end(), e) == found.end())
                found.push_back(e);
            return 0;
        }
    } cb;
    cb.world = &w;
    cb.mask = layerMask;
    cb.triggers = includeTriggers;
    w.world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    for (ColliderEntry* e : cb.found) out.push_back(e->collider);
    return out;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Error("Physics.IgnoreLayerCollision: layers must be 0..31 (got {} and {})", layer1, layer2);
        return;
    }
    PhysicsRun& run = Run();
    // Without this, setting the same value again would make the world re-filter everything.
    if (run.ignored[layer1][layer2] == ignore) return;
    run.ignored[layer1][layer2] = ignore;
    // PairFilter looks up one order of the two layers, so both entries have to agree.
    run.ignored[layer2][layer1] = ignore;
    // The next Flush compares this with its own copy and adds each object again, which also ends
    // or forms pairs that already overlap.
    ++run.layerEpoch;
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // Unlike the setter, this clamps layers out of range instead of refusing them: 40 is read as
    // 31.
    return Run().ignored[ClampLayer(layer1)][ClampLayer(layer2)];
}

void RegisterPhysicsTypes() {
    TypeRegistry::Add<Collider>();
    TypeRegistry::Add<BoxCollider>();
    TypeRegistry::Add<SphereCollider>();
    TypeRegistry::Add<CapsuleCollider>();
    TypeRegistry::Add<MeshCollider>();
    TypeRegistry::Add<Terrain>();
    TypeRegistry::Add<TerrainCollider>();
    TypeRegistry::Add<Rigidbody>();
}

}  // namespace engine
