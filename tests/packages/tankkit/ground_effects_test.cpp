// How a tank meets the ground in what is drawn: the hull's visual parts tilt to the slope under
// the tracks (and rest exactly as placed on level ground), and dust follows the tank's speed.

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "packages/tankkit/GroundEffects.h"
#include "support/LogWatch.h"

using namespace engine;
using namespace tankkit;

namespace {

struct GroundFixture : ::testing::Test {
    Runtime rt;
    SceneObject* ground = nullptr;
    SceneObject* tank = nullptr;
    HullTilt* tilt = nullptr;
    void SetUp() override {
        rt.AddSubsystem(std::make_unique<PhysicsWorld>());
        rt.NewEmptyScene();
    }
    // A wide slab whose top face passes through the origin, turned by `slope`.
    void Ground(const Quaternion& slope) {
        if (!ground) {
            ground = SceneObject::Create("Ground");
            ground->Add<BoxCollider>()->size = {60, 1, 60};
        }
        ground->transform()->SetPositionAndRotation(slope * Vector3(0, -0.5f, 0), slope);
    }
    // A tank at the origin, turned by `heading`, with a hull and tracks that tilt and a turret
    // and a collider that must not.
    void Tank(float heading) {
        tank = SceneObject::Create("Tank");
        tank->transform()->SetRotation(math::Euler(0, heading, 0));
        tank->Add<BoxCollider>()->center = {0, 1, 0};  // its own body, left out of the rays
        for (const char* name : {"Hull", "TrackL", "Turret"}) {
            SceneObject* part = SceneObject::Create(name);
            part->transform()->SetParent(tank->transform(), false);
        }
        tank->transform()->Find("Hull")->SetLocalPosition({0, 0.95f, 0});
        tank->transform()->Find("TrackL")->SetLocalPosition({-1.65f, 0.5f, 0.2f});
        tank->transform()->Find("Turret")->SetLocalPosition({0, 1.85f, -0.3f});
        tilt = tank->Add<HullTilt>();
        tilt->Parts = {"Hull", "TrackL"};
    }
    // Moves the tank a few centimetres on, so it reads the ground again.
    void Nudge() const { tank->transform()->SetPosition(tank->transform()->position() + Vector3(0, 0, 0.05f)); }
    Transform* Part(const char* name) const { return tank->transform()->Find(name); }
};

TEST_F(GroundFixture, TheHullLiesOnTheSlopeUnderItsTracksWhateverItsHeading) {
    struct Case {
        const char* what;
        Vector3 slope;  // Euler degrees of the ground
        float heading;
        float expected;  // degrees the hull tilts
    };
    for (const Case c :
         {Case{"nose up", {10, 0, 0}, 0, 10}, Case{"rolled", {0, 0, 8}, 0, 8},
          Case{"across a slope, turned", {12, 0, 0}, 55, 12}, Case{"steeper than allowed", {20, 0, 0}, 0, 12}}) {
        SCOPED_TRACE(c.what);
        rt.NewEmptyScene();
        ground = nullptr;
        const Quaternion slope = math::Euler(c.slope);
        Ground(slope);
        Tank(c.heading);
        tilt->MaxTilt = 12;
        const Quaternion body = tank->transform()->rotation();
        rt.RunFor(1.5);

        const Vector3 normal = slope * math::up;
        Transform* hull = Part("Hull");
        EXPECT_NEAR(math::Angle(hull->up(), math::up), c.expected, 0.3f);
        if (c.expected < tilt->MaxTilt) {
            EXPECT_LT(math::Angle(hull->up(), normal), 0.3f);
        }
        // Turned about the root's origin: the hull's offset from it turns with it.
        EXPECT_NEAR(glm::length(hull->localPosition()), 0.95f, 1e-4f) << "as far from it as before";
        EXPECT_NEAR(math::Angle(hull->localPosition(), {0, 1, 0}), c.expected, 0.3f);
        EXPECT_LT(math::Angle(Part("TrackL")->up(), hull->up()), 0.01f) << "the parts tilt together";
        // Nothing else moves: the body, the turret.
        EXPECT_EQ(tank->transform()->rotation(), body);
        EXPECT_EQ(tank->transform()->position(), Vector3(0, 0, 0));
        EXPECT_EQ(Part("Turret")->localRotation(), math::identity);
        EXPECT_EQ(Part("Turret")->localPosition(), Vector3(0, 1.85f, -0.3f));
    }
}

TEST_F(GroundFixture, OnLevelGroundOrNoneThePartsRestExactlyWherePlaced) {
    Ground(math::Euler(9, 0, 0));
    Tank(30);
    rt.RunFor(1);
    ASSERT_GT(math::Angle(Part("Hull")->up(), math::up), 8.f);

    Ground(math::identity);  // the slope levels out under it
    rt.RunFor(1);
    EXPECT_GT(math::Angle(Part("Hull")->up(), math::up), 8.f) << "standing still, it keeps the slope it read";
    Nudge();
    rt.RunFor(2);
    EXPECT_EQ(Part("Hull")->localRotation(), math::identity);
    EXPECT_EQ(Part("Hull")->localPosition(), Vector3(0, 0.95f, 0));
    EXPECT_EQ(Part("TrackL")->localPosition(), Vector3(-1.65f, 0.5f, 0.2f));

    Ground(math::Euler(9, 0, 0));
    Nudge();
    rt.RunFor(1);
    Object::Destroy(ground);  // off the edge: no ground to read
    ground = nullptr;
    rt.RunFrames(1);  // gone at the end of the frame
    Nudge();
    rt.RunFor(2);
    EXPECT_EQ(tilt->goal(), math::identity);
    EXPECT_EQ(Part("Hull")->localRotation(), math::identity);
}

TEST_F(GroundFixture, AMissingPartIsNamedAndTheOthersStillTilt) {
    Ground(math::Euler(10, 0, 0));
    Tank(0);
    tilt->Parts = {"Hull", "Gun"};
    {
        test_support::ExpectLog log("HullTilt.Parts: no child named \"Gun\"", LogLevel::Error, 1);
        rt.RunFor(1);
    }
    EXPECT_NEAR(math::Angle(Part("Hull")->up(), math::up), 10, 0.3f);
}

TEST_F(GroundFixture, DustFollowsTheSpeedAndAJumpThrowsNone) {
    SceneObject* go = SceneObject::Create("Dust");
    auto* ps = go->Add<ParticleSystem>();
    auto* dust = go->Add<TrackDust>();
    dust->MaxRate = 20;
    dust->FullSpeed = 7;
    struct Case {
        float speed, rate;
    };
    for (const Case c : {Case{0, 0}, Case{3.5f, 10}, Case{7, 20}, Case{14, 20}}) {
        for (int i = 0; i < 10; ++i) {
            go->transform()->SetPosition(go->transform()->position() + Vector3(0, 0, c.speed / 60));
            rt.RunFrames(1);
        }
        EXPECT_NEAR(ps->rateOverTime, c.rate, 0.2f) << "at " << c.speed << " m/s";
    }
    go->transform()->SetPosition({500, 0, 0});
    rt.RunFrames(1);
    EXPECT_EQ(ps->rateOverTime, 0);
}

}  // namespace
