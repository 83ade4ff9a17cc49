// The visual utilities: the frame-rate readout, the sprite changer, facing cameras and markers,
// glow and blink loops, the scrolling background, self-removal, the repeating sound and the
// waypoint markers.

#include <functional>
#include <memory>
#include <vector>

#include "EffectsFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/effects/Facing.h"
#include "game/effects/FpsDisplay.h"
#include "game/effects/Glow.h"
#include "game/effects/Lifetime.h"
#include "game/effects/SpriteChanger.h"
#include "game/effects/Waypoints.h"

namespace effects_test {
namespace {

// ---------------------------------------------------------------- FpsDisplay

TEST(FpsDisplay, CountsFramesOverItsInterval) {
    // The rate is frames divided by the time they really took. At 1/60 s, 12 frames fill the
    // default interval of 0.2 s and give 60. A frame of 0.25 s overshoots the interval on its own
    // and gives 1 / 0.25 = 4, where dividing by the interval would give 5.
    struct Case {
        double frameTime;
        int framesToRefresh;  ///< the frame on which the interval is first reached
        int fps;
    } cases[] = {{1.0 / 60, 12, 60}, {1.0 / 30, 6, 30}, {0.25, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        Runtime fresh;  // game time from 0, where the readout's count starts
        fresh.NewEmptyScene();
        auto* fps = SceneObject::Create("Fps")->Add<triad::FpsDisplay>();
        // Stops one frame short of the refresh, so the readout must still be 0 with all frames so
        // far counted. For the 0.25 s row the loop does not run at all.
        for (int i = 1; i < c.framesToRefresh; ++i) fresh.Frame(c.frameTime);
        EXPECT_EQ(fps->fps, 0);
        EXPECT_EQ(fps->flameCnt, c.framesToRefresh - 1);
        fresh.Frame(c.frameTime);
        EXPECT_EQ(fps->fps, c.fps);
        // The count starts again with the refresh, so the refreshing frame belongs to the interval
        // just ended.
        EXPECT_EQ(fps->flameCnt, 0);
        EXPECT_EQ(fps->Label(), "FPS:" + std::to_string(c.fps));
    }
}

// Follows the readout for 600 frames, ten seconds, and then looks at the glyphs it drew.
TEST_F(EffectsTest, FpsDisplayRefreshesAtMostFiveTimesASecondAndDrawsAlongTheBottom) {
    auto* fps = SceneObject::Create("Fps")->Add<triad::FpsDisplay>();
    int refreshes = 0;
    long lastFrame = 0;
    float lastStart = fps->startTime;
    for (int i = 0; i < 600; ++i) {
        rt.Frame();
        // The start time changes when an interval ends and at no other moment, which makes it the
        // sign of a refresh. The displayed number would not do, since it stays at 60.
        if (fps->startTime == lastStart) continue;
        ++refreshes;
        // 0.2 s is 12 frames, or 13 when the summed frame times fall a hair short of it.
        EXPECT_GE(rt.frameCount() - lastFrame, 12) << "refresh " << refreshes;
        EXPECT_LE(rt.frameCount() - lastFrame, 13) << "refresh " << refreshes;
        // Holds for 12 and for 13 frames alike, because the elapsed time grows along with the
        // count.
        EXPECT_EQ(fps->fps, 60) << "refresh " << refreshes;
        lastFrame = rt.frameCount();
        lastStart = fps->startTime;
    }
    // 600 frames make 50 intervals of 12 frames, or 46 whole ones of 13.
    EXPECT_GE(refreshes, 46);
    EXPECT_LE(refreshes, 50);

    rt.Frame();  // the label drawn in the last frame's GUI pass shows in this frame's list
    const auto& items = ui->drawList().items;
    // Fatal on a mismatch, as the checks below take the first item of the list.
    ASSERT_EQ(items.size(), 6u);  // one glyph per character of "FPS:60"
    for (const DrawItem& i : items) {
        // The strip begins at 720 - 72 = 648, with one unit allowed for glyph edges.
        EXPECT_GE(i.quad.min.y, 720 - 72 - 1.f);  // the strip of the lowest tenth
        EXPECT_LE(i.quad.max.y, 720.f);
        EXPECT_EQ(i.quad.color, Color::white());
    }
    EXPECT_LT(items.front().quad.min.x, 20.f);                             // anchored left
    EXPECT_GT(items.front().quad.max.y - items.front().quad.min.y, 30.f);  // font size 72
}

// ---------------------------------------------------------------- SpriteChanger

TEST_F(EffectsTest, SpriteChangerAlternatesTheTwoSpritesOnEachPress) {
    auto* image = SceneObject::Create("Sound")->Add<Image>();
    auto* changer = image->sceneObject()->Add<triad::SpriteChanger>();
    Sprite* on = Assets::Find<Sprite>("sound_on");
    Sprite* off = Assets::Find<Sprite>("sound_off");
    ASSERT_TRUE(on && off);
    // The changer is given the image it has to repaint; the two sprites go in the order on, off,
    // and the order decides what the first press shows.
    changer->button = image;
    changer->sprites = {on, off};
    changer->clicked = true;  // scene data; the first frame clears it
    rt.Frame();
    EXPECT_FALSE(changer->clicked);
    std::vector<Sprite*> shown;
    for (int press = 0; press < 3; ++press) {
        // Called directly, with no frames between presses, so the alternation rests on the clicked
        // flag alone. It starts at false, and three presses leave it true.
        changer->ChangeSprite();
        shown.push_back(image->sprite.get());
    }
    EXPECT_EQ(shown, (std::vector<Sprite*>{off, on, off}));  // entry 1, then 0, then 1
    EXPECT_TRUE(changer->clicked);

    Log::Capture cap;
    changer->sprites.pop_back();  // scene data with one sprite: reported, no crash
    // With the flag false the next press wants entry 1, which has just been removed.
    changer->clicked = false;
    // Guard turns the failed call into one logged error under the given name instead of letting it
    // end the test.
    rt.Guard(changer, "ChangeSprite", [&] { changer->ChangeSprite(); });
    EXPECT_EQ(cap.errors.size(), 1u);
}

// ---------------------------------------------------------------- facing

TEST_F(EffectsTest, BillboardBarSwitchesToTheMainCameraAndTurnsAFrameLater) {
    SceneObject* mainCam = SceneObject::Create("Main");
    // The tag is what lets the bar find this camera once its own is gone.
    mainCam->SetTag("MainCamera");
    mainCam->transform()->SetEulerAngles({20, 30, 0});
    auto* main = mainCam->Add<Camera>();
    SceneObject* sideCam = SceneObject::Create("Side");
    sideCam->transform()->SetEulerAngles({0, 90, 10});
    auto* side = sideCam->Add<Camera>();

    SceneObject* bar = SceneObject::Create("HealthBar");
    bar->transform()->SetPosition({0, 2, 5});
    auto* canvas = bar->Add<Canvas>();
    canvas->renderMode = RenderMode::WorldSpace;
    auto* billboard = bar->Add<triad::BillboardBar>();
    // Starts on the side camera, so that the later change to the main one can be seen.
    billboard->m_Camera = side;

    rt.Frame();
    EXPECT_TRUE(SameRotation(bar->transform()->rotation(), sideCam->transform()->rotation()));
    sideCam->Activate(false);
    rt.Frame();  // switches
    EXPECT_EQ(billboard->m_Camera.get(), main);
    EXPECT_EQ(canvas->worldCamera.get(), main);
    // On the frame of the switch the camera references are new but the rotation is still the side
    // camera's. The turn comes one frame later.
    EXPECT_TRUE(SameRotation(bar->transform()->rotation(), sideCam->transform()->rotation()));
    rt.Frame();  // turns
    EXPECT_TRUE(SameRotation(bar->transform()->rotation(), mainCam->transform()->rotation()));

    // No main camera either: it keeps looking for one, quietly.
    Log::Capture cap;
    mainCam->Activate(false);
    rt.RunFrames(3);
    // The reference ends up empty once neither camera is active, and three frames of searching log
    // nothing.
    EXPECT_FALSE(billboard->m_Camera);
    EXPECT_TRUE(cap.errors.empty());
}

// Takes both marker components through the same steps: no point in the scene, a point that
// appears, and a point that is hidden.
TEST_F(EffectsTest, MarkerFacersTurnToThePointAndOtherwiseKeepTheirOrientation) {
    std::function<void(SceneObject*)> kinds[] = {
        [](SceneObject* go) { go->Add<triad::ArrowLookAt>(); },
        [](SceneObject* go) { go->Add<triad::TargetLookat>(); },
    };
    for (auto& add : kinds) {
        rt.NewEmptyScene();
        SceneObject* arrow = SceneObject::Create("Arrow");
        arrow->transform()->SetEulerAngles({0, 45, 0});
        add(arrow);
        // Nothing is tagged yet, so the 45 degrees set above must remain.
        rt.RunFrames(2);
        EXPECT_TRUE(SameRotation(arrow->transform()->rotation(), math::Euler(0, 45, 0)));

        SceneObject* point = SceneObject::Create("Marker");
        // The point is created after the arrow has already run, so the search for the tag cannot
        // be a single one at the start.
        point->SetTag("point");
        point->transform()->SetPosition({-10, 0, 0});
        rt.Frame();
        // The arrow is at the origin and the point at x = -10, so forward must be the left
        // direction.
        EXPECT_NEAR(glm::dot(arrow->transform()->forward(), math::left), 1, 1e-5);

        point->Activate(false);
        // Turned by hand while the point is inactive; had the arrow kept the old point, it would
        // swing back to the left.
        arrow->transform()->SetEulerAngles({0, 10, 0});
        rt.RunFrames(2);
        EXPECT_TRUE(SameRotation(arrow->transform()->rotation(), math::Euler(0, 10, 0)));
    }
}

// Starts 10 units in front of the target on negative z and moves sideways for one second. Steps of
// 5/60 units along the tangent widen the circle by about 0.02 over 60 frames at most, which the
// tolerance of 0.05 covers.
TEST_F(EffectsTest, LookAtCirclesItsTargetOnTheSmoothedFrameTime) {
    SceneObject* target = SceneObject::Create("Target");
    SceneObject* cam = SceneObject::Create("Cam");
    cam->transform()->SetPosition({0, 0, -10});
    auto* look = cam->Add<triad::Look_At>();
    look->target = target->transform();
    look->speed = 5;
    rt.RunFrames(60);
    Vector3 p = cam->transform()->position();
    EXPECT_NEAR(glm::length(p), 10, 0.05);           // on the circle, give or take the tangent steps
    // The angle is measured from the starting direction, negative z, and grows towards positive x.
    // 5 / 10 = 0.5 radians.
    EXPECT_NEAR(std::atan2(p.x, -p.z), 0.5f, 0.01);  // 5 units of arc at radius 10
    EXPECT_NEAR(glm::dot(cam->transform()->forward(), math::Normalized(-p)), 1, 1e-5);

    // One long frame barely shows in the smoothed time.
    float steady = Clock::smoothFrameTime();
    EXPECT_NEAR(steady, 1.f / 60, 1e-6);
    // The smoothed time moves a fifth of the way to the new frame time: 0.0167 + 0.0833 * 0.2 is
    // about 0.033, a third of the real 0.1.
    rt.Frame(0.1);
    EXPECT_NEAR(Clock::smoothFrameTime(), steady + (0.1f - steady) * 0.2f, 1e-6);
}

// ---------------------------------------------------------------- glow and blink

TEST_F(EffectsTest, GlowAndBlinkLoopsRunOnGameTime) {
    Material shared;  // the asset every renderer would share
    struct Case {
        const char* what;
        // The setup hands back a way to ask for the glow, so the sampling loop need not know which
        // component it is testing.
        std::function<std::function<bool()>(SceneObject*)> setup;  ///< returns "is it lit?"
    } cases[] = {
        {"GlowObject, from its first frame",
         [&](SceneObject* go) {
             auto* r = go->Add<MeshView>();
             r->material = &shared;
             auto* g = go->Add<triad::GlowObject>();
             g->firstDelay = 0.5f;
             g->secondDelay = 1;
             // Asks the renderer for its material instead of reading the shared one, because the
             // keyword is set on the renderer's own copy.
             return std::function<bool()>([r] { return r->GetMaterial()->IsKeywordEnabled("_EMISSION"); });
         }},
        {"EmissionM, from its enabling",
         [&](SceneObject* go) {
             auto* r = go->Add<MeshView>();
             r->material = &shared;
             // Hidden while the component is added, so its loop begins at the Activate below with
             // both delays already set.
             go->Activate(false);
             auto* g = go->Add<triad::EmissionM>();
             g->firstDelay = 0.5f;
             g->secondDelay = 1;
             go->Activate(true);
             // Checked before any frame: the renderer is looked up during enabling.
             EXPECT_EQ(g->skin.get(), r);
             return std::function<bool()>([r] { return r->GetMaterial()->IsKeywordEnabled("_EMISSION"); });
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        rt.NewEmptyScene();
        long start = rt.frameCount();
        auto lit = c.setup(SceneObject::Create("Glow"));
        struct {
            double t;
            bool lit;
        } samples[] = {{0.25, true}, {0.75, false}, {1.4, false}, {1.75, true}, {2.25, false}};
        for (auto s : samples) {
            while (rt.frameCount() < start + std::lround(s.t * 60)) rt.Frame();
            EXPECT_EQ(lit(), s.lit) << "at " << s.t << " s";
        }
        // Frozen in a dark phase at 2.25 s; the glow must still be dark after 120 frames without
        // game time.
        Clock::scale = 0;
        rt.RunFrames(120);
        EXPECT_FALSE(lit());
        Clock::scale = 1;
        EXPECT_FALSE(shared.IsKeywordEnabled("_EMISSION"));  // the renderer's own copy glows
    }

    rt.NewEmptyScene();
    SceneObject* lamp = SceneObject::Create("Lamp");
    SceneObject* blinker = SceneObject::Create("Blinker");
    // The lamp is a separate object, so switching it off does not stop the component that has to
    // switch it on again. The samples fit half a second on and half a second off.
    blinker->Add<triad::BlinkEffect>()->lightObject = lamp;
    long start = rt.frameCount();
    struct {
        double t;
        bool on;
    } blinks[] = {{0.25, true}, {0.75, false}, {1.25, true}, {1.75, false}};
    for (auto s : blinks) {
        while (rt.frameCount() < start + std::lround(s.t * 60)) rt.Frame();
        EXPECT_EQ(lamp->ownActive(), s.on) << "at " << s.t << " s";
    }
}

// Uses the default delays of one second each. The object is hidden and shown at 1.2 s, so the
// fresh lit second lasts until 2.2 s, between the last two samples.
TEST_F(EffectsTest, EmissionMRestartsLitWhenItsObjectIsShownAgain) {
    SceneObject* go = SceneObject::Create("Glow");
    auto* r = go->Add<MeshView>();
    go->Add<triad::EmissionM>();
    RunTo(1.2);  // in the dark second
    EXPECT_FALSE(r->GetMaterial()->IsKeywordEnabled("_EMISSION"));
    go->Activate(false);
    go->Activate(true);
    // No frame has run since the object was shown, so the glow must come on during the enabling.
    EXPECT_TRUE(r->GetMaterial()->IsKeywordEnabled("_EMISSION"));
    RunTo(2.1);
    EXPECT_TRUE(r->GetMaterial()->IsKeywordEnabled("_EMISSION"));  // a fresh lit second
    RunTo(2.3);
    EXPECT_FALSE(r->GetMaterial()->IsKeywordEnabled("_EMISSION"));  // the old loop would be lit here
}

// ---------------------------------------------------------------- bgScrollling

TEST_F(EffectsTest, BackgroundScrollsStartsItsParticlesAndPutsTheOffsetBack) {
    Material sky;
    sky.SetTextureOffset("_MainTex", {0.3f, 0.7f});
    std::vector<ParticleSystem*> particles;
    // The component finds these two objects by name; nothing in the test links them to it.
    for (const char* name : {"collision", "partical1"}) {
        SceneObject* go = SceneObject::Create(name);
        auto* ps = go->Add<ParticleSystem>();
        // Left silent at first, so that a playing system proves the component started it.
        ps->playOnCreate = false;
        particles.push_back(ps);
    }
    SceneObject* bg = SceneObject::Create("Background");
    bg->Add<MeshView>()->material = &sky;
    auto* scroll = bg->Add<triad::bgScrollling>();
    scroll->speed = 0.25f;

    rt.Frame();
    EXPECT_EQ(scroll->savedOffset, Vector2(0.3f, 0.7f));
    for (ParticleSystem* ps : particles) {
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_EQ(ps->renderer()->sortingOrder, 50);
    }
    RunTo(5);
    Vector2 o = sky.GetTextureOffset("_MainTex");
    // 0.25 a second for 5 s is 1.25, and the whole turn is dropped. The scroll replaces the offset
    // and does not add to it, or x would be 0.55 and y would still be 0.7.
    EXPECT_NEAR(o.x, 0.25f, 1e-4);  // 1.25 turns, wrapped
    EXPECT_EQ(o.y, 0.f);
    // Disabling restores the material at once, with no frame needed.
    scroll->SetEnabled(false);
    EXPECT_EQ(sky.GetTextureOffset("_MainTex"), Vector2(0.3f, 0.7f));

    // A scene without the particle objects: the first frame reports which one is missing.
    rt.NewEmptyScene();
    Log::Capture cap;
    SceneObject* alone = SceneObject::Create("Background");
    alone->Add<MeshView>()->material = &sky;
    alone->Add<triad::bgScrollling>();
    rt.Frame();
    EXPECT_TRUE(cap.Contains("\"collision\""));
}

// ---------------------------------------------------------------- lifetimes

TEST_F(EffectsTest, DestroyObjectGoesAfterItsTimeOrAtOnceWhenHidden) {
    Log::Capture cap;
    SceneObject* timed = SceneObject::Create("Timed");
    timed->Add<triad::DestroyObject>()->time = 1;
    Ref<SceneObject> timedRef = timed;
    SceneObject* hidden = SceneObject::Create("Hidden");
    hidden->Add<triad::DestroyObject>()->time = 5;
    Ref<SceneObject> hiddenRef = hidden;
    SceneObject* child = SceneObject::Create("Child", hidden->transform());
    Ref<SceneObject> childRef = child;

    RunTo(0.5);
    hidden->Activate(false);
    // Hiding asks for the destruction but does not carry it out, so code running later in the same
    // frame can still use the object.
    EXPECT_TRUE(hiddenRef);  // at the end of the frame
    rt.Frame();
    EXPECT_FALSE(hiddenRef);
    // Children go together with their parent.
    EXPECT_FALSE(childRef);
    RunTo(0.95);
    EXPECT_TRUE(timedRef);
    RunTo(1.05);
    EXPECT_FALSE(timedRef);

    // Unloading the scene disables it too: the destroy it asks for then is harmless.
    SceneObject::Create("Late")->Add<triad::DestroyObject>()->time = 10;
    rt.NewEmptyScene();
    // Two frames give a destroy requested during the unload time to be dealt with, so an error
    // from it would be captured.
    rt.RunFrames(2);
    EXPECT_TRUE(cap.errors.empty());
}

// Hidden at 0.5 s and shown again at 0.7 s, the object gets a full second until 1.7 s. The first
// countdown would have ended at 1.0 s, so being active at 1.5 s proves that it was dropped.
TEST_F(EffectsTest, DisableObjectCountsDownAgainOnEveryEnabling) {
    SceneObject* go = SceneObject::Create("Popup");
    go->Add<triad::DisableObject>()->time = 1;
    RunTo(0.5);
    go->Activate(false);
    RunTo(0.7);
    go->Activate(true);
    RunTo(1.5);
    EXPECT_TRUE(go->ownActive()) << "the first countdown must not end the second";
    RunTo(1.75);
    EXPECT_FALSE(go->ownActive());
    // Shown again at 1.75 s, which puts the next end at 2.75 s, between the last two samples.
    go->Activate(true);
    RunTo(2.7);
    EXPECT_TRUE(go->ownActive());
    RunTo(2.8);
    EXPECT_FALSE(go->ownActive());
}

// Expects the sound to start after one interval and to start over after each further one.
TEST_F(EffectsTest, InvokeSoundControllerReplaysItsSourceFromTheStart) {
    AudioClip clip;
    clip.frequency = 1000;
    // 2000 samples at 1000 a second. The clip is longer than the 0.5 s interval, so it is still
    // playing when the replay cuts in.
    clip.samples.assign(2000, 0);  // two seconds
    SceneObject* go = SceneObject::Create("Siren");
    auto* source = go->Add<AudioSource>();
    source->clip = &clip;
    // Turned off so that the first sound is the controller's, at 0.5 s.
    source->playOnCreate = false;
    auto* sound = go->Add<triad::InvokeSoundController>();
    sound->time = 0.5f;
    RunTo(0.45);
    EXPECT_EQ(sound->audio.get(), source);
    EXPECT_FALSE(source->isPlaying());
    RunTo(0.75);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 0.05f);
    RunTo(1.25);
    // Without the restart at 1 s the position would be 0.75.
    EXPECT_NEAR(source->time(), 0.25f, 0.05f);  // started again at 1 s

    Clock::scale = 0;  // game time: no replay during a pause
    RunTo(2.25);
    // The clip plays on in real time from 0.25 to about 1.25 during the paused second. A replay
    // would have kept it below 0.5.
    EXPECT_GT(source->time(), 1.f);
}

// ---------------------------------------------------------------- waypoints

TEST_F(EffectsTest, WaypointsHideTheirMarkersAndTheManagerGathersTheActiveOnes) {
    SceneObject* route = SceneObject::Create("Route");
    SceneObject* p0 = SceneObject::Create("P0", route->transform());
    auto* w0 = p0->Add<triad::Waypoint>();
    // Added after the waypoint, so the marker must be looked up when the first frame runs and not
    // when the waypoint is added.
    auto* marker = p0->Add<MeshView>();
    SceneObject* p1 = SceneObject::Create("P1", route->transform());
    auto* w1 = p1->Add<triad::Waypoint>();
    SceneObject* off = SceneObject::Create("Off", route->transform());
    off->Add<triad::Waypoint>();
    off->Activate(false);
    SceneObject* kept = SceneObject::Create("Kept");
    auto* w2 = kept->Add<triad::Waypoint>();
    // A kept object is still gathered, and it comes after those of the current scene.
    Object::KeepAcrossScenes(kept);
    auto* manager = SceneObject::Create("Manager")->Add<triad::WaypointManagerWS>();

    rt.Frame();
    EXPECT_FALSE(marker->enabled());
    // Fatal on a wrong size, because the next lines index the list.
    ASSERT_EQ(manager->Waypoints.size(), 3u);
    EXPECT_EQ(manager->Waypoints[0].get(), w0);
    EXPECT_EQ(manager->Waypoints[1].get(), w1);
    EXPECT_EQ(manager->Waypoints[2].get(), w2);
}

}  // namespace
}  // namespace effects_test
