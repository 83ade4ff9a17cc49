#pragma once
// The sniper rules that run inside the character package's shooting: the aim lock in a weapon's
// update, the locked shot after a projectile is launched, and the impact in the projectile's
// collision, before the package's own hit handling. Each takes the package component it runs in
// (for the deferred calls and for naming it in a report).
//
// A shot with the lock on: time scale 0.05, HUD, scope overlay and main camera off, the
// bullet's own camera on; at the impact time scale 1 and the main camera back at once, the
// bullet camera left at the impact point (field of view 60) until its FollowEffect brings the
// HUD back. A shot without the lock changes nothing.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace triad {

/// Seconds the lock holds after the aim leaves an enemy.
inline constexpr float kAimLockHoldSeconds = 1.5f;
/// Field of view of the bullet camera left at the impact point, degrees.
inline constexpr float kImpactFieldOfView = 60;

/// Every frame of a weapon with the debug fire-ray option on: a ray from its fire point along
/// its fire direction (no length limit, default layers). An enemy ("Enemy" or "head") switches
/// the lock on (dropping every pending deferred call of the weapon); anything else queues the
/// weapon's "Delay" 1.5 s ahead while the lock is on (one call per such frame); nothing hit
/// changes nothing.
void AimLock(engine::Behaviour& weapon, const engine::Vector3& firePoint, const engine::Vector3& direction);
/// The weapon's deferred "Delay": the lock goes off.
void AimLockDelay();
/// After the package has spawned and launched a projectile: with the lock on, the HUD, the scope
/// overlay and the main camera go off and the slow motion starts.
void LockedShot(engine::Component& weapon);
/// A projectile (its component and object) struck a non-trigger collider. In sniper mode, for a
/// projectile tagged "Bullet": its first and third children go off; unlocked, the main view and
/// the HUD (and the overlay while zoomed) come back; locked, its camera is left at the impact
/// point with its FollowEffect on; then normal time and the main camera.
void BulletImpact(engine::Component& projectile);
/// A projectile's flight ended with no impact (its lifetime ran out). In sniper mode, for a
/// projectile tagged "Bullet": the main view and the HUD (and the overlay while zoomed) come back
/// and time runs at 1 again, so a locked shot into the empty sky does not leave the game in slow
/// motion behind a camera that is gone.
void BulletExpired(engine::Component& projectile);

}  // namespace triad
