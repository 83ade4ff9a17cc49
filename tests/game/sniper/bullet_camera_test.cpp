// The bullet camera's small parts: the time-scale switch, the bullet camera's impact view, the
// timed clean-up, the chase camera holding 0.6 while a bullet flies, and the narrowing view.

#include <cmath>

#include "SniperFixture.h"
#include "game/sniper/BulletCamera.h"

namespace sniper_test {
namespace {

using triad::CameraFollow;
using triad::FollowEffect;
using triad::FOV;
using triad::SniperDestroyObject;
using triad::TimeManager;

// Builds each camera or clean-up object by hand, switches it on, and steps the game to moments
// just before and just after a timed change. Results are read from state shared with the game
// code: Clock::scale, the GameManager flags, the HUD canvas and the scope overlay. SetUp leaves
// the clock at 0.05, so the absolute times in the tests count from there, not from zero.
class BulletCameraTest : public SniperTest {
protected:
    void SetUp() override {
        SniperTest::SetUp();
        RunTo(0.05);  // first frames: SniperController.Static is set
    }
};

TEST_F(BulletCameraTest, TimeManagerSwitchesSlowMotionOnAndOff) {
    auto* tm = SceneObject::Create("TimeManager")->Add<TimeManager>();
    EXPECT_EQ(TimeManager::Static.get(), tm) << "set on creation";
    tm->DoSlowMotion();
    EXPECT_FLOAT_EQ(Clock::scale, 0.05f);
    tm->slowdownFactor = 0.2f;
    tm->DoSlowMotion();
    EXPECT_FLOAT_EQ(Clock::scale, 0.2f);
    // Read after both slow-downs, so the last check compares the physics step just before and just
    // after ResetDeltaTime.
    float fixedStep = Clock::stepTime;
    tm->ResetDeltaTime();
    EXPECT_FLOAT_EQ(Clock::scale, 1);
    EXPECT_FLOAT_EQ(Clock::stepTime, fixedStep) << "the physics step stays as it is";
}

/// A bullet camera as the bullet template holds it: camera off, FollowEffect off.
SceneObject* BulletCamera(SceneObject* parent, float time) {
    SceneObject* cam = SceneObject::Create("BulletCamera", parent ? parent->transform() : nullptr);
    auto* camera = cam->Add<engine::Camera>();
    camera->SetEnabled(false);
    auto* follow = new FollowEffect();
    follow->time = time;
    follow->SetEnabled(false);
    // The object is off before FollowEffect goes on, so what that component does at creation waits
    // for the caller's Activate(true). Set isEnemyLocked before that call, because the camera's
    // state is decided there.
    cam->Activate(false);
    cam->Add(std::unique_ptr<engine::Component>(follow));
    return cam;
}

TEST_F(BulletCameraTest, ABulletCreatedWhileLockedFliesWithItsCameraOn) {
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        GameManager::Instance().isEnemyLocked = locked;
        SceneObject* cam = BulletCamera(nullptr, 2);
        cam->Activate(true);  // created with the bullet
        EXPECT_EQ(cam->Get<engine::Camera>()->enabled(), locked);
        // Three seconds is longer than the 2 s given to FollowEffect. The object survives because
        // that time runs only once the component is enabled.
        RunTo(rt->realTime() + 3);
        EXPECT_TRUE(cam->ownActive()) << "its impact view has not begun";
    }
}

TEST_F(BulletCameraTest, TheImpactViewLastsItsTimeThenTheHudAndOverlayReturn) {
    SceneObject* cam = BulletCamera(nullptr, 2);
    cam->Activate(true);
    engine::Ref<SceneObject> handle = cam;
    hudCanvas->SetEnabled(false);
    scope->SetEnabled(false);
    GameManager::Instance().isZoom = false;      // the overlay comes back whatever the zoom says
    // Enabling starts the 2 s. From 0.05 they end at 2.05, between the checks at 1.95 and 2.15.
    // After that only the Ref may be asked about the object, since the raw pointer dangles.
    cam->Get<FollowEffect>()->SetEnabled(true);  // the impact
    RunTo(1.95);
    EXPECT_FALSE(hudCanvas->enabled());
    EXPECT_TRUE(handle);
    RunTo(2.15);
    EXPECT_TRUE(hudCanvas->enabled());
    EXPECT_TRUE(scope->enabled());
    EXPECT_FALSE(handle) << "the bullet camera removes itself";
}

TEST_F(BulletCameraTest, SniperDestroyObjectPutsTimeBackAtOnceAndTheHudAfterItsTime) {
    struct Case {
        bool zoomed;
        bool scopeAfter;
    } cases[] = {{true, true}, {false, false}};
    double t = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoomed ? "zoomed" : "not zoomed");
        GameManager::Instance().isZoom = c.zoomed;
        hudCanvas->SetEnabled(false);
        scope->SetEnabled(false);
        // Slowed by hand so that the return to 1 on enabling shows.
        Clock::scale = 0.05f;
        engine::Ref<SceneObject> obj = SceneObject::Create("Cleanup");
        // The clean-up falls due at t + 1. In the first round that is 1.05, between the checks at
        // 1.0 and 1.15, and the second round then starts from 1.15.
        obj->Add<SniperDestroyObject>();  // enabled: default time 1
        EXPECT_FLOAT_EQ(Clock::scale, 1) << "at once, when enabled";
        RunTo(t + 0.95);
        EXPECT_FALSE(hudCanvas->enabled());
        RunTo(t + 1.1);
        EXPECT_TRUE(hudCanvas->enabled());
        EXPECT_EQ(scope->enabled(), c.scopeAfter);
        EXPECT_FALSE(obj);
        t += 1.1;
    }
}

