#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

const nlohmann::json kController = R"({
  "parameters": {"Shoot": false, "Speed": 0, "Fire": "trigger"},
  "defaultState": "Idle",
  "states": {
    "Idle": {"pose": {"RightArm": {"rotation": [0, 0, 0]}}},
    "Shoot": {"pose": {"RightArm": {"rotation": [-90, 0, 0]}}},
    "Walk": {"motion": [{"bone": "LeftLeg", "axis": [1, 0, 0], "amplitude": 30, "frequency": 1}]},
    "Recoil": {"pose": {"RightArm": {"rotation": [-45, 0, 0]}}}
  },
  "transitions": [
    {"from": "Idle", "to": "Shoot", "when": {"Shoot": true}, "duration": 0.5},
    {"from": "Shoot", "to": "Idle", "when": {"Shoot": false}},
    {"from": "Idle", "to": "Walk", "when": {"Speed": {"greater": 0.1}}},
    {"from": "Any", "to": "Recoil", "when": {"Fire": true}},
    {"from": "Recoil", "to": "Idle", "after": 0.25}
  ]})"_json;

/// Pins the hands like the game's IK component: all four goals on, or only the right hand off.
class Pinner : public Behaviour {
    TRIAD_COMPONENT(Pinner, Behaviour)
public:
    bool ikActive = true;
    int passes = 0;
    Vector3 target{0, 0, 1};
    void OnIkPass(int layer) override {
        ++passes;
        auto* a = Get<Animator>();
        if (!ikActive) {
            a->SetIKPositionWeight(IkGoal::RightHand, 0);
            a->SetIKRotationWeight(IkGoal::RightHand, 0);
            return;
        }
        for (IkGoal g : {IkGoal::LeftFoot, IkGoal::RightFoot, IkGoal::LeftHand, IkGoal::RightHand}) {
            a->SetIKPositionWeight(g, 1);
            a->SetIKRotationWeight(g, 1);
        }
        a->SetIKPosition(IkGoal::LeftHand, target);
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.AddSubsystem(std::make_unique<AnimationSystem>());
        rt.NewEmptyScene();
        controller = Assets::Add(typeid(AnimatorController), "test_soldier", AnimatorController::FromJson(kController, "test.json"));
        soldier = SceneObject::Create("Soldier");
        SceneObject* body = SceneObject::Create("Body", soldier->transform());
        arm = SceneObject::Create("RightArm", body->transform())->transform();
        leftArm = SceneObject::Create("LeftArm", body->transform())->transform();
        leftArm->SetLocalPosition({-0.3f, 0, 0});
        leg = SceneObject::Create("LeftLeg", soldier->transform())->transform();
        anim = soldier->Add<Animator>();
        anim->controller = static_cast<AnimatorController*>(controller);
    }
    float armPitch() const { return math::Angle(arm->localRotation(), math::identity); }

    Runtime rt;
    Object* controller = nullptr;
    SceneObject* soldier = nullptr;
    Transform *arm = nullptr, *leftArm = nullptr, *leg = nullptr;
    Animator* anim = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, FlagsDriveTransitionsAndBlendThePose) {
    rt.Frame();
    EXPECT_TRUE(anim->CurrentState(0).IsName("Idle"));
    anim->SetBool("Shoot", true);
    rt.Frame();
    EXPECT_TRUE(anim->CurrentState(0).IsName("Shoot"));
    EXPECT_TRUE(anim->IsInTransition(0));
    rt.RunFrames(15);  // 0.25 s into a 0.5 s blend (the frame that enters it does not count)
    EXPECT_NEAR(armPitch(), 45, 1);
    rt.RunFrames(30);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_NEAR(armPitch(), 90, 0.1);

    anim->SetBool("Shoot", false);
    rt.Frame();
    EXPECT_TRUE(anim->CurrentState(0).IsName("Idle"));
    EXPECT_NEAR(armPitch(), 0, 0.1);  // no duration: at once

    anim->SetFloat("Speed", 0.5f);
    rt.RunFrames(16);  // a quarter cycle of the leg swing
    EXPECT_TRUE(anim->CurrentState(0).IsName("Walk"));
    EXPECT_NEAR(math::Angle(leg->localRotation(), math::identity), 30, 1);
}

TEST_F(AnimatorTest, TriggersAreConsumedAndExitTimesWait) {
    rt.Frame();
    anim->SetTrigger("Fire");
    rt.Frame();
    EXPECT_TRUE(anim->CurrentState(0).IsName("Recoil"));
    rt.RunFrames(14);
    EXPECT_TRUE(anim->CurrentState(0).IsName("Recoil"));
    rt.Frame();  // 0.25 s in the state
    EXPECT_TRUE(anim->CurrentState(0).IsName("Idle"));
    rt.RunFrames(5);  // the trigger was used up: no re-entry
    EXPECT_TRUE(anim->CurrentState(0).IsName("Idle"));
}

