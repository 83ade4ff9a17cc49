// The sniper rules installed into the character package's hook points. Each checks for itself
// whether it applies (the weapon switch only in sniper mode, the impact only for a sniper
// bullet), so the same kit serves the infantry levels unchanged.

#include "game/flow/GameManager.h"
#include "game/sniper/SniperController.h"
#include "game/sniper/SniperHooks.h"
#include "game/sniper/SniperTypes.h"
#include "packages/shooter/Character.h"
#include "packages/shooter/ShooterHooks.h"
#include "packages/shooter/Weapons.h"

namespace triad {

void InstallSniperRules() {
    shooter::ShooterHooks& h = shooter::Hooks();
    h.onZoom = [](shooter::CameraHandler& handler) { GameManager::Instance().isZoom = handler.isZoom; };
    h.beforeSwitch = [](shooter::Inventory&, int, int) {
        if (GameManager::Instance().Mode != 1) return;
        if (SniperController* hud = SniperController::Static.get()) hud->ChangeWeapon();
    };
    h.aimLock = [](shooter::Weapon& weapon) { AimLock(weapon, weapon.FireOrigin(), weapon.FireDirection()); };
    h.aimLockDelay = [](shooter::Weapon&) { AimLockDelay(); };
    h.afterLaunch = [](shooter::Weapon& weapon, shooter::Projectile&) { LockedShot(weapon); };
    h.onImpact = [](shooter::Projectile& projectile, engine::Collider&) { BulletImpact(projectile); };
    h.onExpire = [](shooter::Projectile& projectile) { BulletExpired(projectile); };
}

}  // namespace triad
