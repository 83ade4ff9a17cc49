// Enemy tanks in the shipped tank levels: they drive by their transform, not by physics, so only
// their route keeps them out of the level's walls, rocks and buildings. In every level, no enemy
// tank ever stands inside one of the level's solid colliders while it hunts the player, whichever
// random stream drives the spawner and the AI's choices.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "ShippedScene.h"
#include "app/Wiring.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/GameManager.h"
#include "game/tank/TankAI.h"

namespace {

using engine::BoxCollider;
using engine::SceneObject;
using engine::Vector3;

// The wall a point stands in (an empty string when none): the level's static, solid boxes, not
// the level's own tanks and turrets.
std::string WallAt(SceneObject* level, const Vector3& point) {
    for (BoxCollider* box : level->AllInChildren<BoxCollider>()) {
        if (box->isTrigger || box->attachedRigidbody() || !box->enabled()) continue;
        if (box->FindInParents<triad::TankAI>()) continue;
        Vector3 local = box->transform()->InverseTransformPoint(point) - box->center;
        Vector3 half = box->size * 0.5f;
        if (std::abs(local.x) < half.x && std::abs(local.y) < half.y && std::abs(local.z) < half.z)
            return box->sceneObject()->Path();
    }
    return {};
}

// (level, random seed). Every level on seed 0, and the streams that once drove a hull into a wall,
// a building or a rock within the time checked: patrol and attack points the navigator could not
// reach (on a roof, inside a wall) left it standing at the end of its path while the hull drove on.
class TankRoutesTest : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override {
        // The tutorial done: straight to the fight, level 1 too.
        rt = test_support::LoadShippedScene("TankMode", 3,
                                            {{"TankTutorial", 1}, {"TankLevel", 5}, {"TanklevelConditions", Level()}});
        engine::Random::InitState(std::get<1>(GetParam()));
    }
    int Level() const { return std::get<0>(GetParam()); }
    void TearDown() override { test_support::EndShippedScene(rt); }
    std::unique_ptr<engine::Runtime> rt;
};

TEST_P(TankRoutesTest, EnemyTanksNeverStandInsideTheLevelsWalls) {
    rt->RunFrames(1);
    SceneObject* level = SceneObject::FindByPath("/Level" + std::to_string(Level()));
    ASSERT_TRUE(level && level->ownActive());
    int enemiesSeen = 0, framesWithEnemies = 0;
    // The spawner wakes eight seconds in; half a minute after that every enemy has been driving.
    for (int f = 0; f < 60 * 40; ++f) {
        rt->Frame();
        int live = 0;
        for (SceneObject* root : level->scene()->roots())
            for (triad::TankAI* ai : root->AllInChildren<triad::TankAI>()) {
                ++live;
                // A little above the hull's base: standing on the ground is not being in it.
                Vector3 at = ai->transform()->position() + Vector3(0, 0.5f, 0);
                std::string wall = WallAt(level, at);
                ASSERT_EQ(wall, "") << ai->sceneObject()->Path() << " is inside it at frame " << f << " (" << at.x
                                    << ", " << at.y << ", " << at.z << ")";
            }
        enemiesSeen = std::max(enemiesSeen, live);
        framesWithEnemies += live > 0;
    }
    EXPECT_GT(enemiesSeen, 0) << "no enemy tank drove in this level";
    EXPECT_GT(framesWithEnemies, 60 * 10);
}

INSTANTIATE_TEST_SUITE_P(Levels, TankRoutesTest,
                         ::testing::Values(std::tuple{1, 0}, std::tuple{2, 0}, std::tuple{3, 0}, std::tuple{4, 0},
                                           std::tuple{5, 0}, std::tuple{2, 32}, std::tuple{2, 40}, std::tuple{4, 26},
                                           std::tuple{4, 39}, std::tuple{5, 8}, std::tuple{5, 25}),
                         [](const auto& p) {
                             return "Level" + std::to_string(std::get<0>(p.param)) + "_Seed" +
                                    std::to_string(std::get<1>(p.param));
                         });

}  // namespace
