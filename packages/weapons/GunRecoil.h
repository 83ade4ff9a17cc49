#pragma once
// A gun's barrel kicking back when it fires and running out again: every shot of the launchers
// named (seen as their ammunition going down) pushes the parts named back along their parent's
// -Z by `kick`, and they return over `recover` seconds. Only the drawn parts move, never a
// muzzle shots leave from, and headless runs, which draw nothing, leave them in place.

#include "engine/core/Behaviour.h"
#include "packages/weapons/WeaponLauncher.h"

namespace weapons {

class GunRecoil : public engine::Behaviour {
    TRIAD_COMPONENT(GunRecoil, engine::Behaviour)
public:
    static void Describe(engine::Describer<GunRecoil>& d);

    engine::Array<engine::Ref<WeaponLauncher>> launchers;  ///< whose shots kick the gun
    engine::Array<engine::Ref<engine::Transform>> parts;   ///< what moves: barrel, brake, extractor
    float kick = 0.4f;                                     ///< metres back at a shot
    float recover = 0.5f;                                  ///< seconds to run out again

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    std::vector<int> ammo_;              ///< each launcher's ammunition last frame
    std::vector<engine::Vector3> rest_;  ///< each part's own local position
    float since_ = -1;                   ///< seconds since the last shot; below 0: at rest
};

}  // namespace weapons
