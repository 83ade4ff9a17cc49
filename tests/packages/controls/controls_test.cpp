// The on-screen controls: joystick, look pad and buttons on a HUD built in code, read through the
// facility by name, with the engine's keys and axes behind the same names.

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "packages/controls/Controls.h"

namespace {

using namespace engine;
using controls::ButtonHandler;
using controls::Joystick;
using controls::OnScreenInput;
using controls::TouchPad;
using In = OnScreenInput;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool types = [] {
            RegisterUiTypes();
            InitUiAssets();
            controls::RegisterControlsTypes();
            return true;
        }();
        (void)types;
        rt.AddSubsystem(
            std::make_unique<InputSystem>(std::filesystem::path(TRIAD_CONTENT_DIR) / "input" / "axes.json"));
        events = rt.AddSubsystem(std::make_unique<EventSystem>());
        events->readInput = false;  // pointers are pushed by the tests
        rt.AddSubsystem(std::make_unique<controls::ControlsSystem>());
        rt.NewEmptyScene();

        // Stick bottom-left, look pad over the right half, fire button on top of the pad.
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->Add<Canvas>();
        SceneObject* joy = Element("Joystick", canvas, {-400, -200}, {200, 200});
        stick = joy->Add<Joystick>();
        knob = Element("Knob", joy, {0, 0}, {80, 80})->Get<UiRect>();
        stick->knob = knob;
        pad = Element("Look", canvas, {320, 0}, {640, 720})->Add<TouchPad>();
        fire = Element("Fire", canvas, {500, -250}, {100, 100})->Add<ButtonHandler>();
        rt.Frame();
    }

    SceneObject* Element(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size) {
        SceneObject* go = SceneObject::Create(name, parent->transform());
        auto* r = go->Add<UiRect>();
        r->offset = pos;
        r->size = size;
        go->Add<Image>();
        return go;
    }
    /// Screen point of a canvas position (the reference screen, origin at its centre).
    static Vector2 At(float x, float y) { return {640 + x, 360 + y}; }
    static Vector2 Stick(float dx, float dy) { return At(-400 + dx, -200 + dy); }

    Runtime rt;
    EventSystem* events = nullptr;
    Joystick* stick = nullptr;
    UiRect* knob = nullptr;
    TouchPad* pad = nullptr;
    ButtonHandler* fire = nullptr;
};

TEST_F(ControlsTest, MoveAndLookAtOnceWithTwoFingers) {
    events->PointerDown(0, Stick(0, 0));
    events->PointerDown(1, At(300, 100));
    rt.Frame();
    EXPECT_EQ(In::Axis("Camera X"), 0);  // the frame of the press has no swipe yet
    events->PointerMove(0, Stick(100, 0));
    events->PointerMove(1, At(350, 80));
    rt.Frame();
    EXPECT_FLOAT_EQ(In::RawAxis("Horizontal"), 1);
    EXPECT_FLOAT_EQ(In::RawAxis("Vertical"), 0);
    EXPECT_FLOAT_EQ(In::Axis("Camera X"), 50 * pad->xSensitivity);
    EXPECT_FLOAT_EQ(In::Axis("Camera Y"), -20 * pad->ySensitivity);
    EXPECT_EQ(In::GetSwipeDelta("Camera"), Vector2(50, -20));
    EXPECT_EQ(knob->offset, Vector2(100, 0));
    // A finger held still over the pad looks nowhere; the stick stays where it is.
    rt.Frame();
    EXPECT_EQ(In::Axis("Camera X"), 0);
    EXPECT_FLOAT_EQ(In::RawAxis("Horizontal"), 1);
    // The look finger may leave the pad and keep turning; the stick finger may leave the stick.
    events->PointerMove(1, At(-600, 80));
    events->PointerMove(0, Stick(0, 400));
    rt.Frame();
    EXPECT_LT(In::Axis("Camera X"), 0);
    EXPECT_FLOAT_EQ(In::RawAxis("Vertical"), 1);
    EXPECT_EQ(knob->offset, Vector2(0, 100));
}

