// The shipped levels stand on flat land: every object of the level being played (posts,
// waypoints, spawn points, soldiers, tanks, the player and the camera) lies where the ground is
// at height 0, and the ground stays at 0 under every line from the player or the camera to any of
// them (the enemies and where enemies come from), so no hill hides a target the player can see;
// away from play the land rises into hills.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ShippedScene.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Terrain.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// (mode, scene, level-number key, level).
using Land = std::tuple<int, std::string, std::string, int>;

class TerrainReliefTest : public ::testing::TestWithParam<Land> {
protected:
    void SetUp() override {
        const auto& [mode, scene, key, level] = GetParam();
        rt = test_support::LoadShippedScene(scene, mode, {{key, level}});
        rt->RunFrames(1);
        SceneObject* ground = SceneObject::FindByPath("/Ground");
        ASSERT_NE(ground, nullptr);
        terrain = ground->Get<engine::Terrain>();
        ASSERT_NE(terrain, nullptr);
        levelRoot = SceneObject::FindByPath("/Level" + std::to_string(level));
        ASSERT_TRUE(levelRoot && levelRoot->ownActive());
    }
    void TearDown() override { test_support::EndShippedScene(rt); }

    float GroundAt(const Vector3& p) const {
        const Vector3 local = terrain->transform()->InverseTransformPoint(p);
        return terrain->HeightAt(local.x, local.z);
    }

    std::unique_ptr<engine::Runtime> rt;
    const engine::Terrain* terrain = nullptr;
    SceneObject* levelRoot = nullptr;
};

TEST_P(TerrainReliefTest, PlayStandsOnFlatGroundAndNoHillCutsALineOfFire) {
    std::vector<SceneObject*> viewers;
    for (const char* path : {"/Player", "/PlayerTank", "/Main Camera"})
        if (SceneObject* v = SceneObject::FindByPath(path)) viewers.push_back(v);
    ASSERT_FALSE(viewers.empty());

    std::vector<SceneObject*> all = {levelRoot};
    for (std::size_t i = 0; i < all.size(); ++i) {
        SceneObject* go = all[i];
        for (engine::Transform* c : go->transform()->children()) all.push_back(c->sceneObject());
        const Vector3 p = go->transform()->position();
        EXPECT_EQ(GroundAt(p), 0.f) << go->Path() << " at (" << p.x << ", " << p.z << ")";
    }
    for (SceneObject* v : viewers) EXPECT_EQ(GroundAt(v->transform()->position()), 0.f) << v->Path();
    EXPECT_GT(all.size(), 10u);

    for (SceneObject* v : viewers)
        for (SceneObject* e : all) {
            const Vector3 a = v->transform()->position(), b = e->transform()->position();
            const int steps = std::max(1, int(engine::math::Distance(a, b)));
            for (int s = 0; s <= steps; ++s) {
                const Vector3 p = a + (b - a) * (float(s) / float(steps));
                if (GroundAt(p) != 0.f) {
                    ADD_FAILURE() << "the land rises to " << GroundAt(p) << " m between " << v->Path() << " and "
                                  << e->Path();
                    break;
                }
            }
        }

    // And the level is framed by land: hills stand within sight around it.
    float highest = 0;
    for (int i = 0; i < terrain->resolution; i += 4)
        for (int j = 0; j < terrain->resolution; j += 4) highest = std::max(highest, terrain->PointAt(i, j).y);
    EXPECT_GT(highest, terrain->height * 0.5f);
}

// A ray straight down anywhere on the land meets the solid ground where it is drawn.
TEST_P(TerrainReliefTest, TheGroundIsSolidWhereItIsDrawn) {
    const int n = terrain->resolution;
    int hills = 0;
    for (int j = 3; j < n; j += n / 9)
        for (int i = 5; i < n; i += n / 9) {
            const Vector3 local = terrain->PointAt(i, j) + Vector3(0.37f, 0, 0.61f);
            const Vector3 at = terrain->transform()->TransformPoint(Vector3(local.x, 0, local.z));
            const float ground = GroundAt(at);
            if (ground > 1) ++hills;
            engine::RayHit hit;
            // From high above, down to below the lowest ground: the first thing met on a hill is
            // the hill itself (a level's objects stand on the flat land).
            if (ground <= 1) continue;
            ASSERT_TRUE(engine::Physics::CastRay({at.x, 500, at.z}, {0, -1, 0}, hit, 1000, engine::Physics::AllLayers))
                << at.x << ", " << at.z;
            EXPECT_NEAR(hit.point.y, ground, 0.02f) << at.x << ", " << at.z;
        }
    EXPECT_GT(hills, 5);
}

std::vector<Land> AllLevels() {
    std::vector<Land> out;
    for (int level = 1; level <= 5; ++level) {
        out.emplace_back(1, "SniperMode", "SniperlevelConditions", level);
        out.emplace_back(2, "InfantoryMode", "InfantorylevelConditions", level);
    }
    return out;
}

std::string LandName(const ::testing::TestParamInfo<Land>& info) {
    return std::get<1>(info.param) + "_Level" + std::to_string(std::get<3>(info.param));
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, TerrainReliefTest, ::testing::ValuesIn(AllLevels()), LandName);

}  // namespace
