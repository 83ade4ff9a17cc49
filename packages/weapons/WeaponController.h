#pragma once
// The weapon controller: an ordered list of launchers with one current weapon, which it fires,
// reloads and switches, and the tags its weapons aim at.

#include <string>

#include "engine/core/Behaviour.h"
#include "packages/weapons/WeaponLauncher.h"

namespace weapons {

class WeaponController : public engine::Behaviour {
    TRIAD_COMPONENT(WeaponController, engine::Behaviour)

public:
    static void Describe(engine::Describer<WeaponController>& d);
    WeaponController();

    engine::Array<engine::Ref<WeaponLauncher>> WeaponLists;  ///< in order; every launcher below when empty
    int CurrentWeapon = 0;                                   ///< index into WeaponLists
    engine::Array<std::string> TargetTag;                    ///< tags the weapons aim at
    /// Credited with the hits of every launcher that names no owner itself. Unset: the object of
    /// the nearest Rigidbody at or above the controller (the vehicle's body), else its root.
    engine::Ref<engine::SceneObject> Owner;

    /// The current launcher, or nullptr (empty list, index out of range, launcher gone).
    WeaponLauncher* Current() const;
    /// Fires the current weapon.
    void LaunchWeapon();
    /// Fires weapon `index`; out of range does nothing.
    void LaunchWeapon(int index);
    /// Reloads the current weapon.
    void ReloadWeapon();
    /// Selects the next weapon, cyclically.
    void SwitchWeapon();
    /// Selects weapon `index`; out of range does nothing.
    void SwitchWeapon(int index);
    /// The object hits are credited to (see `Owner`).
    engine::SceneObject* ResolveOwner() const;

    void OnCreate() override;
    bool WantsUpdates() const override { return false; }

private:
    void Fire(WeaponLauncher& launcher);
};

}  // namespace weapons
