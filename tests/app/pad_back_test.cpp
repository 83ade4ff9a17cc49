// The pad's back button (B) in the shipped screens: it answers a dialog with its cancel (the exit
// dialog's No, the settings' Back, the pause popup's Resume), never the privacy panel, and the
// keyboard's Escape keeps the game's rules. On the touch layout page the keys and the pad pick a
// control up, move it and put it down.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "ShippedScene.h"
#include "app/Wiring.h"
#include "engine/core/Clock.h"
#include "engine/core/Options.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Focus.h"
#include "game/flow/SettingsScreen.h"

namespace {

using engine::Controls;
using engine::SceneObject;

// The tests run the shipped scenes in a live runtime, feed them made-up SDL pad events and
// scripted keys, and read the outcome from the scene objects, the settings screen and the stored
// options. In the menu tests the fixture's Menu builds the world, and Pad and Key each give one
// whole press with time to settle. The last test drives a gameplay scene without the fixture.
// Viewport, prefs and settings are static state, so Menu sets them before it creates the runtime.
bool Active(const char* path) {
    SceneObject* go = SceneObject::FindByPath(path);
    // A path that finds no object counts as not active, so only a true answer shows that the path
    // is right.
    return go && go->active();
}

// Each test calls Menu first, because Pad, Key and Settings work on the scene that it loads.
class PadBackTest : public ::testing::Test {
protected:
    void Menu(bool policyAccepted) {
        engine::Viewport::width = 1280;
        engine::Viewport::height = 720;
        engine::PrefsStore::Clear();
        // The store was emptied just above, so leaving this entry out is what brings the privacy
        // panel up.
        if (policyAccepted) engine::PrefsStore::Write("Policy", 1);
        engine::Settings::Load(triad::ContentPaths::BuiltIn().settings());
        triad::RegisterAllTypes(triad::ContentPaths::BuiltIn());
        rt = std::make_unique<engine::Runtime>();
        triad::InstallSubsystems(*rt, true, triad::ContentPaths::BuiltIn());
        rt->LoadSceneNow("0_MainMenu");
        rt->RunFor(1.0);
    }
    void TearDown() override { test_support::EndShippedScene(rt); }

    // The frame between down and up lets the game see the button held, and the half second after
    // it lets the screens finish answering.
    void Pad(SDL_GameControllerButton b) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = Uint8(b);
        Controls::HandleEvent(e);
        rt->Frame();
        // The same event is sent again, so the release names the same button as the press.
        e.type = SDL_CONTROLLERBUTTONUP;
        Controls::HandleEvent(e);
        rt->RunFor(0.5);
    }
    void Key(const char* name) {
        Controls::ScriptKey(name, true);
        rt->Frame();
        Controls::ScriptKey(name, false);
        rt->RunFor(0.5);
    }
    triad::SettingsScreen* Settings() {
        return SceneObject::FindByPath("/Canvas/Settings")->Get<triad::SettingsScreen>();
    }

    // Created in Menu and not in SetUp, since the Policy entry differs by test and has to be
    // stored before the scene loads.
    std::unique_ptr<engine::Runtime> rt;
};

// B must neither close the panel nor reach the menu behind it, whose own answer to B is the exit
// dialog.
TEST_F(PadBackTest, BLeavesThePrivacyPanelUp) {
    Menu(false);
    ASSERT_TRUE(Active("/Canvas/Policy"));
    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(Active("/Canvas/Policy"));
    EXPECT_FALSE(Active("/Canvas/Dailog"));
}

TEST_F(PadBackTest, BAnswersTheExitDialogNoWhereEscapeDoesNothing) {
    Menu(true);
    Pad(SDL_CONTROLLER_BUTTON_B);  // the menu's back: the exit dialog
    ASSERT_TRUE(Active("/Canvas/Dailog"));
    Key("Escape");
    EXPECT_TRUE(Active("/Canvas/Dailog")) << "the back key does nothing while the dialog is up";
    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(Active("/Canvas/Dailog")) << "B is No";
    // B both opens and closes this dialog, so the extra half second would show one that came back
    // from the same press.
    rt->RunFor(0.5);
    EXPECT_FALSE(Active("/Canvas/Dailog")) << "the B that closed it does not open it again";
}

// The settings must use the press up: if it went on to the menu as well, the exit dialog would
// appear.
TEST_F(PadBackTest, BClosesTheSettingsAsBack) {
    Menu(true);
    Settings()->BtnOpen();
    Settings()->BtnTab(triad::SettingsScreen::Display);
    rt->RunFor(0.3);
    ASSERT_TRUE(Settings()->isOpen());
    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(Settings()->isOpen());
    EXPECT_FALSE(Active("/Canvas/Dailog")) << "one press closes one screen";
}

