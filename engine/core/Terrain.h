#pragma once
// The relief of a piece of land: a square grid of heights over the object's local x and z,
// generated from a seed. The land keeps height 0 inside its flat zones (where play happens) and
// rises into hills, ridges or dunes away from them. Pure data: the physics makes it solid
// (TerrainCollider), the renderer draws it (TerrainView), the navmesh bake walks it.
//   {"type": "Terrain", "size": [600, 600], "resolution": 151, "height": 30, "featureSize": 90,
//    "rise": 60, "ridges": 0.3, "seed": 7, "flatZones": [{"center": [0, 60], "size": [140, 170]}]}

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// A rectangle of the object's local x, z kept at height 0.
struct FlatZone {
    Vector2 center{0, 0};  ///< m, local x and z
    Vector2 size{10, 10};  ///< m, full extents along x and z

    static void Describe(Describer<FlatZone>& d);
};

class Terrain : public Component {
    TRIAD_COMPONENT(Terrain, Component)

public:
    static void Describe(Describer<Terrain>& d);

    Vector2 size{200, 200};           ///< m along local x and z, centred on the object [> 0]
    int resolution = 101;             ///< grid points a side [2, 1025]
    float height = 20;                ///< m, the highest hills above the flat zones [>= 0]
    float featureSize = 60;           ///< m, about the width of one hill [> 0]
    float rise = 40;                  ///< m from a flat zone's edge to the full relief [> 0]
    float ridges = 0;                 ///< 0 rounded hills .. 1 sharp ridges and dune crests
    int seed = 1;                     ///< another seed, other hills
    std::vector<FlatZone> flatZones;  ///< kept at height 0; none: relief everywhere

    /// Grid spacing along x and z, m.
    Vector2 spacing() const;
    /// Heights of the grid points, m, row by row along z (point (i, j) at j * resolution + i);
    /// made on first use and again after a field changed. Valid until the next call.
    const std::vector<float>& heights() const;
    /// Height of the surface (the grid's triangles) at local x, z; clamped to the grid's edge.
    float HeightAt(float x, float z) const;
    /// Unit normal of the surface at grid point (i, j), local space.
    Vector3 NormalAt(int i, int j) const;
    /// Local-space position of grid point (i, j).
    Vector3 PointAt(int i, int j) const;
    /// The surface as triangles (three points each, local space, wound to face up), flat stretches
    /// merged into large rectangles; only cells that overlap the rectangle `[lo, hi]` of local x, z.
    void Triangles(std::vector<Vector3>& out, Vector2 lo, Vector2 hi) const;
    /// The flat stretches of the surface merged into few rectangles (min and max of local x, z),
    /// each at height 0; only cells that overlap the rectangle `[lo, hi]`.
    void FlatRectangles(std::vector<std::pair<Vector2, Vector2>>& out, Vector2 lo, Vector2 hi) const;
    /// Changes with every field that shapes the land.
    uint64_t shapeKey() const;

    bool WantsUpdates() const override { return false; }

private:
    /// The cells overlapping `[lo, hi]`: flat ones merged into `rects`, sloped ones as two
    /// triangles each into `tris` (either may be null to leave it out).
    void Pieces(std::vector<std::pair<Vector2, Vector2>>* rects, std::vector<Vector3>* tris, Vector2 lo,
                Vector2 hi) const;

    mutable std::vector<float> heights_;
    mutable uint64_t builtKey_ = 0;
};

}  // namespace engine
