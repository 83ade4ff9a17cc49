// Enemy soldiers in the shipped infantry and sniper levels start where a player can reach them:
// no soldier's body stands inside one of the level's solid boxes (a car, a wall, a building),
// where the box takes every bullet and hides the soldier from view, so the level could not be won.
// Every wave counts, those the level releases later too.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ShippedScene.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::SceneObject;
using engine::Vector3;

// The solid, static box a point stands in (an empty string when none).
std::string SolidBoxAt(SceneObject* level, const Vector3& point) {
    for (BoxCollider* box : level->AllInChildren<BoxCollider>(true)) {
        if (box->isTrigger || box->FindInParents<engine::Rigidbody>()) continue;
        Vector3 local = box->transform()->InverseTransformPoint(point) - box->center;
        Vector3 half = box->size * 0.5f;
        if (std::abs(local.x) < half.x && std::abs(local.y) < half.y && std::abs(local.z) < half.z)
            return box->sceneObject()->Path();
    }
    return {};
}

// (mode, scene, level-number key, level).
using Post = std::tuple<int, std::string, std::string, int>;

class SoldierPostsTest : public ::testing::TestWithParam<Post> {
protected:
    void SetUp() override {
        const auto& [mode, scene, key, level] = GetParam();
        rt = test_support::LoadShippedScene(scene, mode, {{key, level}});
    }
    void TearDown() override { test_support::EndShippedScene(rt); }
    std::unique_ptr<engine::Runtime> rt;
};

TEST_P(SoldierPostsTest, NoSoldierStartsInsideASolid) {
    rt->RunFrames(1);
    const int number = std::get<3>(GetParam());
    SceneObject* level = SceneObject::FindByPath("/Level" + std::to_string(number));
    ASSERT_TRUE(level && level->ownActive());
    int soldiers = 0;
    for (CapsuleCollider* body : level->AllInChildren<CapsuleCollider>(true)) {
        // The level's enemy groups (their tags are given once they come into play).
        if (body->sceneObject()->Path().find("/Enemies/") == std::string::npos) continue;
        ++soldiers;
        // Along the body's axis, feet to shoulders.
        const float reach = body->height * 0.5f - body->radius;
        for (float along : {-reach, 0.f, reach}) {
            Vector3 at = body->transform()->TransformPoint(body->center + Vector3(0, along, 0));
            EXPECT_EQ(SolidBoxAt(level, at), "") << body->sceneObject()->Path() << " stands inside it at (" << at.x
                                                 << ", " << at.y << ", " << at.z << ")";
        }
    }
    EXPECT_GT(soldiers, 0);
}

std::vector<Post> AllPosts() {
    std::vector<Post> out;
    for (int level = 1; level <= 5; ++level) {
        out.emplace_back(1, "SniperMode", "SniperlevelConditions", level);
        out.emplace_back(2, "InfantoryMode", "InfantorylevelConditions", level);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, SoldierPostsTest, ::testing::ValuesIn(AllPosts()),
                         [](const auto& p) { return std::get<1>(p.param) + std::to_string(std::get<3>(p.param)); });

}  // namespace
