// The sniper rules inside the character package's shooting, run here from stand-ins for the
// package's weapon and projectile: the aim lock (1.5 s hold, the sky keeping it, a release
// queued before the aim came back still clearing it), the locked shot and the impact.

#include "SniperFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/sniper/BulletCamera.h"
#include "game/sniper/SniperHooks.h"

namespace sniper_test {

/// Stands in for the package's weapon: runs the aim lock from its own pose every frame.
class AimingWeapon : public engine::Behaviour {
    TRIAD_COMPONENT(AimingWeapon, engine::Behaviour)

public:
    // The release is queued under this name, and HasCall("Delay") below looks it up by the same
    // string, so the two must match.
    static void Describe(engine::Describer<AimingWeapon>& d) { d.Op("Delay", &AimingWeapon::Delay); }
    void Delay() { triad::AimLockDelay(); }
    void OnFrame() override { triad::AimLock(*this, transform()->position(), transform()->forward()); }
};

/// Stands in for the package's projectile.
class Projectile : public engine::Behaviour {
    // Serves both as the weapon handed to LockedShot and as the projectile handed to BulletImpact.
    // It needs no updates because the tests call both hooks themselves.
    TRIAD_COMPONENT(Projectile, engine::Behaviour)
    bool WantsUpdates() const override { return false; }
};

namespace {

// Places a rifle at the origin with one target on each side and turns it to change what the aim
// hits. AimingWeapon runs the aim lock every frame, so a new angle takes effect on the next frame
// that RunTo plays.
class AimLockTest : public SniperTest {
protected:
    void SetUp() override {
        SniperTest::SetUp();
        // A function-local static is initialised once per process, so the physics types are
        // registered a single time although SetUp runs before each test.
        static bool once = [] {
            engine::RegisterPhysicsTypes();
            return true;
        }();
        (void)once;
        rt->AddSubsystem(std::make_unique<engine::PhysicsWorld>());
        // The tag decides the lock: "Enemy" and "head" take it, "Untagged" does not. Each box is
        // centred 50 units out, on the axis that yaw 0, 90 or -90 faces.
        Box("Body", "Enemy", {0, 0, 50});
        Box("Head", "head", {50, 0, 0});
        Box("Wall", "Untagged", {-50, 0, 0});
        weapon = SceneObject::Create("Rifle")->Add<AimingWeapon>();
    }
    void Box(const std::string& name, const std::string& tag, engine::Vector3 at) {
        SceneObject* go = SceneObject::Create(name);
        go->SetTag(tag);
        go->transform()->SetPosition(at);
        go->Add<engine::BoxCollider>()->size = {4, 4, 4};
    }
    /// Turns the rifle towards the body (0), the head (90), the wall (-90) or the sky (180 up).
    void Aim(float yaw, float pitch = 0) { weapon->transform()->SetEulerAngles({pitch, yaw, 0}); }
    bool Locked() const { return GameManager::Instance().isEnemyLocked; }

