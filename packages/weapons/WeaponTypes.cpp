/*
 * Adds the package's components to the engine's type registry, the small ones such as PoolObject
 * and Explosion included. A component newly added to the package needs its own line here to be
 * registered by this call.
 */
#include "packages/weapons/WeaponTypes.h"

#include "packages/weapons/CursorLock.h"
#include "packages/weapons/DamageReceiver.h"
#include "packages/weapons/GunRecoil.h"
#include "packages/weapons/ObjectPool.h"
#include "packages/weapons/WeaponController.h"
#include "packages/weapons/WeaponLauncher.h"
#include "packages/weapons/WeaponProjectile.h"

namespace weapons {

void RegisterWeaponTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Add<WeaponController>();
    TypeRegistry::Add<WeaponLauncher>();
    TypeRegistry::Add<GunRecoil>();
    TypeRegistry::Add<WeaponProjectile>();
    TypeRegistry::Add<Explosion>();
    TypeRegistry::Add<DamageReceiver>();
    TypeRegistry::Add<ObjectPool>();
    TypeRegistry::Add<PoolObject>();
    TypeRegistry::Add<CursorLock>();
}

}  // namespace weapons
