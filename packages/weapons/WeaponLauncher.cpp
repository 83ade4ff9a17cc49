/*
 * Gates shots by reload state, fire interval and ammunition, then spawns projectiles, muzzle
 * effect and sound from one muzzle pose. Spending the last round starts the reload, which OnFrame
 * carries to its end by game time. Missile and effect come through ObjectPool, so poolable
 * templates are reused. Each reload phase is reported to the shared observer after the launcher's
 * fields have been updated.
 */
#include "packages/weapons/WeaponLauncher.h"

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "packages/weapons/ObjectPool.h"
#include "packages/weapons/WeaponProjectile.h"

namespace weapons {

namespace {
// While a reload runs its progress never reads as finished, so a display counting up to 100 %
// cannot show 100 before the ammunition is back.
constexpr float kLeastProgress = 0.001f;
}  // namespace

void WeaponLauncher::Describe(engine::Describer<WeaponLauncher>& d) {
    d.Field("Missile", &WeaponLauncher::Missile)
        .Field("MissileOuter", &WeaponLauncher::MissileOuter)
        .Field("FireRate", &WeaponLauncher::FireRate)
        .Field("Spread", &WeaponLauncher::Spread)
        .Field("NumBullet", &WeaponLauncher::NumBullet)
        .Field("Ammo", &WeaponLauncher::Ammo)
        .Field("AmmoMax", &WeaponLauncher::AmmoMax)
        .Field("InfinityAmmo", &WeaponLauncher::InfinityAmmo)
        .Field("ReloadTime", &WeaponLauncher::ReloadTime)
        .Field("MuzzleEffect", &WeaponLauncher::MuzzleEffect)
        .Field("SoundGun", &WeaponLauncher::SoundGun)
        .Field("Owner", &WeaponLauncher::Owner)
        .Field("TargetTag", &WeaponLauncher::TargetTag)
        .Field("Reloading", &WeaponLauncher::Reloading)
        .Field("ReloadingProcess", &WeaponLauncher::ReloadingProcess);
    d.Op("Shoot", &WeaponLauncher::Fire);
    d.Op("Reload", &WeaponLauncher::Reload);
}

void WeaponLauncher::Notify(ReloadPhase phase) {
    if (reloadObserver) reloadObserver(*this, phase);
}

bool WeaponLauncher::Shoot() {
    if (Reloading) return false;
    const float now = engine::Clock::gameTime();
    if (now < nextFire_) return false;
    if (!InfinityAmmo && Ammo < 1) {
        // Reached when the count is already empty before a shot, for example when it was set to 0
        // from outside.
        Reload();
        return false;
    }
    engine::Transform* muzzle = MissileOuter ? MissileOuter.get() : transform();
    const engine::Vector3 pos = muzzle->position();
    const engine::Quaternion rot = muzzle->rotation();
    if (Missile)
        for (int i = 0; i < std::max(1, NumBullet); ++i) {
            engine::Quaternion aim = rot;
            // Pitch and yaw are drawn separately for each projectile, so the pellets of one shot
            // scatter. Multiplying on the right turns them about the muzzle's own axes.
            if (Spread > 0)
                aim = rot * engine::math::Euler(engine::Random::Range(-Spread, Spread),
                                                engine::Random::Range(-Spread, Spread), 0);
            engine::SceneObject* shot = ObjectPool::Spawn(Missile.get(), pos, aim);
            if (!shot) continue;
            if (auto* p = shot->Get<WeaponProjectile>()) {
                // The spawn has already woken the shot, so tags and owner are handed over here,
                // before its first flight step uses them.
                p->TargetTag = TargetTag;
                p->Launch(Owner.get());
            }
        }
    if (MuzzleEffect) ObjectPool::Spawn(MuzzleEffect.get(), pos, rot);
    if (SoundGun)
        if (auto* audio = Get<engine::AudioSource>()) audio->PlayOneShot(SoundGun.get());
    // Counted from the actual shot: one fired at 10.1 s with FireRate 0.5 allows the next from
    // 10.6 s.
    nextFire_ = now + FireRate;
    if (!InfinityAmmo) {
        --Ammo;
        if (Ammo < 1) Reload();
    }
    return true;
}

void WeaponLauncher::Reload() {
    // A second call during a reload must not restart its clock.
    if (Reloading || Ammo >= AmmoMax) return;
    Reloading = true;
    reloadStart_ = engine::Clock::gameTime();
    ReloadingProcess = 1;
    Notify(ReloadPhase::Started);
}

void WeaponLauncher::OnFrame() {
    if (!Reloading) return;
    const float now = engine::Clock::gameTime();
    // A ReloadTime of 0 or less finishes here, which also keeps it from being the divisor below.
    if (ReloadTime <= 0 || now >= reloadStart_ + ReloadTime) {
        Ammo = AmmoMax;
        Reloading = false;
        ReloadingProcess = 0;
        Notify(ReloadPhase::Finished);
        return;
    }
    // The remaining share: 0.5 s into a 2 s reload it is 1.5 / 2 = 0.75, and ReloadFraction gives
    // 0.25.
    ReloadingProcess = std::max(kLeastProgress, (reloadStart_ + ReloadTime - now) / ReloadTime);
    Notify(ReloadPhase::Progress);
}

}  // namespace weapons