    engine::Ref<AimingWeapon> weapon;
};

TEST_F(AimLockTest, TheLockHoldsOneAndAHalfSecondsAfterTheAimLeavesAnEnemy) {
    double t = 0;
    for (float enemyYaw : {0.f, 90.f}) {
        SCOPED_TRACE(enemyYaw == 0 ? "body" : "head");
        Aim(-90);
        RunTo(t += 0.1);
        EXPECT_FALSE(Locked()) << "the wall never locks";
        Aim(enemyYaw);
        RunTo(t += 0.1);
        EXPECT_TRUE(Locked());
        Aim(-90);
        // The hold counts from here. In the first round this is 0.2, so the lock must still be on
        // at 1.65 and be gone at 1.75.
        double left = t;
        RunTo(left + 1.45);
        EXPECT_TRUE(Locked());
        RunTo(left + 1.55);
        EXPECT_FALSE(Locked());
        t = left + 2.2;
        RunTo(t);  // let the rest of the queued releases fall due
    }
}

TEST_F(AimLockTest, TheEmptySkyKeepsTheLockOn) {
    Aim(0);
    RunTo(0.1);
    ASSERT_TRUE(Locked());
    Aim(0, -90);  // straight up: nothing to hit
    // Far beyond the 1.5 s hold. Hitting nothing is not the same as hitting a wall: no release is
    // queued, so the lock has no end while the aim stays on the sky.
    RunTo(10);
    EXPECT_TRUE(Locked());
}

TEST_F(AimLockTest, AReleaseQueuedBeforeTheAimCameBackStillClearsTheLockForAFrame) {
    Aim(0);
    RunTo(0.1);
    Aim(-90);
    // Releases are queued from here on, while the aim is on the wall. The first falls due 1.5 s
    // later, a full second after the aim is back on the enemy.
    const double left = rt->realTime();
    RunTo(left + 0.5);
    Aim(0);  // back on the enemy: the lock is still on, so nothing is cancelled
    bool dropped = false, relocked = false;
    // Runs past left + 2.0, when the last release queued during the half second on the wall would
    // fall due. If relocking did not drop those, the lock would go off again after left + 1.55 and
    // the time check would fail.
    while (rt->realTime() < left + 2.5) {
        rt->Frame();
        if (!Locked()) {
            EXPECT_NEAR(rt->realTime(), left + 1.5, 0.05) << "the first queued release";
            dropped = true;
        } else if (dropped) {
            relocked = true;
        }
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(relocked) << "the next frame on the enemy locks again and drops the other releases";
    EXPECT_TRUE(Locked());
    // No release may be left waiting, or it would clear a lock that has been steadily on the
    // enemy.
    EXPECT_FALSE(weapon->HasCall("Delay"));
}

// ---------------------------------------------------------------- locked shot and impact

class BulletTest : public SniperTest {
protected:
    void SetUp() override {
        SniperTest::SetUp();
        // The locked shot needs a TimeManager for its slow motion. Its default factor gives the
        // 0.05 expected below.
        SceneObject::Create("TimeManager")->Add<triad::TimeManager>();
        weapon = SceneObject::Create("Rifle")->Add<Projectile>();
        RunTo(0.05);
    }
    /// A bullet as the template holds it: tag "Bullet", a trail, its camera and a flash.
    void Fire() {
        // Set isEnemyLocked before calling Fire: the FollowEffect reads it when it is added, and
        // LockedShot runs at the end. The order of the children matters too, because the impact
        // switches off the first and the third and detaches the camera between them.
        SceneObject* b = SceneObject::Create("Bullet");
        b->SetTag("Bullet");
        b->transform()->SetPosition({0, 1, 0});
        SceneObject::Create("Trail", b->transform());
        SceneObject* cam = SceneObject::Create("Camera", b->transform());
        auto* camera = cam->Add<engine::Camera>();
        // Starts away from 60, so the widening at the impact can be seen.
        camera->fieldOfView = 30;
        camera->SetEnabled(false);
        auto* follow = new triad::FollowEffect();
        // Time and enabled state are set before the component joins the active object. Added while
        // enabled, it would start its impact view at once.
        follow->time = 2;
        follow->SetEnabled(false);
        cam->Add(std::unique_ptr<engine::Component>(follow));
        SceneObject::Create("Flash", b->transform());
        bullet = b;
        bulletCamera = camera;
        projectile = b->Add<Projectile>();
        triad::LockedShot(*weapon);
    }
    engine::Ref<Projectile> weapon, projectile;
    engine::Ref<SceneObject> bullet;
    engine::Ref<engine::Camera> bulletCamera;
};

TEST_F(BulletTest, ALockedShotRidesTheBulletInSlowMotionAndLeavesItsCameraAtTheImpact) {
    GameManager::Instance().isEnemyLocked = true;
    GameManager::Instance().isZoom = true;
    scope->SetEnabled(true);
    Fire();
    EXPECT_FLOAT_EQ(Clock::scale, 0.05f);
    EXPECT_FALSE(hudCanvas->enabled());
    EXPECT_FALSE(scope->enabled());
    EXPECT_FALSE(mainCamera->enabled());
    EXPECT_TRUE(bulletCamera->enabled()) << "switched on by its FollowEffect at creation";

    RunTo(1);
    // The impact starts the 2 s view at 1 s, so the HUD and scope return at about 3 s, between the
    // checks at 2.95 and 3.1.
    triad::BulletImpact(*projectile);
    EXPECT_FLOAT_EQ(Clock::scale, 1) << "at once";
    EXPECT_TRUE(mainCamera->enabled());
    EXPECT_FALSE(hudCanvas->enabled()) << "the HUD waits for the impact view";
    EXPECT_FALSE(scope->enabled());
    // Without a parent the camera outlives the bullet destroyed below and can finish its view. It
    // keeps its world position: height 1 came from the bullet, not from its own offset.
    EXPECT_EQ(bulletCamera->transform()->parent(), nullptr);
    EXPECT_FLOAT_EQ(bulletCamera->transform()->position().y, 1) << "detached where it was";
    EXPECT_FLOAT_EQ(bulletCamera->fieldOfView, 60);
    EXPECT_FALSE(bullet->transform()->Find("Trail")->sceneObject()->ownActive()) << "its first child";
    EXPECT_FALSE(bullet->transform()->Find("Flash")->sceneObject()->ownActive()) << "its third child";
    SceneObject::Destroy(bullet);  // the package's own hit handling

    RunTo(2.95);
    EXPECT_FALSE(hudCanvas->enabled());
    EXPECT_TRUE(bulletCamera);
    RunTo(3.1);
    EXPECT_TRUE(hudCanvas->enabled());
    EXPECT_TRUE(scope->enabled());
    EXPECT_FALSE(bulletCamera);
}

TEST_F(BulletTest, AShotWithoutTheLockChangesNothing) {
    for (bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed ? "zoomed" : "not zoomed");
        GameManager::Instance().isEnemyLocked = false;
        GameManager::Instance().isZoom = zoomed;
        scope->SetEnabled(false);
        Fire();
        EXPECT_FLOAT_EQ(Clock::scale, 1);
        EXPECT_TRUE(hudCanvas->enabled());
        EXPECT_TRUE(mainCamera->enabled());
        EXPECT_FALSE(bulletCamera->enabled());
        // The impact also runs for an unlocked bullet, but all it may change here is the scope,
        // which follows isZoom.
        triad::BulletImpact(*projectile);
        EXPECT_TRUE(hudCanvas->enabled());
        EXPECT_TRUE(mainCamera->enabled());
        EXPECT_EQ(scope->enabled(), zoomed) << "the overlay comes back only while zoomed";
        EXPECT_NE(bulletCamera->transform()->parent(), nullptr) << "its camera stays on the bullet";
        SceneObject::Destroy(bullet);
    }
}

TEST_F(BulletTest, TheImpactRunsOnlyForASniperBullet) {
    struct Case {
        const char* what;
        int mode;
        const char* tag;
    } cases[] = {{"infantry mode", 2, "Bullet"}, {"tank mode", 3, "Bullet"}, {"not a bullet", 1, "Untagged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each bullet is fired as a locked sniper shot, with the mode or tag changed only
        // afterwards, so a difference can come only from the impact. The third case keeps mode 1
        // and differs by its tag alone.
        GameManager::Instance().Mode = 1;
        GameManager::Instance().isEnemyLocked = true;
        Fire();
        GameManager::Instance().Mode = c.mode;
        bullet->SetTag(c.tag);
        triad::BulletImpact(*projectile);
        // The slow motion, the disabled main camera and the active first child are what the shot
        // left behind. A sniper impact would have changed all three.
        EXPECT_FLOAT_EQ(Clock::scale, 0.05f);
        EXPECT_FALSE(mainCamera->enabled());
        EXPECT_TRUE(bullet->transform()->GetChild(0)->sceneObject()->ownActive());
        SceneObject::Destroy(bullet);
        // Since no impact restored these, they are reset by hand. Otherwise the next round's
        // checks would pass on leftovers even if its shot did nothing.
        mainCamera->SetEnabled(true);
        Clock::scale = 1;
    }
}

}  // namespace
}  // namespace sniper_test
