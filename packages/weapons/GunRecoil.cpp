/*
 * Turns falling ammunition counts into a barrel offset. The first frame records the launchers'
 * counts and the parts' rest positions, index for index with the public lists. Each later frame
 * compares the counts, restarts the clock on a drop and places the parts relative to their rest
 * positions, so offsets do not add up over shots.
 */
#include "packages/weapons/GunRecoil.h"

#include "engine/core/App.h"
#include "engine/core/Clock.h"

namespace weapons {

void GunRecoil::Describe(engine::Describer<GunRecoil>& d) {
    d.Field("launchers", &GunRecoil::launchers)
        .Field("parts", &GunRecoil::parts)
        .Field("kick", &GunRecoil::kick, engine::Range::AtLeast(0).In("m"))
        .Field("recover", &GunRecoil::recover, engine::Range::Above(0).In("s"));
}

void GunRecoil::OnFirstFrame() {
    ammo_.clear();
    for (auto& l : launchers) ammo_.push_back(l ? l->Ammo : 0);
    rest_.clear();
    for (auto& p : parts) rest_.push_back(p ? p->localPosition() : engine::Vector3(0));
}

void GunRecoil::OnFrame() {
    for (std::size_t i = 0; i < launchers.size() && i < ammo_.size(); ++i) {
        const WeaponLauncher* l = launchers.at(i).get();
        if (!l) continue;
        if (l->Ammo < ammo_[i]) since_ = 0;  // a round left (a reload only raises it)
        ammo_[i] = l->Ammo;
    }
    if (since_ < 0 || engine::App::isHeadless()) return;
    since_ += engine::Clock::frameTime();
    // Back at once, out again easing in: the barrel slides home on its recuperator.
    const float t = engine::math::Clamp01(since_ / recover);
    // With kick 0.4 and recover 0.5, 0.1 s gives t = 0.2 and back = 0.4 * 0.8 * 0.8 = 0.256 m.
    const float back = kick * (1 - t) * (1 - t);
    for (std::size_t i = 0; i < parts.size() && i < rest_.size(); ++i)
        if (engine::Transform* p = parts.at(i).get()) p->SetLocalPosition(rest_[i] - engine::Vector3(0, 0, back));
    if (t >= 1) since_ = -1;
}

}  // namespace weapons
