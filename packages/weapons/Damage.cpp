/*
 * Unpacks a message argument by trying the accepted types in turn, and wraps a pack as such an
 * argument for sending.
 */
#include "packages/weapons/Damage.h"

#include <cmath>

namespace weapons {

bool ReadDamage(const std::any& arg, DamagePack& out) {
    if (auto* p = std::any_cast<DamagePack>(&arg)) {
        out = *p;
        return true;
    }
    // any_cast matches the exact type, so a long or an unsigned is refused. A 2.5 becomes 3.
    if (auto* f = std::any_cast<float>(&arg)) {
        out = {int(std::lround(*f)), nullptr};
        return true;
    }
    if (auto* d = std::any_cast<double>(&arg)) {
        out = {int(std::lround(*d)), nullptr};
        return true;
    }
    if (auto* i = std::any_cast<int>(&arg)) {
        out = {*i, nullptr};
        return true;
    }
    return false;
}

void DeliverDamage(engine::SceneObject* target, const DamagePack& pack) {
    if (!target) return;
    target->Send("ApplyDamage", std::any(pack), false);
}

}  // namespace weapons
