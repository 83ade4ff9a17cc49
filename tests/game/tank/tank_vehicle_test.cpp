// The tank vehicle: driving and its track speeds and engine pitch, nothing while overturned,
// self-righting, free aim limits, target aim, and damage with its death routine and camera shake.

#include <any>

#include "TankFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/tank/TankAI.h"
#include "packages/tankkit/CameraShake.h"

namespace tanktest {
namespace {

using triad::Tank;

/// Counts "OnDead" messages.
class DeathLog : public engine::Behaviour {
    TRIAD_COMPONENT(DeathLog, engine::Behaviour)

public:
    // Registers the method under the message name, so a Send of "OnDead" to the tank's object
    // reaches the counter. The string has to match the name the tank sends, or deaths stays at 0.
    static void Describe(engine::Describer<DeathLog>& d) { d.Op("OnDead", &DeathLog::OnDead); }
    int deaths = 0;
    void OnDead() { ++deaths; }
};

using VehicleTest = TankFixture;

// The expected track speed is turn plus drive, held to the range -1 to 1. Input (1, 1) sums to 2
// and gives 1, (1, -1) cancels to 0, and (-1, -1) sums to -2 and gives -1. Both tracks get the
// same value, so a turn does not run them against each other.
TEST_F(VehicleTest, MoveSetsTrackSpeedsFromTurnPlusDriveClampedToOne) {
    struct Case {
        Vector2 input;
        float track;
    };
    for (Case c : {Case{{1, 1}, 1}, Case{{1, 0}, 1}, Case{{0, 1}, 1}, Case{{1, -1}, 0}, Case{{0, 0}, 0},
                   Case{{-1, 0}, -1}, Case{{-1, -1}, -1}}) {
        SCOPED_TRACE(testing::Message() << "input " << c.input.x << ", " << c.input.y);
        rt->NewEmptyScene();
        TankParts p = MakeTank("Tank");
        rt->RunFrames(1);
        p.tank->Move(c.input);
        EXPECT_EQ(p.left->Speed, Vector2(c.track, 0));
        EXPECT_EQ(p.right->Speed, Vector2(c.track, 0));
    }
}

TEST_F(VehicleTest, OnlyTheFirstTwoTrackScrollersAreDriven) {
    TankParts p = MakeTank("Tank");
    // The spare scroller is added while the tank is inactive, so it is already a child when the
    // tank is activated again.
    p.go()->Activate(false);
    auto* third = SceneObject::Create("TrackSpare", p.go()->transform())->Add<tankkit::TrackScroller>();
    p.go()->Activate(true);
    rt->RunFrames(1);
    p.tank->Move({0, 1});
    EXPECT_EQ(third->Speed, Vector2(0, 0));
}

TEST_F(VehicleTest, EnginePitchFollowsTheDistanceDrivenBetweenOneAndTwo) {
    TankParts p = MakeTank("Tank");
    rt->RunFrames(1);
    // Starts outside the range of 1 to 2, so the next check passes only if Move writes the pitch
    // even without input.
    p.engine->pitch = 0.3f;
    p.tank->Move({0, 0});
    EXPECT_EQ(p.engine->pitch, 1) << "standing still gives the lower bound";
    EXPECT_EQ(p.engine->spatialBlend, 1);
    p.tank->TankSpeed = 0.6f;  // 0.01 m in a 1/60 s frame: pitch 1
    p.tank->Move({0, 1});
    EXPECT_NEAR(p.engine->pitch, 1, 1e-3f);
    p.tank->TankSpeed = 0.9f;  // 0.015 m: pitch 1.5
    p.tank->Move({0, 1});
    EXPECT_NEAR(p.engine->pitch, 1.5f, 1e-3f);
    // 50 m/s covers about 0.83 m in a frame, far past the 0.02 m at which the pitch reaches 2.
    p.tank->TankSpeed = 50;
    p.tank->Move({0, 1});
    EXPECT_EQ(p.engine->pitch, 2);
}

TEST_F(VehicleTest, DrivingTurnsAboutTheHullsUpAndMovesAlongTheNewForward) {
    TankParts p = MakeTank("Tank");
    rt->RunFrames(1);
    p.tank->TurnSpeed = 60;
    p.tank->TankSpeed = 6;
    p.tank->Move({1, 1});  // 1 degree, then 0.1 m along the turned forward
    EXPECT_NEAR(p.go()->transform()->eulerAngles().y, 1, 1e-3f);
    Vector3 pos = p.go()->transform()->position();
    EXPECT_NEAR(pos.z, 0.1f * std::cos(glm::radians(1.f)), 1e-4f);
    // This shows that the turn comes first. The expected x is about 0.0017 m, well above the
    // tolerance of 1e-4, while driving before turning would leave x at 0.
    EXPECT_NEAR(pos.x, 0.1f * std::sin(glm::radians(1.f)), 1e-4f);
}

TEST_F(VehicleTest, MoveAndMoveToWhileOverturnedChangeNothingNotEvenThePitch) {
    TankParts p = MakeTank("Tank");
    rt->RunFrames(1);
    p.go()->transform()->SetEulerAngles({0, 0, 120});
    SceneObject* navObj = SceneObject::Create("Nav");
    // The navigator's heading differs from the tank's, so a MoveTo that still turned the hull
    // would change the rotation compared below.
    navObj->transform()->SetEulerAngles({0, 90, 0});
    auto* nav = navObj->Add<triad::NavigatorInstance>();
    // Neither marker is a value that driving would write: the pitch lies below its lower bound of
    // 1, and an input of (1, 1) would set the tracks to 1.
    p.engine->pitch = 0.5f;
    p.left->SetSpeed({0.25f, 0});
    const Vector3 pos = p.go()->transform()->position();
    const engine::Quaternion rot = p.go()->transform()->rotation();
    p.tank->Move({1, 1});
    p.tank->MoveTo(*nav);
    EXPECT_EQ(p.go()->transform()->position(), pos);
    EXPECT_EQ(p.go()->transform()->rotation(), rot);
    EXPECT_EQ(p.engine->pitch, 0.5f);
    EXPECT_EQ(p.left->Speed, Vector2(0.25f, 0));
}

// The reset is a delayed action, decided when the tank is seen overturned and not checked again
// when it falls due. After the frame that notices it, 1.0 + 0.9 = 1.9 s is still too early, and
// another 0.15 s passes the 2 s mark.
TEST_F(VehicleTest, AnOverturnedTankIsLiftedAndSetUprightTwoSecondsLaterEvenIfPhysicsRightedIt) {
    for (bool rightedByPhysics : {false, true}) {
        SCOPED_TRACE(rightedByPhysics ? "righted by physics in between" : "left on its side");
        rt->NewEmptyScene();
        TankParts p = MakeTank("Tank", {3, 0, 4});
        rt->RunFrames(1);
        p.go()->transform()->SetEulerAngles({0, 70, 100});
        rt->RunFrames(1);  // the check sees it overturned: the reset is due 2 s from now
        rt->RunFor(1.0);
        // Upright again but still heading 70 degrees, so the heading of 0 expected later can only
        // come from the reset.
        if (rightedByPhysics) p.go()->transform()->SetEulerAngles({0, 70, 0});
        rt->RunFor(0.9);
        EXPECT_NEAR(p.go()->transform()->position().y, 0, 1e-4f) << "not yet";
        rt->RunFor(0.15);
        EXPECT_NEAR(p.go()->transform()->position().y, 2, 1e-4f);
        EXPECT_NEAR(p.go()->transform()->eulerAngles().y, 0, 1e-3f) << "the heading is lost too";
        EXPECT_TRUE(p.tank->IsUpright());
        // Once reset it is watched again: a second flip schedules a second reset.
        p.go()->transform()->SetEulerAngles({180, 0, 0});
        rt->RunFor(2.1);
        // The lift is added to the current height: 0 to 2 at the first reset, 2 to 4 at the
        // second.
        EXPECT_NEAR(p.go()->transform()->position().y, 4, 1e-4f);
    }
}

// Ten full inputs each way are enough to run into both pitch bounds, 45 up and -10 down. The
// stored pitch must equal the bound exactly, with no overshoot.
TEST_F(VehicleTest, FreeAimPitchStopsAtItsBoundsAndTheYawIsUnbounded) {
    TankParts p = MakeTank("Tank");
    rt->RunFrames(1);
    for (int i = 0; i < 10; ++i) p.tank->Aim(Vector2(0, 1));
    EXPECT_EQ(p.tank->GunPitch(), 45);
    // Positive input pitches against the axis: the gun's local x Euler is -45.
    EXPECT_NEAR(engine::math::DeltaAngle(0, p.gun->transform()->localEulerAngles().x), -45, 1e-3f);
    for (int i = 0; i < 10; ++i) p.tank->Aim(Vector2(0, -1));
    EXPECT_EQ(p.tank->GunPitch(), -10);
    // Each frame of full yaw input adds 20 x 1.5 = 30 degrees, round and round.
    float total = 0;
    for (int i = 0; i < 15; ++i) {
        float before = p.turret->transform()->localEulerAngles().y;
        p.tank->Aim(Vector2(1, 0));
        // DeltaAngle gives the short way round, so the step stays 30 when the yaw wraps. From 330
        // to 0 a plain subtraction would give -330. The fifteen steps add up to 450, more than one
        // full turn.
        float step = engine::math::DeltaAngle(before, p.turret->transform()->localEulerAngles().y);
        EXPECT_NEAR(step, 30, 1e-2f);
        total += step;
    }
    EXPECT_NEAR(total, 450, 0.1f);
}

TEST_F(VehicleTest, TargetAimTurnsTheTurretThenTheGunAndReportsTheRemainingError) {
    TankParts p = MakeTank("Tank");
    rt->RunFrames(1);
    const Vector3 target(20, 1, 20);  // level with the turret, 45 degrees to the right
    p.tank->Aim(target);
    EXPECT_GT(p.tank->AimingAngle, 3) << "the first step leaves most of the turn";
    EXPECT_EQ(p.gun->transform()->localRotation(), engine::math::identity) << "the gun waits for the turret";
    // 600 frames are 10 s of aiming. Each Aim turns only part of the way, so the call has to be
    // repeated every frame until the error has shrunk.
    for (int i = 0; i < 600; ++i) {
        rt->RunFrames(1);
        p.tank->Aim(target);
    }
    EXPECT_NEAR(p.turret->transform()->localEulerAngles().y, 45, 0.1f);
    EXPECT_LT(p.tank->AimingAngle, 0.1f);
}

// A target 10 m ahead and level gives 90 degrees. One that is also 10 m higher gives 45, and one
// 10 m lower gives 135, both measured from the parent's up axis.
TEST_F(VehicleTest, TheGunsAngleRunsFromItsParentsUpAxisLevelIsNinetyBelowIsMore) {
    struct Case {
        float targetY;  // world height of a target 10 m ahead; the gun's parent sits at y 1
        float angle;    // the gun's goal pitch about its axis, degrees from the parent's up
    };
    for (Case c : {Case{1, 90}, Case{11, 45}, Case{-9, 135}}) {
        SCOPED_TRACE(testing::Message() << "target height " << c.targetY);
        rt->NewEmptyScene();
        TankParts p = MakeTank("Tank");
        p.tank->TurretSpeed = 1e4f;  // one step reaches the goal
        rt->RunFrames(1);
        p.tank->Aim(Vector3(0, c.targetY, 10.5f));
        // Compares whole rotations instead of reading the x Euler angle back, because past 90
        // degrees the same rotation can also be written with other Euler angles.
        EXPECT_NEAR(engine::math::Angle(p.gun->transform()->localRotation(), engine::math::Euler(c.angle, 0, 0)), 0,
                    0.05f);
    }
}

// The tank starts with 100 HP. A first hit of 100 leaves exactly 0, and the second hit is still
// taken, which runs the death routine again. A first hit of 101 leaves -1, and the second hit is
// then ignored.
TEST_F(VehicleTest, TwoLethalHitsInOneFrameRunTheDeathRoutineAgainOnlyAtExactlyZero) {
    struct Case {
        int first;
        int deaths;
    };
    for (Case c : {Case{100, 2}, Case{101, 1}}) {
        SCOPED_TRACE(testing::Message() << "first hit " << c.first);
        rt->NewEmptyScene();
        TankParts p = MakeTank("Tank");
        auto* log = p.go()->Add<DeathLog>();
        SceneObject* shooter = SceneObject::Create("Shooter");
        p.go()->Send("ApplyDamage", std::any(weapons::DamagePack{c.first, shooter}));
        // The second pack names no shooter, so LatestHit tells which hit was recorded last: null
        // if this one was taken, the shooter if it was ignored.
        p.go()->Send("ApplyDamage", std::any(weapons::DamagePack{30, nullptr}));
        EXPECT_EQ(log->deaths, c.deaths);
        EXPECT_EQ(p.tank->LatestHit.get(), c.deaths == 2 ? nullptr : shooter);
        // Both hits arrive before this frame runs; after it the dead tank can no longer be found
        // in the scene.
        rt->RunFrames(1);
        EXPECT_EQ(SceneObject::Find("Tank"), nullptr);
    }
}

TEST_F(VehicleTest, OnlyAHitOnThePlayersTankShakesTheCamera) {
    auto* shake = SceneObject::Create("Shake")->Add<tankkit::CameraShake>();
    // The enemy goes first on purpose. Both tanks share one shaker, and a push left over from the
    // player's hit would make the enemy's check fail.
    for (const char* tag : {"Enemy", "Player"}) {
        TankParts p = MakeTank(std::string("Tank") + tag, {0, 0, 0}, tag);
        p.go()->Send("ApplyDamage", std::any(10.f));
        EXPECT_EQ(p.tank->HP, 90);
        EXPECT_EQ(shake->push().y > 0, std::string(tag) == "Player") << tag;
    }
}

// The last argument of MakeTank leaves the weapon controller out. The three calls on the bare tank
// must then return without effect, both with and without a weapon index.
TEST_F(VehicleTest, WithoutAWeaponControllerFiringAndSwitchingDoNothingAndShotsCreditTheTank) {
    TankParts bare = MakeTank("Bare", {0, 0, 0}, "Enemy", false);
    bare.tank->FireWeapon();
    bare.tank->FireWeapon(1);
    bare.tank->SwitchWeapon();
    EXPECT_EQ(bare.tank->weapon.get(), nullptr);
    TankParts armed = MakeTank("Armed", {10, 0, 0});
    EXPECT_EQ(armed.tank->weapon.get(), armed.weapon);
    EXPECT_EQ(armed.weapon->ResolveOwner(), armed.go());
}

TEST_F(VehicleTest, MoveToFollowsOnlyTheNavigatorsHeadingAndDrivesAtFullSpeed) {
    TankParts p = MakeTank("Tank");
    rt->RunFrames(1);
    p.tank->TurnSpeed = 1e4f;  // factor clamped to 1: the goal at once
    SceneObject* navObj = SceneObject::Create("Nav");
    // Pitch 30 and roll 10 are there to be ignored: only the yaw of 90 may reach the hull.
    navObj->transform()->SetEulerAngles({30, 90, 10});
    auto* nav = navObj->Add<triad::NavigatorInstance>();
    p.tank->MoveTo(*nav);
    Vector3 e = p.go()->transform()->eulerAngles();
    EXPECT_NEAR(e.y, 90, 1e-2f);
    EXPECT_NEAR(engine::math::DeltaAngle(0, e.x), 0, 1e-2f);
    EXPECT_NEAR(engine::math::DeltaAngle(0, e.z), 0, 1e-2f);
    // With a heading of 90 degrees forward is +x, so one frame at 5 m/s moves the tank 5/60 m
    // along x.
    EXPECT_NEAR(p.go()->transform()->position().x, 5.f / 60, 1e-4f);
    EXPECT_EQ(p.left->Speed, Vector2(1, 0));
}

/// The player's tank as the scenes build it: a simulated body with a hull box, on a ground slab.
class BodyTest : public TankFixture {
protected:
    // The position is the centre of the box. The ground, 1 m thick and centred at y -0.5,
    // therefore has its top at y 0, where the tanks stand.
    static SceneObject* Box(const std::string& name, Vector3 at, Vector3 size) {
        SceneObject* g = SceneObject::Create(name);
        g->transform()->SetPosition(at);
        g->Add<engine::BoxCollider>()->size = size;
        return g;
    }
    // Builds the ground and the tank, then adds body and hull while the tank is inactive, so both
    // are in place when it is activated. The hull reaches from y 0 to 2 and 3.2 m to the front and
    // rear of the origin. The fixture's body pointer refers to the tank made last, so call this
    // again after each new scene.
    TankParts Driven(Vector3 at = {0, 0, 0}) {
        Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        TankParts p = MakeTank("Player", at, "Player");
        p.go()->Activate(false);
        body = p.go()->Add<engine::Rigidbody>();
        body->mass = 80;
        auto* hull = p.go()->Add<engine::BoxCollider>();
        hull->center = {0, 1, 0};
        hull->size = {3.2f, 2, 6.4f};
        p.go()->Activate(true);
        p.tank->TankSpeed = 5;
        p.tank->TurnSpeed = 45;
        rt->RunFor(0.5);  // settled on the ground
        return p;
    }
    void Drive(TankParts& p, Vector2 input, double seconds) {
        // Move is called before every frame, as a held input would do. The small slack keeps
        // rounding in the summed time from adding a frame: 2 s stay 120 frames.
        for (double t = 0; t < seconds - 1e-6; t += 1.0 / 60) {
            p.tank->Move(input);
            rt->RunFrames(1);
        }
    }
    engine::Rigidbody* body = nullptr;
};

TEST_F(BodyTest, OnOpenGroundTheBodyKeepsTheDriveAndTurnSpeeds) {
    TankParts p = Driven();
    Drive(p, {0, 1}, 2);
    Vector3 pos = p.go()->transform()->position();
    EXPECT_NEAR(pos.z, 10, 0.1f) << "5 m/s for 2 s";
    EXPECT_EQ(p.engine->pitch, 2) << "the pitch follows the distance the body travelled";
    EXPECT_NEAR(pos.x, 0, 0.05f);
    EXPECT_NEAR(pos.y, 0, 0.1f) << "stays on the ground";
    Drive(p, {0, 0}, 0.5);
    // Coasting on at 5 m/s for this half second would add 2.5 m, far beyond the tolerance.
    EXPECT_NEAR(p.go()->transform()->position().z, pos.z, 0.15f) << "no input, no coasting";
    Drive(p, {1, 0}, 2);
    EXPECT_NEAR(engine::math::DeltaAngle(0, p.go()->transform()->eulerAngles().y), 90, 1) << "45 degrees a second";
    EXPECT_TRUE(p.tank->IsUpright());
}

TEST_F(BodyTest, DrivingIntoAWallOrAnotherTankStops) {
    for (bool tank : {false, true}) {
        SCOPED_TRACE(tank ? "a standing tank ahead" : "a wall ahead");
        rt->NewEmptyScene();
        TankParts p = Driven();
        if (tank) {
            // Kinematic, as the enemy tanks are: it does not yield.
            TankParts other = MakeTank("Other", {0, 0, 12});  // rear face at z = 8.8
            other.go()->Activate(false);
            other.go()->Add<engine::Rigidbody>()->isKinematic = true;
            auto* hull = other.go()->Add<engine::BoxCollider>();
            hull->center = {0, 1, 0};
            hull->size = {3.2f, 2, 6.4f};
            other.go()->Activate(true);
        } else {
            Box("Wall", {0, 1.5f, 9.5f}, {8, 3, 1});  // a thin wall, near face at z = 9
        }
        Drive(p, {0, 1}, 4);  // 20 m of drive
        const float face = tank ? 8.8f : 9.f;
        // The hull's front is 3.2 m ahead of the origin, so the tank should stop at about z 5.8
        // before the wall and 5.6 before the other tank, although 20 m of drive were asked for.
        EXPECT_NEAR(p.go()->transform()->position().z + 3.2f, face, 0.05f) << "up to it, not into it";
        EXPECT_TRUE(p.tank->IsUpright());
    }
}

TEST_F(BodyTest, AnOverturnedBodyIsSetUprightStillAndDrivesAgain) {
    TankParts p = Driven({5, 0, 0});
    // Upside down at y 2.5 the hull spans 0.5 to 2.5, so it drops half a metre onto its roof. The
    // spin set next gives the reset a tumble to end.
    p.go()->transform()->SetPositionAndRotation({5, 2.5f, 0}, engine::math::Euler(0, 30, 180));  // on its roof
    body->SetAngularVelocity({3, 0, 0});
    rt->RunFor(1.0);
    EXPECT_FALSE(p.tank->IsUpright());
    const Vector3 before = p.go()->transform()->position();
    p.tank->Move({0, 1});  // no drive while overturned
    rt->RunFrames(1);
    EXPECT_NEAR(engine::math::Distance(p.go()->transform()->position(), before), 0, 0.2f);
    // Together with the second already run this passes the 2 s delay of the reset.
    rt->RunFor(1.2);
    EXPECT_TRUE(p.tank->IsUpright());
    EXPECT_LT(glm::length(body->angularVelocity()), 1e-3f) << "the tumble ends with the reset";
    rt->RunFor(1.5);  // falls back onto its tracks
    EXPECT_TRUE(p.tank->IsUpright());
    EXPECT_NEAR(p.go()->transform()->position().y, 0, 0.1f);
    // Measured afresh after the landing. The reset also turned the heading from 30 back to 0, so
    // one second at 5 m/s shows in full on z; at 30 degrees it would add only about 4.3 m.
    const float z = p.go()->transform()->position().z;
    Drive(p, {0, 1}, 1);
    EXPECT_NEAR(p.go()->transform()->position().z - z, 5, 0.1f);
}

}  // namespace
}  // namespace tanktest