TEST_F(ControlsTest, StickRangesAndDeadCentre) {
    struct Case {
        Vector2 finger;  // from the stick's centre, canvas units
        Vector2 want;    // Horizontal, Vertical
        Vector2 knobAt;
    };
    const float diag = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},         // dead centre
        {{8, 0}, {0, 0}, {8, 0}},         // inside the dead zone: the knob moves, the axis does not
        {{55, 0}, {0.5f, 0}, {55, 0}},    // (0.55 - 0.1) / 0.9
        {{-100, 0}, {-1, 0}, {-100, 0}},  // the rim
        {{0, -400}, {0, -1}, {0, -100}},  // beyond the rim: clamped
        {{300, 300}, {diag, diag}, {100 * diag, 100 * diag}},  // clamped along the diagonal
    };
    int finger = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "finger at " << c.finger.x << ", " << c.finger.y);
        events->PointerDown(finger, Stick(0, 0));
        events->PointerMove(finger, Stick(c.finger.x, c.finger.y));
        rt.Frame();
        EXPECT_NEAR(In::RawAxis("Horizontal"), c.want.x, 1e-4);
        EXPECT_NEAR(In::RawAxis("Vertical"), c.want.y, 1e-4);
        EXPECT_NEAR(knob->offset.x, c.knobAt.x, 1e-3);
        EXPECT_NEAR(knob->offset.y, c.knobAt.y, 1e-3);
        events->PointerUp(finger, Stick(c.finger.x, c.finger.y));
        rt.RunFrames(10);
        ++finger;
    }
}

TEST_F(ControlsTest, ReleasedStickReadsZeroAtOnceAndItsKnobSpringsBack) {
    events->PointerDown(0, Stick(0, 0));
    events->PointerMove(0, Stick(-90, 0));
    rt.Frame();
    ASSERT_LT(In::RawAxis("Horizontal"), -0.8f);
    events->PointerUp(0, Stick(-90, 0));
    rt.Frame();
    EXPECT_EQ(In::RawAxis("Horizontal"), 0);
    // The knob travels back over a few frames (visibly), then rests at its place.
    EXPECT_LT(knob->offset.x, 0);
    EXPECT_GT(knob->offset.x, -90);
    rt.RunFrames(5);
    EXPECT_EQ(knob->offset, Vector2(0, 0));
}

TEST_F(ControlsTest, TouchThatBeganElsewhereNeverDrivesAControl) {
    // A finger pressed on empty screen, then slid over the stick and the fire button.
    events->PointerDown(0, At(-100, 0));
    rt.Frame();
    events->PointerMove(0, Stick(60, 0));
    rt.Frame();
    EXPECT_EQ(In::RawAxis("Horizontal"), 0);
    EXPECT_EQ(knob->offset, Vector2(0, 0));
    events->PointerMove(0, At(500, -250));
    rt.Frame();
    EXPECT_FALSE(In::ButtonHeld("Fire1"));
    events->PointerUp(0, At(500, -250));
    // A finger that began on the look pad does not press fire by sliding onto it, and a second
    // finger on a held stick does not take it from the first.
    events->PointerDown(1, At(400, 0));
    events->PointerDown(2, Stick(0, 0));
    rt.Frame();
    events->PointerMove(1, At(500, -250));
    events->PointerDown(3, Stick(0, 0));
    events->PointerMove(3, Stick(0, 80));
    events->PointerMove(2, Stick(80, 0));
    rt.Frame();
    EXPECT_FALSE(In::ButtonHeld("Fire1"));
    EXPECT_GT(In::RawAxis("Horizontal"), 0.5f);
    EXPECT_EQ(In::RawAxis("Vertical"), 0);
}

