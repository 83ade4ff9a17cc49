// Objects standing inside a trigger when a scene starts: in every shipped scene and every level,
// with each tutorial done and not, a body placed inside each trigger (those of the level content
// the first frame switches on too) is reported to it on the first physics steps, before or while
// the level's components take their first frame. None of that may crash or end in a bug line
// (the log watch fails the test on one).

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "ShippedScene.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Collider;
using engine::SceneObject;
using engine::Vector3;

// The middle of a trigger's shape in the world.
Vector3 Middle(const Collider& c) {
    const engine::Transform& t = *c.transform();
    if (auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) return t.TransformPoint(box->center);
    if (auto* sphere = dynamic_cast<const engine::SphereCollider*>(&c)) return t.TransformPoint(sphere->center);
    if (auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&c)) return t.TransformPoint(capsule->center);
    return t.position();
}

// (scene, mode, progress values).
using Start = std::tuple<std::string, int, test_support::PrefValues>;

std::vector<Start> Starts() {
    std::vector<Start> out = {{"0_MainMenu", 1, {}}, {"1_ModeSelection", 1, {}}, {"2_LevelSelection", 1, {}}};
    for (int level = 1; level <= 5; ++level) {
        out.push_back({"SniperMode", 1, {{"SniperLevel", 5}, {"SniperlevelConditions", level}}});
        out.push_back({"InfantoryMode", 2, {{"InfantoryLevel", 5}, {"InfantorylevelConditions", level}}});
        for (int tutorial : {0, 1})
            out.push_back(
                {"TankMode", 3, {{"TankLevel", 5}, {"TanklevelConditions", level}, {"TankTutorial", tutorial}}});
    }
    return out;
}

class TriggersAtLoadTest : public ::testing::TestWithParam<Start> {
protected:
    void SetUp() override {
        const auto& [scene, mode, prefs] = GetParam();
        rt = test_support::LoadShippedScene(scene, mode, prefs, true);
    }
    void TearDown() override { test_support::EndShippedScene(rt); }
    std::unique_ptr<engine::Runtime> rt;
};

TEST_P(TriggersAtLoadTest, ABodyInsideEveryTriggerAtLoadIsHandled) {
    std::vector<Vector3> inside;
    for (SceneObject* root : engine::Scenes::Active().roots())
        for (Collider* c : root->AllInChildren<Collider>(true)) {
            if (c->isTrigger) inside.push_back(Middle(*c));
        }
    if (std::get<0>(GetParam()).ends_with("Mode")) {
        ASSERT_FALSE(inside.empty()) << "a gameplay scene without triggers";
    }
    // A small moving body (an enemy tank, a soldier, a grenade) at the middle of each.
    for (std::size_t i = 0; i < inside.size(); ++i) {
        SceneObject* probe = SceneObject::Create("Probe" + std::to_string(i));
        probe->transform()->SetPosition(inside[i]);
        probe->Add<engine::SphereCollider>()->radius = 0.25f;
        probe->Add<engine::Rigidbody>()->isKinematic = true;
    }
    // A first frame long enough for a physics step (a 30 Hz frame; a scene switched to from
    // another carries its part-step over), then two seconds of play.
    rt->Frame(1.0 / 30);
    rt->RunFor(2);
    EXPECT_GT(rt->frameCount(), 100);
}

std::string StartName(const ::testing::TestParamInfo<Start>& info) {
    std::string name = std::get<0>(info.param);
    for (const auto& [key, value] : std::get<2>(info.param))
        if (key.find("levelConditions") != std::string::npos || key == "TankTutorial")
            name += "_" + key + std::to_string(value);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryShippedScene, TriggersAtLoadTest, ::testing::ValuesIn(Starts()), StartName);

}  // namespace
