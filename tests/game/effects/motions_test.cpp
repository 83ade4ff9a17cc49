// Motions the components drive themselves: the hint chain, spins and scrolls per frame, the
// screen slide-in and the roll cleared every fifth physics step.

#include <functional>
#include <vector>

#include "EffectsFixture.h"
#include "engine/ui/Canvas.h"
#include "game/effects/Motions.h"

namespace effects_test {
namespace {

using triad::SlideType;

// Samples the chain in the middle of each second, away from the moments of switching. With the
// default speed of 1 an object is shown for one second, so 2.5 s falls to entry 2 and 3.5 s is
// back at entry 0.
TEST_F(EffectsTest, ArrowAnimationShowsOneObjectAtATimeInOrder) {
    std::vector<SceneObject*> arrows;
    auto* chain = SceneObject::Create("Hints")->Add<triad::ArrowAnimation>();
    for (const char* name : {"A0", "A1", "A2"}) {
        arrows.push_back(SceneObject::Create(name));
        chain->objects.emplace_back(arrows.back());
    }
    // Collects the indexes of all objects that are switched on. Comparing the whole list with a
    // single index also proves that the other two are off.
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < 3; ++i)
            if (arrows[i]->ownActive()) on.push_back(i);
        return on;
    };
    rt.Frame();
    // The default is false, so the component itself has set this by the end of its first frame.
    EXPECT_TRUE(chain->attractorMode);
    EXPECT_EQ(shown(), std::vector<int>{0});
    struct {
        double t;
        int index;
    } samples[] = {{0.5, 0}, {1.5, 1}, {2.5, 2}, {3.5, 0}};
    for (auto s : samples) {
        RunTo(s.t);
        EXPECT_EQ(shown(), std::vector<int>{s.index}) << "at " << s.t << " s";
    }
    EXPECT_EQ(chain->currentIndex, 0);  // wrapped after the last entry

    // Game time: at time scale 0 the shown object stays.
    Clock::scale = 0;
    RunTo(6);
    EXPECT_EQ(shown(), std::vector<int>{0});
    EXPECT_TRUE(chain->isRunning);
}

// The capture is opened before the component exists, so an error from its first frame is counted.
// Two seconds of frames must not add a second one, and isRunning stays true even though the chain
// has nothing to show.
TEST_F(EffectsTest, ArrowAnimationWithNoObjectsReportsOnceAndStops) {
    Log::Capture cap;
    auto* chain = SceneObject::Create("Hints")->Add<triad::ArrowAnimation>();
    RunTo(2);
    EXPECT_EQ(cap.errors.size(), 1u);
    EXPECT_TRUE(chain->isRunning);
}