TEST_F(ControlsTest, ButtonsPressOnceAndHoldUntilLifted) {
    // frame by frame: held, went down, went up
    events->PointerDown(0, At(500, -250));
    rt.Frame();
    EXPECT_TRUE(In::ButtonHeld("Fire1"));
    EXPECT_TRUE(In::ButtonPressed("Fire1"));
    rt.Frame();
    EXPECT_TRUE(In::ButtonHeld("Fire1"));
    EXPECT_FALSE(In::ButtonPressed("Fire1"));
    // Sliding off the button keeps it held until the finger lifts.
    events->PointerMove(0, At(0, 0));
    rt.Frame();
    EXPECT_TRUE(In::ButtonHeld("Fire1"));
    events->PointerUp(0, At(0, 0));
    rt.Frame();
    EXPECT_FALSE(In::ButtonHeld("Fire1"));
    EXPECT_TRUE(In::ButtonReleased("Fire1"));
    // A tap inside one frame is still one frame held, with its down and its up.
    events->PointerDown(1, At(500, -250));
    events->PointerUp(1, At(500, -250));
    rt.Frame();
    EXPECT_TRUE(In::ButtonPressed("Fire1"));
    rt.Frame();
    EXPECT_TRUE(In::ButtonReleased("Fire1"));
    EXPECT_FALSE(In::ButtonHeld("Fire1"));
}

TEST_F(ControlsTest, ControlSwitchedOffWhileHeldLetsGo) {
    events->PointerDown(0, At(500, -250));
    events->PointerDown(1, Stick(0, 0));
    events->PointerMove(1, Stick(0, 100));
    rt.Frame();
    ASSERT_TRUE(In::ButtonHeld("Fire1"));
    fire->sceneObject()->Activate(false);
    stick->sceneObject()->Activate(false);
    rt.Frame();
    EXPECT_FALSE(In::ButtonHeld("Fire1"));
    EXPECT_TRUE(In::ButtonReleased("Fire1"));
    EXPECT_EQ(In::RawAxis("Vertical"), 0);
    EXPECT_EQ(knob->offset, Vector2(0, 0));
}

TEST_F(ControlsTest, KeyboardMouseAndPadAnswerToTheSameNames) {
    struct Case {
        const char* feed;  // key, or axis NAME=VALUE
        const char* name;
        float want;
    };
    const Case cases[] = {
        {"D", "Horizontal", 1},
        {"LeftArrow", "Horizontal", -1},
        {"W", "Vertical", 1},
        {"S", "TVertical", -1},
        {"A", "THorizontal", -1},
        {"Camera X=0.7", "Camera X", 0.7f},
        {"TCamera Y=-0.4", "TCamera Y", -0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed);
        std::string feed = c.feed;
        auto eq = feed.find('=');
        if (eq == std::string::npos) {
            ASSERT_TRUE(Controls::ScriptKey(feed, true));
        } else {
            ASSERT_TRUE(Controls::ScriptAxis(feed.substr(0, eq), std::stof(feed.substr(eq + 1))));
        }
        rt.Frame();
        EXPECT_FLOAT_EQ(In::RawAxis(c.name), c.want);
        if (eq == std::string::npos) Controls::ScriptKey(feed, false);
        else Controls::ScriptAxis(feed.substr(0, eq), 0);
        rt.Frame();
        EXPECT_EQ(In::RawAxis(c.name), 0);
    }
    struct Press {
        const char* key;
        const char* button;
    };
    for (Press p :
         {Press{"Mouse0", "Fire1"}, Press{"Mouse1", "Fire2"}, Press{"G", "Grenade"}, Press{"Tab", "SwitchWeapon"}}) {
        SCOPED_TRACE(p.key);
        Controls::ScriptKey(p.key, true);
        rt.Frame();
        EXPECT_TRUE(In::ButtonPressed(p.button));
        EXPECT_TRUE(In::ButtonHeld(p.button));
        Controls::ScriptKey(p.key, false);
        rt.Frame();
        EXPECT_TRUE(In::ButtonReleased(p.button));
    }
    // The farther of the stick and the keys wins.
    events->PointerDown(5, Stick(0, 0));
    events->PointerMove(5, Stick(-55, 0));
    Controls::ScriptKey("D", true);
    rt.Frame();
    EXPECT_FLOAT_EQ(In::RawAxis("Horizontal"), 1);
    Controls::ScriptKey("D", false);
    rt.Frame();
    EXPECT_FLOAT_EQ(In::RawAxis("Horizontal"), -0.5f);
}

