#pragma once
// The renderer's view volume test (internal): six planes of a view-projection matrix.

#include <array>

#include "engine/core/Math.h"

namespace engine {

/// The clip volume of a view-projection matrix as six inward-facing, unit-normal planes.
struct Frustum {
    std::array<Vector4, 6> planes;
    explicit Frustum(const Matrix4& viewProj) {
        const Matrix4 m = glm::transpose(viewProj);
        planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (auto& p : planes) p /= glm::length(Vector3(p));
    }
    /// False only when the sphere (centre, radius in metres) lies wholly outside a plane.
    bool Visible(const Vector3& center, float radius) const {
        for (const auto& p : planes)
            if (glm::dot(Vector3(p), center) + p.w < -radius) return false;
        return true;
    }
};

}  // namespace engine