TEST_F(AnimatorTest, PlaySwitchesByNameAndUnknownNamesAreLoggedOnce) {
    anim->Play("Shoot");
    EXPECT_TRUE(anim->CurrentState(0).IsName("Shoot"));
    Log::Capture cap;
    anim->Play("Dance");
    anim->Play("Dance");
    anim->SetBool("Jump", true);
    EXPECT_TRUE(anim->CurrentState(0).IsName("Shoot"));
    EXPECT_EQ(cap.errors.size(), 2u);
    EXPECT_TRUE(cap.Contains("\"Dance\" could not be found"));
    EXPECT_TRUE(cap.Contains("\"Jump\" does not exist"));
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPoseAndGetsNoIKPass) {
    auto* pin = soldier->Add<Pinner>();
    anim->SetBool("Shoot", true);
    rt.Frame();
    EXPECT_EQ(pin->passes, 1);
    anim->SetEnabled(false);
    anim->SetBool("Shoot", false);
    rt.RunFrames(5);
    EXPECT_EQ(pin->passes, 1);
    EXPECT_TRUE(anim->CurrentState(0).IsName("Shoot"));
    anim->SetEnabled(true);
    rt.Frame();
    EXPECT_TRUE(anim->CurrentState(0).IsName("Idle"));
    EXPECT_EQ(pin->passes, 2);
}

TEST_F(AnimatorTest, IKWeightsKeepTheirValuesBetweenPasses) {
    auto* pin = soldier->Add<Pinner>();
    pin->target = leftArm->position() + Vector3(0, 0, 1);  // straight ahead of the shoulder
    rt.Frame();
    // The left arm (hanging along -Y) now points forward at the goal.
    EXPECT_LT(math::Angle(leftArm->rotation() * Vector3(0, -1, 0), Vector3(0, 0, 1)), 0.5f);

    pin->ikActive = false;
    rt.RunFrames(3);
    EXPECT_EQ(anim->GetIKPositionWeight(IkGoal::RightHand), 0.f);
    EXPECT_EQ(anim->GetIKRotationWeight(IkGoal::RightHand), 0.f);
    for (IkGoal g : {IkGoal::LeftHand, IkGoal::LeftFoot, IkGoal::RightFoot}) {
        EXPECT_EQ(anim->GetIKPositionWeight(g), 1.f);
        EXPECT_EQ(anim->GetIKRotationWeight(g), 1.f);
    }
    EXPECT_EQ(anim->GetIKPosition(IkGoal::LeftHand), pin->target);
    EXPECT_LT(math::Angle(leftArm->rotation() * Vector3(0, -1, 0), Vector3(0, 0, 1)), 0.5f);
}

// Two walking soldiers, one near the origin and one 100 m off: a view that sees only the first
// leaves the other's drawn-only leg unposed but its arm (not drawn-only) posed and its state
// machine running; once seen, its pose is at once that of a soldier never left out.
TEST(AnimatorCulling, UnseenObjectsKeepStateAndRegainTheirPoseWhenSeen) {
    bool wide = false;  // the view takes in the whole map, not the origin's 2 m alone
    PoseCulling culling;
    culling.views = [&] {
        PoseCulling::View v;
        v.viewProjection = glm::scale(Matrix4(1), Vector3(wide ? 0.001f : 0.5f));
        v.position = {0, 500, 0};
        return std::vector<PoseCulling::View>{v};
    };
    culling.drawnOnly = [](const Transform& bone) { return bone.sceneObject()->name() == "LeftLeg"; };
    culling.nearby = 1;
    Runtime rt;
    rt.AddSubsystem(std::make_unique<AnimationSystem>(std::move(culling)));
    rt.NewEmptyScene();
    Object* controller =
        Assets::Add(typeid(AnimatorController), "test_culled", AnimatorController::FromJson(kController, "test.json"));
    struct Soldier {
        Animator* anim;
        Transform *leg, *arm;
    };
    auto make = [&](const char* name, Vector3 at) {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetPosition(at);
        Transform* arm = SceneObject::Create("RightArm", go->transform())->transform();
        Transform* leg = SceneObject::Create("LeftLeg", go->transform())->transform();
        auto* a = go->Add<Animator>();
        a->controller = static_cast<AnimatorController*>(controller);
        return Soldier{a, leg, arm};
    };
    Soldier seen = make("Seen", {0, 0, 0}), far = make("Far", {100, 0, 0});
    rt.Frame();
    for (const Soldier& s : {seen, far}) s.anim->SetBool("Shoot", true);
    rt.RunFrames(40);
    EXPECT_NEAR(math::Angle(far.arm->localRotation(), math::identity), 90, 0.1);  // posed all the same
    for (const Soldier& s : {seen, far}) {
        s.anim->SetBool("Shoot", false);
        s.anim->SetFloat("Speed", 0.5f);
    }
    rt.RunFrames(17);  // into Idle, then Walk and a quarter cycle of its leg swing
    EXPECT_TRUE(far.anim->CurrentState(0).IsName("Walk"));
    EXPECT_EQ(far.anim->CurrentState(0).normalizedTime, seen.anim->CurrentState(0).normalizedTime);
    EXPECT_NEAR(math::Angle(seen.leg->localRotation(), math::identity), 30, 1);
    EXPECT_EQ(far.leg->localRotation(), math::identity);  // left out

    wide = true;
    rt.Frame();
    EXPECT_EQ(far.leg->localRotation(), seen.leg->localRotation());
}

