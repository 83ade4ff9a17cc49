// The tweened motions: each component's one request, sampled over time (endless spins, bobbing,
// the delayed gate, the camera fly-in and the button and arrow loops).

#include <functional>
#include <string>
#include <vector>

#include "EffectsFixture.h"
#include "engine/core/Log.h"
#include "game/effects/Facing.h"
#include "game/effects/TweenEffects.h"

namespace effects_test {
namespace {

using triad::moveType;
using triad::rotateType;

// One moment of a motion and what must hold then. The samples of a case are run on the same object
// without a restart, so they have to be listed in rising order of time.
struct Sample {
    double t;  ///< seconds since the first frame began
    std::function<void(SceneObject*)> check;
};

// A table row: setup places the object and adds the component before any frame has run, then the
// samples are checked in turn.
struct Case {
    const char* what;
    std::function<void(SceneObject*)> setup;  ///< adds the component (and places the object)
    std::vector<Sample> samples;
};

// Makes a check for the rotation relative to the parent. The angles are held by value, since the
// check runs long after this call returns. They are compared as orientations, so -225 degrees and
// 135 degrees about the same axis count as equal.
std::function<void(SceneObject*)> LocalRotation(Vector3 euler) {
    return
        [euler](SceneObject* go) { EXPECT_TRUE(SameRotation(go->transform()->localRotation(), math::Euler(euler))); };
}
// The same check on the rotation in the world, used for the motions whose request is stated in
// world angles.
std::function<void(SceneObject*)> WorldRotation(Vector3 euler) {
    return [euler](SceneObject* go) { EXPECT_TRUE(SameRotation(go->transform()->rotation(), math::Euler(euler))); };
}
// Tolerates a thousandth of a unit on each axis. The objects checked with it have no parent, so
// local and world position agree even where setup used SetPosition.
std::function<void(SceneObject*)> LocalPosition(Vector3 p) {
    return [p](SceneObject* go) {
        Vector3 q = go->transform()->localPosition();
        EXPECT_NEAR(q.x, p.x, 1e-3);
        EXPECT_NEAR(q.y, p.y, 1e-3);
        EXPECT_NEAR(q.z, p.z, 1e-3);
    };
}
std::function<void(SceneObject*)> Scale(Vector3 s) {
    return [s](SceneObject* go) {
        Vector3 q = go->transform()->localScale();
        EXPECT_NEAR(q.x, s.x, 1e-3);
        EXPECT_NEAR(q.y, s.y, 1e-3);
        EXPECT_NEAR(q.z, s.z, 1e-3);
    };
}

// Plays every row in its own scene and samples it by frame number. Two rows traced: Rotation
// covers 1080 degrees in 0.8 s, or 1350 a second, so it stands at -270 after 0.2 s and again at
// 1.0 s, 0.2 s into its second run. ButtonEffect starts at 5 and falls 45 a second, reaching -4 at
// 0.2 s; it turns at -5 after 0.222 s and has climbed 8 degrees to 3 by 0.4 s.
TEST_F(EffectsTest, TweenedMotionsFollowTheirRequests) {
    // About 0.707: with this ease a motion is already 71% done at half its time.
    const float sine = std::sin(0.25f * 3.14159265f);  // ease-out sine half way
    // Taken from the engine's own easing function, so the ScaleBtnEffect row tests which ease is
    // used and when, not the curve itself.
    const float elastic = Eased(Ease::easeOutElastic, 0.5f);
    Case cases[] = {
        {"LoopRotate yRotate spins at 90 degrees a second the negative way",
         [](SceneObject* go) {
             auto* c = go->Add<triad::LoopRotate>();
             c->movement = rotateType::yRotate;
             // The sign comes from the movement and the speed stays positive: 2.5 s at 90 degrees
             // a second is -225.
             c->speed = 90;
         },
         {{1, LocalRotation({0, -90, 0})}, {2.5, LocalRotation({0, -225, 0})}, {6, LocalRotation({0, -540, 0})}}},
        {"LoopRotate xRotateOpposite spins the positive way",
         [](SceneObject* go) {
             auto* c = go->Add<triad::LoopRotate>();
             c->movement = rotateType::xRotateOpposite;
             c->speed = 30;
         },
         {{1, LocalRotation({30, 0, 0})}}},
        {"LoopRotate zRotate turns in the parent's space",
         [](SceneObject* go) {
             // The parent's quarter turn separates its z axis from the world's. Turning about the
             // world's z would show up as a local rotation about another axis and fail the check.
             // Passing false to SetParent keeps the local pose, so the object starts unrotated
             // under its parent.
             SceneObject* parent = SceneObject::Create("Parent");
             parent->transform()->SetEulerAngles({0, 90, 0});
             go->transform()->SetParent(parent->transform(), false);
             auto* c = go->Add<triad::LoopRotate>();
             c->movement = rotateType::zRotate;
             c->speed = 45;
         },
         {{1, LocalRotation({0, 0, -45})}}},
        {"Rotation tilts once, then turns about y to -1080 in 0.8 s, again and again",
         [](SceneObject* go) { go->Add<triad::Rotation>(); },
         {{0.2, WorldRotation({0, -270, 5})}, {0.4, WorldRotation({0, -540, 5})}, {1.0, WorldRotation({0, -270, 5})}}},
        {"boatEffect yMove bobs 0.1 up and back, a second each way",
         [](SceneObject* go) {
             // A start away from the origin shows that the bob is added to the placed position,
             // with x and z left alone. The default time is 1, so half a second gives 2 + 0.05.
             go->transform()->SetLocalPosition({1, 2, 3});
             auto* c = go->Add<triad::boatEffect>();
             c->movement = moveType::yMove;
         },
         {{0.5, LocalPosition({1, 2.05f, 3})},
          {1, LocalPosition({1, 2.1f, 3})},
          {1.5, LocalPosition({1, 2.05f, 3})},
          {2, LocalPosition({1, 2, 3})}}},
        {"boatEffect zMove bobs 0.07 over `time`",
         [](SceneObject* go) {
             go->transform()->SetLocalPosition({1, 2, 3});
             auto* c = go->Add<triad::boatEffect>();
             c->movement = moveType::zMove;
             // Half a second each way: the full 0.07 is reached at 0.5 s and the object is home at
             // 1 s.
             c->time = 0.5f;
         },
         {{0.5, LocalPosition({1, 2, 3.07f})}, {1, LocalPosition({1, 2, 3})}}},
        {"OpenBoatGate waits its delay, then opens to -20 over 6 s and stays",
         [](SceneObject* go) { go->Add<triad::OpenBoatGate>(); },
         {{4.9, LocalRotation({0, 0, 0})},
          {8, LocalRotation({-10, 0, 0})},
          {11, LocalRotation({-20, 0, 0})},
          {14, LocalRotation({-20, 0, 0})}}},
        {"ArrowEffect breathes on x at 0.1 a second",
         [](SceneObject* go) { go->Add<triad::ArrowEffect>(); },
         {{0.1, Scale({0.99f, 1, 1})},
          {0.2, Scale({0.98f, 1, 1})},
          {0.3, Scale({0.99f, 1, 1})},
          {0.4, Scale({1, 1, 1})}}},
        {"ButtonEffect tilts 5, then wobbles to -5 and back at 45 a second",
         [](SceneObject* go) { go->Add<triad::ButtonEffect>(); },
         {{0.2, WorldRotation({0, 0, -4})}, {0.4, WorldRotation({0, 0, 3})}}},
        {"DownArrowEffect dips 0.2 and comes back, easing out, flattened onto z 0",
         [](SceneObject* go) {
             // Placed before the component is added, with z at 7 so that the pull to z 0 can be
             // seen. Half way down, at 0.25 s, y is 4 - 0.141 and z is 7 - 4.95; the way back
             // restores both.
             go->transform()->SetPosition({3, 4, 7});
             go->Add<triad::DownArrowEffect>();
         },
         {{0.25, LocalPosition({3, 4 - 0.2f * sine, 7 - 7 * sine})},
          {0.5, LocalPosition({3, 3.8f, 0})},
          {1, LocalPosition({3, 4, 7})}}},
        {"LeftArrowEffect nudges 0.2 right and comes back",
         [](SceneObject* go) {
             // Here x goes from 3 to 3.2 while z goes from 7 to 0, both in the first half second,
             // and the second half undoes them.
             go->transform()->SetPosition({3, 4, 7});
             go->Add<triad::LeftArrowEffect>();
         },
         {{0.5, LocalPosition({3.2f, 4, 0})}, {1, LocalPosition({3, 4, 7})}}},
        {"ScaleBtnEffect pulses x and y to 1.1 with an elastic ease",
         [](SceneObject* go) { go->Add<triad::ScaleBtnEffect>(); },
         {{0.25, Scale({1 + 0.1f * elastic, 1 + 0.1f * elastic, 1})},
          {0.5, Scale({1.1f, 1.1f, 1})},
          {1, Scale({1, 1, 1})}}},
        {"RotationHelper adds its degrees about local x, restarting each turn",
         [](SceneObject* go) {
             auto* c = go->Add<triad::RotationHelper>();
             // 90 degrees over 2 s is 45 after one second. At 3 s the second turn is half done and
             // again shows 45; a turn that carried on from the last one would show 135.
             c->rotation = 90;
             c->duration = 2;
         },
         {{1, LocalRotation({45, 0, 0})}, {3, LocalRotation({45, 0, 0})}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt.NewEmptyScene();
        SceneObject* go = SceneObject::Create("Effect");
        c.setup(go);
        // The runtime keeps counting frames across scenes, so each row measures from its own first
        // frame.
        long start = rt.frameCount();
        // Times become whole frame numbers, such as 0.25 s to frame 15, which avoids adding up
        // rounded seconds. OpenBoatGate shows the use of several samples: 4.9 s is still inside
        // the delay of 5, 8 s is 3 of the 6 seconds of opening and so -10, 11 s is the end, and 14
        // s proves that it stays.
        for (Sample& s : c.samples) {
            while (rt.frameCount() < start + std::lround(s.t * 60)) rt.Frame();
            SCOPED_TRACE("at " + std::to_string(s.t) + " s");
            s.check(go);
        }
    }
}

// Casts numbers that name no movement into the two enumerations. The components must then ask for
// nothing: no tween on the object, no change of pose and no logged error.
TEST_F(EffectsTest, MovementsOutsideTheirEnumerationRequestNoTween) {
    Log::Capture cap;
    SceneObject* spin = SceneObject::Create("Spin");
    spin->Add<triad::LoopRotate>()->movement = rotateType(6);
    SceneObject* boat = SceneObject::Create("Boat");
    boat->Add<triad::boatEffect>()->movement = moveType(-1);
    RunTo(1);
    EXPECT_EQ(Tweens::Count(spin), 0);
    EXPECT_EQ(Tweens::Count(boat), 0);
    EXPECT_TRUE(SameRotation(spin->transform()->rotation(), math::identity));
    EXPECT_EQ(boat->transform()->position(), math::zero);
    EXPECT_TRUE(cap.errors.empty());
}

// The flight runs along x from 692 to 728. After a delay of 2 s it covers 36 units at 18 a second,
// so it is half way at 3 s and arrives at 4 s.
TEST_F(EffectsTest, TheCameraFlyInHandsOverToLookAtOnArrival) {
    SceneObject* target = SceneObject::Create("Target");
    target->transform()->SetPosition({728, 8.51f, 200});
    SceneObject* cam = SceneObject::Create("FlyCamera");
    cam->transform()->SetLocalPosition({728 - 36, 8.51f, 132.78f});
    auto* look = cam->Add<triad::Look_At>();
    look->target = target->transform();
    // Switched off beforehand, so finding it enabled after arrival proves that the mover did it.
    look->SetEnabled(false);
    cam->Add<triad::StartCameraMover>();

    RunTo(2);
    EXPECT_NEAR(cam->transform()->localPosition().x, 692, 1e-3);  // the delay
    RunTo(3);
    EXPECT_NEAR(cam->transform()->localPosition().x, 710, 1e-3);  // 18 units a second
    EXPECT_FALSE(look->enabled());
    // A little past 4 s, which leaves a few frames for the arrival and for Look_At's first turn.
    RunTo(4.05);
    EXPECT_NEAR(cam->transform()->localPosition().x, 728, 1e-3);
    EXPECT_NEAR(cam->transform()->localPosition().z, 132.78f, 1e-3);
    EXPECT_TRUE(look->enabled());
    Vector3 toTarget = math::Normalized(target->transform()->position() - cam->transform()->position());
    // The dot product of two unit vectors is 1 when they point the same way, so the camera looks
    // straight at the target.
    EXPECT_NEAR(glm::dot(cam->transform()->forward(), toTarget), 1, 1e-4);

    // Without a Look_At to hand over to, arrival is reported, not a crash.
    Log::Capture cap;
    rt.NewEmptyScene();
    SceneObject* bare = SceneObject::Create("Bare");
    // One unit short of the arrival point, this time in z, and with no Look_At on the object.
    bare->transform()->SetLocalPosition({728, 8.51f, 132.78f - 1});
    bare->Add<triad::StartCameraMover>();
    RunTo(7);
    // The logged error must carry the name of the step that failed.
    EXPECT_TRUE(cap.Contains("StartMoveCamera"));
}

}  // namespace
}  // namespace effects_test
