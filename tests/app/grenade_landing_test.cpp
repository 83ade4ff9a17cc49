// Thrown grenades in the shipped infantry levels: from several places and in several directions,
// a grenade thrown with the grenade button lands on what it meets (the ground plane, a roof, a
// wall's foot) and goes off there, within half a metre of that surface, hurting a soldier who
// stands beside the point. A small fast body once passed through the ground between two physics
// steps and went off metres below it, out of everyone's reach.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShippedScene.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/flow/GameManager.h"
#include "game/levels/Game_Controller.h"
#include "game/levels/Grenades.h"
#include "packages/shooter/Character.h"
#include "packages/shooter/Health.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

class GrenadeLandingTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        rt = test_support::LoadShippedScene("InfantoryMode", 2,
                                            {{"InfantoryLevel", 5}, {"InfantorylevelConditions", GetParam()}});
        rt->RunFrames(2);
    }
    void TearDown() override { test_support::EndShippedScene(rt); }

    // Nothing solid but the player's own body within a soldier's reach of the spot.
    bool Open(const Vector3& at, SceneObject* player) const {
        for (engine::Collider* c : engine::Physics::OverlapSphere(at + Vector3(0, 1, 0), 0.8f)) {
            if (c->isTrigger || c->transform()->root() == player->transform()) continue;
            return false;
        }
        return true;
    }

    std::unique_ptr<engine::Runtime> rt;
};

TEST_P(GrenadeLandingTest, ThrownGrenadesGoOffOnTheSurfaceTheyMeetAndHurtASoldierThere) {
    const int level = GetParam();
    triad::Game_Controller& gc = *triad::Game_Controller::Static;
    SceneObject* player = gc.player.get();
    ASSERT_TRUE(player);
    player->Get<shooter::Health>()->invincible = true;  // the level's soldiers shoot back
    auto* rules = SceneObject::FindByPath("/InfantoryRules");
    ASSERT_TRUE(rules);
    auto* thrower = rules->Get<triad::MyGernadeThrower>();
    ASSERT_TRUE(thrower);
    shooter::CameraHandler* view = nullptr;
    for (SceneObject* root : engine::Scenes::Active().roots())
        if (!view) view = root->FindInChildren<shooter::CameraHandler>();
    ASSERT_TRUE(view);
    // A soldier of the level to stand beside each landing point.
    SceneObject* levelRoot = SceneObject::FindByPath("/Level" + std::to_string(level));
    ASSERT_TRUE(levelRoot);
    auto soldiers = levelRoot->AllInChildren<shooter::Health>();
    ASSERT_FALSE(soldiers.empty()) << "no soldier in level " << level;
    SceneObject* soldier = soldiers.front()->sceneObject();

    engine::Transform& start = *gc.levelPositions[level - 1]->transform();
    int throws = 0;
    for (Vector3 offset : {Vector3(0, 0, 0), Vector3(-6, 0, 8), Vector3(6, 0, 14), Vector3(0, 0, -8)}) {
        Vector3 place = start.TransformPoint(offset);
        place.y = start.position().y;
        if (!Open(place, player)) continue;
        for (float heading : {0.f, 70.f, 160.f, 250.f}) {
            SCOPED_TRACE("from (" + std::to_string(place.x) + ", " + std::to_string(place.z) + ") heading " +
                         std::to_string(heading));
            // The player faces the view's heading.
            player->transform()->SetPosition(place);
            view->yaw = start.eulerAngles().y + heading;
            triad::GameManager::Instance().gernade = 3;
            rt->RunFor(1.2);  // the button's lock after the last throw
            thrower->GernadeKeyDown();
            rt->Frame();
            thrower->GernadeKeyUp();
            // The grenade leaves the hand 0.3 s after the release.
            engine::Ref<triad::ApplyThrowForce> grenade;
            for (int f = 0; f < 40 && !grenade; ++f) {
                rt->Frame();
                for (SceneObject* root : engine::Scenes::Active().roots())
                    if (auto* g = root->Get<triad::ApplyThrowForce>(); g && !g->lit()) grenade = g;
            }
            ASSERT_TRUE(grenade) << "no grenade thrown";
            // Its fuse lights at the first contact; a soldier steps up beside that point.
            for (int f = 0; f < 600 && grenade && !grenade->lit(); ++f) rt->Frame();
            ASSERT_TRUE(grenade);
            Vector3 lit = grenade->transform()->position();
            Vector3 side = glm::normalize(glm::cross(lit - place + Vector3(0, 0, 1e-3f), Vector3(0, 1, 0)));
            SceneObject* target =
                SceneObject::Spawn(soldier, lit + side * 1.5f - Vector3(0, 0.05f, 0), engine::math::identity);
            target->Activate(true);
            engine::Ref<shooter::Health> health = target->Get<shooter::Health>();
            ASSERT_TRUE(health);
            health->currentHealth = health->maxHealth;
            Vector3 blast = lit;
            for (int f = 0; f < 120 && grenade; ++f) {
                blast = grenade->transform()->position();
                rt->Frame();
            }
            ASSERT_FALSE(grenade) << "it never went off";
            rt->RunFrames(2);  // the explosion deals its damage on its first frame
            ++throws;
            // Within half a metre above a surface: a ray from just above the blast meets one.
            bool surface = false;
            for (engine::RayHit& h : engine::Physics::CastRayAll(blast + Vector3(0, 0.5f, 0), Vector3(0, -1, 0), 1.0f))
                if (h.collider->transform()->root() != target->transform() &&
                    h.collider->transform()->root() != player->transform())
                    surface = true;
            EXPECT_TRUE(surface) << "went off at (" << blast.x << ", " << blast.y << ", " << blast.z << "), lit at ("
                                 << lit.x << ", " << lit.y << ", " << lit.z << ")";
            EXPECT_TRUE(!health || health->currentHealth < health->maxHealth) << "the soldier beside it was not hurt";
            SceneObject::Destroy(target);
        }
    }
    EXPECT_GE(throws, 8) << "too few open places to throw from";
}

INSTANTIATE_TEST_SUITE_P(EveryInfantryLevel, GrenadeLandingTest, ::testing::Range(1, 6));

}  // namespace