TEST_F(PadBackTest, KeysAndPadMoveAControlOnTheTouchPage) {
    Menu(true);
    auto* s = Settings();
    s->BtnOpen();
    s->BtnTab(triad::SettingsScreen::Touch);
    s->BtnTouchMode(3);
    rt->RunFor(0.3);
    ASSERT_EQ(s->touchMode(), 3);
    SceneObject* handle = SceneObject::FindByPath("/Canvas/Settings/Screen/Panel/TouchEditor/Preview/tank.view");
    ASSERT_NE(handle, nullptr);
    Key("DownArrow");  // the keys lead: the focus shows
    ASSERT_TRUE(engine::FocusNavigator::current()->shown());
    // This picks the control up, and from here the arrows and the D-pad shift it instead of moving
    // the focus.
    handle->Get<engine::Button>()->Press();
    rt->Frame();
    EXPECT_EQ(s->movingControl(), "tank.view");
    EXPECT_EQ(s->selectedControl(), "tank.view");
    Key("LeftArrow");
    Key("LeftArrow");
    Pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    // Each press moves the control by 10, from key or pad alike: two lefts take x from 0 to -20,
    // and one up takes y from 0 to 10.
    EXPECT_DOUBLE_EQ(engine::Options::Get("touch.tank.view.x"), -20);
    EXPECT_DOUBLE_EQ(engine::Options::Get("touch.tank.view.y"), 10);
    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(s->movingControl(), "") << "B puts it down";
    EXPECT_TRUE(s->isOpen()) << "and does not close the settings too";
    // Pushed off the top, it stops with its whole rim on the screen.
    handle->Get<engine::Button>()->Press();
    rt->Frame();
    // Held down and not tapped, so the move repeats until the edge stops it.
    Controls::ScriptKey("UpArrow", true);
    rt->RunFor(3.0);
    Controls::ScriptKey("UpArrow", false);
    Key("Return");
    EXPECT_EQ(s->movingControl(), "");
    // The sum is 335, so the hold carried the control 325 further up from the 10 where the first
    // move left it.
    EXPECT_DOUBLE_EQ(engine::Options::Get("touch.tank.view.y"), 720 - 55 - 330);

    // The picker reaches a control hidden under another: the sniper's Fire shares Zoom's place.
    s->BtnTouchMode(1);
    s->SelectControl("sniper.zoom");
    s->CycleControl(-1);
    EXPECT_EQ(s->selectedControl(), "sniper.fire");
    SceneObject::FindByPath("/Canvas/Settings/Screen/Panel/TouchEditor/TouchRows/touch.selected.size/Plus")
        ->Get<engine::Button>()
        ->Press();
    // Plus changes the selected control alone: Fire goes from 1 to 1.1, while Zoom in the same
    // place stays at 1.
    EXPECT_DOUBLE_EQ(engine::Options::Get("touch.sniper.fire.size"), 1.1);
    EXPECT_DOUBLE_EQ(engine::Options::Get("touch.sniper.zoom.size"), 1);
}

// Controls sharing a place in play (the sniper's Fire and Zoom) show one label naming both on the
// preview, not two names printed over each other; moved apart, each names itself.
TEST_F(PadBackTest, StackedControlsShareOneLabelOnThePreview) {
    Menu(true);
    auto* s = Settings();
    s->BtnOpen();
    s->BtnTab(triad::SettingsScreen::Touch);
    s->BtnTouchMode(1);
    rt->Frame();
    // Gives nullptr when the control has no handle on the preview; a handle that is found must
    // have a Label child.
    auto label = [](const char* id) {
        SceneObject* h =
            SceneObject::FindByPath(std::string("/Canvas/Settings/Screen/Panel/TouchEditor/Preview/") + id);
        return h ? h->transform()->Find("Label")->Get<engine::Text>() : nullptr;
    };
    engine::Text* fire = label("sniper.fire");
    engine::Text* zoom = label("sniper.zoom");
    ASSERT_TRUE(fire && zoom);
    // Either control may carry the shared label, so the test asks only that the two differ and
    // then reads the one that shows.
    ASSERT_NE(fire->enabled(), zoom->enabled()) << "one of the two shows";
    engine::Text* shown = fire->enabled() ? fire : zoom;
    EXPECT_NE(shown->text.find("Fire"), std::string::npos) << shown->text;
    EXPECT_NE(shown->text.find("Zoom"), std::string::npos) << shown->text;

    // Writing the option moves the control without a drag, and the preview has to follow it within
    // one frame.
    engine::Options::Set("touch.sniper.fire.x", -300);
    rt->Frame();
    EXPECT_TRUE(fire->enabled() && zoom->enabled());
    EXPECT_EQ(fire->text, "Fire");
    EXPECT_EQ(zoom->text, "Zoom");
}

TEST(PadBackGameplayTest, BResumesFromThePausePopup) {
    auto rt = test_support::LoadShippedScene("InfantoryMode", 2, {{"InfantorylevelConditions", 2}});
    rt->RunFor(1.0);
    Controls::ScriptKey("P", true);
    rt->Frame();
    Controls::ScriptKey("P", false);
    rt->RunFor(0.5);
    ASSERT_TRUE(Active("/GamePlay/Canvas/Popups/Pause"));
    // Game time stands still here, so the answer to B cannot depend on scaled time passing.
    ASSERT_EQ(engine::Clock::scale, 0);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    Controls::HandleEvent(e);
    rt->Frame();
    e.type = SDL_CONTROLLERBUTTONUP;
    Controls::HandleEvent(e);
    rt->RunFor(0.5);
    EXPECT_FALSE(Active("/GamePlay/Canvas/Popups/Pause"));
    EXPECT_EQ(engine::Clock::scale, 1);
    test_support::EndShippedScene(rt);
}

}  // namespace
