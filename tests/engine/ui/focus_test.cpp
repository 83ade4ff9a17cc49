#include <SDL2/SDL.h>

#include "engine/input/Controls.h"
#include "engine/ui/Focus.h"
#include "engine/ui/InputPrompt.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/VirtualPad.h"

namespace {

using namespace ui_test;

const nlohmann::json kFocusAxes = R"({"axes": [
  {"name": "Submit", "positive": ["Return"], "gamepadPositive": ["A", "Start"]},
  {"name": "Fire1", "positive": ["Mouse0", "LeftControl"]},
  {"name": "Look Y", "negative": ["K"], "positive": ["I"]},
  {"name": "Cancel", "positive": ["Escape"], "gamepadPositive": ["B", "Back"]}
]})"_json;

class FocusTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        rt.AddSubsystem(std::make_unique<InputSystem>());
        Controls::LoadAxesJson(kFocusAxes, "axes.json");
        nav = rt.AddSubsystem(std::make_unique<FocusNavigator>());
        SetScreen(1280, 720);
        canvas = MakeCanvas("Canvas");
    }
    /// A button that notes its presses in `pressed`.
    Button* MakeButton(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size = {160, 60}) {
        SceneObject* go = MakeRect(name, parent, pos, size);
        go->Add<Image>();
        auto* b = go->Add<Button>();
        b->AddListener([this, name] { pressed.push_back(name); });
        return b;
    }
    void Key(const char* key) {
        Controls::ScriptKey(key, true);
        rt.Frame();
        Controls::ScriptKey(key, false);
        rt.Frame();
    }
    std::string Focused() {
        Button* b = nav->focused();
        return b ? b->sceneObject()->name() : "none";
    }
    FocusNavigator* nav = nullptr;
    SceneObject* canvas = nullptr;
    std::vector<std::string> pressed;
};

// A grid of four and a wide button below: the first key only shows the focus on the default
// button; arrows go to the nearest button that way and stop at the edge; Tab runs in reading
// order and wraps, Shift+Tab back; Return and Space press.
TEST_F(FocusTest, KeysMoveThroughAndPressTheButtons) {
    MakeButton("A", canvas, {-100, 100});
    MakeButton("B", canvas, {100, 100});
    MakeButton("C", canvas, {-100, 0});
    MakeButton("D", canvas, {100, 0})->defaultFocus = true;
    MakeButton("Wide", canvas, {0, -150}, {400, 60});
    rt.Frame();
    EXPECT_EQ(Focused(), "none");  // nothing shown before a key

    Key("UpArrow");
    EXPECT_EQ(Focused(), "D");
    struct Case {
        const char* key;
        const char* then;
    };
    for (Case c : std::initializer_list<Case>{{"UpArrow", "B"},
                                              {"UpArrow", "B"},
                                              {"LeftArrow", "A"},
                                              {"LeftArrow", "A"},
                                              {"DownArrow", "C"},
                                              {"DownArrow", "Wide"},
                                              {"UpArrow", "C"},
                                              {"RightArrow", "D"},
                                              {"Tab", "Wide"},
                                              {"Tab", "A"}}) {
        Key(c.key);
        EXPECT_EQ(Focused(), c.then) << "after " << c.key;
    }
    Controls::ScriptKey("LeftShift", true);
    Key("Tab");
    Controls::ScriptKey("LeftShift", false);
    EXPECT_EQ(Focused(), "Wide");
    EXPECT_TRUE(pressed.empty());
    Key("Return");
    Key("LeftArrow");  // C: nearer to straight left than A
    Key("Space");
    EXPECT_EQ(pressed, (std::vector<std::string>{"Wide", "C"}));
}

// Only what a pointer could press takes the focus: a dialog's backdrop shuts out the screen
// under it, and the focus comes back to where it was when the dialog closes.
TEST_F(FocusTest, DialogTakesTheFocusAndGivesItBack) {
    MakeButton("Play", canvas, {0, 100})->defaultFocus = true;
    MakeButton("Quit", canvas, {0, -100});
    SceneObject* dialog = MakeRect("Dialog", canvas, {0, 0}, {1280, 720});
    dialog->Add<Image>();  // the backdrop
    MakeButton("Yes", dialog, {-150, 0});
    MakeButton("No", dialog, {150, 0})->defaultFocus = true;
    dialog->Activate(false);
    Key("DownArrow");
    Key("DownArrow");
    ASSERT_EQ(Focused(), "Quit");

    dialog->Activate(true);
    rt.Frame();
    EXPECT_EQ(Focused(), "No");
    Key("UpArrow");  // Play is under the backdrop
    EXPECT_EQ(Focused(), "No");
    Key("LeftArrow");
    EXPECT_EQ(Focused(), "Yes");
    dialog->Activate(false);
    rt.Frame();
    EXPECT_EQ(Focused(), "Quit");
}

