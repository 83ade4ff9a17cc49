/*
 * Exercises moving, scaling and rotating scene objects over time by stepping a Runtime frame by
 * frame and comparing the transforms with values worked out by hand. The fixture owns a Runtime
 * with a TweenSystem and one object. A test starts tweens through the static Tweens calls,
 * advances with RunTo, then reads transforms, completion counters or the captured log. RunTo takes
 * a time since the start, not a duration, so the checkpoints within a test have to rise. The
 * easing curves are checked at the end without a Runtime.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.AddSubsystem(std::make_unique<TweenSystem>());
        rt.NewEmptyScene();
        box = SceneObject::Create("Box");
    }
    /// Runs frames up to `seconds` since the start (60 frames a second).
    void RunTo(double seconds) {
        // The target is an absolute frame number: RunTo(0.99) rounds 59.4 to frame 59, and a later
        // RunTo(2.1) carries on to frame 126. A time already passed runs no frames.
        long target = std::lround(seconds * 60);
        while (rt.frameCount() < target) rt.Frame();
    }
    // Reads whatever box points at, so a test that opens a new scene must reassign box first.
    float X() const { return box->transform()->position().x; }

    Runtime rt;
    SceneObject* box = nullptr;
};

/// Walks 15 units right and back for ever, each leg started by the other's completion.
class Walker : public Behaviour {
    TRIAD_COMPONENT(Walker, Behaviour)
public:
    // Completion by name finds an operation through these strings, so they must match the ones
    // leg() passes as "done".
    static void Describe(Describer<Walker>& d) {
        d.Op("MoveSoldier", &Walker::MoveSoldier);
        d.Op("ChangeRotation", &Walker::ChangeRotation);
    }
    void OnFirstFrame() override { ChangeRotation(); }
    void ChangeRotation() { leg(+15); }
    void MoveSoldier() { leg(-15); }
    int legs = 0;

private:
    // The target is the current x plus dx, so the walk returns to its starting point because a
    // finished tween has landed on its target: 100 to 115, then 115 - 15 = 100. At speed 1 a leg
    // lasts 15 seconds.
    void leg(float dx) {
        ++legs;
        Tweens::MoveTo(sceneObject(),
                       Tweens::Args("x", transform()->position().x + dx, "speed", 1.f, "ease", Tweens::Ease::linear,
                                    "done", dx > 0 ? "MoveSoldier" : "ChangeRotation"));
    }
};

}  // namespace

TEST_F(TweenTest, PositionsAtGivenTimes) {
    using H = Tweens::Args;
    const auto linear = Tweens::Ease::linear;
    // Sample times count from the start of the case and must rise. Back and forth at 1.25 s is a
    // quarter into the return, so 10 - 2.5 = 7.5; restart at 3.75 s is three quarters into the
    // fourth run, again 7.5.
    struct Case {
        const char* what;
        H args;
        std::vector<std::pair<double, float>> samples;  // time, expected x
    } cases[] = {
        {"duration", H("x", 10.f, "time", 2.f, "ease", linear), {{0.5, 2.5f}, {1.0, 5.f}, {2.0, 10.f}, {3.0, 10.f}}},
        {"speed", H("x", 10.f, "speed", 4.f, "ease", linear), {{1.0, 4.f}, {2.5, 10.f}}},
        {"delay", H("x", 10.f, "time", 1.f, "delay", 1.f, "ease", linear), {{0.5, 0.f}, {1.5, 5.f}, {2.0, 10.f}}},
        {"back and forth",
         H("x", 10.f, "time", 1.f, "ease", linear, "loop", Tweens::Loop::pingPong),
         {{0.5, 5.f}, {1.25, 7.5f}, {2.0, 0.f}, {2.5, 5.f}}},
        {"restart",
         H("x", 10.f, "time", 1.f, "ease", linear, "loop", "loop"),
         {{0.5, 5.f}, {1.25, 2.5f}, {3.75, 7.5f}}},
        {"ease out sine",
         H("x", 10.f, "time", 1.f, "ease", "easeOutSine"),
         {{0.5, 10 * std::sin(0.25f * 3.14159265f)}, {1.0, 10.f}}},
        {"default ease is easeOutExpo", H("x", 10.f), {{0.5, 10 * (1 - std::pow(2.f, -5.f))}, {1.0, 10.f}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime::Get().NewEmptyScene();
        box = SceneObject::Create("Box");
        // The Runtime and its frame count carry over from case to case, so times are measured from
        // here.
        long start = rt.frameCount();
        Tweens::MoveTo(box, c.args);
        for (auto [t, x] : c.samples) {
            while (rt.frameCount() < start + std::lround(t * 60)) rt.Frame();
            EXPECT_NEAR(X(), x, 1e-3) << "at " << t << " s";
        }
    }
}

TEST_F(TweenTest, CompletionCallsComeAfterEveryRun) {
    int once = 0, legs = 0;
    Tweens::MoveTo(box, Tweens::Args("x", 1.f, "time", 1.f, "done", std::function<void()>([&] { ++once; })));
    SceneObject* other = SceneObject::Create("Other");
    // A leg of 0.5 s completes at 0.5, 1.0, 1.5 and 2.0 s, which makes 4 calls by 2.1 s. With no
    // run limit the tween is still counted afterwards.
    Tweens::ScaleTo(other, Tweens::Args("scale", Vector3(2, 2, 2), "time", 0.5f, "loop", "pingPong", "done",
                                        std::function<void()>([&] { ++legs; })));
    RunTo(0.99);
    EXPECT_EQ(once, 0);
    RunTo(2.1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(legs, 4);
    EXPECT_EQ(Tweens::Count(box), 0);
    EXPECT_EQ(Tweens::Count(other), 1);
}

TEST_F(TweenTest, CompletionByOperationNameChainsLegs) {
    box->transform()->SetPosition({100, 2, 3});
    auto* w = box->Add<Walker>();
    // The turns come at 15 s and 30 s, so at 31 s the third leg is one unit past 100.
    RunTo(15);
    EXPECT_NEAR(X(), 115, 1e-3);
    RunTo(22.5);
    EXPECT_NEAR(X(), 107.5, 1e-3);
    RunTo(30);
    EXPECT_NEAR(X(), 100, 1e-3);
    RunTo(31);
    EXPECT_NEAR(X(), 101, 1e-3);
    EXPECT_EQ(w->legs, 3);
    EXPECT_EQ(box->transform()->position().y, 2.f);
    EXPECT_EQ(box->transform()->position().z, 3.f);

    Log::Capture cap;
    Tweens::MoveTo(box, Tweens::Args("x", 0.f, "time", 0.1f, "done", "NoSuchOperation"));
    RunTo(31.5);
    EXPECT_TRUE(cap.Contains("NoSuchOperation"));
}

TEST_F(TweenTest, StartValuesAreTakenWhenTheDelayEnds) {
    Tweens::ScaleTo(box, Tweens::Args("scale", Vector3(0, 0, 0), "time", 1.f, "delay", 1.f, "ease", "linear"));
    RunTo(0.5);
    // The scale changes during the delay, so the tween has to shrink from 4 and pass 2 half way. A
    // start value taken at the call would miss this change.
    box->transform()->SetLocalScale({4, 4, 4});
    RunTo(1.5);
    EXPECT_NEAR(box->transform()->localScale().x, 2, 1e-3);
}

TEST_F(TweenTest, FarEulerTargetsSpinLinearlyNearOnesTakeTheShortWay) {
    // Reduced to one turn, -150000 degrees is 120, so the short way would turn in the opposite
    // direction. At 90 degrees a second a run takes over 1600 s, so the loop never restarts here.
    Tweens::RotateTo(box, Tweens::Args("y", -150000.f, "speed", 90.f, "local", true, "ease", "linear", "loop", "loop"));
    SceneObject* near = SceneObject::Create("Near");
    near->transform()->SetEulerAngles({0, 0, 350});
    Tweens::RotateTo(near, Tweens::Args("z", 10.f, "time", 1.f, "ease", "linear"));
    RunTo(1);
    EXPECT_LT(math::Angle(box->transform()->localRotation(), math::Euler(0, -90, 0)), 0.05f);
    EXPECT_LT(math::Angle(near->transform()->rotation(), math::Euler(0, 0, 10)), 0.05f);
    RunTo(2.5);
    EXPECT_LT(math::Angle(box->transform()->localRotation(), math::Euler(0, -225, 0)), 0.05f);
}

TEST_F(TweenTest, RotateByAndRotateAroundRestartFromTheStart) {
    // No ease is passed, yet a quarter of the time must give a quarter turn, as linear progress
    // does. At 2.5 s the second run is at the same point.
    Tweens::RotateAround(box, math::right, 360, Tweens::Args("time", 2.f, "local", true, "loop", Loop::loop));
    SceneObject* by = SceneObject::Create("By");
    // The amount is in whole turns: 0.5 ends at 180 degrees.
    Tweens::RotateBy(by, Tweens::Args("z", 0.5f, "time", 1.f, "ease", "linear"));
    RunTo(0.5);
    EXPECT_LT(math::Angle(box->transform()->localRotation(), math::Euler(90, 0, 0)), 0.05f);
    EXPECT_LT(math::Angle(by->transform()->rotation(), math::Euler(0, 0, 90)), 0.05f);
    RunTo(2.5);
    EXPECT_LT(math::Angle(box->transform()->localRotation(), math::Euler(90, 0, 0)), 0.05f);
    RunTo(3);
    EXPECT_LT(math::Angle(by->transform()->rotation(), math::Euler(0, 0, 180)), 0.05f);
}

TEST_F(TweenTest, ALimitedPingPongWaitsTheDelayEachWayAndEnds) {
    int done = 0;
    // Timeline: wait until 1 s, move to 8 by 2 s, wait until 3 s, return to 0 by 4 s. Completion
    // is called once per run, so twice.
    Tweens::MoveTo(
        box, Tweens::Args("position", Vector3(8, 0, 0), "time", 1.f, "ease", Ease::linear, "local", true, "delay", 1.f,
                          "loop", Loop::pingPong, "runs", 2, "done", std::function<void()>([&] { ++done; })));
    RunTo(1.5);
    EXPECT_NEAR(X(), 4, 1e-3);
    RunTo(2.5);
    EXPECT_NEAR(X(), 8, 1e-3);  // the way back waits the delay again
    RunTo(4);
    EXPECT_NEAR(X(), 0, 1e-3);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(Tweens::Count(box), 0);
}

TEST_F(TweenTest, GameTimeUnlessToldOtherwise) {
    SceneObject* real = SceneObject::Create("Real");
    Tweens::MoveTo(box, Tweens::Args("x", 1.f, "time", 1.f, "ease", "linear"));
    Tweens::MoveTo(real, Tweens::Args("x", 1.f, "time", 1.f, "ease", "linear", "realtime", true));
    RunTo(0.5);
    // Frames still count at scale 0, so RunTo goes on while the game-time tween stands at 0.5.
    Clock::scale = 0;
    RunTo(1);
    EXPECT_NEAR(X(), 0.5, 1e-3);
    EXPECT_NEAR(real->transform()->position().x, 1, 1e-3);
}

TEST_F(TweenTest, DestroyedObjectsEndSilentlyInactiveOnesPause) {
    Log::Capture cap;
    int calls = 0;
    Tweens::MoveTo(box, Tweens::Args("x", 1.f, "time", 1.f, "done", std::function<void()>([&] { ++calls; })));
    SceneObject* paused = SceneObject::Create("Paused");
    Tweens::MoveTo(paused, Tweens::Args("x", 1.f, "time", 1.f, "ease", "linear"));
    RunTo(0.25);
    Object::Destroy(box);
    // A quarter of the move is done here. The inactive time adds nothing, so 0.25 s after waking
    // the object is at 0.5.
    paused->Activate(false);
    RunTo(2);
    paused->Activate(true);
    RunTo(2.25);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(cap.errors.empty());
    EXPECT_NEAR(paused->transform()->position().x, 0.5, 1e-3);
}

TEST_F(TweenTest, NewTweenReplacesARunningOneOfItsKind) {
    Tweens::MoveTo(box, Tweens::Args("x", 10.f, "time", 1.f, "ease", "linear"));
    Tweens::ScaleTo(box, Tweens::Args("x", 3.f, "time", 1.f, "ease", "linear"));
    RunTo(0.5);
    Tweens::MoveTo(box, Tweens::Args("x", -5.f, "time", 1.f, "ease", "linear"));
    RunTo(1.0);
    EXPECT_NEAR(X(), 0, 1e-3);                               // 5 -> -5, half way
    EXPECT_NEAR(box->transform()->localScale().x, 3, 1e-3);  // other kinds untouched
    // The scale tween has just finished and the first move was replaced, which leaves the second
    // move.
    EXPECT_EQ(Tweens::Count(box), 1);
}

TEST_F(TweenTest, BadArgumentsAreLoggedAndIgnored) {
    Log::Capture cap;
    Tweens::MoveTo(box, Tweens::Args("x", 1.f, "time", "soon", "colour", 3, "ease", "easeSideways"));
    RunTo(1);
    EXPECT_TRUE(cap.Contains("\"time\" expects a number"));
    EXPECT_TRUE(cap.Contains("unknown argument \"colour\""));
    EXPECT_TRUE(cap.Contains("\"ease\""));
    EXPECT_NEAR(X(), 1, 1e-3);  // default time 1 s
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The loop casts plain integers, so the curve values must run from 0 up to Count without gaps.
    for (int i = 0; i < int(Ease::Count); ++i) {
        EXPECT_EQ(Eased(Ease(i), 0), 0.f) << i;
        EXPECT_EQ(Eased(Ease(i), 1), 1.f) << i;
    }
    EXPECT_GT(Eased(Ease::easeOutElastic, 0.1f), 1.f);  // overshoots
    EXPECT_EQ(EaseFromName("easeOutElastic"), Ease::easeOutElastic);
    EXPECT_FALSE(EaseFromName("bogus"));
}