TEST_F(ControlsTest, MouseOnAControlIsNotAlsoTheMouseButton) {
    // The mouse counts as pointer 0: dragging the stick with it, or clicking a plain UI element
    // (a pause button), must not fire "Fire1" too; on the look pad it fires while it turns.
    struct Case {
        const char* where;
        Vector2 at;
        bool fires;
    };
    Element("Pause", stick->transform()->parent()->sceneObject(), {0, 300}, {80, 80});
    const Case cases[] = {
        {"stick", Stick(0, 0), false}, {"fire button", At(500, -250), true},  // its own "Fire1", not the mouse's
        {"pause", At(0, 300), false},  {"look pad", At(300, 0), true},       {"empty screen", At(-100, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        events->PointerDown(0, c.at);
        Controls::ScriptKey("Mouse0", true);
        rt.Frame();
        EXPECT_EQ(In::ButtonHeld("Fire1"), c.fires);
        events->PointerUp(0, c.at);
        Controls::ScriptKey("Mouse0", false);
        rt.Frame();
    }
    events->PointerDown(0, Stick(0, 0));
    Controls::ScriptKey("Mouse0", true);
    rt.Frame();
    EXPECT_FALSE(In::ButtonHeld("Fire1"));
    // Another finger's stick leaves the engine's input alone.
    events->PointerUp(0, Stick(0, 0));
    Controls::ScriptKey("Mouse0", false);
    rt.Frame();
    events->PointerDown(4, Stick(0, 0));
    Controls::ScriptKey("Mouse0", true);
    rt.Frame();
    EXPECT_TRUE(In::ButtonHeld("Fire1"));
}

}  // namespace

// The player's layout: the fire button moved, grown and faded from its place in the scene, and
// put back; the stick's dead zone and a look pad's turn follow the player's settings too.
TEST_F(ControlsTest, PlayersLayoutAndTuningApplyAtOnce) {
    auto* sys = controls::ControlsSystem::current();
    auto* rect = fire->Get<UiRect>();
    fire->sceneObject()->Add<controls::TouchLayout>()->id = "fire";
    sys->SetLayout("fire", {{-200, 50}, 1.5f, 0.5f});
    rt.Frame();
    EXPECT_EQ(rect->offset, Vector2(300, -200));
    EXPECT_FLOAT_EQ(fire->transform()->localScale().x, 1.5f);
    auto* group = fire->Get<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr) << "faded through a group";
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    // It takes touches where it is now, not where it was.
    events->PointerDown(0, At(300, -200));
    rt.Frame();
    EXPECT_TRUE(In::ButtonHeld("Fire1"));
    events->PointerUp(0, At(300, -200));
    rt.Frame();
    sys->SetLayout("fire", {});
    rt.Frame();
    EXPECT_EQ(rect->offset, Vector2(500, -250));
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_EQ(stick->Get<UiRect>()->offset, Vector2(-400, -200)) << "no layout of its own";

    // A wider dead zone swallows what the scene's 0.1 lets through.
    sys->SetJoystickDeadZone(0.5f);
    events->PointerDown(1, Stick(0, 0));
    events->PointerMove(1, Stick(30, 0));
    rt.Frame();
    EXPECT_FLOAT_EQ(In::RawAxis("Horizontal"), 0);

    // The look pad's turn is scaled and signed as the mouse's is.
    Controls::LookTuning t;
    t.sensitivityX = 2;
    t.invertX = true;
    Controls::SetLookTuning(t);
    events->PointerDown(2, At(300, 100));
    rt.Frame();
    events->PointerMove(2, At(350, 100));
    rt.Frame();
    EXPECT_FLOAT_EQ(In::Axis("Camera X"), -2 * 50 * pad->xSensitivity);
}
