// The tank kit: rolling track textures, the camera rig's follow motion with damping and
// occlusion, the camera shake fading with distance and time, and the radar's blips.

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshView.h"
#include "packages/tankkit/CameraShake.h"
#include "packages/tankkit/FollowCamera.h"
#include "packages/tankkit/Radar.h"
#include "packages/tankkit/TrackScroller.h"

using namespace engine;
using namespace tankkit;

namespace {

// Gives each test its own runtime and an empty scene. The physics world is added before the scene
// is made, so colliders and the rig's occlusion check have it from the start.
struct KitFixture : ::testing::Test {
    Runtime rt;
    void SetUp() override {
        rt.AddSubsystem(std::make_unique<PhysicsWorld>());
        rt.NewEmptyScene();
    }
    // Compares each axis by itself, so a failure names the one that is off.
    static void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }
};

// The offset moves by speed * ScrollRate * time: 0.25 after the first second, then 0.25 - 0.5 =
// -0.25, which wraps to 0.75. The tolerances allow about one frame of movement.
TEST_F(KitFixture, TracksRollWithTheirSpeedAndStandStillAtZero) {
    SceneObject* belt = SceneObject::Create("Belt");
    belt->Add<MeshView>();
    auto* t = belt->Add<TrackScroller>();
    t->ScrollRate = 1;
    t->SetSpeed({0.25f, 0});
    rt.RunFor(1);
    EXPECT_NEAR(t->offset().y, 0.25f, 0.02f);
    t->SetSpeed({-1, 0});
    rt.RunFor(0.5);
    EXPECT_NEAR(t->offset().y, 0.75f, 0.03f) << "wrapped into 0..1";
    float before = t->offset().y;
    t->SetSpeed({0, 0});
    rt.RunFor(0.5);
    // Exact on purpose: at zero speed the texture must not creep at all.
    EXPECT_EQ(t->offset().y, before);
    EXPECT_EQ(t->offset().x, 0) << "nothing across the belt";
    EXPECT_NEAR(belt->Get<MeshView>()->GetMaterial()->GetTextureOffset("_MainTex").y, before, 1e-6f);
}

// The push falls in a straight line, 1 - distance / 40: 10 m gives 0.75 and 20 m gives 0.5. Past
// the maximum it stays at 0 and does not turn negative, which would push the other way.
TEST_F(KitFixture, AShakeIsFullAtTheCameraAndFadesToNothingAtItsMaximumDistance) {
    auto* shake = SceneObject::Create("Shake")->Add<CameraShake>();
    shake->MaxDistance = 40;
    const Vector3 cam(0, 0, 0), power(0, 1, 0);
    struct Case {
        float distance, push;
    };
    for (Case c : {Case{0, 1}, Case{10, 0.75f}, Case{20, 0.5f}, Case{40, 0}, Case{100, 0}})
        EXPECT_NEAR(shake->PushFor(power, {c.distance, 0, 0}, cam).y, c.push, 1e-5f) << "at " << c.distance;
}

TEST_F(KitFixture, AShakeTremblesAndDiesAway) {
    // Without a camera the shake's own object stands in for it.
    auto* shake = SceneObject::Create("Shake")->Add<CameraShake>();
    // A static call: whoever causes the shake needs no reference to the component that shows it.
    CameraShake::Shake({0, 1, 0}, {0, 0, 5});
    EXPECT_GT(shake->push().y, 0.8f);
    float biggest = 0;
    // The offset swings through zero, so a single frame could be near nothing at the height of the
    // shake. The largest of 30 is taken instead.
    for (int i = 0; i < 30; ++i) {
        rt.RunFrames(1);
        biggest = std::max(biggest, std::abs(shake->ShakeOffset().y));
    }
    EXPECT_GT(biggest, 0.05f);
    rt.RunFor(5);
    // Exactly zero, so a shake that is over leaves no remainder in the camera's position.
    EXPECT_EQ(shake->push(), Vector3(0));
    EXPECT_EQ(shake->ShakeOffset(), Vector3(0));
}

