// The sniper rules installed in the shooter kit, played through the kit's own weapon, projectile
// and inventory: a locked shot from the scoped rifle rides the bullet at 0.05 and still strikes a
// thin target, the impact puts time back; an inventory switch reaches the HUD only in sniper mode.

#include "SniperFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/sniper/BulletCamera.h"
#include "packages/shooter/Weapons.h"

namespace sniper_test {
namespace {

// Adds what a real shot needs to the sniper fixture: a physics world for the bullet to hit
// something in, and the time manager.
class SniperRulesTest : public SniperTest {
protected:
    void SetUp() override {
        SniperTest::SetUp();
        rt->AddSubsystem(std::make_unique<engine::PhysicsWorld>());
        SceneObject::Create("TimeManager")->Add<triad::TimeManager>();
    }
    /// The bullet template: tag "Bullet", a trail, its camera (off, with its FollowEffect off)
    /// and a tip.
    SceneObject* BulletTemplate() {
        SceneObject* templ = SceneObject::CreateTemplate("Bullet");
        templ->SetTag("Bullet");
        templ->Add<engine::SphereCollider>()->radius = 0.02f;
        auto* rb = templ->Add<engine::Rigidbody>();
        // Without gravity the bullet keeps the height of 1 m at which both the gun and the target
        // stand.
        rb->useGravity = false;
        rb->mass = 0.01f;
        templ->Add<shooter::Projectile>()->damage = 100;
        for (const char* name : {"Trail", "Camera", "Tip"}) {
            SceneObject* child = SceneObject::CreateTemplate(name);
            child->transform()->SetParent(templ->transform(), false);
            if (std::string(name) == "Camera") {
                child->Add<engine::Camera>()->SetEnabled(false);
                // The effect is built and disabled before it is attached, so it is never enabled
                // on the object. Its time of 1 s is the wait the shot test measures after the
                // impact.
                auto* follow = new triad::FollowEffect();
                follow->time = 1;
                follow->SetEnabled(false);
                child->Add(std::unique_ptr<engine::Component>(follow));
            }
        }
        return templ;
    }
};

// At 0.05 the bullet's 400 m/s become 20 m per real second, so the 60 m take about 3 s. A 1/60 s
// frame then covers some 0.33 m, more than the target's 0.05 m thickness, so a check of end
// positions alone could miss it.
TEST_F(SniperRulesTest, ALockedShotFliesAtTheSlowMotionAndStillStrikesAThinTarget) {
    SceneObject* enemy = SceneObject::Create("Enemy");
    enemy->SetTag("Enemy");
    enemy->transform()->SetPosition({0, 1, 60});
    enemy->Add<engine::BoxCollider>()->size = {1, 2, 0.05f};
    auto* health = enemy->Add<shooter::Health>();
    // The enemy has to outlive the hit, because its health is read afterwards.
    health->destroyOnDeath = false;

    SceneObject* gun = SceneObject::Create("SniperRifle");
    gun->transform()->SetPosition({0, 1, 0});
    auto* rifle = gun->Add<shooter::ProjectileWeapon>();
    rifle->projectile = BulletTemplate();
    rifle->launchSpeed = 400;
    rifle->spread = 0;
    rifle->debugFireRay = true;
    // The lock comes from the rifle's update, so frames must run before Fire; the slow motion
    // checked below depends on it.
    RunTo(0.1);
    ASSERT_TRUE(GameManager::Instance().isEnemyLocked) << "the rifle's update locked on";

    ASSERT_TRUE(rifle->Fire());
    EXPECT_FLOAT_EQ(Clock::scale, 0.05f);
    EXPECT_FALSE(hudCanvas->enabled());
    EXPECT_FALSE(mainCamera->enabled());
    SceneObject* bullet = SceneObject::FindByTag("Bullet");
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->FindInChildren<engine::Camera>()->enabled()) << "the bullet's camera shows";

    // Stops as soon as time is back to normal. The frame limit only keeps a missed shot from
    // looping for ever.
    for (int frame = 0; frame < 3000 && Clock::scale != 1; ++frame) rt->Frame();
    EXPECT_FLOAT_EQ(Clock::scale, 1) << "the impact ends the slow motion";
    EXPECT_FLOAT_EQ(health->currentHealth, 0) << "struck at 0.05";
    EXPECT_TRUE(mainCamera->enabled());
    // The main camera returns at the impact but the HUD waits for the impact view, so the two are
    // checked apart.
    EXPECT_FALSE(hudCanvas->enabled());
    RunTo(rt->realTime() + 1.2);
    EXPECT_TRUE(hudCanvas->enabled()) << "the impact view's time later";
}

// The same switch is made in three modes, each in a newly built scene. Only mode 1 may swap the
// shoot button for the zoom button.
TEST_F(SniperRulesTest, AnInventorySwitchReachesTheHudOnlyInSniperMode) {
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        TearDown();
        SetUp();
        GameManager::Instance().Mode = mode;
        SceneObject* carrier = SceneObject::Create("Carrier");
        auto* inventory = carrier->Add<shooter::Inventory>();
        inventory->items.push_back(SceneObject::Create("Rifle", carrier->transform()));
        inventory->items.push_back(SceneObject::Create("SniperRifle", carrier->transform()));
        RunTo(0.1);
        // Index 1 is the sniper rifle, the second item pushed above.
        inventory->SwitchTo(1);
        EXPECT_EQ(zoomButton->ownActive(), mode == 1);
        EXPECT_EQ(shootButton->ownActive(), mode != 1);
    }
}

}  // namespace
}  // namespace sniper_test
