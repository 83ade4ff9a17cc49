#pragma once
// The tank on the root object of every tank, the player's and the enemies': drives the hull,
// turns the turret and raises the gun, fires through the weapon controller below it, takes
// damage and dies as a damage receiver, rights itself two seconds after being turned over,
// scrolls its tracks and sets the engine pitch from the distance driven in the frame.

#include <any>

#include "engine/audio/Audio.h"
#include "engine/physics/Rigidbody.h"
#include "packages/tankkit/TrackScroller.h"
#include "packages/weapons/DamageReceiver.h"
#include "packages/weapons/WeaponController.h"

namespace triad {

class NavigatorInstance;

class Tank : public weapons::DamageReceiver {
    TRIAD_COMPONENT(Tank, weapons::DamageReceiver)

public:
    static void Describe(engine::Describer<Tank>& d);

    engine::Ref<engine::SceneObject> Turret;        ///< the turret part; yaw turns it
    engine::Ref<engine::SceneObject> MainGun;       ///< the gun part; pitch turns it
    engine::Vector3 TurretBaseAxis{0, 1, 0};        ///< which local Euler component of the turret carries the yaw
    engine::Vector3 MainGunBaseAxis{1, 0, 0};       ///< which local Euler component of the gun carries the pitch
    float TurretSpeed = 20;                         ///< aiming speed of turret and gun
    float TankSpeed = 5;                            ///< metres per second at full drive input
    float TurnSpeed = 20;                           ///< hull turn, degrees per second at full input
    float MaingunMinTurnX = -10;                    ///< lower bound of the free-aim gun pitch, degrees
    float MaingunMaxTurnX = 45;                     ///< upper bound of the free-aim gun pitch, degrees
    float FlipRatio = 0.7f;                         ///< upright while up · world up is at least this
    engine::Ref<weapons::WeaponController> weapon;  ///< the weapon controller below the tank
    float AimingAngle = 0;                          ///< degrees of error left by the last target aim (turret + gun)

    /// Fires the current weapon; with an int argument (a binding's), the weapon of that number.
    void FireWeapon();
    void FireWeapon(int index);
    /// The "FireWeapon" operation of bindings: an int argument names the weapon, none the current.
    void FireWeaponBinding(const std::any& arg);
    /// Selects the weapon controller's next weapon.
    void SwitchWeapon();
    /// Drives: x turns (-1..1), y drives (-1..1). Does nothing while overturned.
    void Move(const engine::Vector2& moveVector);
    /// Drives at full speed with the hull turning toward the navigator's heading.
    void MoveTo(NavigatorInstance& navigator);
    /// Free aim: x turns the turret, y raises the gun (per-frame input, no frame-time factor).
    void Aim(const engine::Vector2& aimVector);
    /// Target aim at a world point, easing turret and gun toward it; sets AimingAngle.
    void Aim(const engine::Vector3& target);
    /// The damage pack (or plain number) of a hit. Ignored below 0 HP; shakes the camera for the
    /// player's tank; the death routine at HP <= 0.
    void ApplyDamage(const std::any& arg) override;
    /// Lifts the tank 2 m and sets it upright, heading lost (the deferred call).
    void ResetAngle();

    /// True while up · world up >= FlipRatio.
    bool IsUpright() const;
    const engine::Vector3& RestTurretEuler() const { return turrentEulerAngle; }
    const engine::Vector3& RestGunEuler() const { return maingunEulerAngle; }
    float GunPitch() const { return rotationX; }

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    bool WantsUpdates() const override { return true; }

private:
    void DriveSound();
    void SetTracks(float speed);
    /// The tank's own body when physics moves it (not kinematic), else null.
    engine::Rigidbody* DrivenBody();
    /// Drives a simulated hull by velocity so walls, buildings and other tanks stop it; the same
    /// speeds as the transform drive.
    void DriveBody(engine::Rigidbody& body, const engine::Vector2& moveVector);

    float rotationX = 0;  ///< accumulated free-aim gun pitch
    engine::Vector3 turrentEulerAngle{0, 0, 0};
    engine::Vector3 maingunEulerAngle{0, 0, 0};
    std::vector<engine::Ref<tankkit::TrackScroller>> tracks;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Rigidbody> body;
    engine::Vector2 driveInput{0, 0};       ///< the last Move's input, applied to the body each physics step
    long long driveFrame = -1;              ///< the frame of the last Move
    bool driving = false;                   ///< the last physics step was driven
    float extraSpeed = 0, extraTurn = 0;    ///< drive added back for what friction takes
    engine::Vector3 positionTemp{0, 0, 0};  ///< world position before this frame's drive step
    bool once = false;                      ///< a self-righting is scheduled
};

}  // namespace triad