TEST_F(FocusTest, ButtonsOutOfReachNeverTakeTheFocus) {
    MakeButton("Plain", canvas, {0, 300});
    MakeButton("Locked", canvas, {0, 200})->interactable = false;
    MakeButton("Hud", canvas, {0, 100})->navigation = NavigationMode::None;
    MakeButton("Hidden", canvas, {0, 0})->sceneObject()->Activate(false);
    MakeButton("OffScreen", canvas, {900, 0});
    SceneObject* faded = MakeRect("Faded", canvas, {0, -100}, {300, 80});
    faded->Add<CanvasGroup>()->interactable = false;
    MakeButton("InFaded", faded, {0, 0});
    SceneObject* through = MakeRect("Through", canvas, {0, -200}, {300, 80});
    through->Add<CanvasGroup>()->blocksRaycasts = false;
    MakeButton("InThrough", through, {0, 0});
    MakeButton("Covered", canvas, {0, -300});
    MakeTarget("Cover", canvas, {0, -300}, {300, 80});
    rt.Frame();
    std::vector<std::string> names;
    for (Button* b : nav->Focusable()) names.push_back(b->sceneObject()->name());
    EXPECT_EQ(names, std::vector<std::string>{"Plain"});
}

// The ring is drawn around the focused button while the keys lead, and a pointer press hides it.
TEST_F(FocusTest, RingShowsWhileKeysLeadAndAPointerPressHidesIt) {
    MakeButton("Only", canvas, {0, 0}, {200, 100});
    auto ring = [&] {
        int n = 0;
        for (const DrawItem& i : ui->drawList().items) n += i.quad.color == nav->ringColor && !i.quad.texture;
        return n;
    };
    rt.Frame();
    EXPECT_EQ(ring(), 0);
    Key("Tab");
    EXPECT_EQ(ring(), 4);
    // The ring's outer edge lies just outside the button (540..740 by 310..410 in top-left pixels).
    float left = 1e9f;
    for (const DrawItem& i : ui->drawList().items)
        if (i.quad.color == nav->ringColor) left = std::min(left, i.quad.min.x);
    EXPECT_LT(left, 540.f);
    EXPECT_GT(left, 525.f);
    Controls::ScriptPointer(0, At(400, 300), true);
    rt.Frame();
    Controls::ScriptPointer(0, At(400, 300), false);
    rt.Frame();
    EXPECT_EQ(ring(), 0);
    EXPECT_EQ(Focused(), "none");
}

// A held direction steps once, then repeats after a pause, not every frame.
TEST_F(FocusTest, HeldDirectionRepeatsAfterAPause) {
    for (int i = 0; i < 6; ++i) MakeButton("B" + std::to_string(i), canvas, {0, 250.f - 100 * i});
    Key("Tab");
    ASSERT_EQ(Focused(), "B0");
    Controls::ScriptKey("DownArrow", true);
    rt.Frame();
    EXPECT_EQ(Focused(), "B1");
    for (int i = 0; i < 12; ++i) rt.Frame();  // 0.2 s
    EXPECT_EQ(Focused(), "B1");
    for (int i = 0; i < 24; ++i) rt.Frame();  // 0.6 s: the pause, then a repeat or two
    EXPECT_TRUE(Focused() == "B2" || Focused() == "B3") << Focused();
    Controls::ScriptKey("DownArrow", false);
}

