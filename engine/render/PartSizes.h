#pragma once
// How big a model part is, and the sizes below which the renderer leaves parts out or draws them
// coarse (internal to the renderer).

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/render/Meshes.h"

namespace engine {

constexpr float kSmallestPartPixels = 0.75f;  // radius, in pixels on screen
constexpr float kSmallestShadowPart = 0.12f;  // radius, in metres
// Round parts smaller than this draw with the coarse mesh: about where its eight sides start to
// show on screen, and where they stay within a texel or so of the shadow map.
constexpr float kLowDetailPixels = 24.f;      // radius, in pixels on screen
constexpr float kLowDetailShadowPart = 1.2f;  // radius, in metres

/// The largest scale along the axes of a world matrix.
inline float MaxScale(const Matrix4& m) {
    return std::sqrt(std::max({glm::dot(Vector3(m[0]), Vector3(m[0])), glm::dot(Vector3(m[1]), Vector3(m[1])),
                               glm::dot(Vector3(m[2]), Vector3(m[2]))}));
}

/// Radius of a part in model space: half the diagonal of its primitive's box, scaled.
inline float PartRadius(const ModelPart& part) {
    const MeshData& mesh = PrimitiveMesh(part.primitive);
    return 0.5f * glm::length(mesh.boundsMax - mesh.boundsMin) * MaxScale(part.local);
}

}  // namespace engine
