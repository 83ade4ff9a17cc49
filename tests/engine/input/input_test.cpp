/*
 * Tests the engine's input layer from raw SDL events and scripted input up to the named axes,
 * buttons, keys and touches a game reads. Nearly every test has the same shape: feed input through
 * the static Controls interface, run a frame with rt.Frame(), then check what that frame shows.
 * Input becomes visible only at a frame, so the number of frames between feeding and reading is
 * part of what is tested. The axis definitions at the top supply the rates and factors behind the
 * expected numbers. The later tests cover definition files and their errors, a virtual gamepad,
 * scene changes, look tuning and key rebinding.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/App.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Controls.h"
#include "tests/support/VirtualPad.h"

using namespace engine;

namespace {

// Changing a number here changes expectations below: Horizontal moves by 6 per second towards a
// held key and 3 per second back, and Mouse X halves mouse counts and cuts stick values under 0.2.
// Mouse Y's rates of 1000 let a key reach full value, or fall back to zero, within a single frame.
const nlohmann::json kAxes = R"({"axes": [
  {"name": "Horizontal", "negative": ["A"], "positive": ["D"], "gravity": 3, "sensitivity": 6, "snap": true},
  {"name": "Fire1", "positive": ["Mouse0", "LeftControl"], "gamepadPositive": ["RightTrigger"]},
  {"name": "Mouse X", "mouse": "X", "mouseSensitivity": 0.5, "gamepadAxis": "RightX", "dead": 0.2, "look": "X"},
  {"name": "Mouse Y", "mouse": "Y", "mouseSensitivity": 0.5, "look": "Y", "negative": ["K"], "positive": ["I"],
   "gravity": 1000, "sensitivity": 1000},
  {"name": "Pause", "positive": ["P"]}
]})"_json;

// GoogleTest builds a new fixture for each test, so each starts with its own Runtime, these
// definitions and an empty scene.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.AddSubsystem(std::make_unique<InputSystem>());
        Controls::LoadAxesJson(kAxes, "axes.json");
        rt.NewEmptyScene();
    }
    Runtime rt;
};

// Only the type and scancode are filled in; the rest stays zero, including the repeat flag, so a
// key-down looks like a first press and not an auto-repeat.
SDL_Event keyEvent(Uint32 type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    return e;
}

}  // namespace

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
    ASSERT_TRUE(Controls::ScriptKey("Escape", true));
    rt.Frame();
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::Escape));
    EXPECT_TRUE(Controls::KeyHeld(KeyCode::Escape));
    // No new input arrives before this frame: the press edge must end by itself while the hold
    // goes on.
    rt.Frame();
    EXPECT_FALSE(Controls::KeyPressed(KeyCode::Escape));
    EXPECT_TRUE(Controls::KeyHeld(KeyCode::Escape));
    Controls::ScriptKey("Escape", false);
    rt.Frame();
    EXPECT_TRUE(Controls::KeyReleased(KeyCode::Escape));
    EXPECT_FALSE(Controls::KeyHeld(KeyCode::Escape));
    rt.Frame();
    EXPECT_FALSE(Controls::KeyReleased(KeyCode::Escape));
}

// Down and up both land before one frame. The press wins that frame and the release is kept for
// the next, so a quick tap is not lost: frame 1 reads pressed and held, frame 2 reads released.
TEST_F(InputTest, PressAndReleaseBetweenFramesIsStillSeenForOneFrame) {
    Controls::HandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    Controls::HandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE));
    rt.Frame();
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::Space));
    EXPECT_TRUE(Controls::KeyHeld(KeyCode::Space));
    rt.Frame();
    EXPECT_TRUE(Controls::KeyReleased(KeyCode::Space));
    EXPECT_FALSE(Controls::KeyHeld(KeyCode::Space));
}

TEST_F(InputTest, ASecondTapWithinOneFrameIsAPressOfItsOwn) {
    // Held at the last frame, then let go and tapped again before the next one (a fast double
    // press of Escape: the first closes an ad, the second resumes).
    Controls::HandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    rt.Frame();
    ASSERT_TRUE(Controls::KeyPressed(KeyCode::Escape));
    Controls::HandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    Controls::HandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    Controls::HandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    // Up, down, up since a frame that read held: this frame reports the first release and the new
    // press together, and the last up waits for the next frame.
    rt.Frame();
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::Escape));
    EXPECT_TRUE(Controls::KeyReleased(KeyCode::Escape));
    rt.Frame();
    EXPECT_FALSE(Controls::KeyPressed(KeyCode::Escape));
    EXPECT_TRUE(Controls::KeyReleased(KeyCode::Escape));
    EXPECT_FALSE(Controls::KeyHeld(KeyCode::Escape));
    // Two taps in two frames in a row: both are presses.
    for (int tap = 0; tap < 2; ++tap) {
        // The second round's frame also carries the release left over from the first tap, and that
        // leftover must not swallow the new press.
        Controls::HandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
        Controls::HandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE));
        rt.Frame();
        EXPECT_TRUE(Controls::KeyPressed(KeyCode::Space)) << "tap " << tap;
    }
}

TEST_F(InputTest, NamedButtonCombinesItsSources) {
    // Key, scripted button and gamepad trigger all hold "Fire1"; the edge comes once.
    Controls::ScriptKey("LeftControl", true);
    rt.Frame();
    EXPECT_TRUE(Controls::ButtonPressed("Fire1"));
    // A second source joins while the first still holds the button, so it stays held without a new
    // press edge.
    Controls::ScriptButton("Fire1", true);
    rt.Frame();
    EXPECT_TRUE(Controls::ButtonHeld("Fire1"));
    EXPECT_FALSE(Controls::ButtonPressed("Fire1"));
    // Both sources let go before the same frame; the release edge comes once nothing holds the
    // button any more.
    Controls::ScriptKey("LeftControl", false);
    Controls::ScriptButton("Fire1", false);
    rt.Frame();
    EXPECT_TRUE(Controls::ButtonReleased("Fire1"));

    SDL_Event trig{};
    trig.type = SDL_CONTROLLERAXISMOTION;
    trig.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // About 0.92 of the trigger's full travel of 32767. The trigger is an analog axis in SDL, yet
    // it drives the button through its name in gamepadPositive.
    trig.caxis.value = 30000;
    Controls::HandleEvent(trig);
    rt.Frame();
    EXPECT_TRUE(Controls::ButtonPressed("Fire1"));
}

TEST_F(InputTest, AxisSmoothingFollowsSensitivityGravityAndSnap) {
    // The expected values hold only if a frame advances time by 1/60 s.
    const float dt = 1.f / 60.f;
    Controls::ScriptKey("D", true);
    rt.RunFrames(5);
    // Five frames at 6 per second give 5 * 6 / 60 = 0.5, while the raw value jumps straight to 1.
    EXPECT_NEAR(Controls::Axis("Horizontal"), 5 * 6 * dt, 1e-4);
    EXPECT_EQ(Controls::RawAxis("Horizontal"), 1.f);
    // Twenty-five frames at that rate would add up to 2.5; the value stops at 1.
    rt.RunFrames(20);
    EXPECT_FLOAT_EQ(Controls::Axis("Horizontal"), 1.f);

    Controls::ScriptKey("D", false);
    rt.RunFrames(6);
    // With no key held, gravity takes over: 1 - 6 * 3 / 60 = 0.7. This remainder is what the snap
    // check below starts from.
    EXPECT_NEAR(Controls::Axis("Horizontal"), 1 - 6 * 3 * dt, 1e-4);
    EXPECT_EQ(Controls::RawAxis("Horizontal"), 0.f);

    // Snap: the opposite key starts from zero, not from the remaining positive value.
    Controls::ScriptKey("A", true);
    rt.Frame();
    // One frame from zero gives -6 / 60 = -0.1. Without snap it would be 0.7 - 0.1 = 0.6.
    EXPECT_NEAR(Controls::Axis("Horizontal"), -6 * dt, 1e-4);
}

TEST_F(InputTest, AnalogSourcesPassThroughUnsmoothed) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 100;
    move.motion.y = 700;
    move.motion.xrel = 8;
    move.motion.yrel = 0;
    // A free pointer only points; a captured one looks.
    Controls::HandleEvent(move);
    rt.Frame();
    EXPECT_FLOAT_EQ(Controls::Axis("Mouse X"), 0.f);
    Cursor::SetLock(PointerLock::Locked);
    Controls::HandleEvent(move);
    rt.Frame();
    // 8 counts times the sensitivity of 0.5, in full on the first frame, with no ramp and no limit
    // at 1.
    EXPECT_FLOAT_EQ(Controls::Axis("Mouse X"), 4.f);
    EXPECT_FLOAT_EQ(Controls::mousePoint().y, 20.f);  // origin bottom-left on a 720 high screen
    rt.Frame();
    EXPECT_FLOAT_EQ(Controls::Axis("Mouse X"), 0.f);  // deltas are per frame

    // A scripted value is taken as it is: the mouse sensitivity does not scale it and no smoothing
    // applies.
    ASSERT_TRUE(Controls::ScriptAxis("Mouse X", -0.7f));
    rt.RunFrames(3);
    EXPECT_FLOAT_EQ(Controls::Axis("Mouse X"), -0.7f);  // held until set again
    EXPECT_FLOAT_EQ(Controls::RawAxis("Mouse X"), -0.7f);

    // A stick inside the dead zone reads zero.
    Controls::ScriptAxis("Mouse X", 0);
    SDL_Event stick{};
    stick.type = SDL_CONTROLLERAXISMOTION;
    stick.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    // 3000 / 32767 is about 0.09, below the axis's dead value of 0.2.
    stick.caxis.value = 3000;
    Controls::HandleEvent(stick);
    rt.Frame();
    EXPECT_FLOAT_EQ(Controls::Axis("Mouse X"), 0.f);
}

TEST_F(InputTest, ScriptedPointersBecomeTouchesWithPhases) {
    Controls::ScriptPointer(0, {100, 200}, true);
    rt.Frame();
    ASSERT_EQ(Controls::touchCount(), 1);
    EXPECT_EQ(Controls::TouchAt(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Controls::MousePressed(0));  // the first touch drives mouse button 0
    // The pointer is still down but was not set again, so its phase goes from Began to Stationary.
    rt.Frame();
    EXPECT_EQ(Controls::TouchAt(0).phase, TouchPhase::Stationary);
    Controls::ScriptPointer(0, {130, 190}, true);
    Controls::ScriptPointer(1, {500, 500}, true);
    rt.Frame();
    ASSERT_EQ(Controls::touchCount(), 2);
    EXPECT_EQ(Controls::TouchAt(0).phase, TouchPhase::Moved);
    // (130 - 100, 190 - 200), measured from the position at the last frame.
    EXPECT_EQ(Controls::TouchAt(0).deltaPosition, Vector2(30, -10));
    EXPECT_EQ(Controls::TouchAt(1).phase, TouchPhase::Began);
    // A lifted pointer stays in the list for one frame as Ended and is dropped at the next.
    Controls::ScriptPointer(0, {130, 190}, false);
    rt.Frame();
    EXPECT_EQ(Controls::TouchAt(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Controls::MouseReleased(0));
    rt.Frame();
    ASSERT_EQ(Controls::touchCount(), 1);
    // Finger 1 has moved up to index 0 now that finger 0 is gone: an index is only good for one
    // frame, and fingerId is what identifies a touch.
    EXPECT_EQ(Controls::TouchAt(0).fingerId, 1);
    EXPECT_THROW(Controls::TouchAt(1), MissingReference);
}

TEST_F(InputTest, MouseStandsInForTouchWhenThereIsNone) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20;
    Controls::HandleEvent(down);
    rt.Frame();
    ASSERT_EQ(Controls::touchCount(), 1);
    EXPECT_EQ(Controls::TouchAt(0).phase, TouchPhase::Began);
    // SDL counts y from the top, touches from the bottom: 720 - 20 = 700.
    EXPECT_EQ(Controls::TouchAt(0).position, Vector2(10, 700));
    // The click serves both purposes at once: it is a touch and also Mouse0, which is bound to
    // Fire1.
    EXPECT_TRUE(Controls::ButtonPressed("Fire1"));
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Controls::HandleEvent(up);
    rt.Frame();
    ASSERT_EQ(Controls::touchCount(), 1);
    EXPECT_EQ(Controls::TouchAt(0).phase, TouchPhase::Ended);
    rt.Frame();
    // As with a scripted pointer, the Ended touch lasts one frame.
    EXPECT_EQ(Controls::touchCount(), 0);

    // A captured pointer aims: its button fires and touches nothing.
    Cursor::SetLock(PointerLock::Locked);
    Controls::HandleEvent(down);
    rt.Frame();
    EXPECT_EQ(Controls::touchCount(), 0);
    EXPECT_TRUE(Controls::ButtonPressed("Fire1"));
    Controls::HandleEvent(up);
    rt.Frame();
    EXPECT_EQ(Controls::touchCount(), 0);
}

// While the run is interrupted (a full-screen ad) the game reads nothing, though an overlay still
// hears the keys; what was held then reads up afterwards until it is pressed again.
TEST_F(InputTest, AnInterruptionHidesEveryInputFromTheGame) {
    Controls::ScriptKey("D", true);
    Controls::ScriptAxis("Mouse X", 0.5f);
    Controls::ScriptPointer(0, {100, 100}, true);
    rt.Frame();
    ASSERT_TRUE(Controls::KeyHeld(KeyCode::D));
    ASSERT_EQ(Controls::touchCount(), 1);

    // Key, axis and pointer are all still held here, so the zeros below come from the interruption
    // and not from a release.
    rt.SetInterrupted(true);
    Controls::ScriptKey("Escape", true);
    rt.Frame();
    EXPECT_FALSE(Controls::KeyHeld(KeyCode::D));
    EXPECT_FALSE(Controls::KeyPressed(KeyCode::Escape));
    // The physical query skips the hiding, which is how an overlay can react to a key the game
    // must not see.
    EXPECT_TRUE(Controls::PhysicalKeyWentDown(KeyCode::Escape));
    EXPECT_EQ(Controls::RawAxis("Horizontal"), 0.f);
    EXPECT_EQ(Controls::Axis("Mouse X"), 0.f);
    EXPECT_EQ(Controls::touchCount(), 0);

    rt.SetInterrupted(false);
    rt.Frame();
    EXPECT_FALSE(Controls::KeyPressed(KeyCode::Escape)) << "the key that closed the ad acts again";
    EXPECT_FALSE(Controls::KeyHeld(KeyCode::D)) << "held across the interruption";
    // Keys need a new press after the interruption, but an axis value carries no edge that could
    // trigger an action twice, so it comes back at once.
    EXPECT_EQ(Controls::Axis("Mouse X"), 0.5f);  // a stick held reads again at once
    // The releases need a frame of their own: it ends the ignoring, and the D pressed after it
    // then counts as a new press.
    Controls::ScriptKey("D", false);
    Controls::ScriptKey("Escape", false);
    rt.Frame();
    Controls::ScriptKey("D", true);
    rt.Frame();
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::D));

    // The key that closes an ad, let go and pressed again before the next frame, acts at once.
    rt.SetInterrupted(true);
    Controls::HandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    rt.Frame();
    ASSERT_TRUE(Controls::PhysicalKeyWentDown(KeyCode::Escape));
    rt.SetInterrupted(false);
    // The first up ends the press that closed the ad, the down after it is a new press, and the
    // last up is held back for the following frame.
    Controls::HandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    Controls::HandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    Controls::HandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    rt.Frame();
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::Escape));
    Controls::HandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    // Lets the held-back release through, so that Escape is up before the next part begins.
    rt.Frame();

    // The same when the closing key was a tap within one frame and the next press comes a frame
    // later.
    rt.SetInterrupted(true);
    Controls::HandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    // This up is held back past the interruption and meets the new press in the next frame.
    Controls::HandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    rt.Frame();
    ASSERT_TRUE(Controls::PhysicalKeyWentDown(KeyCode::Escape));
    rt.SetInterrupted(false);
    Controls::HandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    rt.Frame();
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::Escape));
    // The held-back release belongs to a press the game never saw, so it must not show as an edge.
    EXPECT_FALSE(Controls::KeyReleased(KeyCode::Escape));
}

// The desktop's Escape and the touch device's back key arrive as one key; the game can tell them apart.
TEST_F(InputTest, TheDeviceBackKeyIsToldFromEscape) {
    for (auto [sc, back] : {std::pair{SDL_SCANCODE_AC_BACK, true}, std::pair{SDL_SCANCODE_ESCAPE, false}}) {
        Controls::HandleEvent(keyEvent(SDL_KEYDOWN, sc));
        rt.Frame();
        EXPECT_TRUE(Controls::KeyPressed(KeyCode::Escape));
        EXPECT_EQ(Controls::EscapeIsBackKey(), back);
        // Escape has to be up again before the second round, or its key-down would not be a new
        // press of the shared key.
        Controls::HandleEvent(keyEvent(SDL_KEYUP, sc));
        rt.Frame();
    }
}

TEST_F(InputTest, UnknownNamesAreRefusedOrLoggedOnce) {
    EXPECT_FALSE(Controls::ScriptKey("Escpe", true));
    // None exists as a key code but stands for no key, so it cannot be pressed by script.
    EXPECT_FALSE(Controls::ScriptKey("None", true));
    EXPECT_FALSE(Controls::ScriptButton("Fire9", true));
    EXPECT_FALSE(Controls::ScriptAxis("Sideways", 1));
    // Capturing starts after the refused script calls, so only errors from the reads below are
    // counted.
    Log::Capture cap;
    EXPECT_FALSE(Controls::ButtonHeld("Jumpp"));
    EXPECT_FALSE(Controls::ButtonPressed("Jumpp"));
    EXPECT_EQ(Controls::Axis("Sideways"), 0.f);
    // Three reads but two unknown names: the repeated "Jumpp" is logged once and "Sideways" once.
    EXPECT_EQ(cap.errors.size(), 2u);
    EXPECT_TRUE(cap.Contains("\"Jumpp\""));
}

TEST(InputAxesFile, BadDefinitionsNameFileAndPath) {
    // A bad document, the place its error must name and a part of the message. Indexes in the path
    // count from 0, so axes[0].positive[1] is the second key of the first axis. The 1e39 row fits
    // a double but not a float, whose limit is about 3.4e38.
    struct Case {
        const char* json;
        const char* path;
        const char* fragment;
    } cases[] = {
        {R"([1, 2])", "", "expected an object"},
        {R"({"buttons": []})", "buttons", "unknown key \"buttons\""},
        {R"({"axes": {}})", "axes", "expected a list"},
        {R"({"axes": [{"positive": ["A"]}]})", "axes[0].name", "name"},
        {R"({"axes": [{"name": "X", "positive": ["A", "Spacebar"]}]})", "axes[0].positive[1]",
         "unknown key \"Spacebar\""},
        {R"({"axes": [{"name": "X", "gamepadPositive": ["Z"]}]})", "axes[0].gamepadPositive[0]",
         "unknown gamepad button"},
        {R"({"axes": [{"name": "X", "gamepadAxis": "Middle"}]})", "axes[0].gamepadAxis", "unknown gamepad axis"},
        {R"({"axes": [{"name": "X", "mouse": "Z"}]})", "axes[0].mouse", "one of None, X, Y, ScrollWheel"},
        {R"({"axes": [{"name": "X", "gravity": -1}]})", "axes[0].gravity", "negative"},
        {R"({"axes": [{"name": "X", "sensitivity": "fast"}]})", "axes[0].sensitivity", "expected a number"},
        {R"({"axes": [{"name": "X", "snap": 1}]})", "axes[0].snap", "true or false"},
        {R"({"axes": [{"name": "X", "sensitivty": 1}]})", "axes[0].sensitivty", "unknown key \"sensitivty\""},
        {R"({"axes": [{"name": "X"}, {"name": "X"}]})", "axes[1].name", "already defined at axes[0]"},
        {R"({"axes": [{"name": ""}]})", "axes[0].name", "expected the button or axis name"},
        {R"({"axes": [{"name": "X", "dead": 1e39}]})", "axes[0].dead", "beyond the range of a decimal number"},
        {R"({"axes": [{"name": "X", "gamepadAxis": 9}]})", "axes[0].gamepadAxis", "out of range"},
    };
    Runtime rt;  // the definitions belong to a run
    // A valid set goes in first, so the check at the end of each round can show that a refused
    // load leaves it in place.
    Controls::LoadAxesJson(kAxes, "axes.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Controls::LoadAxesJson(nlohmann::json::parse(c.json), "bad_axes.json");
            // Records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "bad_axes.json");
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        EXPECT_TRUE(Controls::HasAxis("Fire1"));  // the old definitions stay
    }
}

TEST(InputAxesFile, ShippedDefinitionsLoadAndNameWhatTheGameReads) {
    Runtime rt;
    Controls::LoadAxes(std::string(TRIAD_CONTENT_DIR) + "/input/axes.json");
    for (const char* name : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Fire1", "Fire2", "Jump", "Submit",
                             "Cancel", "THorizontal", "TVertical", "TMouse X", "TMouse Y"})
        EXPECT_TRUE(Controls::HasAxis(name)) << name;
    // A file that cannot be read is reported with the same exception type as one with bad content.
    EXPECT_THROW(Controls::LoadAxes("/nonexistent/axes.json"), DataError);
}

// 1e400 is past the limit of a double, about 1.8e308, whereas the 1e39 in the table above still
// fits one. The error must name the exact place all the same.
TEST(InputAxesFile, NumberBeyondDoubleRangeNamesFileAndPath) {
    // The process id keeps test processes running side by side from sharing one file.
    auto file = std::filesystem::temp_directory_path() / ("triad-axes-" + std::to_string(::getpid()) + ".json");
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before it is loaded.
    std::ofstream(file) << R"({"axes": [{"name": "X"}, {"name": "Y", "gravity": 1e400}]})";
    try {
        Controls::LoadAxes(file);
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), file.string());
        EXPECT_EQ(e.path(), "axes[1].gravity");
    }
    // Reached on success and on a failed check alike, since none of the checks above leaves the
    // test.
    std::filesystem::remove(file);
}

// A pad plugged in while the game runs, through SDL's virtual joystick and controller database:
// it is opened, drives the game's own named axes and buttons, and lets go when unplugged.
TEST_F(InputTest, VirtualPadHotPlugDrivesNamedAxesAndButtons) {
    Controls::LoadAxes(std::filesystem::path(TRIAD_TEST_DATA) / "../content/input/axes.json");
    ASSERT_TRUE(Controls::StartGamepads());
    rt.Frame();
    // The machine may have pads of its own, so the counts below are relative to this one.
    const int before = Controls::gamepadCount();

    // SDL takes a plain function pointer for the rumble callback, so the lambda cannot capture and
    // needs a static counter. It is reset below because a static keeps its value when the test is
    // repeated in one process.
    static int rumbles = 0;
    rumbles = 0;
    SDL_VirtualJoystickDesc desc{};
    // The comma expression counts the call and then returns 0, SDL's value for success.
    desc.Rumble = [](void*, Uint16, Uint16) { return ++rumbles, 0; };
    // The callback gives the pad a way to run frames; the checks after the pad calls read at once,
    // with no rt.Frame() in between.
    test_support::VirtualPad pad([&] { rt.Frame(); }, "test pad", desc);
    ASSERT_TRUE(pad.plugged());
    ASSERT_EQ(Controls::gamepadCount(), before + 1);

    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);  // SDL's down
    pad.Hold(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_FLOAT_EQ(Controls::Axis("Horizontal"), 1.f);
    EXPECT_FLOAT_EQ(Controls::Axis("Vertical"), -1.f);
    EXPECT_TRUE(Controls::ButtonPressed("Jump"));
    EXPECT_TRUE(Controls::ButtonHeld("Submit"));
    Device::Vibrate();  // the pad can rumble, so vibrating reaches it
    EXPECT_EQ(rumbles, 1);

    // Unplugging must act like letting go of everything: the axes return to zero and Jump gets a
    // proper release edge instead of staying held.
    pad.Unplug();
    EXPECT_EQ(Controls::gamepadCount(), before);
    EXPECT_FLOAT_EQ(Controls::Axis("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(Controls::Axis("Vertical"), 0.f);
    EXPECT_FALSE(Controls::ButtonHeld("Jump"));
    EXPECT_TRUE(Controls::ButtonReleased("Jump"));
    EXPECT_FALSE(Device::rumbleHook);
    Controls::StopGamepads();
    // Stopping drops all pads, also those counted before the virtual one was plugged in.
    EXPECT_EQ(Controls::gamepadCount(), 0);
}

// A key or pad button still held when a scene becomes active (the back key that left the scene
// before) reads as up in the new scene until it is released and pressed again.
TEST_F(InputTest, HeldAcrossASceneChangeActsOnlyAfterARelease) {
    Controls::ScriptKey("LeftControl", true);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    Controls::HandleEvent(pad);
    rt.Frame();
    ASSERT_TRUE(Controls::ButtonHeld("Fire1"));
    ASSERT_TRUE(Controls::PadHeld(GamepadButton::B));

    Controls::IgnoreHeld();  // what a scene becoming active does
    // Several frames, to show that the ignoring does not wear off with time; only a release ends
    // it.
    for (int i = 0; i < 3; ++i) {
        rt.Frame();
        EXPECT_FALSE(Controls::KeyHeld(KeyCode::LeftControl));
        EXPECT_FALSE(Controls::KeyPressed(KeyCode::LeftControl));
        EXPECT_FALSE(Controls::ButtonHeld("Fire1"));
        EXPECT_FALSE(Controls::ButtonPressed("Fire1"));
        EXPECT_FALSE(Controls::PadHeld(GamepadButton::B));
    }
    Controls::ScriptKey("LeftControl", false);
    // The event is reused with a new type, so it still names button B.
    pad.type = SDL_CONTROLLERBUTTONUP;
    Controls::HandleEvent(pad);
    rt.Frame();
    EXPECT_FALSE(Controls::KeyReleased(KeyCode::LeftControl)) << "it never went down in this scene";
    EXPECT_FALSE(Controls::ButtonReleased("Fire1"));

    Controls::ScriptKey("LeftControl", true);
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    Controls::HandleEvent(pad);
    rt.Frame();
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::LeftControl));
    EXPECT_TRUE(Controls::ButtonPressed("Fire1"));
    EXPECT_TRUE(Controls::PadPressed(GamepadButton::B));
}

namespace {
// Takes dy with up as positive, matching the sign the tests expect from Mouse Y. Only the relative
// motion is set, so it shows on a look axis only while the pointer is locked.
void MouseMove(int dx, int dy) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = dx;
    move.motion.yrel = -dy;  // SDL's y grows downwards
    Controls::HandleEvent(move);
}
// Takes a value from -1 to 1; beyond that the product no longer fits a Sint16. The cast cuts off
// the fraction, so 0.5 becomes 16383 and reads back as about 0.49998, which is why stick checks
// allow a tolerance.
void Stick(SDL_GameControllerAxis axis, float value) {
    SDL_Event stick{};
    stick.type = SDL_CONTROLLERAXISMOTION;
    stick.caxis.axis = Uint8(axis);
    stick.caxis.value = Sint16(value * 32767);
    Controls::HandleEvent(stick);
}
}  // namespace

TEST_F(InputTest, LookTuningScalesAndSignsEveryLookSourceOnly) {
    struct Case {
        const char* what;
        // In the order of the rows: horizontal factor, vertical factor, zoom factor, then the
        // flags that invert horizontal and vertical. The zoomed row gives x = 2 * 0.25 with the
        // sign flipped, -0.5, and y = 1 * 0.25. The zoom factor counts only while zoomed is set.
        Controls::LookTuning tuning;
        bool zoomed;
        float x, y;  // factors expected on the horizontal and vertical look
    } cases[] = {
        {"defaults", {}, false, 1, 1},
        {"faster horizontally", {2.f, 1.f, 1.f, false, false, -1.f}, false, 2, 1},
        {"slower vertically, inverted", {1.f, 0.5f, 1.f, false, true, -1.f}, false, 1, -0.5f},
        {"zoomed", {2.f, 1.f, 0.25f, true, false, -1.f}, true, -0.5f, 0.25f},
        {"zoom setting while not zoomed", {2.f, 1.f, 0.25f, false, false, -1.f}, false, 2, 1},
    };
    // A free pointer turns no look axis, so the mouse part of each round needs the lock.
    Cursor::SetLock(PointerLock::Locked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Controls::SetLookTuning(c.tuning);
        Controls::SetLookZoomed(c.zoomed);
        // With the sensitivity of 0.5 this is 4 across and 2 up before tuning. The motion lasts
        // one frame, so it does not mix with the sources tried after it.
        MouseMove(8, 4);
        rt.Frame();
        EXPECT_FLOAT_EQ(Controls::Axis("Mouse X"), 4.f * c.x);
        EXPECT_FLOAT_EQ(Controls::Axis("Mouse Y"), 2.f * c.y);
        EXPECT_FLOAT_EQ(Controls::LookFactor("Mouse X"), c.x);
        Controls::ScriptAxis("Mouse X", 0.5f);  // a script's stick is a player's stick
        rt.Frame();
        EXPECT_FLOAT_EQ(Controls::Axis("Mouse X"), 0.5f * c.x);
        // Each source is set back to zero before the next is tried, so every check sees one source
        // alone.
        Controls::ScriptAxis("Mouse X", 0);
        Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.5f);
        rt.Frame();
        EXPECT_NEAR(Controls::Axis("Mouse X"), 0.5f * c.x, 1e-4);
        Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0);
        Controls::ScriptKey("I", true);  // the look keys, for play without a mouse
        rt.Frame();
        // The key reaches 1 in this one frame, since 1000 / 60 is far above 1, so what remains is
        // the tuning factor. The raw value is tuned as well.
        EXPECT_FLOAT_EQ(Controls::Axis("Mouse Y"), c.y);
        EXPECT_FLOAT_EQ(Controls::RawAxis("Mouse Y"), c.y);
        Controls::ScriptKey("I", false);
        // The equally high gravity brings the key's value back to zero here, so the next round
        // starts clean.
        rt.Frame();
        EXPECT_FLOAT_EQ(Controls::LookFactor("Horizontal"), 1.f);  // no look axis
    }
    // A zoomed view ends with its scene.
    Controls::SetLookZoomed(true);
    rt.GetSubsystem<InputSystem>()->SceneActivated(rt.activeScene());
    EXPECT_FALSE(Controls::lookZoomed());
}

TEST_F(InputTest, StickDeadZoneOfTheTuningReplacesTheDefinitions) {
    Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.3f);
    rt.Frame();
    // The value is not stretched to make up for the dead zone: 0.3 reads as 0.3.
    EXPECT_NEAR(Controls::Axis("Mouse X"), 0.3f, 1e-4);  // the file's 0.2 lets it through
    Controls::LookTuning t;
    t.stickDeadZone = 0.4f;
    Controls::SetLookTuning(t);
    // No new stick event is sent; the changed dead zone applies to the position the stick already
    // holds.
    rt.Frame();
    EXPECT_FLOAT_EQ(Controls::Axis("Mouse X"), 0.f);
}

TEST_F(InputTest, AReboundKeyDrivesTheActionAndTheOldKeyNoLonger) {
    // The flag picks the positive side of the axis. The new lists replace the old ones instead of
    // adding to them.
    ASSERT_TRUE(Controls::SetBinding("Fire1", true, {KeyCode::G}, {GamepadButton::A}));
    EXPECT_FALSE(Controls::SetBinding("Nothing", true, {KeyCode::G}, {}));
    for (const char* old : {"Mouse0", "LeftControl"}) {
        Controls::ScriptKey(old, true);
        rt.Frame();
        EXPECT_FALSE(Controls::ButtonHeld("Fire1")) << old;
        Controls::ScriptKey(old, false);
        rt.Frame();
    }
    Controls::ScriptKey("G", true);
    rt.Frame();
    EXPECT_TRUE(Controls::ButtonPressed("Fire1"));
    Controls::ScriptKey("G", false);
    rt.Frame();

    // Kept over a reload of the definitions; gone with a reset.
    Controls::LoadAxesJson(kAxes, "axes.json");
    EXPECT_EQ(Controls::Binding("Fire1", true).first, std::vector<KeyCode>{KeyCode::G});
    Controls::ResetBindings();
    // A reset brings back the lists from the definitions, in their order.
    EXPECT_EQ(Controls::Binding("Fire1", true).first, (std::vector<KeyCode>{KeyCode::Mouse0, KeyCode::LeftControl}));

    // A key the game reads directly follows its remap; the physical key stays itself.
    Controls::RemapKey(KeyCode::P, KeyCode::K);
    Controls::ScriptKey("P", true);
    rt.Frame();
    EXPECT_FALSE(Controls::KeyPressed(KeyCode::P));
    EXPECT_EQ(Controls::PhysicalKeyDown(), KeyCode::P);
    Controls::ScriptKey("P", false);
    Controls::ScriptKey("K", true);
    rt.Frame();
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::P));
    Controls::ScriptKey("K", false);
    // Remapped to None, P has no key behind it at all, not even its own.
    Controls::RemapKey(KeyCode::P, KeyCode::None);
    Controls::ScriptKey("P", true);
    rt.Frame();
    EXPECT_FALSE(Controls::KeyHeld(KeyCode::P));
}
