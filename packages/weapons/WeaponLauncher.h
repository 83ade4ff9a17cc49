#pragma once
// A weapon launcher: fires its projectile template from its muzzle at its fire rate while it has
// ammunition, then reloads for `ReloadTime` and refills to `AmmoMax`.

#include <functional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"

namespace weapons {

enum class ReloadPhase {
    Started,   ///< the reload began (ReloadingProcess 1)
    Progress,  ///< a frame of the reload went by
    Finished,  ///< the ammunition is full again
};

class WeaponLauncher : public engine::Behaviour {
    TRIAD_COMPONENT(WeaponLauncher, engine::Behaviour)

public:
    static void Describe(engine::Describer<WeaponLauncher>& d);

    engine::Ref<engine::SceneObject> Missile;     ///< projectile template (a WeaponProjectile on it)
    engine::Ref<engine::Transform> MissileOuter;  ///< muzzle: where shots leave, facing forward; own transform if unset
    float FireRate = 0.5f;                        ///< seconds between shots, >= 0
    float Spread = 0;                             ///< degrees of random deviation of each shot
    int NumBullet = 1;                            ///< projectiles per shot
    int Ammo = 10;                                ///< shots left before a reload
    int AmmoMax = 10;                             ///< shots after a reload
    bool InfinityAmmo = false;                    ///< never runs out
    float ReloadTime = 2;                         ///< seconds, > 0
    engine::Ref<engine::SceneObject> MuzzleEffect;  ///< template spawned at the muzzle on each shot
    engine::Ref<engine::AudioClip> SoundGun;        ///< played on its own audio source per shot
    engine::Ref<engine::SceneObject> Owner;         ///< credited with hits; the controller's owner if unset
    engine::Array<std::string> TargetTag;           ///< tags seeking shots steer toward (the controller's)

    bool Reloading = false;  ///< a reload is under way
    float ReloadingProcess =
        0;  ///< 1 when a reload starts, falling toward 0 as it ends (stays above 0 while reloading)

    /// Called on every reload phase of every launcher (the game's reload display); unset does
    /// nothing.
    static inline std::function<void(WeaponLauncher&, ReloadPhase)> reloadObserver;

    /// Fires when ready (not reloading, the fire interval passed, ammunition left); starts the
    /// reload when the last round is gone. Returns true if a shot left.
    bool Shoot();
    /// Shoot, for bindings.
    void Fire() { Shoot(); }
    /// Starts a reload unless one runs or the ammunition is full.
    void Reload();
    /// Fraction of the reload done, 0..1 (0 when not reloading).
    float ReloadFraction() const { return Reloading ? 1 - ReloadingProcess : 0; }
    /// Game time the reload began.
    float reloadStartTime() const { return reloadStart_; }

    void OnFrame() override;

private:
    void Notify(ReloadPhase phase);
    float nextFire_ = 0;     ///< game time from which the next shot may leave
    float reloadStart_ = 0;  ///< game time the reload began
};

}  // namespace weapons
