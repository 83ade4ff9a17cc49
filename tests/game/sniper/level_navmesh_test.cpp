// The navmesh baked again once the chosen level's content is on: its walls are obstacles.

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "game/sniper/LevelNavMesh.h"

namespace sniper_test {
namespace {

using engine::GameObject;
using engine::Vector3;

TEST(LevelNavMeshTest, TheChosenLevelsWallsBlockPathsAfterTheFirstFrame) {
    engine::Runtime rt;
    engine::NavSystem* nav = rt.AddSubsystem(std::make_unique<engine::NavSystem>());
    rt.NewEmptyScene();
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
    GameObject* level = GameObject::Create("Level");
    GameObject* wall = GameObject::Create("Wall", level->transform());
    wall->transform()->SetPosition({0, 1, 0});
    wall->AddComponent<engine::BoxCollider>()->size = {1, 2, 16};
    level->SetActive(false);
    GameObject::Create("Rules")->AddComponent<triad::LevelNavMesh>();

    auto across = [&] {
        float length = 0;
        EXPECT_TRUE(nav->navMesh() && nav->navMesh()->PathLength({-5, 0, 0}, {5, 0, 0}, length));
        return length;
    };
    ASSERT_TRUE(nav->Bake(rt.activeScene()));  // as at scene ready: the level is still off
    EXPECT_NEAR(across(), 10, 0.5f) << "straight through where the wall will be";

    level->SetActive(true);  // the level set-up's first frame
    rt.Frame();
    EXPECT_GT(across(), 19) << "around the wall";
}

}  // namespace
}  // namespace sniper_test