TEST(AnimatorController, BadDataNamesFileAndPath) {
    struct Case {
        const char* json;
        const char* path;
        const char* fragment;
    } cases[] = {
        {R"({"states": {}})", "states", "expected an object of states"},
        {R"({"states": {"A": {}, "B": {}}})", "defaultState", "required"},
        {R"({"defaultState": "C", "states": {"A": {}}})", "defaultState", "no state \"C\""},
        {R"({"states": {"A": {"pose": {"Arm": {"rotation": [1, 2]}}}}})", "states.A.pose.Arm.rotation", "[x, y, z]"},
        {R"({"states": {"A": {"pose": {"Arm": {"twist": 1}}}}})", "states.A.pose.Arm.twist", "unknown key \"twist\""},
        {R"({"states": {"A": {"motion": [{"bone": "Leg", "channel": "colour"}]}}})", "states.A.motion[0].channel", "one of position, rotation, scale"},
        {R"({"states": {"A": {"length": 0}}})", "states.A.length", "above 0"},
        {R"({"parameters": {"P": "maybe"}, "states": {"A": {}}})", "parameters.P", "\"trigger\""},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "B"}]})", "transitions[0].to", "no state \"B\""},
        {R"({"states": {"A": {}}, "transitions": [{"to": "A", "when": {"Q": true}}]})", "transitions[0].when.Q", "no parameter"},
        {R"({"parameters": {"P": false}, "states": {"A": {}}, "transitions": [{"to": "A", "when": {"P": 1}}]})",
         "transitions[0].when.P", "true or false"},
        {R"({"parameters": {"S": 0}, "states": {"A": {}}, "transitions": [{"to": "A", "when": {"S": {"above": 1}}}]})",
         "transitions[0].when.S.above", "unknown key \"above\""},
        {R"({"states": {"A": {}}, "layers": 2})", "layers", "unknown key \"layers\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            AnimatorController::FromJson(nlohmann::json::parse(c.json), "bad.json");
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "bad.json");
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(AnimatorController, ShippedControllersLoadWithTheNamesTheGameUses) {
    RegisterAnimAssets(TRIAD_CONTENT_DIR);
    struct Need {
        const char* controller;
        std::vector<const char*> states, flags;
    } needs[] = {
        {"soldier", {"Idle", "Walk", "WalkShoot", "StandShoot", "Sit", "Stand", "Shoot", "MyGernadeThrow", "Dead"}, {"Shoot", "Sit", "Stand"}},
        {"player", {"Idle", "Walk", "MyGernadeThrow"}, {}},
        {"friend_soldier", {"Sit", "Stand", "Shoot"}, {"Sit", "Stand", "Shoot"}},
        {"guard_soldier", {"Idle", "Shoot"}, {"Shoot"}},
        {"walker", {}, {"right_move"}},
        {"sniper", {"WalkShoot", "StandShoot", "Walk", "Idle"}, {}},
        {"tank", {"Idle", "Fire"}, {}},
        {"pulse", {"Pulse"}, {}},
        {"popup", {"Shown"}, {}},
    };
    for (const Need& n : needs) {
        SCOPED_TRACE(n.controller);
        auto* c = Assets::Find<AnimatorController>(n.controller);
        ASSERT_NE(c, nullptr);
        for (const char* s : n.states) EXPECT_GE(c->FindState(s), 0) << s;
        for (const char* f : n.flags) EXPECT_GE(c->FindParam(f), 0) << f;
    }
}
