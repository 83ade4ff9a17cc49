/*
 * Feeds SDL events and scripted keys, buttons, axes and pointers into Input, then checks what a
 * game would read back through its static queries. Input handed over between frames becomes
 * readable after the next rt.Frame(), so the tests follow a feed, frame, expect order, and
 * counting frames is how they pin down edges and smoothing. Most of them share a fixture with a
 * small axis table whose numbers reappear in the expected values. The definition tests load axis
 * JSON directly and check the file, path and message carried by DataError, and that a failed load
 * leaves the earlier table in place.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "tests/support/VirtualPad.h"

using namespace engine;

namespace {

// Expected values below are worked out from these numbers, so changing one means changing the
// tests with it. Horizontal rises by 6 and falls by 3 per second, a mouse move of 8 reads as 8 *
// 0.5 = 4, and a stick on Mouse X must pass 0.2 to count. Fire1 mixes a mouse button, a key and an
// analog trigger. The "look" entries mark the two axes that look tuning may change; Horizontal has
// none.
const nlohmann::json kAxes = R"({"axes": [
  {"name": "Horizontal", "negative": ["A"], "positive": ["D"], "gravity": 3, "sensitivity": 6, "snap": true},
  {"name": "Fire1", "positive": ["Mouse0", "LeftControl"], "gamepadPositive": ["RightTrigger"]},
  {"name": "Mouse X", "mouse": "X", "mouseSensitivity": 0.5, "gamepadAxis": "RightX", "dead": 0.2, "look": "X"},
  {"name": "Mouse Y", "mouse": "Y", "mouseSensitivity": 0.5, "look": "Y"},
  {"name": "Pause", "positive": ["P"]}
]})"_json;

// googletest builds a new fixture object for each test, so each one gets its own Runtime. The
// Runtime member exists before SetUp runs, which matters because the axis definitions are loaded
// into the current run.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.AddSubsystem(std::make_unique<InputSystem>());
        Input::LoadAxesJson(kAxes, "axes.json");
        rt.NewEmptyScene();
    }
    Runtime rt;
};

// Builds a key event from a zeroed SDL_Event with just the type and scancode filled in. The
// scancode names the physical key position, and the layout-dependent keysym.sym stays 0, so Input
// has to work from the scancode for these tests to pass.
SDL_Event keyEvent(Uint32 type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    return e;
}

}  // namespace

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
    // ScriptKey returns false for a name it does not know; the ASSERT ends the test there instead
    // of letting each later expectation fail.
    ASSERT_TRUE(Input::ScriptKey("Escape", true));
    rt.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // No input is fed before this frame, so the down edge has to expire by itself while the held
    // state stays.
    rt.Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::ScriptKey("Escape", false);
    rt.Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    rt.Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(InputTest, PressAndReleaseBetweenFramesIsStillSeenForOneFrame) {
    // Both events arrive before any frame runs. Sampling just the final state would lose the tap,
    // so Input shows the press in the first frame and holds the release back for the second.
    Input::HandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    Input::HandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE));
    rt.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    rt.Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputTest, NamedButtonCombinesItsSources) {
    // Key, scripted button and gamepad trigger all hold "Fire1"; the edge comes once.
    Input::ScriptKey("LeftControl", true);
    rt.Frame();
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    // A second source joins while LeftControl is still down. The button was already held, so no
    // new down edge may appear.
    Input::ScriptButton("Fire1", true);
    rt.Frame();
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));
    // Both holders let go before the same frame, so the combined button has no source left and
    // reports its up edge.
    Input::ScriptKey("LeftControl", false);
    Input::ScriptButton("Fire1", false);
    rt.Frame();
    EXPECT_TRUE(Input::GetButtonUp("Fire1"));

    // The trigger arrives as an axis, not as a button event; listing RightTrigger under
    // gamepadPositive makes Input treat it as a press once it is pulled far enough. 30000 of 32767
    // is about 0.92 of full travel.
    SDL_Event trig{};
    trig.type = SDL_CONTROLLERAXISMOTION;
    trig.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    trig.caxis.value = 30000;
    Input::HandleEvent(trig);
    rt.Frame();
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
}

TEST_F(InputTest, AxisSmoothingFollowsSensitivityGravityAndSnap) {
    // The frame length the expected values assume: 60 frames per second.
    const float dt = 1.f / 60.f;
    Input::ScriptKey("D", true);
    // Five frames at sensitivity 6 give 5 * 6 / 60 = 0.5, halfway up the ramp, while the raw value
    // jumps straight to 1.
    rt.RunFrames(5);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 5 * 6 * dt, 1e-4);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
    // 25 frames of ramp would add up to 2.5, so this checks that the axis is clamped at 1.
    rt.RunFrames(20);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);

    Input::ScriptKey("D", false);
    // With no key held, gravity pulls the value back: 1 - 6 * 3 / 60 = 0.7. It is left above zero
    // on purpose for the snap check that follows.
    rt.RunFrames(6);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1 - 6 * 3 * dt, 1e-4);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);

    // Snap: the opposite key starts from zero, not from the remaining positive value.
    Input::ScriptKey("A", true);
    rt.Frame();
    // Without snap the result would be 0.7 - 0.1 = 0.6; with it the value drops to 0 first and
    // then moves one step of 6 / 60 to -0.1.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -6 * dt, 1e-4);
}

TEST_F(InputTest, AnalogSourcesPassThroughUnsmoothed) {
    // The position and the relative motion are separate fields: x and y feed mousePosition, while
    // xrel and yrel feed the mouse axes.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 100;
    move.motion.y = 700;
    move.motion.xrel = 8;
    move.motion.yrel = 0;
    Input::HandleEvent(move);
    rt.Frame();
    // 8 * 0.5 = 4. A mouse axis is not clamped to the -1 to 1 range that a key axis keeps to.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 4.f);
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 20.f);  // origin bottom-left on a 720 high screen
    rt.Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);  // deltas are per frame

    // A scripted value stands for the axis itself, so mouseSensitivity does not scale it: -0.7
    // goes in and -0.7 comes out of both the smoothed and the raw query.
    ASSERT_TRUE(Input::ScriptAxis("Mouse X", -0.7f));
    rt.RunFrames(3);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), -0.7f);  // held until set again
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), -0.7f);

    // A stick inside the dead zone reads zero.
    Input::ScriptAxis("Mouse X", 0);
    SDL_Event stick{};
    stick.type = SDL_CONTROLLERAXISMOTION;
    stick.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    // 3000 / 32767 is about 0.09, below the axis's dead zone of 0.2. The scripted value was set to
    // 0 just before so that it cannot hide what the stick contributes.
    stick.caxis.value = 3000;
    Input::HandleEvent(stick);
    rt.Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);
}

TEST_F(InputTest, ScriptedPointersBecomeTouchesWithPhases) {
    // Scripted pointers use the same bottom-left coordinates that touches report, so no flip is
    // applied to them.
    Input::ScriptPointer(0, {100, 200}, true);
    rt.Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the first touch drives mouse button 0
    // The pointer stays down without being fed again; an unmoved finger turns from Began to
    // Stationary.
    rt.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // The delta is the new position minus the one of the frame before: (130 - 100, 190 - 200) =
    // (30, -10). The second pointer starts in the same frame, so two touches show different phases
    // side by side.
    Input::ScriptPointer(0, {130, 190}, true);
    Input::ScriptPointer(1, {500, 500}, true);
    rt.Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -10));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    // A lifted finger is still listed for one frame as Ended, so game code can react to it, and is
    // dropped on the frame after.
    Input::ScriptPointer(0, {130, 190}, false);
    rt.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    rt.Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // Finger 1 has moved down to index 0 once finger 0 is gone. An index is just a place in this
    // frame's list; code that follows a finger across frames must compare fingerId.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    // With one touch left, index 1 is past the end and throws instead of returning an empty touch.
    EXPECT_THROW(Input::GetTouch(1), MissingReference);
}

TEST_F(InputTest, MouseStandsInForTouchWhenThereIsNone) {
    // No pointer or finger is active here, so the left mouse button is reported as a touch. SDL's
    // y of 20 from the top becomes 720 - 20 = 700 from the bottom.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20;
    Input::HandleEvent(down);
    rt.Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 700));
    // The same click still counts as Mouse0, so a button bound to it fires as well as the touch.
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    // Copying the press keeps the button and position, so the release happens at the same spot and
    // matches the button that went down.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Input::HandleEvent(up);
    rt.Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    rt.Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, UnknownNamesAreRefusedOrLoggedOnce) {
    EXPECT_FALSE(Input::ScriptKey("Escpe", true));
    // "None" is a KeyCode value but not a key that can be pressed, so it is refused like a
    // misspelt name.
    EXPECT_FALSE(Input::ScriptKey("None", true));
    EXPECT_FALSE(Input::ScriptButton("Fire9", true));
    EXPECT_FALSE(Input::ScriptAxis("Sideways", 1));
    // Capturing starts after the scripted calls, so the count covers just the three queries below.
    // Two of them ask for "Jumpp" and share one error and "Sideways" adds the other, which gives
    // 2; without this a misspelt name would log on every frame that reads it.
    Log::Capture cap;
    EXPECT_FALSE(Input::GetButton("Jumpp"));
    EXPECT_FALSE(Input::GetButtonDown("Jumpp"));
    EXPECT_EQ(Input::GetAxis("Sideways"), 0.f);
    EXPECT_EQ(cap.errors.size(), 2u);
    EXPECT_TRUE(cap.Contains("\"Jumpp\""));
}

TEST(InputAxesFile, BadDefinitionsNameFileAndPath) {
    // Each row is a bad document, the path the error must carry and a piece of its message. An
    // empty path means the document root, and list entries are counted from 0. The values are
    // valid JSON, so the refusal has to come from Input's own checks: 1e39, for example, fits a
    // double but is above the float limit of about 3.4e38. For a repeated name the path points at
    // the second entry and the message at the first.
    struct Case {
        const char* json;
        const char* path;
        const char* fragment;
    } cases[] = {
        {R"([1, 2])", "", "expected an object"},
        {R"({"buttons": []})", "buttons", "unknown key \"buttons\""},
        {R"({"axes": {}})", "axes", "expected a list"},
        {R"({"axes": [{"positive": ["A"]}]})", "axes[0].name", "name"},
        {R"({"axes": [{"name": "X", "positive": ["A", "Spacebar"]}]})", "axes[0].positive[1]", "unknown key \"Spacebar\""},
        {R"({"axes": [{"name": "X", "gamepadPositive": ["Z"]}]})", "axes[0].gamepadPositive[0]", "unknown gamepad button"},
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
    // Gives the run a good table first, so that each failed load has something it could damage.
    Input::LoadAxesJson(kAxes, "axes.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Input::LoadAxesJson(nlohmann::json::parse(c.json), "bad_axes.json");
            // Reached when no exception was thrown, which means the bad document was taken.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "bad_axes.json");
            EXPECT_EQ(e.path(), c.path);
            // Just a fragment is compared, so the rest of the message can be reworded without
            // touching the table.
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        // Loading is all or nothing: the table is replaced after the whole document has passed, so
        // a bad edit cannot leave the game half bound.
        EXPECT_TRUE(Input::HasAxis("Fire1"));  // the old definitions stay
    }
}

TEST(InputAxesFile, ShippedDefinitionsLoadAndNameWhatTheGameReads) {
    Runtime rt;
    Input::LoadAxes(std::string(TRIAD_CONTENT_DIR) + "/input/axes.json");
    // HasAxis answers for buttons and axes alike, since both are entries of the same list.
    // Renaming one of these entries in the content file fails here, before game code starts
    // reading 0 or false for it.
    for (const char* name : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Fire1", "Fire2", "Jump", "Submit",
                             "Cancel", "THorizontal", "TVertical", "TMouse X", "TMouse Y"})
        EXPECT_TRUE(Input::HasAxis(name)) << name;
    // A file that cannot be opened is reported with the same exception type as bad content, so
    // callers need one handler.
    EXPECT_THROW(Input::LoadAxes("/nonexistent/axes.json"), DataError);
}

// 1e400 is above the largest double, about 1.8e308, so the number already fails while the text is
// parsed, before there is a document to walk. The error must still name the entry, which is why
// this goes through a real file and LoadAxes instead of the table above.
TEST(InputAxesFile, NumberBeyondDoubleRangeNamesFileAndPath) {
    // The process id keeps test processes running at the same time from sharing the file.
    auto file = std::filesystem::temp_directory_path() / ("triad-axes-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadAxes opens the file.
    std::ofstream(file) << R"({"axes": [{"name": "X"}, {"name": "Y", "gravity": 1e400}]})";
    try {
        Input::LoadAxes(file);
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), file.string());
        EXPECT_EQ(e.path(), "axes[1].gravity");
    }
    std::filesystem::remove(file);
}

// A pad plugged in while the game runs, through SDL's virtual joystick and controller database:
// it is opened, drives the game's own named axes and buttons, and lets go when unplugged.
TEST_F(InputTest, VirtualPadHotPlugDrivesNamedAxesAndButtons) {
    // Replaces the fixture's table, which has no Vertical, Jump or Submit.
    Input::LoadAxes(std::filesystem::path(TRIAD_TEST_DATA) / "../content/input/axes.json");
    ASSERT_TRUE(Input::StartGamepads());
    rt.Frame();
    // The machine running the test may have real pads attached, so later counts are compared with
    // this number instead of with 0.
    const int before = Input::gamepadCount();

    // SDL takes a plain C function pointer, so the lambda cannot capture a local; a static can be
    // used without capturing. It is reset because it would keep its value if the test were
    // repeated in one process.
    static int rumbles = 0;
    rumbles = 0;
    SDL_VirtualJoystickDesc desc{};
    // The comma expression counts the call and returns 0, which is SDL's value for success.
    desc.Rumble = [](void*, Uint16, Uint16) { return ++rumbles, 0; };
    // The pad is given a way to run frames, and its Axis, Hold and Unplug calls are followed by
    // expectations with no rt.Frame() between them. An extra frame here would use up one-frame
    // edges such as GetButtonDown("Jump").
    test_support::VirtualPad pad([&] { rt.Frame(); }, "test pad", desc);
    ASSERT_TRUE(pad.plugged());
    ASSERT_EQ(Input::gamepadCount(), before + 1);

    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);  // SDL's down
    pad.Hold(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -1.f);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Submit"));
    Device::Vibrate();  // the pad can rumble, so vibrating reaches it
    EXPECT_EQ(rumbles, 1);

    // The pad goes away with the stick pushed and A held. Input must treat that as letting go,
    // including the up edge for Jump, or the character would keep running with no device left to
    // stop it.
    pad.Unplug();
    EXPECT_EQ(Input::gamepadCount(), before);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.f);
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    // The hook must not outlive the pad it would vibrate.
    EXPECT_FALSE(Device::rumbleHook);
    Input::StopGamepads();
    EXPECT_EQ(Input::gamepadCount(), 0);
}

// A key or pad button still held when a scene becomes active (the back key that left the scene
// before) reads as up in the new scene until it is released and pressed again.
TEST_F(InputTest, HeldAcrossASceneChangeActsOnlyAfterARelease) {
    Input::ScriptKey("LeftControl", true);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    Input::HandleEvent(pad);
    // Runs one frame first so that both inputs really read as held; otherwise the checks after
    // IgnoreHeld would pass for the wrong reason.
    rt.Frame();
    ASSERT_TRUE(Input::GetButton("Fire1"));
    ASSERT_TRUE(Input::GetGamepadButton(GamepadButton::B));

    Input::IgnoreHeld();  // what a scene becoming active does
    // Three frames show that the held inputs stay muted for as long as they are down, not just for
    // the first frame.
    for (int i = 0; i < 3; ++i) {
        rt.Frame();
        EXPECT_FALSE(Input::GetKey(KeyCode::LeftControl));
        EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftControl));
        EXPECT_FALSE(Input::GetButton("Fire1"));
        EXPECT_FALSE(Input::GetButtonDown("Fire1"));
        EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::B));
    }
    // The release ends the muting but must stay silent itself: an up edge with no matching down
    // edge could trigger actions that fire on release.
    Input::ScriptKey("LeftControl", false);
    pad.type = SDL_CONTROLLERBUTTONUP;
    Input::HandleEvent(pad);
    rt.Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::LeftControl)) << "it never went down in this scene";
    EXPECT_FALSE(Input::GetButtonUp("Fire1"));

    // After the release the same key and pad button work normally again, down edges included.
    Input::ScriptKey("LeftControl", true);
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    Input::HandleEvent(pad);
    rt.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftControl));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::B));
}

namespace {
// Takes dy with up as positive, so callers can write movements the way the axes report them.
void MouseMove(int dx, int dy) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = dx;
    move.motion.yrel = -dy;  // SDL's y grows downwards
    Input::HandleEvent(move);
}
// Turns a value from -1 to 1 into SDL's 16-bit range. The cast cuts off the fraction: 0.5 * 32767
// = 16383.5 is sent as 16383 and reads back slightly below 0.5, so the tests compare stick values
// with a tolerance. Values outside -1 to 1 would not fit the type.
void Stick(SDL_GameControllerAxis axis, float value) {
    SDL_Event stick{};
    stick.type = SDL_CONTROLLERAXISMOTION;
    stick.caxis.axis = Uint8(axis);
    stick.caxis.value = Sint16(value * 32767);
    Input::HandleEvent(stick);
}
}  // namespace

TEST_F(InputTest, LookTuningScalesAndSignsEveryLookSourceOnly) {
    struct Case {
        const char* what;
        Input::LookTuning tuning;
        bool zoomed;
        float x, y;  // factors expected on the horizontal and vertical look
    } cases[] = {
        {"defaults", {}, false, 1, 1},
        {"faster horizontally", {2.f, 1.f, 1.f, false, false, -1.f}, false, 2, 1},
        {"slower vertically, inverted", {1.f, 0.5f, 1.f, false, true, -1.f}, false, 1, -0.5f},
        {"zoomed", {2.f, 1.f, 0.25f, true, false, -1.f}, true, -0.5f, 0.25f},
        {"zoom setting while not zoomed", {2.f, 1.f, 0.25f, false, false, -1.f}, false, 2, 1},
    };
    // The factors multiply. In the zoomed row the horizontal one is 2 * 0.25 with its sign
    // flipped, -0.5, and the vertical one is 1 * 0.25. The last row has the same 0.25 but is not
    // zoomed, so 2 and 1 remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input::SetLookTuning(c.tuning);
        Input::SetLookZoomed(c.zoomed);
        // Before tuning this reads 8 * 0.5 = 4 and 4 * 0.5 = 2, the bases the factors are applied
        // to.
        MouseMove(8, 4);
        rt.Frame();
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 4.f * c.x);
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 2.f * c.y);
        EXPECT_FLOAT_EQ(Input::LookFactor("Mouse X"), c.x);
        Input::ScriptAxis("Mouse X", 0.5f);  // a script's stick is a player's stick
        rt.Frame();
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.5f * c.x);
        // Clears the scripted value before the stick is used, so the next reading comes from the
        // stick alone.
        Input::ScriptAxis("Mouse X", 0);
        Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.5f);
        rt.Frame();
        EXPECT_NEAR(Input::GetAxis("Mouse X"), 0.5f * c.x, 1e-4);
        // Centres the stick again, or its 0.5 would leak into the mouse reading of the next row.
        Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0);
        EXPECT_FLOAT_EQ(Input::LookFactor("Horizontal"), 1.f);  // no look axis
    }
    // A zoomed view ends with its scene.
    Input::SetLookZoomed(true);
    // Calls the subsystem's scene hook directly, which tests the reset without loading a second
    // scene.
    rt.GetSubsystem<InputSystem>()->SceneActivated(rt.activeScene());
    EXPECT_FALSE(Input::lookZoomed());
}

TEST_F(InputTest, StickDeadZoneOfTheTuningReplacesTheDefinitions) {
    Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.3f);
    rt.Frame();
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 0.3f, 1e-4);  // the file's 0.2 lets it through
    // The stick is not fed again: it keeps its 0.3 between frames, and the raised limit of 0.4
    // alone turns the reading to 0. The other tuning fields keep their defaults.
    Input::LookTuning t;
    t.stickDeadZone = 0.4f;
    Input::SetLookTuning(t);
    rt.Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);
}

TEST_F(InputTest, AReboundKeyDrivesTheActionAndTheOldKeyNoLonger) {
    // The flag picks the positive side of the entry, the one that holds Fire1's keys. The new
    // lists replace the old ones instead of adding to them, and a name without a definition is
    // refused.
    ASSERT_TRUE(Input::SetBinding("Fire1", true, {KeyCode::G}, {GamepadButton::A}));
    EXPECT_FALSE(Input::SetBinding("Nothing", true, {KeyCode::G}, {}));
    for (const char* old : {"Mouse0", "LeftControl"}) {
        Input::ScriptKey(old, true);
        rt.Frame();
        EXPECT_FALSE(Input::GetButton("Fire1")) << old;
        // Released, with a frame to take effect, so that the first old key is not still down while
        // the second is tried.
        Input::ScriptKey(old, false);
        rt.Frame();
    }
    Input::ScriptKey("G", true);
    rt.Frame();
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    Input::ScriptKey("G", false);
    rt.Frame();

    // Kept over a reload of the definitions; gone with a reset.
    Input::LoadAxesJson(kAxes, "axes.json");
    // Bindings are kept apart from the loaded table and laid over it again, so reloading the file
    // does not undo a player's choice. The reset below brings back the file's own keys, in the
    // file's order.
    EXPECT_EQ(Input::Binding("Fire1", true).first, std::vector<KeyCode>{KeyCode::G});
    Input::ResetBindings();
    EXPECT_EQ(Input::Binding("Fire1", true).first, (std::vector<KeyCode>{KeyCode::Mouse0, KeyCode::LeftControl}));

    // A key the game reads directly follows its remap; the physical key stays itself.
    Input::RemapKey(KeyCode::P, KeyCode::K);
    Input::ScriptKey("P", true);
    rt.Frame();
    // With P remapped to K, pressing the real P no longer answers a query for P, yet
    // PhysicalKeyDown still names the key that was actually pressed.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::P));
    EXPECT_EQ(Input::PhysicalKeyDown(), KeyCode::P);
    Input::ScriptKey("P", false);
    Input::ScriptKey("K", true);
    rt.Frame();
    // K now answers for P, so code that asks for P needs no change.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::P));
    Input::ScriptKey("K", false);
    Input::RemapKey(KeyCode::P, KeyCode::None);
    // Remapping to None leaves P without a key. It does not restore the default, so pressing P has
    // no effect.
    Input::ScriptKey("P", true);
    rt.Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::P));
}
