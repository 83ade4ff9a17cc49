/*
 * Checks the animation code by building small scenes, stepping a Runtime frame by frame and
 * reading back the current state and the bones' transforms. Some tests drive an Animator through
 * flags, triggers, Play and IK goals; others load controllers from JSON and check inheritance and
 * the file and path named in each error. The rest cover clips, the two-bone solver, the hand grip
 * and the culling of poses that are out of view. Time is counted in frames of 1/60 s, so an
 * expected angle follows from the frame count and the figures in the JSON. A change made between
 * frames, such as setting a flag, shows in the state or pose after the next frame, whereas Play
 * switches the state at once.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// The arm poses differ from Idle by plain turns about X, so one angle tells how far a blend has
// come: 0 for Idle, 45 for Recoil, 90 for Shoot. A transition without "duration" switches at once,
// one with "after" waits for that time in the state, and "Any" applies whatever the current state
// is.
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
    // Counts the calls to OnIkPass. With a one-layer controller that is one call for each frame in
    // which the animator runs, which lets a test tell whether a frame had a pass.
    int passes = 0;
    Vector3 target{0, 0, 1};
    void OnIkPass(int layer) override {
        ++passes;
        auto* a = Get<Animator>();
        // This branch writes the right hand's weights and nothing else, so what the other three
        // goals report afterwards are values left over from earlier passes.
        if (!ikActive) {
            a->SetIKPositionWeight(IkGoal::RightHand, 0);
            a->SetIKRotationWeight(IkGoal::RightHand, 0);
            return;
        }
        for (IkGoal g : {IkGoal::LeftFoot, IkGoal::RightFoot, IkGoal::LeftHand, IkGoal::RightHand}) {
            a->SetIKPositionWeight(g, 1);
            a->SetIKRotationWeight(g, 1);
        }
        // The left hand is the one goal given a position, so the left arm is the bone whose aim
        // the tests can predict.
        a->SetIKPosition(IkGoal::LeftHand, target);
    }
};

// Gives each test a fresh runtime and one soldier whose bones carry the names used in kController,
// because poses and motions find their bones by name. The raw pointers refer to scene objects and
// assets that the fixture never deletes.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.AddSubsystem(std::make_unique<AnimationSystem>());
        rt.NewEmptyScene();
        controller = Assets::Add(typeid(AnimatorController), "test_soldier",
                                 AnimatorController::FromJson(kController, "test.json"));
        soldier = SceneObject::Create("Soldier");
        SceneObject* body = SceneObject::Create("Body", soldier->transform());
        arm = SceneObject::Create("RightArm", body->transform())->transform();
        leftArm = SceneObject::Create("LeftArm", body->transform())->transform();
        // Sets the shoulder off centre, so a goal placed relative to the bone differs from one
        // placed relative to the soldier's origin.
        leftArm->SetLocalPosition({-0.3f, 0, 0});
        leg = SceneObject::Create("LeftLeg", soldier->transform())->transform();
        anim = soldier->Add<Animator>();
        anim->controller = static_cast<AnimatorController*>(controller);
    }
    // The angle from the unrotated pose in degrees, without a sign: a pose of -90 about X reads as
    // 90.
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
    // Half of the blend from 0 to 90 degrees gives 45. The 30 frames after that bring the total to
    // 0.75 s, well past the 0.5 s blend, so the arm rests at the full 90.
    rt.RunFrames(15);  // 0.25 s into a 0.5 s blend (the frame that enters it does not count)
    EXPECT_NEAR(armPitch(), 45, 1);
    rt.RunFrames(30);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_NEAR(armPitch(), 90, 0.1);

    anim->SetBool("Shoot", false);
    rt.Frame();
    EXPECT_TRUE(anim->CurrentState(0).IsName("Idle"));
    EXPECT_NEAR(armPitch(), 0, 0.1);  // no duration: at once

    // The speed of 0.5 exceeds the limit of 0.1, so the first frame enters Walk and the other 15
    // play 0.25 s of it. At one cycle per second that is the peak of the swing, where the angle
    // equals the amplitude of 30.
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
    // The state was entered on the frame before, so these 14 frames amount to about 0.233 s, just
    // short of the 0.25 s that Recoil waits. The single frame after them reaches it.
    rt.RunFrames(14);
    EXPECT_TRUE(anim->CurrentState(0).IsName("Recoil"));
    rt.Frame();  // 0.25 s in the state
    EXPECT_TRUE(anim->CurrentState(0).IsName("Idle"));
    // Recoil can be entered from any state, so a trigger that stayed set would throw the soldier
    // straight back into it from Idle.
    rt.RunFrames(5);  // the trigger was used up: no re-entry
    EXPECT_TRUE(anim->CurrentState(0).IsName("Idle"));
}

TEST_F(AnimatorTest, PlaySwitchesByNameAndUnknownNamesAreLoggedOnce) {
    // No frame has run yet: Play takes effect by itself, and CurrentState reports the new state as
    // soon as it returns.
    anim->Play("Shoot");
    EXPECT_TRUE(anim->CurrentState(0).IsName("Shoot"));
    // Opened after the valid Play, so it collects just the messages of the calls below.
    Log::Capture cap;
    anim->Play("Dance");
    anim->Play("Dance");
    anim->SetBool("Jump", true);
    EXPECT_TRUE(anim->CurrentState(0).IsName("Shoot"));
    // One error for "Dance", although it is played twice, and one for "Jump". The failed calls
    // leave the state at Shoot.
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
    // The flag is stored while the animator is disabled, but no transition is evaluated. The
    // change back to Idle therefore waits for the first frame after it is enabled again, and
    // happens within that frame because the transition has no duration.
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
    // The target is measured from the bone itself, since the shoulder sits 0.3 to the side. This
    // rig has no left forearm, so the solver can only aim the single bone at the goal, and the
    // direction it should take is exactly +Z.
    pin->target = leftArm->position() + Vector3(0, 0, 1);  // straight ahead of the shoulder
    rt.Frame();
    // The left arm (hanging along -Y) now points forward at the goal.
    EXPECT_LT(math::Angle(leftArm->rotation() * Vector3(0, -1, 0), Vector3(0, 0, 1)), 0.5f);

    // From here the component touches the right hand only. The other weights must still read 1
    // after three more passes, which fails if the animator clears its goals between frames.
    pin->ikActive = false;
    rt.RunFrames(3);
    EXPECT_EQ(anim->GetIKPositionWeight(IkGoal::RightHand), 0.f);
    EXPECT_EQ(anim->GetIKRotationWeight(IkGoal::RightHand), 0.f);
    for (IkGoal g : {IkGoal::LeftHand, IkGoal::LeftFoot, IkGoal::RightFoot}) {
        EXPECT_EQ(anim->GetIKPositionWeight(g), 1.f);
        EXPECT_EQ(anim->GetIKRotationWeight(g), 1.f);
    }
    // The goal's position persists as well: it was last set before ikActive was cleared, and the
    // arm still points at it.
    EXPECT_EQ(anim->GetIKPosition(IkGoal::LeftHand), pin->target);
    EXPECT_LT(math::Angle(leftArm->rotation() * Vector3(0, -1, 0), Vector3(0, 0, 1)), 0.5f);
}

// Each document holds one fault, and the loader must throw a DataError that names the file it was
// given, the place in the document and a telling part of the reason. Two states without a default
// are refused, while the one-state documents leave "defaultState" out and are still reported for
// their own fault.
TEST(AnimatorController, BadDataNamesFileAndPath) {
    struct Case {
        const char* json;
        // Keys joined by dots, with array positions counted from 0 in brackets. Where two entries
        // conflict, the later one is named: of two keys both at 0.5, the error points to
        // keys[1].at.
        const char* path;
        const char* fragment;
    } cases[] = {
        {R"({"states": {}})", "states", "expected an object of states"},
        {R"({"states": {"A": {}, "B": {}}})", "defaultState", "required"},
        {R"({"defaultState": "C", "states": {"A": {}}})", "defaultState", "no state \"C\""},
        {R"({"states": {"A": {"pose": {"Arm": {"rotation": [1, 2]}}}}})", "states.A.pose.Arm.rotation", "[x, y, z]"},
        {R"({"states": {"A": {"pose": {"Arm": {"twist": 1}}}}})", "states.A.pose.Arm.twist", "unknown key \"twist\""},
        {R"({"states": {"A": {"motion": [{"bone": "Leg", "channel": "colour"}]}}})", "states.A.motion[0].channel",
         "one of position, rotation, scale"},
        {R"({"states": {"A": {"length": 0}}})", "states.A.length", "above 0"},
        {R"({"parameters": {"P": "maybe"}, "states": {"A": {}}})", "parameters.P", "\"trigger\""},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "B"}]})", "transitions[0].to", "no state \"B\""},
        {R"({"states": {"A": {}}, "transitions": [{"to": "A", "when": {"Q": true}}]})", "transitions[0].when.Q",
         "no parameter"},
        {R"({"parameters": {"P": false}, "states": {"A": {}}, "transitions": [{"to": "A", "when": {"P": 1}}]})",
         "transitions[0].when.P", "true or false"},
        {R"({"parameters": {"S": 0}, "states": {"A": {}}, "transitions": [{"to": "A", "when": {"S": {"above": 1}}}]})",
         "transitions[0].when.S.above", "unknown key \"above\""},
        {R"({"states": {"A": {}}, "layers": 2})", "layers", "unknown key \"layers\""},
        {R"({"states": {"A": {"clip": {"keys": []}}}})", "states.A.clip.keys", "at least one key"},
        {R"({"states": {"A": {"clip": {"length": 1, "keys": [{"at": 2, "pose": {}}]}}}})", "states.A.clip.keys[0].at",
         "after the clip's length"},
        {R"({"states": {"A": {"clip": {"keys": [{"at": 0.5, "pose": {}}, {"at": 0.5, "pose": {}}]}}}})",
         "states.A.clip.keys[1].at", "rising"},
        {R"({"states": {"A": {"clip": {"stride": 0, "keys": [{"at": 0, "pose": {}}]}}}})", "states.A.clip.stride",
         "above 0"},
        {R"({"states": {"A": {"clip": {"keys": [{"pose": {}}]}}}})", "states.A.clip.keys[0].at", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            AnimatorController::FromJson(nlohmann::json::parse(c.json), "bad.json");
            // Reached only when loading did not throw. The failure is recorded and the loop goes
            // on, so one run shows every document that was wrongly accepted.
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
    // Names are compared as spelled, so an entry here has to match the content file letter for
    // letter, including unusual spellings. An empty list means that only the controller's
    // existence, or its other list, is checked.
    struct Need {
        const char* controller;
        std::vector<const char*> states, flags;
    } needs[] = {
        {"soldier",
         {"Idle", "Walk", "WalkShoot", "StandShoot", "Sit", "Stand", "Shoot", "MyGernadeThrow", "Dead"},
         {"Shoot", "Sit", "Stand"}},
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
        // Must be the fatal kind of check, because the pointer is used on the next lines. A
        // missing controller therefore ends the test, and those listed after it are not looked at.
        ASSERT_NE(c, nullptr);
        // FindState and FindParam return an index, so 0 is a valid hit and a negative value means
        // the name was not found.
        for (const char* s : n.states) EXPECT_GE(c->FindState(s), 0) << s;
        for (const char* f : n.flags) EXPECT_GE(c->FindParam(f), 0) << f;
    }
}

namespace {

// Controllers by name, as the folder lookup would find them; `files` names them "NAME.json".
AnimatorController::BaseLookup Lookup(std::map<std::string, std::string> files) {
    // The map is moved into the returned function, which therefore stays valid after Lookup has
    // returned. An unknown name gives an empty optional rather than an exception, leaving the
    // loader to report it with the place that asked for it.
    return [files = std::move(files)](const std::string& name) -> std::optional<AnimatorController::BaseFile> {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return AnimatorController::BaseFile{nlohmann::json::parse(it->second), name + ".json"};
    };
}

// The shared root of the inheritance tests. Its order of transitions matters: error paths such as
// transitions[2] and the merged order in the tests count from this list.
const char* kBase = R"({
  "parameters": {"Shoot": false, "Sit": false},
  "defaultState": "Idle",
  "states": {"Idle": {"length": 2}, "Shoot": {}, "Sit": {}},
  "transitions": [
    {"from": "Idle", "to": "Shoot", "when": {"Shoot": true}, "duration": 0.1},
    {"from": "Shoot", "to": "Idle", "when": {"Shoot": false}},
    {"from": "Idle", "to": "Sit", "when": {"Sit": true}}
  ]})";

}  // namespace

// Follows a chain of three: top builds on middle, which builds on base. A null entry removes what
// was inherited, an object changes or adds to it, and a transition is identified by its "from ->
// to" pair, so the same pair replaces the inherited one.
TEST(AnimatorController, InheritsByNameAndOverrides) {
    auto c = AnimatorController::FromJson(
        R"({
      "base": "middle",
      "parameters": {"Speed": 0, "Sit": null},
      "states": {"Idle": {"length": 4}, "Sit": null, "Walk": {}},
      "transitions": [
        {"remove": "Idle -> Sit"},
        {"from": "Idle", "to": "Walk", "when": {"Speed": {"greater": 0.1}}},
        {"from": "Shoot", "to": "Idle", "when": {"Shoot": false}, "duration": 0.4}
      ]})"_json,
        "top.json", Lookup({{"base", kBase}, {"middle", R"({"base": "base", "parameters": {"Dead": false}})"}}));
    std::vector<std::string> params, states;
    for (auto& p : c->parameters()) params.push_back(p.name);
    for (auto& s : c->states()) states.push_back(s.name);
    // Dead comes from middle, Shoot from base and Speed from top, while Sit is gone. The expected
    // lists are in alphabetical order, not in the order in which the files add the names.
    EXPECT_EQ(params, (std::vector<std::string>{"Dead", "Shoot", "Speed"}));
    EXPECT_EQ(states, (std::vector<std::string>{"Idle", "Shoot", "Walk"}));
    EXPECT_EQ(c->states()[std::size_t(c->FindState("Idle"))].length, 4.f);
    // Neither top nor middle names a default state, so this one is inherited from base.
    EXPECT_EQ(c->defaultState(), c->FindState("Idle"));
    // Its own new transition first, then the inherited ones in their order, one replaced in place.
    auto& t = c->transitions();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].to, c->FindState("Walk"));
    EXPECT_EQ(t[1].to, c->FindState("Shoot"));
    // The inherited Idle -> Shoot keeps its own duration. Only Shoot -> Idle, restated in top with
    // 0.4, changes.
    EXPECT_EQ(t[1].duration, 0.1f);
    EXPECT_EQ(t[2].from, c->FindState("Shoot"));
    EXPECT_EQ(t[2].duration, 0.4f);
}

TEST(AnimatorController, BadInheritanceNamesFileAndPath) {
    struct Case {
        const char* json;
        // The file in which the fault lies, which need not be the one being loaded. For a cycle it
        // is the file whose "base" closes the loop: top asks for loop_a, loop_a for loop_b, and
        // loop_b.json asks for loop_a again.
        const char* file;
        const char* path;
        const char* fragment;
    } cases[] = {
        {R"({"base": "nowhere"})", "top.json", "base", "no controller \"nowhere\""},
        {R"({"base": "loop_a"})", "loop_b.json", "base", "cycle: loop_a -> loop_b -> loop_a"},
        {R"({"base": "self"})", "self.json", "base", "cycle: self -> self"},
        {R"({"base": "base", "parameters": {"Crouch": null}})", "top.json", "parameters.Crouch", "does not have"},
        {R"({"base": "base", "states": {"Run": null}})", "top.json", "states.Run", "the base \"base\" does not have"},
        {R"({"base": "base", "transitions": [{"remove": "Idle -> Run"}]})", "top.json", "transitions[0].remove",
         "does not have"},
        {R"({"base": "base", "transitions": [{"remove": "Idle -> Sit", "to": "Idle"}]})", "top.json",
         "transitions[0].remove", "only \"remove\""},
        {R"({"states": {"A": {}, "B": null}, "defaultState": "A"})", "top.json", "states.B", "no \"base\""},
        {R"({"base": "base", "transitions": [{"from": "Sit", "to": "Idle"}, {"from": "Sit", "to": "Idle"}]})",
         "top.json", "transitions[1]", "a second transition named \"Sit -> Idle\""},
        // Removing what an inherited transition needs: the fault shows where that transition is.
        {R"({"base": "base", "states": {"Sit": null}})", "base.json", "transitions[2].to", "inherited by top.json"},
        {R"({"base": "base", "parameters": {"Shoot": 0}})", "base.json", "transitions[0].when.Shoot",
         "expected an object"},
        {R"({"base": "broken"})", "broken.json", "states.A.length", "above 0"},
    };
    // These documents are parsed when the loader asks for them, so the cycles and the bad length
    // in "broken" do no harm to the cases that never name them.
    auto lookup = Lookup({{"base", kBase},
                          {"loop_a", R"({"base": "loop_b"})"},
                          {"loop_b", R"({"base": "loop_a"})"},
                          {"self", R"({"base": "self"})"},
                          {"broken", R"({"states": {"A": {"length": 0}}})"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            AnimatorController::FromJson(nlohmann::json::parse(c.json), "top.json", lookup);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

namespace {

// A two-bone arm hanging from a shoulder at 1.5 m: upper arm and forearm 0.3 m each.
struct Arm {
    SceneObject* root;
    Transform *upper, *lower, *hand;
    explicit Arm(const char* name = "Figure") {
        root = SceneObject::Create(name);
        upper = SceneObject::Create("RightArm", root->transform())->transform();
        upper->SetLocalPosition({0, 1.5f, 0});
        lower = SceneObject::Create("RightForearm", upper)->transform();
        lower->SetLocalPosition({0, -0.3f, 0});
        hand = SceneObject::Create("RightHand", lower)->transform();
        hand->SetLocalPosition({0, -0.3f, 0});
    }
};

}  // namespace

TEST_F(AnimatorTest, ClipsCurveThroughTheirKeysLoopOrHoldAndStepWithTheGround) {
    auto clips = AnimatorController::FromJson(R"({
      "defaultState": "Swing",
      "states": {
        "Swing": {"clip": {"length": 1, "keys": [
          {"at": 0, "pose": {"RightArm": {"rotation": [0, 0, 0]}}},
          {"at": 0.5, "pose": {"RightArm": {"rotation": [-60, 0, 0]}}}]}},
        "Fall": {"clip": {"length": 1, "loop": false, "keys": [
          {"at": 0, "pose": {"RightArm": {"rotation": [0, 0, 0]}}},
          {"at": 0.5, "pose": {"RightArm": {"rotation": [-90, 0, 0]}}}]}},
        "Step": {"clip": {"length": 1, "stride": 2, "keys": [
          {"at": 0, "pose": {"RightArm": {"rotation": [0, 0, 0]}}},
          {"at": 0.5, "pose": {"RightArm": {"rotation": [-40, 0, 0]}}}]}}
      }})"_json,
                                              "clips.json");
    anim->controller =
        static_cast<AnimatorController*>(Assets::Add(typeid(AnimatorController), "clips", std::move(clips)));
    // The loop runs from 0 to 60 degrees in the first half second and back to the first key in the
    // second half, since the length of 1 leaves 0.5 s after the last key. At 0.75 s it is midway,
    // near 30, with a wider tolerance because the path between keys is a curve.
    rt.RunFrames(30);  // 0.5 s: on the second key
    EXPECT_NEAR(armPitch(), 60, 0.5);
    rt.RunFrames(15);  // 0.75 s: between the keys, on the way back
    EXPECT_NEAR(armPitch(), 30, 3);
    rt.RunFrames(15);  // 1 s: round to the first key
    EXPECT_NEAR(armPitch(), 0, 0.5);

    anim->Play("Fall");
    // 90 frames are 1.5 s of a 1 s clip. With "loop" off it does not head back to the first key
    // but stays at the 90 degrees of its last one.
    rt.RunFrames(90);  // past the clip's end: held on its last key
    EXPECT_NEAR(armPitch(), 90, 0.5);

    anim->Play("Step");
    // A clip with a stride advances by ground covered instead of by time, so a full second without
    // movement leaves it on its first key.
    rt.RunFrames(60);  // standing still: the clip does not play
    EXPECT_NEAR(armPitch(), 0, 0.5);
    for (int i = 0; i < 10; ++i) {  // 1 m walked, half a stride: on the second key
        // Ten moves of 0.1 m make 1 m. With 2 m to a cycle the clip stands at 0.5, the key with 40
        // degrees. The move comes before the frame so that the frame sees it.
        soldier->transform()->SetPosition(soldier->transform()->position() + Vector3(0, 0, 0.1f));
        rt.Frame();
    }
    EXPECT_NEAR(armPitch(), 40, 0.5);
}

TEST(TwoBoneIk, PutsTheEndOnTargetsInReachAndBendsTheWayThePoseDoes) {
    Runtime rt;
    rt.NewEmptyScene();
    Arm arm;
    // Measured from the shoulder at height 1.5, the targets lie about 0.45, 0.37 and 0.47 away,
    // inside the reach of 0.6, so the hand can land on each exactly.
    for (Vector3 target : {Vector3(0, 1.3f, 0.4f), Vector3(0.2f, 1.6f, 0.3f), Vector3(0, 1.1f, 0.25f)}) {
        SCOPED_TRACE(target.y + target.z);
        // The solver takes the side on which the elbow bends from the current pose. Without this
        // reset each target would start from the previous solution.
        arm.upper->SetLocalRotation(math::identity);
        arm.lower->SetLocalRotation(math::Euler({-20, 0, 0}));  // the elbow bent a little: it points back
        SolveTwoBone(arm.upper, arm.lower, arm.hand, target, 1);
        EXPECT_LT(math::Magnitude(arm.hand->position() - target), 1e-3f);
        EXPECT_NEAR(math::Magnitude(arm.lower->position() - arm.upper->position()), 0.3f, 1e-4f)
            << "bones keep their length";
        EXPECT_LT(arm.lower->position().z, target.z) << "the elbow stays behind the hand";
    }
    // Out of reach: the arm points straight at the target.
    const Vector3 far{0, 1.5f, 2};
    SolveTwoBone(arm.upper, arm.lower, arm.hand, far, 1);
    // The shoulder is at height 1.5 and the target 2 m ahead at the same height, so a straight arm
    // ends 0.6 forward with its height unchanged.
    EXPECT_NEAR(arm.hand->position().z, 0.6f, 0.01f);
    EXPECT_NEAR(arm.hand->position().y, 1.5f, 0.01f);
}

TEST_F(AnimatorTest, HandGripHoldsTheGripPointAndLetsGoInFreeStates) {
    Arm arm("Gripper");
    arm.lower->SetLocalRotation(math::Euler({-20, 0, 0}));
    SceneObject* grip = SceneObject::Create("Grip");
    // About 0.42 from the shoulder and so within the arm's reach, which is why the hand is
    // expected on the point itself and not merely aimed at it.
    grip->transform()->SetPosition({0.1f, 1.3f, 0.35f});
    arm.root->Add<Animator>()->controller = static_cast<AnimatorController*>(controller);
    auto* hold = arm.root->Add<HandGrip>();
    hold->rightHand = grip->transform();
    hold->freeStates = {"Walk"};
    App::SetHeadless(false);  // as in a window: headless runs draw nothing and skip the grip
    // Puts the process-wide setting back when the test's scope ends, also if it ends early, so
    // that later tests run headless again.
    struct Restore {
        ~Restore() { App::SetHeadless(true); }
    } restore;
    rt.RunFrames(2);
    EXPECT_LT(math::Magnitude(arm.hand->position() - grip->transform()->position()), 1e-3f);

    arm.root->Get<Animator>()->Play("Walk");  // lets go over 0.15 s: the arm hangs as posed
    // 12 frames are 0.2 s, longer than the 0.15 s release, so no part of the grip is left in the
    // pose. Walk does not pose the right arm, which is why it is expected back at no rotation.
    rt.RunFrames(12);
    EXPECT_GT(math::Magnitude(arm.hand->position() - grip->transform()->position()), 0.05f);
    EXPECT_LT(math::Angle(arm.upper->localRotation(), math::identity), 0.01f) << "the upper arm as the state poses it";
    arm.root->Get<Animator>()->Play("Idle");  // and takes hold again
    rt.RunFrames(12);
    EXPECT_LT(math::Magnitude(arm.hand->position() - grip->transform()->position()), 1e-3f);
}

namespace {

// Figures posed under pose culling: "Head" stands for a bone play reads (a hit volume), every
// other bone is only drawn. One view at the origin looks down -Z when `views` holds it.
class PoseCullingTest : public ::testing::Test {
protected:
    void SetUp() override {
        PoseCulling culling;
        // The function reads the fixture's list through `this` at the time of each call, so a test
        // can change `views` between frames and the next frame uses the new ones.
        culling.views = [this] { return views; };
        culling.drawnOnly = [](const Transform& bone) { return bone.sceneObject()->name() != "Head"; };
        rt.AddSubsystem(std::make_unique<AnimationSystem>(std::move(culling)));
        rt.NewEmptyScene();
        controller = static_cast<AnimatorController*>(Assets::Add(typeid(AnimatorController), "culled",
                                                                  AnimatorController::FromJson(R"({
          "parameters": {"Speed": 0},
          "defaultState": "Idle",
          "states": {
            "Idle": {"pose": {"RightArm": {"rotation": [-90, 0, 0]}, "Head": {"position": [0, 0.2, 0]}}},
            "Walk": {"motion": [{"bone": "LeftLeg", "axis": [1, 0, 0], "amplitude": 30, "frequency": 1}]}
          },
          "transitions": [{"from": "Idle", "to": "Walk", "when": {"Speed": {"greater": 0.1}}}]})"_json,
                                                                                               "culled.json")));
    }
    // Every figure gets the same controller and the same bone names, so a culled and an unculled
    // one can be compared bone by bone.
    Animator* Figure(const char* name, Vector3 at) {
        SceneObject* root = SceneObject::Create(name);
        root->transform()->SetPosition(at);
        SceneObject::Create("RightArm", root->transform());
        SceneObject::Create("LeftLeg", root->transform());
        SceneObject::Create("Head", root->transform());
        auto* a = root->Add<Animator>();
        a->controller = controller;
        return a;
    }
    static Transform* Bone(Animator* a, const char* name) { return FindBone(a->transform(), name); }
    void LookFromOrigin() {
        const Matrix4 view = glm::lookAt(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
        // Each view pairs a combined matrix, projection times view, with the position from which
        // nearness is measured. The two have to agree on where the viewer stands.
        views = {{glm::perspective(glm::radians(60.f), 1.f, 0.1f, 1000.f) * view, Vector3(0, 0, 0)}};
    }

    Runtime rt;
    AnimatorController* controller = nullptr;
    std::vector<PoseCulling::View> views;
};

}  // namespace

TEST_F(PoseCullingTest, UnseenFiguresRunTheirStatesAndPoseOnlyWhatPlayReadsUntilSeen) {
    LookFromOrigin();
    Animator* seen = Figure("Seen", {0, 0, -50});
    Animator* unseen = Figure("Unseen", {0, 0, 50});  // behind the view, beyond its surroundings
    rt.RunFrames(2);
    EXPECT_TRUE(seen->posed());
    EXPECT_FALSE(unseen->posed());
    EXPECT_NEAR(math::Angle(Bone(seen, "RightArm")->localRotation(), math::identity), 90, 0.1);
    // Idle would turn this bone by 90 degrees, as it does on the seen figure. No rotation at all
    // shows that the pose was left out, not merely delayed.
    EXPECT_EQ(Bone(unseen, "RightArm")->localRotation(), math::identity) << "a drawn bone out of view";
    EXPECT_EQ(Bone(unseen, "Head")->localPosition(), Bone(seen, "Head")->localPosition())
        << "what play reads is posed in view or not";

    for (Animator* a : {seen, unseen}) a->SetFloat("Speed", 1);
    rt.RunFrames(10);
    EXPECT_TRUE(unseen->CurrentState(0).IsName("Walk"));
    // Culling may skip bones but not time. If an unseen figure's state fell behind, it would show
    // a different phase of its walk on coming into view.
    EXPECT_EQ(unseen->CurrentState(0).normalizedTime, seen->CurrentState(0).normalizedTime);
    EXPECT_EQ(Bone(unseen, "LeftLeg")->localRotation(), math::identity);

    views.clear();  // nothing drawn: nothing drawn-only is posed, not even what was in view
    // Taken before the frames run: without views the state goes on, but the leg must keep exactly
    // this rotation.
    const Quaternion held = Bone(seen, "LeftLeg")->localRotation();
    rt.RunFrames(5);
    EXPECT_EQ(Bone(seen, "LeftLeg")->localRotation(), held);

    // An identity matrix covers just a small cube around the origin, so neither figure, 50 away,
    // lies in a frustum. They are posed because each stands at the position of one of the views.
    views = {{Matrix4(1), Vector3(0, 0, -50)}, {Matrix4(1), Vector3(0, 0, 50)}};  // both near a view
    rt.Frame();
    EXPECT_TRUE(unseen->posed());
    EXPECT_EQ(Bone(unseen, "LeftLeg")->localRotation(), Bone(seen, "LeftLeg")->localRotation())
        << "seen again, the pose is whole at once";
    // Guards against both legs being equal simply because neither moved. Of the 16 frames since
    // Speed was set, 15 count, so the swing is near its peak of 30 degrees.
    EXPECT_GT(math::Angle(Bone(unseen, "LeftLeg")->localRotation(), math::identity), 1);
}

TEST_F(PoseCullingTest, AFigureIsPosedInAViewsFrustumOrNearIt) {
    LookFromOrigin();
    Animator* a = Figure("Figure", {0, 0, 0});
    // At a depth of 50 the 60 degree view reaches about 28.9 to each side. A figure at -30 is
    // therefore about 1 m outside the edge and still posed, while one at -60 is far outside. Both
    // are more than 30 m from the viewer, so nearness does not decide these two cases.
    const struct {
        Vector3 at;
        bool posed;
    } cases[] = {
        {{0, 0, -200}, true},    // straight ahead
        {{0, 0, 200}, false},    // behind
        {{0, 0, 20}, true},      // behind, but within 30 m of the view (its shadow may show)
        {{-60, 0, -50}, false},  // well to the side
        {{-30, 0, -50}, true},   // past the frustum's edge by less than the figure's reach
        {{0, 0, -1200}, false},  // beyond the far plane
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.x + c.at.z);
        // The same figure is moved from case to case, so `posed` also has to change back to false
        // and not just become true once.
        a->transform()->SetPosition(c.at);
        rt.Frame();
        EXPECT_EQ(a->posed(), c.posed);
    }
}
