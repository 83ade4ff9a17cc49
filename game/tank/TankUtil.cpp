/*
 * Blends two rotations component by component and rescales the result to unit length.
 */
#include "game/tank/TankUtil.h"

namespace triad::tank {

engine::Quaternion Nlerp(const engine::Quaternion& a, const engine::Quaternion& b, float t) {
    t = engine::math::Clamp01(t);
    // Negating a quaternion keeps its rotation, so the flip picks the shorter way.
    engine::Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
    engine::Quaternion q(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                         a.z + (bb.z - a.z) * t);
    return glm::normalize(q);
}

}  // namespace triad::tank
