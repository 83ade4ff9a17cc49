#pragma once
// The solid surface of the Terrain on the same object: a static heightfield of its grid, so
// bodies, rays and the navmesh bake (its triangles, flat stretches merged) follow the relief the
// player sees.

#include "engine/core/Terrain.h"
#include "engine/physics/Collider.h"

namespace engine {

class TerrainCollider : public Collider {
    TRIAD_COMPONENT(TerrainCollider, Collider)

public:
    static void Describe(Describer<TerrainCollider>& d);

    /// m along local x and z, centred on the object: the part of the surface the navmesh is baked
    /// from (agents never walk the far hills, and a smaller bake is a faster one). Zero: all.
    Vector2 navArea{0, 0};

    /// The Terrain on this object, or nullptr (logged once).
    const Terrain* terrain() const;

    void ShapeKey(std::vector<float>& out) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, Vector3& offset) const override;
    void DrawOutline(const Color& color) const override;
    void CollectTriangles(std::vector<Vector3>& out) const override;

private:
    mutable bool reported_ = false;
};

}  // namespace engine
