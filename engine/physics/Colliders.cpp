/*
 * Turns box, sphere, capsule and mesh components into Bullet shapes, debug outlines and, for boxes
 * and meshes, world-space triangles for the navmesh bake. Enabling a collider registers it with
 * the current physics world and disabling it unregisters it. ShapeKey lists the fields a shape
 * depends on, and MakeShape works the object's scale into the shape's dimensions. Box and mesh
 * outlines and triangles instead start from local points and go through the transform. Sphere
 * outlines repeat the radius rule of their MakeShape, so the two must change together; capsules
 * share CapsuleDims for this.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {

// Signs are dropped so that a mirrored (negative) scale counts by its size.
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

/// A triangle mesh shape that owns its vertex data.
struct OwnedMeshShape : btBvhTriangleMeshShape {
    // The base is built before the member, so m still holds the mesh when m.get() runs. Moving the
    // pointer afterwards leaves the mesh at the same address, which matters because Bullet keeps a
    // plain pointer to it and does not own it.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
        : btBvhTriangleMeshShape(m.get(), true), mesh(std::move(m)) {}
    std::unique_ptr<btTriangleMesh> mesh;
};

/// Two triangles of a quad, wound so that their normal (e0 x e1) points along `outward`.
void AddQuad(std::vector<Vector3>& out, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
    // For the "Plane" corners (-5,0,-5), (-5,0,5), (5,0,5) the edges are (0,0,10) and (10,0,10)
    // and their cross product is (0,100,0). That agrees with an outward of (0,1,0), so the order
    // stays; a negative dot product would swap the last two corners.
    auto tri = [&](Vector3 p, Vector3 q, Vector3 r) {
        if (glm::dot(glm::cross(q - p, r - p), outward) < 0) std::swap(q, r);
        out.insert(out.end(), {p, q, r});
    };
    // Both triangles share the diagonal a-c, so the corners must be passed in order around the
    // quad, in either direction.
    tri(a, b, c);
    tri(a, c, d);
}

/// Triangles of an axis-aligned box in local space, faces outward.
void BoxTriangles(const Vector3& center, const Vector3& size, std::vector<Vector3>& out) {
    Vector3 h = size * 0.5f;
    // Takes a sign per axis and gives that corner of the box.
    auto p = [&](float x, float y, float z) { return center + Vector3{x * h.x, y * h.y, z * h.z}; };
    AddQuad(out, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), {0, 1, 0});
    AddQuad(out, p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), {0, -1, 0});
    AddQuad(out, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), {1, 0, 0});
    AddQuad(out, p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), {-1, 0, 0});
    AddQuad(out, p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), {0, 0, 1});
    AddQuad(out, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), {0, 0, -1});
}

// u and v must be perpendicular unit vectors, or the result is an ellipse or has the wrong size.
// Each of the 16 chords spans 22.5 degrees.
void Circle(const Vector3& c, const Vector3& u, const Vector3& v, float r, const Color& color) {
    constexpr int kSegments = 16;
    for (int i = 0; i < kSegments; ++i) {
        float a0 = 6.2831853f * float(i) / kSegments, a1 = 6.2831853f * float(i + 1) / kSegments;
        DebugDraw::AddLine(c + (u * std::cos(a0) + v * std::sin(a0)) * r, c + (u * std::cos(a1) + v * std::sin(a1)) * r,
                           color);
    }
}

}  // namespace

// ---------------------------------------------------------------- Collider

void Collider::Describe(Describer<Collider>& d) {
    d.Field("isTrigger", &Collider::isTrigger).Field("triggerLayers", &Collider::triggerLayers);
}

Collider::~Collider() {
    // The derived part is already destroyed here, so Forget must not call ShapeKey, MakeShape or
    // another pure virtual on this collider.
    if (entry_)
        if (PhysicsWorld* w = PhysicsWorld::current()) w->Forget(this);
}

void Collider::OnEnabled() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->Register(this);
}

void Collider::OnDisabled() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->Unregister(this);
}

// The search starts at the collider's own object and goes up to the root. A disabled or inactive
// body is passed over, so an active one further up can still be the answer.
Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = transform(); t; t = t->parent())
        for (auto& c : t->sceneObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->activeAndEnabled()) return rb;
    return nullptr;
}

// ---------------------------------------------------------------- BoxCollider

void BoxCollider::Describe(Describer<BoxCollider>& d) {
    d.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size, Range::AtLeast(0));
}

// Only local fields go into the key. MakeShape also depends on the scale, so a change of scale has
// to be detected separately.
void BoxCollider::ShapeKey(std::vector<float>& out) const {
    out.insert(out.end(), {center.x, center.y, center.z, size.x, size.y, size.z});
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vector3& scale, Vector3& offset) const {
    // Scaled per axis but not rotated: a centre of (0,1,0) under a scale of 2 gives (0,2,0).
    offset = center * scale;
    Vector3 half = glm::abs(size * scale) * 0.5f;
    // Keeps a flat box from having zero thickness: a size of 0 on one axis becomes a half extent
    // of 0.001.
    half = glm::max(half, Vector3(1e-3f));
    auto shape = std::make_unique<btBoxShape>(detail::ToBt(half));
    // Bullet keeps the margin inside the box; thin boxes need a thinner one.
    float smallest = std::min({half.x, half.y, half.z});
    // At a half extent of 0.2 the product would be 0.04, Bullet's standard convex margin; a half
    // extent of 0.05 gets 0.01.
    if (smallest < 0.2f) shape->setMargin(smallest * 0.2f);
    return shape;
}

void BoxCollider::DrawOutline(const Color& color) const {
    // Bits 0, 1 and 2 of a corner number choose the positive side on x, y and z. Corners that
    // differ in one bit share an edge, and skipping bits already set draws each of the 12 edges
    // once: corner 1 connects to 3 and 5 but not back to 0.
    Vector3 h = size * 0.5f;
    auto p = [&](int i) {
        return transform()->TransformPoint(center +
                                           Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    };
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) DebugDraw::AddLine(p(i), p(i | bit), color);
}

void BoxCollider::CollectTriangles(std::vector<Vector3>& out) const {
    // The corners are built in a separate local list because `out` may already hold world-space
    // triangles of other colliders, which must not be transformed again.
    std::vector<Vector3> local;
    BoxTriangles(center, size, local);
    for (const Vector3& v : local) out.push_back(transform()->TransformPoint(v));
}

// ---------------------------------------------------------------- SphereCollider

void SphereCollider::Describe(Describer<SphereCollider>& d) {
    d.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius, Range::AtLeast(0));
}

void SphereCollider::ShapeKey(std::vector<float>& out) const {
    out.insert(out.end(), {center.x, center.y, center.z, radius});
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vector3& scale, Vector3& offset) const {
    offset = center * scale;
    // A sphere cannot be stretched, so the largest axis wins: scale (1,2,-3) with radius 0.5 gives
    // 1.5.
    float s = std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
    return std::make_unique<btSphereShape>(std::max(1e-3f, std::fabs(radius) * s));
}

void SphereCollider::DrawOutline(const Color& color) const {
    Vector3 s = transform()->lossyScale();
    float r = std::fabs(radius) * std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
    Vector3 c = transform()->TransformPoint(center);
    // The axes take the rotation only. With scale in them the radius would be scaled twice.
    Quaternion q = transform()->rotation();
    Vector3 x = q * math::right, y = q * math::up, z = q * math::forward;
    Circle(c, x, y, r, color);
    Circle(c, y, z, r, color);
    Circle(c, z, x, r, color);
}

// ---------------------------------------------------------------- CapsuleCollider

void CapsuleCollider::Describe(Describer<CapsuleCollider>& d) {
    d.Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius, Range::AtLeast(0))
        .Field("height", &CapsuleCollider::height, Range::AtLeast(0))
        .Field("direction", &CapsuleCollider::direction, Range::Between(0, 2));
}

void CapsuleCollider::ShapeKey(std::vector<float>& out) const {
    out.insert(out.end(), {center.x, center.y, center.z, radius, height, float(direction)});
}

namespace {
/// Radius and straight length of a capsule under a scale; axis 0, 1 or 2.
void CapsuleDims(const CapsuleCollider& c, const Vector3& scale, int axis, float& r, float& straight) {
    // The height follows the scale along the axis, the radius the larger of the other two. With
    // scale (1,3,2), axis 1, radius 0.5 and height 2, r is 1 and straight is 2 * 3 - 2 = 4.
    float along = std::fabs(scale[axis]);
    float across = axis == 0   ? MaxAbs(scale.y, scale.z)
                   : axis == 1 ? MaxAbs(scale.x, scale.z)
                               : MaxAbs(scale.x, scale.y);
    r = std::max(1e-3f, std::fabs(c.radius) * across);
    // The height includes both caps, so they are subtracted. A height smaller than the two caps
    // gives 0, which leaves a sphere.
    straight = std::max(0.f, std::fabs(c.height) * along - 2 * r);
}
}  // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vector3& scale, Vector3& offset) const {
    offset = center * scale;
    // Code can set direction to any int, and the axis is used as an index into the scale.
    int axis = std::clamp(direction, 0, 2);
    float r, straight;
    CapsuleDims(*this, scale, axis, r, straight);
    // Bullet has one capsule class per axis, the plain one being Y, and its height argument
    // excludes the caps, hence `straight`.
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
    return std::make_unique<btCapsuleShape>(r, straight);
}

void CapsuleCollider::DrawOutline(const Color& color) const {
    int axis = std::clamp(direction, 0, 2);
    float r, straight;
    CapsuleDims(*this, transform()->lossyScale(), axis, r, straight);
    Quaternion q = transform()->rotation();
    Vector3 axes[3] = {q * math::right, q * math::up, q * math::forward};
    Vector3 a = axes[axis], u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
    Vector3 c = transform()->TransformPoint(center);
    Vector3 top = c + a * (straight * 0.5f), bottom = c - a * (straight * 0.5f);
    Circle(top, u, v, r, color);
    Circle(bottom, u, v, r, color);
    for (Vector3 side : {u, -u, v, -v}) DebugDraw::AddLine(top + side * r, bottom + side * r, color);
    // Each cap gets one full circle through the axis, the two at right angles to each other; half
    // of each lies inside the capsule.
    Circle(top, u, a, r, color);
    Circle(bottom, v, a, r, color);
}

// ---------------------------------------------------------------- MeshCollider

void MeshCollider::Describe(Describer<MeshCollider>& d) {
    d.Field("mesh", &MeshCollider::mesh)
        .Field("vertices", &MeshCollider::vertices)
        .Field("triangles", &MeshCollider::triangles);
}

std::vector<Vector3> MeshCollider::LocalTriangles() const {
    std::vector<Vector3> out;
    // The list is cleared because triangles before the bad index may already be in it. Outlines
    // can ask for the triangles again and again, so only the first failure is logged.
    auto fail = [&](const std::string& why) {
        if (!reported_) Log::Error("{}: {}; the collider has no shape", Path(), why);
        reported_ = true;
        out.clear();
        return out;
    };
    // A primitive name takes precedence: vertices and triangles are then ignored.
    if (!mesh.empty()) {
        if (mesh == "Plane") AddQuad(out, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
        else if (mesh == "Quad")
            AddQuad(out, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
        else if (mesh == "Cube") BoxTriangles({0, 0, 0}, {1, 1, 1}, out);
        else return fail("unknown mesh \"" + mesh + "\" (one of Plane, Quad, Cube)");
        return out;
    }
    // Empty triangles pass this check and give an empty list without an error.
    if (triangles.size() % 3 != 0)
        return fail("triangles has " + std::to_string(triangles.size()) + " indices, not a multiple of 3");
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        int k = triangles[i];
        if (k < 0 || k >= int(vertices.size()))
            return fail("triangles[" + std::to_string(i) + "] = " + std::to_string(k) + " is not a vertex index (" +
                        std::to_string(vertices.size()) + " vertices)");
        out.push_back(vertices[k]);
    }
    return out;
}

void MeshCollider::ShapeKey(std::vector<float>& out) const {
    // Names hash into the key so a switch of primitive rebuilds the shape.
    out.push_back(float(std::hash<std::string>{}(mesh) % 1000003));
    // The key grows with the mesh: 24 vertices and 36 indices make 1 + 72 + 36 = 109 floats.
    for (const Vector3& v : vertices) out.insert(out.end(), {v.x, v.y, v.z});
    for (int i : triangles) out.push_back(float(i));
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const Vector3& scale, Vector3& offset) const {
    // The vertices are already relative to the object's origin, so no offset is needed.
    offset = {0, 0, 0};
    std::vector<Vector3> tris = LocalTriangles();
    // Unlike the other shapes here, a mesh can yield no shape, so the caller must handle nullptr.
    if (tris.empty()) return nullptr;
    auto m = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
        m->addTriangle(detail::ToBt(tris[i] * scale), detail::ToBt(tris[i + 1] * scale),
                       detail::ToBt(tris[i + 2] * scale));
    return std::make_unique<OwnedMeshShape>(std::move(m));
}

void MeshCollider::DrawOutline(const Color& color) const {
    std::vector<Vector3> tris = LocalTriangles();
    constexpr std::size_t kMaxTriangles = 4096;  // a debug view, not a renderer
    // i counts vertices, so i / 3 is the triangle number the limit applies to.
    for (std::size_t i = 0; i + 2 < tris.size() && i / 3 < kMaxTriangles; i += 3) {
        Vector3 a = transform()->TransformPoint(tris[i]), b = transform()->TransformPoint(tris[i + 1]),
                c = transform()->TransformPoint(tris[i + 2]);
        DebugDraw::AddLine(a, b, color);
        DebugDraw::AddLine(b, c, color);
        DebugDraw::AddLine(c, a, color);
    }
}

void MeshCollider::CollectTriangles(std::vector<Vector3>& out) const {
    // A mesh that fails its checks adds nothing to the bake.
    for (const Vector3& v : LocalTriangles()) out.push_back(transform()->TransformPoint(v));
}

}  // namespace engine