// Return (and the pad's A) is the key of a screen's main action: the first press presses the
// default button at once, where Space only shows the focus first. A direction held while nothing
// could take the focus (walking in play) does not carry the focus off a dialog that opens then.
TEST_F(FocusTest, ReturnPressesTheMainActionAtOnceAndAWalkDoesNotMoveTheFocus) {
    MakeButton("Menu", canvas, {-150, 0});
    MakeButton("Retry", canvas, {150, 0})->defaultFocus = true;
    rt.Frame();
    Key("Return");
    EXPECT_EQ(pressed, std::vector<std::string>{"Retry"});
    pressed.clear();
    nav->Hide();
    Key("Space");
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(Focused(), "Retry");

    SceneObject* popup = MakeRect("Popup", canvas, {0, -250}, {1280, 200});
    MakeButton("Leave", popup, {-150, 0});
    MakeButton("Again", popup, {150, 0})->defaultFocus = true;
    popup->Activate(false);
    canvas->transform()->Find("Menu")->sceneObject()->Activate(false);
    canvas->transform()->Find("Retry")->sceneObject()->Activate(false);
    Controls::ScriptKey("LeftArrow", true);  // walking left, nothing on screen to focus
    for (int i = 0; i < 60; ++i) rt.Frame();
    popup->Activate(true);
    for (int i = 0; i < 60; ++i) rt.Frame();
    EXPECT_EQ(Focused(), "Again");
    Controls::ScriptKey("LeftArrow", false);
    rt.Frame();
    Key("LeftArrow");  // pressed anew, it moves
    EXPECT_EQ(Focused(), "Leave");
    EXPECT_TRUE(pressed.empty());
}

// A pad plugged in mid-run (SDL's virtual joystick, mapped by the controller database) drives the
// focus: the D-pad and the stick move it, A presses.
TEST_F(FocusTest, VirtualPadPluggedInMidRunDrivesTheFocus) {
    MakeButton("Left", canvas, {-200, 0});
    MakeButton("Middle", canvas, {0, 0})->defaultFocus = true;
    MakeButton("Right", canvas, {200, 0});
    ASSERT_TRUE(Controls::StartGamepads());
    {
        test_support::VirtualPad pad([&] { rt.Frame(); }, "menu pad");
        ASSERT_TRUE(pad.plugged());
        pad.Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // shows the focus
        EXPECT_EQ(Focused(), "Middle");
        EXPECT_EQ(Controls::lastDevice(), InputDevice::Gamepad);
        pad.Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        EXPECT_EQ(Focused(), "Right");
        pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
        pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        EXPECT_EQ(Focused(), "Middle");
        pad.Press(SDL_CONTROLLER_BUTTON_A);
        EXPECT_EQ(pressed, std::vector<std::string>{"Middle"});
    }
    Controls::StopGamepads();
}

// A HUD text names the controls of the device used last: the pad's buttons after a pad press,
// the scene's own words after a touch; a keyboard without words of its own reads the pointer's.
TEST_F(FocusTest, PromptNamesTheButtonsOfTheDeviceUsedLast) {
    SceneObject* go = MakeRect("Hint", canvas, {0, 0}, {400, 80});
    auto* text = go->Add<Text>();
    text->text = "tap FIRE to shoot";
    go->Add<InputPrompt>()->gamepad = "pull RT to shoot";
    rt.Frame();
    EXPECT_EQ(text->text, "tap FIRE to shoot");
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Controls::HandleEvent(pad);
    rt.Frame();
    EXPECT_EQ(text->text, "pull RT to shoot");
    Key("LeftControl");
    EXPECT_EQ(text->text, "tap FIRE to shoot");
    pad.type = SDL_CONTROLLERBUTTONUP;
    Controls::HandleEvent(pad);
}

// The keyboard's words name the keys as bound now, and follow a rebinding.
TEST_F(FocusTest, KeyboardPromptNamesTheBoundKeys) {
    SceneObject* go = MakeRect("Hint", canvas, {0, 0}, {400, 80});
    auto* text = go->Add<Text>();
    text->text = "tap FIRE";
    go->Add<InputPrompt>()->keyboard = "{Fire1} fires, {Look Y+}/{Look Y-} look, {Nope} stays, {open";
    Key("LeftControl");
    EXPECT_EQ(text->text, "left mouse/LeftControl fires, I/K look, {Nope} stays, {open");
    Controls::SetBinding("Look Y", true, {KeyCode::UpArrow}, {});
    Controls::SetBinding("Look Y", false, {}, {});
    rt.Frame();
    EXPECT_EQ(text->text, "left mouse/LeftControl fires, UpArrow/- look, {Nope} stays, {open");
}

}  // namespace