TEST_F(BulletCameraTest, SniperDestroyObjectSwitchedOffGoesAtOnceAtNormalSpeed) {
    engine::Ref<SceneObject> obj = SceneObject::Create("Cleanup");
    obj->Add<SniperDestroyObject>()->time = 5;
    hudCanvas->SetEnabled(false);
    // Set after the component was added, because enabling it already puts the scale back to 1.
    // This way the next check sees only what switching off does.
    Clock::scale = 0.05f;
    obj->Activate(false);
    EXPECT_FLOAT_EQ(Clock::scale, 1);
    RunTo(0.1);
    EXPECT_FALSE(obj);
    // Past 5.05, when the 5 s clean-up would have been due, so a HUD that is still off shows it
    // was dropped and not merely late.
    RunTo(6);
    EXPECT_FALSE(hudCanvas->enabled()) << "its clean-up never ran";
}

TEST_F(BulletCameraTest, CameraFollowHoldsPointSixWhileABulletFliesAndChasesIt) {
    SceneObject* chase = SceneObject::Create("ChaseCamera");
    auto* camera = chase->Add<engine::Camera>();
    auto* follow = chase->Add<CameraFollow>();
    follow->offset = {0, 1, -2};

    RunTo(0.2);
    EXPECT_FLOAT_EQ(Clock::scale, 1);
    EXPECT_FALSE(camera->enabled()) << "no bullet: the chase camera is off";

    SceneObject* bullet = SceneObject::Create("Bullet");
    bullet->SetTag("Bullet");
    bullet->transform()->SetPosition({10, 0, 0});
    bullet->transform()->SetEulerAngles({0, 30, 0});
    Clock::scale = 0.05f;  // the locked shot's slow motion
    long steps = 0;
    engine::Vector3 before = chase->transform()->position();
    rt->Frame();  // one frame at 0.05 holds no physics step yet ...
    // Stops at the frame whose physics step sets 0.6, so the movement measured below is that of a
    // single step. The 200-frame limit keeps a camera that never reacts from hanging the test.
    while (Clock::scale != CameraFollow::kBulletTimeScale && steps < 200) {
        rt->Frame();
        ++steps;
    }
    EXPECT_FLOAT_EQ(Clock::scale, 0.6f) << "the chase camera overrides the slow motion";
    EXPECT_TRUE(camera->enabled());
    engine::Vector3 e = chase->transform()->eulerAngles();
    // Angles are compared modulo a full turn: a pitch reported as 345 is the same as -15, and
    // remainder(360, 360) gives 0. The yaw of 30 comes from the bullet, while the -15 pitch is the
    // camera's own tilt, as the bullet has none.
    EXPECT_NEAR(std::remainder(e.x - (-15.f), 360.f), 0, 0.01);
    EXPECT_NEAR(std::remainder(e.y - 30.f, 360.f), 0, 0.01);
    EXPECT_NEAR(std::remainder(e.z, 360.f), 0, 0.01);
    // One physics step: an eighth of the way to the bullet plus the offset.
    engine::Vector3 desired{10, 1, -2};
    // The offset is added along world axes. If it turned with the bullet's yaw of 30 degrees, the
    // target's x would be 1 away from 10. Starting from x = 0, one step leads to 1.25.
    engine::Vector3 after = chase->transform()->position();
    EXPECT_NEAR(after.x, before.x + (desired.x - before.x) * 0.125f, 1e-3);
    EXPECT_NEAR(after.y, before.y + (desired.y - before.y) * 0.125f, 1e-3);

    Clock::scale = 0.05f;
    RunTo(rt->realTime() + 0.5);
    EXPECT_FLOAT_EQ(Clock::scale, 0.6f) << "held on every physics step";

    engine::Vector3 chased = chase->transform()->position();
    EXPECT_GT(chased.x, after.x) << "it keeps closing in on the bullet";
    SceneObject::Destroy(bullet);
    RunTo(rt->realTime() + 0.2);
    EXPECT_FLOAT_EQ(Clock::scale, 1);
    EXPECT_FALSE(camera->enabled());
    // Taken after the camera has gone off, then compared exactly: even a small drift in the next
    // half second fails.
    engine::Vector3 parked = chase->transform()->position();
    RunTo(rt->realTime() + 0.5);
    EXPECT_EQ(chase->transform()->position(), parked) << "with the bullet gone there is nothing to follow";
}

