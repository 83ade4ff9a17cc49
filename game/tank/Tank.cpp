#include "game/tank/Tank.h"

#include <cmath>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/nav/NavMesh.h"
#include "game/flow/Difficulty.h"
#include "game/tank/TankAI.h"
#include "game/tank/TankUtil.h"
#include "packages/tankkit/CameraShake.h"

namespace triad {

namespace {
constexpr float kRightingDelay = 2;  // seconds overturned before the tank is set upright
constexpr float kRightingLift = 2;   // metres it is lifted
constexpr float kRadToDeg = 57.29578f;
constexpr float kMeshSearch = 3;          // metres around a point searched for the navmesh
constexpr float kOnMeshTolerance = 0.1f;  // metres off the mesh still counted as on it

/// How far `p` lies off the navmesh, horizontally: 0 on it, infinity with none near.
float OffNavMesh(const engine::NavMesh& mesh, const engine::Vector3& p) {
    engine::Vector3 nearest;
    if (!mesh.SamplePosition(p, kMeshSearch, nearest)) return std::numeric_limits<float>::infinity();
    return std::hypot(nearest.x - p.x, nearest.z - p.z);
}

/// True when a step from `from` to `to` takes the hull off the navmesh, or farther off it. The
/// mesh is baked with a tank's clearance, so a hull that keeps to it keeps off walls even where its
/// navigator stops short (at a path's end, or short of a point it cannot reach) while the hull
/// drives on. Without a navmesh nothing is held back.
bool StepLeavesNavMesh(const engine::Vector3& from, const engine::Vector3& to) {
    engine::NavSystem* nav = engine::NavSystem::current();
    const engine::NavMesh* mesh = nav ? nav->navMesh() : nullptr;
    if (!mesh) return false;
    const float off = OffNavMesh(*mesh, to);
    return off > kOnMeshTolerance && off > OffNavMesh(*mesh, from);
}

/// (1 - axis) * rest + value * axis, componentwise: `value` goes into the axis' components.
engine::Vector3 Mix(const engine::Vector3& rest, float value, const engine::Vector3& axis) {
    return (engine::math::one - axis) * rest + value * axis;
}
}  // namespace

void Tank::Describe(engine::Describer<Tank>& d) {
    d.Field("Turret", &Tank::Turret)
        .Field("MainGun", &Tank::MainGun)
        .Field("TurretBaseAxis", &Tank::TurretBaseAxis)
        .Field("MainGunBaseAxis", &Tank::MainGunBaseAxis)
        .Field("TurretSpeed", &Tank::TurretSpeed, engine::Range::AtLeast(0))
        .Field("TankSpeed", &Tank::TankSpeed, engine::Range::AtLeast(0))
        .Field("TurnSpeed", &Tank::TurnSpeed, engine::Range::AtLeast(0))
        .Field("MaingunMinTurnX", &Tank::MaingunMinTurnX)
        .Field("MaingunMaxTurnX", &Tank::MaingunMaxTurnX)
        .Field("FlipRatio", &Tank::FlipRatio)
        .Field("weapon", &Tank::weapon)
        .Field("AimingAngle", &Tank::AimingAngle);
    d.Op("FireWeapon", &Tank::FireWeaponBinding)
        .Op("SwitchWeapon", &Tank::SwitchWeapon)
        .Op("ResetAngle", &Tank::ResetAngle);
}

void Tank::OnCreate() {
    // Its own creation hook: the base's pool-handle lookup does not run, so a dead tank is always
    // destroyed.
    tracks.clear();
    for (tankkit::TrackScroller* t : AllInChildren<tankkit::TrackScroller>(true)) tracks.push_back(t);
    audioSource = Get<engine::AudioSource>();
    body = Get<engine::Rigidbody>();
    weapon = FindInChildren<weapons::WeaponController>(true);
    // Shots are credited to this tank's own object unless the scene data names another owner.
    if (weapon && !weapon->Owner.assigned()) weapon->Owner = sceneObject();
}

void Tank::OnFirstFrame() {
    once = false;
    positionTemp = transform()->position();
    if (Turret) turrentEulerAngle = Turret->transform()->localEulerAngles();
    if (MainGun) maingunEulerAngle = MainGun->transform()->localEulerAngles();
}

bool Tank::IsUpright() const { return glm::dot(transform()->up(), engine::math::up) >= FlipRatio; }

void Tank::OnFrame() {
    if (!IsUpright() && !once) {
        once = true;
        CallLater("ResetAngle", kRightingDelay);
    }
}

void Tank::ResetAngle() {
    engine::Transform* t = transform();
    t->SetPosition(t->position() + engine::Vector3(0, kRightingLift, 0));
    t->SetEulerAngles({0, 0, 0});
    if (engine::Rigidbody* rb = DrivenBody()) {
        // Set down still: the tumble that overturned it must not carry on.
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
    }
    once = false;
}

void Tank::FireWeapon() {
    if (weapon) weapon->LaunchWeapon();
}

void Tank::FireWeapon(int index) {
    if (weapon) weapon->LaunchWeapon(index);
}

void Tank::FireWeaponBinding(const std::any& arg) {
    if (arg.has_value()) FireWeapon(engine::AnyToInt(arg));
    else FireWeapon();
}

void Tank::SwitchWeapon() {
    if (weapon) weapon->SwitchWeapon();
}

void Tank::SetTracks(float speed) {
    // Only the first two belts are driven; further scrollers keep their speed.
    for (std::size_t i = 0; i < tracks.size() && i < 2; ++i)
        if (tankkit::TrackScroller* t = tracks[i].get()) t->SetSpeed({speed, 0});
}

void Tank::DriveSound() {
    if (engine::AudioSource* a = audioSource.get()) {
        a->pitch = engine::math::Clamp(engine::math::Distance(transform()->position(), positionTemp) * 100, 1, 2);
        a->spatialBlend = 1;
    }
}

engine::Rigidbody* Tank::DrivenBody() {
    if (!body) body = Get<engine::Rigidbody>();  // a body added after creation
    engine::Rigidbody* rb = body.get();
    return rb && !rb->isKinematic && rb->activeAndEnabled() ? rb : nullptr;
}

void Tank::DriveBody(engine::Rigidbody& rb, const engine::Vector2& moveVector) {
    (void)rb;
    // The distance the body travelled since the last drive step is this frame's.
    DriveSound();
    positionTemp = transform()->position();
    driveInput = moveVector;
    driveFrame = engine::Clock::frameCount();
    SetTracks(engine::math::Clamp(moveVector.x + moveVector.y, -1, 1));
}

void Tank::OnPhysicsStep() {
    engine::Rigidbody* rb = DrivenBody();
    // The drive holds from one frame's Move to the next; a tank no one drives is left to physics.
    if (!rb || driveFrame < 0 || engine::Clock::frameCount() - driveFrame > 1 || !IsUpright()) {
        driving = false;
        return;
    }
    engine::Transform* t = transform();
    // Ground friction takes a little of each step's drive (about 1% of the speed, 5% of the
    // turn); what the steps lose is learnt and added back, up to a tenth, so the hull keeps
    // TankSpeed and TurnSpeed. A wall takes it all, and the tenth cannot push through it.
    auto kept = [this](float wanted, float got, float& extra) {
        if (!driving) extra = 0;
        else extra += wanted - got;
        float cap = std::abs(wanted) * 0.1f;
        extra = wanted >= 0 ? engine::math::Clamp(extra, 0, cap) : engine::math::Clamp(extra, -cap, 0);
        return wanted + extra;
    };
    // Turn about the hull's own up axis; spin about other axes (a tip, a blast) is physics'.
    const engine::Vector3 up = t->up();
    engine::Vector3 spin = rb->angularVelocity();
    const float yaw = glm::dot(spin, up);
    spin += up * (kept(glm::radians(TurnSpeed * driveInput.x), yaw, extraTurn) - yaw);
    rb->SetAngularVelocity(spin);
    // Tracks grip: the hull goes along its forward at the drive speed, sideways not at all;
    // gravity and the ground keep the vertical motion.
    const engine::Vector3 fwd = t->forward();
    const engine::Vector3 v = rb->velocity();
    const engine::Vector3 drive = fwd * kept(driveInput.y * TankSpeed, glm::dot(v, fwd), extraSpeed);
    rb->SetVelocity({drive.x, v.y, drive.z});
    driving = true;
}

void Tank::Move(const engine::Vector2& moveVector) {
    if (!IsUpright()) return;
    if (engine::Rigidbody* rb = DrivenBody()) {
        DriveBody(*rb, moveVector);
        return;
    }
    engine::Transform* t = transform();
    const float dt = engine::Clock::frameTime();
    positionTemp = t->position();
    t->Rotate(engine::Vector3(0, TurnSpeed * moveVector.x * dt, 0));
    t->SetPosition(t->position() + t->forward() * moveVector.y * TankSpeed * dt);
    SetTracks(engine::math::Clamp(moveVector.x + moveVector.y, -1, 1));
    DriveSound();
}

void Tank::MoveTo(NavigatorInstance& navigator) {
    if (!IsUpright()) return;
    engine::Transform* t = transform();
    const float dt = engine::Clock::frameTime();
    engine::Vector3 own = t->eulerAngles();
    engine::Vector3 nav = navigator.transform()->eulerAngles();
    engine::Quaternion goal = engine::math::Euler(own.x, nav.y, own.z);
    t->SetRotation(tank::Nlerp(t->rotation(), goal, TurnSpeed * 0.1f * dt));
    positionTemp = t->position();
    const engine::Vector3 next = t->position() + t->forward() * TankSpeed * dt;
    // The hull still turns toward its navigator where the step is held back.
    if (!StepLeavesNavMesh(positionTemp, next)) t->SetPosition(next);
    SetTracks(1);
    DriveSound();
}

void Tank::Aim(const engine::Vector2& aimVector) {
    if (Turret) {
        engine::Transform* tt = Turret->transform();
        float yaw = tt->localEulerAngles().y + TurretSpeed * aimVector.x * 1.5f;
        tt->SetLocalEulerAngles(Mix(turrentEulerAngle, yaw, TurretBaseAxis));
    }
    if (MainGun) {
        rotationX = engine::math::Clamp(rotationX + TurretSpeed * aimVector.y, MaingunMinTurnX, MaingunMaxTurnX);
        MainGun->transform()->SetLocalEulerAngles(maingunEulerAngle - MainGunBaseAxis * rotationX);
    }
}

void Tank::Aim(const engine::Vector3& target) {
    const float dt = engine::Clock::frameTime();
    const float ease = TurretSpeed * dt * 0.1f;
    float turretError = 0, gunError = 0;
    if (Turret) {
        engine::Transform* tt = Turret->transform();
        engine::Vector3 local = tt->parent() ? tt->parent()->InverseTransformPoint(target) : target;
        engine::Vector3 p = local - tt->localPosition();
        float e = engine::math::EulerAngles(engine::math::LookRotation(p)).y;
        engine::Quaternion goal = engine::math::Euler(Mix(turrentEulerAngle, e, TurretBaseAxis));
        tt->SetLocalRotation(tank::Nlerp(tt->localRotation(), goal, ease));
        turretError = engine::math::Angle(tt->localRotation(), goal);
    }
    if (turretError < 3 && MainGun) {
        engine::Transform* gt = MainGun->transform();
        engine::Vector3 q = gt->parent() ? gt->parent()->InverseTransformPoint(target) : target;
        engine::Vector3 g = gt->localPosition();
        float d = std::hypot(q.x - g.x, q.z - g.z);
        // The gun's angle from its parent's up axis to the target: 0 straight up, 90 level, above
        // 90 below the gun. (A plain atan(d / q.y) mirrors every target below the gun upward and
        // points a level target backward.)
        float angle = std::atan2(d, q.y) * kRadToDeg;
        engine::Quaternion goal = engine::math::Euler(maingunEulerAngle + angle * MainGunBaseAxis);
        gt->SetLocalRotation(tank::Nlerp(gt->localRotation(), goal, ease));
        gunError = engine::math::Angle(gt->localRotation(), goal);
    }
    AimingAngle = turretError + gunError;
}

void Tank::ApplyDamage(const std::any& arg) {
    weapons::DamagePack pack;
    if (!weapons::ReadDamage(arg, pack)) {
        DamageReceiver::ApplyDamage(arg);  // reports the bad argument
        return;
    }
    if (HP < 0) return;
    int points = pack.Damage;
    // What the enemies deal the player's tank is the player's difficulty times their weapons'.
    if (sceneObject()->HasTag("Player") && pack.Owner.get() != sceneObject())
        points = int(std::lround(float(points) * CurrentDifficulty().damage));
    HP -= points;
    LatestHit = pack.Owner.get();
    if (sceneObject()->HasTag("Player")) tankkit::CameraShake::Shake({0, 1, 0}, transform()->position());
    if (HP <= 0) Dead();
}

}  // namespace triad
