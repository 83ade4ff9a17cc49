#include "game/tank/TankUtil.h"

#include "engine/input/Input.h"

namespace triad::tank {

float NamedAxis(std::string_view name) { return engine::Input::HasAxis(name) ? engine::Input::GetAxis(name) : 0; }

bool NamedButton(std::string_view name) { return engine::Input::HasAxis(name) && engine::Input::GetButton(name); }

bool NamedButtonDown(std::string_view name) {
    return engine::Input::HasAxis(name) && engine::Input::GetButtonDown(name);
}

engine::Quaternion Nlerp(const engine::Quaternion& a, const engine::Quaternion& b, float t) {
    t = engine::math::Clamp01(t);
    engine::Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
    engine::Quaternion q(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(q);
}

}  // namespace triad::tank