TEST_F(KitFixture, TheRigSitsBehindItsTargetAndLagsByItsDamping) {
    SceneObject* target = SceneObject::Create("Gun");
    auto* rig = SceneObject::Create("Rig")->Add<FollowCamera>();
    rig->Target = target;
    rig->Distance = 5;
    rig->Offset = {0, 0.5f, 0};
    // The first call puts the rig straight in its place, with no damped approach from where it was
    // created.
    rig->Follow(1.f / 60);
    ExpectNear(rig->transform()->position(), {0, 0.5f, -5});
    ExpectNear(rig->transform()->forward(), {0, 0, 1});
    // A sudden move: damped, the rig covers only part of the gap in one frame; rigid, all of it.
    target->transform()->SetPosition({0, 0, 10});
    // The rig's place has moved from z -5 to z 5, and one damped step must end strictly between
    // them.
    rig->Follow(1.f / 60);
    float z = rig->transform()->position().z;
    EXPECT_GT(z, -5);
    EXPECT_LT(z, 5);
    rig->Damping = 0;
    rig->Follow(1.f / 60);
    EXPECT_NEAR(rig->transform()->position().z, 5, 1e-3f);
    // Turned round, the rig swings after it over time.
    target->transform()->SetEulerAngles({0, 180, 0});
    // Its place is now on the other side, at z 10 + 5 = 15. Damping is still 0, yet the turn takes
    // time: the heading is followed gradually even when the position is rigid.
    rig->Follow(1.f / 60);
    EXPECT_LT(rig->transform()->position().z, 15 - 0.1f);
    for (int i = 0; i < 120; ++i) rig->Follow(1.f / 60);
    ExpectNear(rig->transform()->position(), {0, 0.5f, 15}, 0.05f);
}

// The rig wants to be at z -10. The hull reaches back to z -4 and the wall's near face is at -5.9,
// so stopping just short of -5.9 shows that the wall counts and the hull, which belongs to the
// target's own tank, does not.
TEST_F(KitFixture, AWallBetweenTargetAndRigPullsTheRigInFrontOfItButTheTargetsOwnHullDoesNot) {
    SceneObject* tank = SceneObject::Create("Tank");
    tank->Add<BoxCollider>()->size = {3, 2, 8};  // reaches 4 m behind the gun
    SceneObject* gun = SceneObject::Create("Gun", tank->transform());
    gun->transform()->SetLocalPosition({0, 0.5f, 0});
    SceneObject* wall = SceneObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, -6});
    auto* box = wall->Add<BoxCollider>();
    box->size = {10, 10, 0.2f};
    auto* rig = SceneObject::Create("Rig")->Add<FollowCamera>();
    rig->Target = gun;
    rig->Distance = 10;
    rig->Offset = {0, 0, 0};
    rt.RunFrames(1);
    rig->Follow(1.f / 60);
    float z = rig->transform()->position().z;
    EXPECT_GT(z, -5.9f) << "in front of the wall";
    EXPECT_LT(z, -5.5f) << "not pulled in by the tank's own hull";
    rig->useOcclusion = false;
    // One step brings it all the way back to -10: the target has not moved, so damping has no gap
    // to spread out.
    rig->Follow(1.f / 60);
    EXPECT_NEAR(rig->transform()->position().z, -10, 1e-3f);
}

// Blips are in fractions of the range, with y ahead of the player and x to its right. Of the four
// objects, "Far" is 110 m away and "Friend" has the wrong tag.
TEST_F(KitFixture, TheRadarShowsTaggedObjectsInRangeTurnedWithThePlayersHeading) {
    SceneObject* player = SceneObject::Create("Player");
    player->SetTag("Player");
    player->transform()->SetPosition({10, 0, 10});
    player->transform()->SetEulerAngles({0, 90, 0});  // facing +x
    auto place = [](const char* name, const char* tag, Vector3 at) {
        SceneObject* g = SceneObject::Create(name);
        g->SetTag(tag);
        g->transform()->SetPosition(at);
    };
    // 20 / 80 gives a blip at y 0.25; the 5 m of height does not count. The one to the left gives
    // x -40 / 80 = -0.5.
    place("Ahead", "Enemy", {30, 5, 10});  // 20 m ahead
    place("Left", "Enemy", {10, 0, 50});   // 40 m to its left (+z when facing +x)
    place("Far", "Enemy", {10, 0, -100});  // out of range
    place("Friend", "Untagged", {12, 0, 10});
    SceneObject* ui = SceneObject::Create("Display");
    auto* display = ui->Add<RadarDisplay>();
    auto* radar = SceneObject::Create("Radar")->Add<Radar>();
    radar->Player = player;
    radar->Range = 80;
    radar->Display = display;
    rt.RunFrames(1);
    // Stops the test here if the count is wrong, as the lines below index both blips.
    ASSERT_EQ(display->blips.size(), 2u);
    EXPECT_NEAR(display->blips[0].x, 0, 1e-4f);
    EXPECT_NEAR(display->blips[0].y, 0.25f, 1e-4f);
    EXPECT_NEAR(display->blips[1].x, -0.5f, 1e-4f);
    EXPECT_NEAR(display->blips[1].y, 0, 1e-4f);
    std::vector<UiPrimitive> prims;
    display->Populate(Rect(-50, -50, 100, 100), 1, prims);
    EXPECT_EQ(prims.size(), 4u + 1u + 2u) << "disc, axes and centre, player, one dot per blip";
    // Without a player the radar empties the display on its next frame, so old blips do not stay
    // on screen.
    radar->Player = nullptr;
    rt.RunFrames(1);
    EXPECT_TRUE(display->blips.empty());
}

}  // namespace