TEST_F(BulletCameraTest, FovNarrowsDownToItsTargetAndLeavesANarrowerViewAlone) {
    struct Case {
        float start, target, speed, seconds;
        float expected;  // field of view after `seconds` of game time
        float tolerance;
    } cases[] = {
        {70, 60, 2, 1, 68, 0.05f},     // 2 degrees a second
        {70, 60, 2, 10, 60, 0.05f},    // reached: may end a hair below, never far
        {60, 60, 2, 1, 60, 0},         // at the target
        {45, 60, 2, 1, 45, 0},         // below it
        {90, 30, 20, 1.5f, 60, 0.4f},  // custom values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target);
        SceneObject* go = SceneObject::Create("Zoom");
        auto* camera = go->Add<engine::Camera>();
        camera->fieldOfView = c.start;
        auto* fov = new FOV();
        fov->_fov = c.target;
        fov->speed = c.speed;
        go->Add(std::unique_ptr<engine::Component>(fov));
        // Each case uses its own object and starts from the current time, so earlier cases do not
        // shorten its run.
        RunTo(rt->realTime() + c.seconds);
        // The tolerance of 0 in the two cases that start at or below the target means the view
        // must not be touched. The last case loses 20 * 1.5 = 30 degrees, and its 0.4 leaves room
        // for one frame's step of 20 / 60 = 0.33.
        EXPECT_NEAR(camera->fieldOfView, c.expected, c.tolerance);
        EXPECT_LE(camera->fieldOfView, std::max(c.start, c.target));
        if (c.start > c.target) {
            // The last step may start just above the target and overshoot by at most one frame:
            // with speed 2 that is 2 / 60 = 0.033 below 60.
            EXPECT_GT(camera->fieldOfView, c.target - c.speed / 60.f - 1e-4f) << "no lower clamp, one step at most";
        }
        SceneObject::Destroy(go);
    }
}

}  // namespace
}  // namespace sniper_test
