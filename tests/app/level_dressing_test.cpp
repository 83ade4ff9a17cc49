// The dressing of the shipped levels keeps to play: every solid box looks as big as what it stops
// (no invisible wall, no look a shot passes through), and the scattered props are only looks (no
// collider) that stand clear of the lines between the player's start and the enemy soldiers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ShippedScene.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshView.h"

namespace {

using engine::BoxCollider;
using engine::MeshView;
using engine::SceneObject;
using engine::Vector3;

// (mode, scene, level-number key, level).
using Dressed = std::tuple<int, std::string, std::string, int>;

class LevelDressingTest : public ::testing::TestWithParam<Dressed> {
protected:
    void SetUp() override {
        const auto& [mode, scene, key, level] = GetParam();
        engine::Random::InitState(0);
        rt = test_support::LoadShippedScene(scene, mode, {{key, level}, {"TankTutorial", 1}, {"TankLevel", 5}});
        rt->RunFrames(1);
        this->level = SceneObject::FindByPath("/Level" + std::to_string(level));
    }
    void TearDown() override { test_support::EndShippedScene(rt); }
    std::unique_ptr<engine::Runtime> rt;
    SceneObject* level = nullptr;
};

// The model of a solid: on the collider's own object, or on its child "Model".
const MeshView* LookOf(const BoxCollider* box, engine::Matrix4& toBox) {
    toBox = engine::Matrix4(1);
    if (const auto* view = box->sceneObject()->Get<MeshView>()) return view;
    for (engine::Transform* child : box->transform()->children())
        if (child->sceneObject()->name() == "Model")
            if (const auto* view = child->sceneObject()->Get<MeshView>()) {
                toBox = glm::inverse(box->transform()->localToWorldMatrix()) * child->localToWorldMatrix();
                return view;
            }
    return nullptr;
}

TEST_P(LevelDressingTest, EverySolidLooksAsBigAsWhatItStops) {
    ASSERT_TRUE(level && level->ownActive());
    int checked = 0;
    for (BoxCollider* box : level->AllInChildren<BoxCollider>(true)) {
        if (box->isTrigger || box->FindInParents<engine::Rigidbody>()) continue;
        engine::Matrix4 toBox;
        const MeshView* view = LookOf(box, toBox);
        if (!view || !view->model()) continue;
        SCOPED_TRACE(box->sceneObject()->Path() + " (" + view->mesh.name + ")");
        // Bounds in the box's space, of the whole look and of what stays at any distance (the
        // body, roof and openings; not the rubble and trims a far building sheds).
        Vector3 lo(1e9f), hi(-1e9f), bodyLo(1e9f), bodyHi(-1e9f);
        for (const engine::ModelPart& part : view->model()->parts) {
            const engine::MeshData& mesh = engine::PrimitiveMesh(part.primitive);
            for (int i = 0; i < 8; ++i) {
                Vector3 c{i & 1 ? mesh.boundsMax.x : mesh.boundsMin.x, i & 2 ? mesh.boundsMax.y : mesh.boundsMin.y,
                          i & 4 ? mesh.boundsMax.z : mesh.boundsMin.z};
                Vector3 p = Vector3(toBox * part.local * engine::Vector4(c, 1));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
                if (part.minPixels > 0) continue;
                bodyLo = glm::min(bodyLo, p);
                bodyHi = glm::max(bodyHi, p);
            }
        }
        const Vector3 boxLo = box->center - box->size * 0.5f, boxHi = box->center + box->size * 0.5f;
        // Covers the box: whatever stops a shot is drawn.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(lo[axis], boxLo[axis] + 0.15f) << "axis " << axis;
            EXPECT_GE(hi[axis], boxHi[axis] - 0.15f) << "axis " << axis;
        }
        // A building, wall or rock: its body no wider than its box, but for eaves and steps.
        if (std::min(box->size.x, box->size.z) >= 0.45f && std::max(box->size.x, box->size.z) >= 2.f) {
            EXPECT_GE(bodyLo.x, boxLo.x - 1.f);
            EXPECT_GE(bodyLo.z, boxLo.z - 1.f);
            EXPECT_LE(bodyHi.x, boxHi.x + 1.f);
            EXPECT_LE(bodyHi.z, boxHi.z + 1.f);
        }
        ++checked;
    }
    EXPECT_GT(checked, 3);
}

float SegmentDistance(Vector3 p, Vector3 a, Vector3 b) {
    p.y = a.y = b.y = 0;
    const Vector3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.f, 1.f);
    return glm::length(p - (a + ab * t));
}

TEST_P(LevelDressingTest, PropsAreLooksThatStandClearOfTheLinesOfFire) {
    ASSERT_TRUE(level && level->ownActive());
    SceneObject* props = SceneObject::FindByPath(level->Path() + "/Props");
    ASSERT_NE(props, nullptr);
    SceneObject* start = SceneObject::FindByPath(level->Path() + "/Start");
    ASSERT_NE(start, nullptr);
    // Where the enemies start: soldiers' bodies, tanks and turrets.
    std::vector<Vector3> enemies;
    for (engine::Collider* c : level->AllInChildren<engine::Collider>(true)) {
        const std::string path = c->sceneObject()->Path();
        if (path.find("/Props/") != std::string::npos) continue;
        for (const char* mark : {"/Enemies/", "Turret", "Tank", "Guard"})
            if (path.find(mark) != std::string::npos) {
                enemies.push_back(c->transform()->position());
                break;
            }
    }
    if (SceneObject* spawns = SceneObject::FindByPath(level->Path() + "/SpawnPoints"))
        for (engine::Transform* t : spawns->transform()->children()) enemies.push_back(t->position());
    int tall = 0;
    for (engine::Transform* t : props->transform()->children()) {
        SceneObject* prop = t->sceneObject();
        SCOPED_TRACE(prop->Path());
        EXPECT_TRUE(prop->AllInChildren<engine::Collider>(true).empty()) << "a prop must not stop shots or routes";
        const auto* view = prop->Get<MeshView>();
        ASSERT_TRUE(view && view->model());
        const float height = (view->model()->boundsMax.y - view->model()->boundsMin.y) * t->lossyScale().y;
        if (height < 1.f) continue;
        ++tall;
        for (const Vector3& e : enemies)
            EXPECT_GT(SegmentDistance(t->position(), start->transform()->position(), e), 4.f)
                << "hides the way to (" << e.x << ", " << e.z << ")";
    }
    EXPECT_GT(props->transform()->children().size(), 10u) << "each level is dressed";
    EXPECT_GT(tall, 0);
}

std::vector<Dressed> AllLevels() {
    std::vector<Dressed> out;
    for (int level = 1; level <= 5; ++level) {
        out.emplace_back(1, "SniperMode", "SniperlevelConditions", level);
        out.emplace_back(2, "InfantoryMode", "InfantorylevelConditions", level);
        out.emplace_back(3, "TankMode", "TanklevelConditions", level);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelDressingTest, ::testing::ValuesIn(AllLevels()),
                         [](const auto& p) { return std::get<1>(p.param) + std::to_string(std::get<3>(p.param)); });

}  // namespace
