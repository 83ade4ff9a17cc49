/*
 * Passes fire, reload and switch commands to the launchers in a list, most of them by way of one
 * current index. Both ways of firing meet in Fire, which hands the launcher its owner and target
 * tags before the shot, since the launcher passes them on to its projectiles. The launcher itself
 * decides whether a shot leaves.
 */
#include "packages/weapons/WeaponController.h"

#include "engine/physics/Rigidbody.h"

namespace weapons {

void WeaponController::Describe(engine::Describer<WeaponController>& d) {
    d.Field("WeaponLists", &WeaponController::WeaponLists)
        .Field("CurrentWeapon", &WeaponController::CurrentWeapon)
        .Field("TargetTag", &WeaponController::TargetTag)
        .Field("Owner", &WeaponController::Owner);
    d.Op("LaunchWeapon", static_cast<void (WeaponController::*)()>(&WeaponController::LaunchWeapon))
        .Op("ReloadWeapon", &WeaponController::ReloadWeapon)
        .Op("SwitchWeapon", static_cast<void (WeaponController::*)()>(&WeaponController::SwitchWeapon))
        .Op("SwitchWeaponTo", static_cast<void (WeaponController::*)(int)>(&WeaponController::SwitchWeapon));
}

WeaponController::WeaponController() { TargetTag = {"Enemy"}; }

void WeaponController::OnCreate() {
    // A list filled in beforehand is kept as it is, with its order.
    if (WeaponLists.empty())
        for (WeaponLauncher* l : AllInChildren<WeaponLauncher>(true)) WeaponLists.push_back(l);
}

WeaponLauncher* WeaponController::Current() const {
    if (CurrentWeapon < 0 || CurrentWeapon >= WeaponLists.Length()) return nullptr;
    return WeaponLists[std::size_t(CurrentWeapon)].get();
}

engine::SceneObject* WeaponController::ResolveOwner() const {
    if (Owner) return Owner.get();
    // The search starts at the controller's own object and climbs, so the nearest body wins over
    // one further up.
    for (engine::Transform* t = transform(); t; t = t->parent())
        if (t->sceneObject()->Get<engine::Rigidbody>()) return t->sceneObject();
    return transform()->root()->sceneObject();
}

void WeaponController::Fire(WeaponLauncher& launcher) {
    // The owner is filled in once and then kept, while the tags are overwritten at each shot.
    if (!launcher.Owner) launcher.Owner = ResolveOwner();
    launcher.TargetTag = TargetTag;
    launcher.Shoot();
}

void WeaponController::LaunchWeapon() {
    if (WeaponLauncher* l = Current()) Fire(*l);
}

void WeaponController::LaunchWeapon(int index) {
    if (index < 0 || index >= WeaponLists.Length()) return;
    if (WeaponLauncher* l = WeaponLists[std::size_t(index)].get()) Fire(*l);
}

void WeaponController::ReloadWeapon() {
    if (WeaponLauncher* l = Current()) l->Reload();
}

void WeaponController::SwitchWeapon() {
    if (WeaponLists.empty()) return;
    CurrentWeapon = (CurrentWeapon + 1) % WeaponLists.Length();
    // The remainder of a negative index can be negative too: with three launchers, -5 gives -4 % 3
    // = -1.
    if (CurrentWeapon < 0) CurrentWeapon = 0;
}

void WeaponController::SwitchWeapon(int index) {
    if (index < 0 || index >= WeaponLists.Length()) return;
    CurrentWeapon = index;
}

}  // namespace weapons
