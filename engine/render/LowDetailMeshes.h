#pragma once
// Coarser versions of the round primitives for parts that cover few pixels (internal to the
// renderer). Same shapes and sizes as PrimitiveMesh (Meshes.h), with a quarter to a half of the
// triangles: a software rasteriser spends most of a crowded frame on vertices.

#include "engine/render/Meshes.h"

namespace engine {

/// The coarse mesh of a round primitive (sphere, capsule, cylinder, cone; the plain box for a
/// rounded box), or nullptr for the
/// flat ones (box, plane), which have nothing to spare. Lives as long as the program.
const MeshData* LowDetailMesh(Primitive p);

}  // namespace engine
