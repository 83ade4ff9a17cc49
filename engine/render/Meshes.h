#pragma once
// The mesh catalogue: primitive shapes and the composite models built from them. Pure data,
// built on first use; headless code (tests, bounds) reads it as well as the renderer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// Vertex of a primitive mesh, in the mesh's own space (metres, +Y up, +Z forward).
struct Vertex {
    Vector3 position;
    Vector3 normal;  ///< unit length, pointing out of the surface
    Vector2 uv;      ///< 0..1 per face
};

/// The shapes every model is made of. Unit sizes: box 1 m cube, sphere
/// 1 m across, capsule and cylinder 1 m across and 2 m tall, plane 10x10 m facing +Y, cone
/// 1 m across and 1 m tall; all centred on the origin. A rounded box is the box with its edges
/// and corners bevelled (by a sixth of its size), for parts of figures that should look cast or
/// sewn rather than cut.
enum class Primitive : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Cone, RoundedBox, Count };

/// Triangles with outward winding: cross(b - a, c - a) points along the face normal.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  ///< three per triangle
    Vector3 boundsMin{0}, boundsMax{0};
};

/// The geometry of a primitive; lives as long as the program.
const MeshData& PrimitiveMesh(Primitive p);

/// One primitive of a model, placed in the model's space.
struct ModelPart {
    Primitive primitive = Primitive::Box;
    Matrix4 local{1};
    Color color = Color::white();
    /// Material slot whose colour, texture and emission the part takes (0 = the renderer's
    /// first material); -1 keeps the part's own colour only.
    int slot = 0;
    /// Radius in screen pixels below which the part is left out: small details (eyes, buckles,
    /// pouches) go well before the shape they sit on. 0: only when below about a pixel.
    float minPixels = 0;
};

/// A named shape a MeshView draws: one primitive ("box") or several ("tank").
struct Model {
    std::string name;
    std::vector<ModelPart> parts;
    Vector3 boundsMin{0}, boundsMax{0};  ///< model space, over every part
    Vector3 center{0};                   ///< centre of the bounds
    float radius = 0;                    ///< bounding sphere about `center`
};

/// The model called `name`, or nullptr. Lives as long as the program.
const Model* FindModel(std::string_view name);
/// Every model name, primitives first.
const std::vector<std::string>& ModelNames();

}  // namespace engine
