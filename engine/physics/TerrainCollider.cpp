#include "engine/physics/TerrainCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {

/// Bullet's heightfield over a copy of the grid it owns. Its quads are split along the same
/// diagonal as the drawn grid's (flipped edges: from (i, j) to (i + 1, j + 1)), so the solid
/// surface is the one seen. A grid lookup needs no tree built at load, unlike a triangle mesh.
struct TerrainShape : btHeightfieldTerrainShape {
    TerrainShape(int n, std::vector<float> h, float lo, float hi)
        : btHeightfieldTerrainShape(n, n, h.data(), lo, hi, 1, true), heights(std::move(h)), cells(n - 1) {
        flat.resize(std::size_t(cells) * std::size_t(cells));
        auto at = [&](int i, int j) { return heights[std::size_t(j) * std::size_t(n) + std::size_t(i)]; };
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
                flat[std::size_t(j) * std::size_t(cells) + std::size_t(i)] =
                    at(i, j) == 0 && at(i + 1, j) == 0 && at(i, j + 1) == 0 && at(i + 1, j + 1) == 0;
    }
    std::vector<float> heights;  // moving a vector keeps its buffer, which the base points into
    int cells;                   // a side
    std::vector<uint8_t> flat;   // per cell: all four corners at 0, solid through the flat surface

    // Bodies meet the flat cells through the large triangles beside this field (a test of a few
    // of them in place of one a cell), so the field leaves those cells out. Rays take another
    // path and still meet them: the same surface.
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override {
        struct SkipFlat : btTriangleCallback {
            const TerrainShape* field;
            btTriangleCallback* inner;
            void processTriangle(btVector3* t, int part, int index) override {
                // The cell from the triangle's lowest x and z (vertices lie on grid lines).
                const btVector3& s = field->getLocalScaling();
                const float x = std::min({t[0].x(), t[1].x(), t[2].x()}) / s.x();
                const float z = std::min({t[0].z(), t[1].z(), t[2].z()}) / s.z();
                const int i = int(std::lround(x + float(field->cells) * 0.5f));
                const int j = int(std::lround(z + float(field->cells) * 0.5f));
                if (i >= 0 && j >= 0 && i < field->cells && j < field->cells &&
                    field->flat[std::size_t(j) * std::size_t(field->cells) + std::size_t(i)])
                    return;
                inner->processTriangle(t, part, index);
            }
        } skip;
        skip.field = this;
        skip.inner = callback;
        btHeightfieldTerrainShape::processAllTriangles(&skip, aabbMin, aabbMax);
    }
};

/// A triangle mesh shape that owns its vertex data.
struct FlatMeshShape : btBvhTriangleMeshShape {
    explicit FlatMeshShape(std::unique_ptr<btTriangleMesh> m)
        : btBvhTriangleMeshShape(m.get(), true), mesh(std::move(m)) {}
    std::unique_ptr<btTriangleMesh> mesh;
};

/// The field and the surface of its flat cells, owned together.
struct TerrainCompound : btCompoundShape {
    TerrainCompound() : btCompoundShape(false) {}
    std::vector<std::unique_ptr<btCollisionShape>> parts;
};

}  // namespace

void TerrainCollider::Describe(Describer<TerrainCollider>& d) {
    d.Field("navArea", &TerrainCollider::navArea, Range::AtLeast(0).In("m"));
}

const Terrain* TerrainCollider::terrain() const {
    const Terrain* t = sceneObject()->Get<Terrain>();
    if (!t && !reported_) {
        Log::Error("{}: a TerrainCollider needs a Terrain on its object; the collider has no shape", Path());
        reported_ = true;
    }
    return t;
}

void TerrainCollider::ShapeKey(std::vector<float>& out) const {
    const Terrain* t = terrain();
    const uint64_t key = t ? t->shapeKey() : 0;
    // Four 16-bit pieces: each is exact in a float.
    for (int s = 0; s < 64; s += 16) out.push_back(float((key >> s) & 0xffff));
}

std::unique_ptr<btCollisionShape> TerrainCollider::MakeShape(const Vector3& scale, Vector3& offset) const {
    offset = {0, 0, 0};
    const Terrain* t = terrain();
    if (!t) return nullptr;
    const std::vector<float>& h = t->heights();
    const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
    const float low = *lo, high = std::max(*hi, *lo + 1e-3f);
    auto field = std::make_unique<TerrainShape>(std::max(t->resolution, 2), h, low, high);
    const Vector2 s = t->spacing();
    field->setLocalScaling(detail::ToBt(Vector3(s.x, 1, s.y) * scale));
    // Each chunk's height range kept, so a ray skips the stretches it passes above: without it a
    // long ray (a scope's aim, a far sight line) walks every cell under it.
    field->buildAccelerator();
    // Bullet centres the field between its lowest and highest point.
    const float mid = (low + high) * 0.5f;
    auto compound = std::make_unique<TerrainCompound>();
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), detail::ToBt(Vector3(0, mid, 0) * scale)),
                            field.get());
    compound->parts.push_back(std::move(field));
    std::vector<std::pair<Vector2, Vector2>> rects;
    t->FlatRectangles(rects, -t->size * 0.5f, t->size * 0.5f);
    // Two large triangles a flat rectangle, wound to face up.
    auto m = std::make_unique<btTriangleMesh>();
    for (const auto& [a, b] : rects) {
        const Vector3 p0 = Vector3(a.x, 0, a.y) * scale, p1 = Vector3(a.x, 0, b.y) * scale,
                      p2 = Vector3(b.x, 0, b.y) * scale, p3 = Vector3(b.x, 0, a.y) * scale;
        m->addTriangle(detail::ToBt(p0), detail::ToBt(p1), detail::ToBt(p2));
        m->addTriangle(detail::ToBt(p0), detail::ToBt(p2), detail::ToBt(p3));
    }
    if (!rects.empty()) {
        auto flat = std::make_unique<FlatMeshShape>(std::move(m));
        compound->addChildShape(btTransform::getIdentity(), flat.get());
        compound->parts.push_back(std::move(flat));
    }
    return compound;
}

void TerrainCollider::DrawOutline(const Color& color) const {
    const Terrain* t = terrain();
    if (!t) return;
    // Every fourth grid line: a debug view, not a renderer.
    const int n = std::max(t->resolution, 2);
    for (int j = 0; j < n; j += 4)
        for (int i = 0; i + 1 < n; ++i)
            DebugDraw::AddLine(transform()->TransformPoint(t->PointAt(i, j)),
                               transform()->TransformPoint(t->PointAt(i + 1, j)), color);
    for (int i = 0; i < n; i += 4)
        for (int j = 0; j + 1 < n; ++j)
            DebugDraw::AddLine(transform()->TransformPoint(t->PointAt(i, j)),
                               transform()->TransformPoint(t->PointAt(i, j + 1)), color);
}

void TerrainCollider::CollectTriangles(std::vector<Vector3>& out) const {
    const Terrain* t = terrain();
    if (!t) return;
    const Vector2 half = (navArea.x > 0 && navArea.y > 0 ? glm::min(navArea, t->size) : t->size) * 0.5f;
    std::vector<Vector3> local;
    t->Triangles(local, -half, half);
    for (const Vector3& v : local) out.push_back(transform()->TransformPoint(v));
}

}  // namespace engine
