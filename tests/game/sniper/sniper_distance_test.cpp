// A sniper soldier's range check: only on every fifth frame, so a short visit can go unnoticed;
// entering the range switches patrol off and the detection sphere and turret on, leaving it
// switches them back.

#include "SniperFixture.h"
#include "engine/physics/Collider.h"
#include "game/sniper/CheckSniperDistance.h"
#include "packages/shooter/Turret.h"

namespace sniper_test {
namespace {

class SniperDistanceTest : public SniperTest {
protected:
    void SetUp() override {
        SniperTest::SetUp();
        soldier = SceneObject::Create("Soldier");
        soldier->SetTag("Enemy");
        sphere = soldier->Add<engine::SphereCollider>();
        sphere->radius = 20;
        sphere->isTrigger = true;
        sphere->SetEnabled(false);
        patrol = soldier->Add<triad::EnemyPatrolling>();
        gun = soldier->Add<shooter::Turret>();
        gun->SetEnabled(false);
        soldier->Add<triad::CheckSniperDistance>();
        player->transform()->SetPosition({100, 0, 0});
    }
    /// Runs exactly `frames` frames.
    void Frames(int frames) { rt->RunFrames(frames); }

    engine::Log::Capture quiet;  // the soldier has no agent or animator here
    SceneObject* soldier = nullptr;
    engine::SphereCollider* sphere = nullptr;
    engine::Ref<triad::EnemyPatrolling> patrol;
    engine::Ref<shooter::Turret> gun;
};

TEST_F(SniperDistanceTest, TheRangeIsCheckedOnlyOnEveryFifthFrame) {
    Frames(2);  // frames 1-2
    player->transform()->SetPosition({15, 0, 0});
    Frames(2);  // frames 3-4: inside, not yet checked
    EXPECT_FALSE(gun->enabled());
    EXPECT_TRUE(patrol->enabled());
    Frames(1);  // frame 5: checked
    EXPECT_TRUE(gun->enabled());
    EXPECT_FALSE(patrol->enabled());
    EXPECT_TRUE(sphere->enabled());

    player->transform()->SetPosition({20.5f, 0, 0});
    Frames(4);  // frames 6-9
    EXPECT_TRUE(gun->enabled()) << "left the range, not yet checked";
    Frames(1);  // frame 10
    EXPECT_FALSE(gun->enabled());
    EXPECT_TRUE(patrol->enabled());
    EXPECT_FALSE(sphere->enabled());

    // A visit between two checks goes unnoticed.
    Frames(1);  // frame 11
    player->transform()->SetPosition({5, 0, 0});
    Frames(3);  // frames 12-14
    player->transform()->SetPosition({50, 0, 0});
    Frames(1);  // frame 15
    EXPECT_FALSE(gun->enabled());
    EXPECT_TRUE(patrol->enabled());
}

TEST_F(SniperDistanceTest, TheEdgeOfTheRangeCountsAsInside) {
    player->transform()->SetPosition({20, 0, 0});
    Frames(5);
    EXPECT_TRUE(gun->enabled());
    Frames(20);
    EXPECT_TRUE(gun->enabled()) << "staying inside attacks once and keeps attacking";
}

}  // namespace
}  // namespace sniper_test
