/*
 * Holds the hook table shared by the whole program and registers the kit's component types.
 * Hooks() returns a mutable reference, so assigning a member takes effect the next time kit code
 * reads it, as Health does on death.
 */
#include "packages/shooter/ShooterHooks.h"

#include "engine/core/Type.h"
#include "packages/shooter/AreaDamage.h"
#include "packages/shooter/Character.h"
#include "packages/shooter/EffectPool.h"
#include "packages/shooter/Health.h"
#include "packages/shooter/HitFlinch.h"
#include "packages/shooter/Turret.h"
#include "packages/shooter/Weapons.h"

namespace shooter {

ShooterHooks& Hooks() {
    // Built on the first call, so it is ready even when a game fills it during early registration.
    static ShooterHooks hooks;
    return hooks;
}

void RegisterShooterTypes() {
    engine::TypeRegistry::Add<ShooterInput>();
    engine::TypeRegistry::Add<CharacterMovement>();
    engine::TypeRegistry::Add<CameraHandler>();
    engine::TypeRegistry::Add<Health>();
    engine::TypeRegistry::Add<HitFlinch>();
    engine::TypeRegistry::Add<Weapon>();
    engine::TypeRegistry::Add<HitscanWeapon>();
    engine::TypeRegistry::Add<ProjectileWeapon>();
    engine::TypeRegistry::Add<Projectile>();
    engine::TypeRegistry::Add<Inventory>();
    engine::TypeRegistry::Add<Turret>();
    engine::TypeRegistry::Add<AreaDamage>();
    engine::TypeRegistry::Add<PooledEffect>();
}

}  // namespace shooter