// Runs each setup in an empty scene for 60 frames, one second at the normal rate, and compares the
// local pose. The rows at time scale 0 tell motion per second, which stops, from motion per frame,
// which goes on.
TEST_F(EffectsTest, PerFrameSpinsAndScrolls) {
    struct Case {
        const char* what;
        std::function<void(SceneObject*)> setup;
        float timeScale;
        Quaternion rotation;  ///< local, after 60 frames
        Vector3 position;     ///< local, after 60 frames
    } cases[] = {
        {"AxisRotator: degrees a second times smooth",
         [](SceneObject* go) {
             auto* c = go->Add<triad::AxisRotator>();
             c->Axis = {0, 90, 0};
             // 90 degrees a second times 0.5 makes 45 degrees after the one second of the run.
             c->smooth = 0.5f;
         },
         1,
         math::Euler(0, 45, 0),
         {0, 0, 0}},
        {"AxisRotator stands still at time scale 0",
         [](SceneObject* go) {
             go->Add<triad::AxisRotator>()->Axis = {0, 90, 0};
         },
         0,
         math::identity,
         {0, 0, 0}},
        {"AS_rotation: degrees a frame, whatever the time scale",
         [](SceneObject* go) {
             // 1.5 degrees on each of 60 frames add up to 90, although game time stands still.
             go->Add<triad::AS_rotation>()->Speed = {0, 0, 1.5f};
         },
         0,
         math::Euler(0, 0, 90),
         {0, 0, 0}},
        {"ScrollScript defaults: 3 a second towards negative x",
         [](SceneObject* go) { go->Add<triad::ScrollScript>(); },
         1,
         math::identity,
         {-3, 0, 0}},
        {"ScrollScript moves along its own axes: turned a quarter, its x is the world's y",
         [](SceneObject* go) {
             // Speed times direction is (2, -2) in the object's own axes. A quarter turn about z
             // maps (x, y) to (-y, x), so the object ends at (2, 2).
             go->transform()->SetEulerAngles({0, 0, 90});
             auto* c = go->Add<triad::ScrollScript>();
             c->speed = {2, 4};
             c->direction = {1, -0.5f};
         },
         1,
         math::Euler(0, 0, 90),
         {2, 2, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt.NewEmptyScene();
        SceneObject* go = SceneObject::Create("Mover");
        c.setup(go);
        Clock::scale = c.timeScale;
        rt.RunFrames(60);
        // The scale is shared by the whole program, so it goes back to 1 before the next row
        // builds its scene.
        Clock::scale = 1;
        EXPECT_TRUE(SameRotation(go->transform()->localRotation(), c.rotation));
        Vector3 p = go->transform()->localPosition();
        EXPECT_NEAR(p.x, c.position.x, 1e-3);
        EXPECT_NEAR(p.y, c.position.y, 1e-3);
        EXPECT_NEAR(p.z, c.position.z, 1e-3);
    }
}

// Shows the panel twice for each side. Right after activation it must be a full screen away from
// its resting place at (100, 50), and the frames that follow bring it back there.
TEST_F(EffectsTest, UISlideInComesInFromOneScreenOffEachTimeItIsShown) {
    struct Case {
        SlideType type;
        // Half a screen from rest, because the first frame closes half the distance: 720 / 2 = 360
        // vertically and 1280 / 2 = 640 horizontally.
        Vector2 firstFrame;  ///< anchored position after one frame, with smooth 0.5
    } cases[] = {
        {SlideType::FromBottom, {100, 50 - 360}},
        {SlideType::FromTop, {100, 50 + 360}},
        {SlideType::FromLeft, {100 - 640, 50}},
        {SlideType::FromRight, {100 + 640, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        rt.NewEmptyScene();
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->Add<Canvas>();
        SceneObject* panel = SceneObject::Create("Panel", canvas->transform());
        // Hidden before the component is added, so the slide begins at the Activate in the loop,
        // when its side and smooth value are already set.
        panel->Activate(false);
        auto* rect = panel->Add<UiRect>();
        rect->offset = {100, 50};
        auto* slide = panel->Add<triad::UISlideIn>();
        slide->slideType = c.type;
        slide->smooth = 0.5f;  // the smooth step of 0.5 closes half the distance a frame

        for (int showing = 0; showing < 2; ++showing) {
            panel->Activate(true);
            EXPECT_EQ(slide->rectObject.get(), rect);
            EXPECT_EQ(slide->anchoredPosition, Vector2(100, 50));
            Vector2 off = rect->offset - Vector2(100, 50);
            // The panel is moved along one axis, so the sum of both absolute values is its
            // distance. The sign is left to the check after the first frame.
            EXPECT_EQ(std::abs(off.x) + std::abs(off.y),
                      c.type == SlideType::FromLeft || c.type == SlideType::FromRight ? 1280.f : 720.f);
            rt.Frame();
            EXPECT_NEAR(rect->offset.x, c.firstFrame.x, 1e-3);
            EXPECT_NEAR(rect->offset.y, c.firstFrame.y, 1e-3);
            // Halving 640 another 30 times leaves less than a millionth of a unit, well inside the
            // tolerance.
            rt.RunFrames(30);
            EXPECT_NEAR(rect->offset.x, 100, 1e-3);
            EXPECT_NEAR(rect->offset.y, 50, 1e-3);
            panel->Activate(false);
        }
    }
}

TEST_F(EffectsTest, UpdateRotationClearsTheRollEveryFifthPhysicsStep) {
    SceneObject* go = SceneObject::Create("Tank");
    go->transform()->SetLocalEulerAngles({10, 20, 30});
    auto* c = go->Add<triad::UpdateRotation>();
    c->count = 7;  // scene data; the first frame starts the count again
    // Advances until the component has counted the wanted number of physics steps. A frame of 1/60
    // s is shorter than a physics step, so the count grows by one at most and cannot jump over the
    // target. The count is not reset at five; it runs on to 10.
    auto runToStep = [&](int step) {
        while (c->count < step) rt.Frame();
        ASSERT_EQ(c->count, step);
    };
    // Measured as a signed difference from 0, so a roll of -15 reads as -15 even if the angles
    // come back as 345.
    auto roll = [&] { return math::DeltaAngle(0, go->transform()->localEulerAngles().z); };
    rt.Frame();  // no physics step yet: 1/60 s is less than one
    EXPECT_EQ(c->count, 0);
    runToStep(4);
    EXPECT_NEAR(roll(), 30, 1e-3);  // left for four steps
    runToStep(5);
    EXPECT_NEAR(roll(), 0, 1e-3);
    Vector3 e = go->transform()->localEulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);

    // A new roll set after step 5 must survive steps 6 to 9 and go at step 10. The negative value
    // shows that the clearing does not depend on the direction.
    go->transform()->SetLocalEulerAngles({10, 20, -15});
    runToStep(9);
    EXPECT_NEAR(roll(), -15, 1e-3);
    runToStep(10);
    EXPECT_NEAR(roll(), 0, 1e-3);
}

}  // namespace
}  // namespace effects_test
