// The settings screen in the shipped main menu: a pad slot takes the pad button pressed next, and
// refuses one that another action has.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "app/Wiring.h"
#include "engine/core/Options.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/flow/SettingsScreen.h"

namespace {

using engine::SceneObject;

// Works the key page of the shipped main menu from press to result: it presses a slot's button,
// sends a key or pad event, runs a frame, and checks the stored option, the texts on screen and
// the live binding. Pad only delivers the event, so the caller has to run the frame in which the
// screen answers it. Prefs and settings are static state, which the test clears at its start and
// again at its end.
void Pad(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = Uint8(b);
    engine::Controls::HandleEvent(e);
}

TEST(SettingsScreenTest, PadSlotTakesTheNextPadButtonUnlessAnotherActionHasIt) {
    engine::Viewport::width = 1280;
    engine::Viewport::height = 720;
    engine::PrefsStore::Clear();
    // With this entry stored, the menu starts without the privacy panel in front.
    engine::PrefsStore::Write("Policy", 1);
    engine::Settings::Load(triad::ContentPaths::BuiltIn().settings());
    triad::RegisterAllTypes(triad::ContentPaths::BuiltIn());
    engine::Runtime rt;
    triad::InstallSubsystems(rt, true, triad::ContentPaths::BuiltIn());
    rt.LoadSceneNow("0_MainMenu");
    rt.RunFrames(3);

    auto* screen = SceneObject::FindByPath("/Canvas/Settings")->Get<triad::SettingsScreen>();
    ASSERT_NE(screen, nullptr);
    screen->BtnOpen();
    screen->BtnTab(triad::SettingsScreen::Keys);
    rt.Frame();
    auto slot = [&](const char* path) {
        SceneObject* go = SceneObject::FindByPath(std::string("/Canvas/Settings/Screen/Panel/Rows/") + path);
        // EXPECT and not ASSERT, because a failed ASSERT returns nothing and this lambda has to
        // return a pointer.
        EXPECT_NE(go, nullptr) << path;
        return go;
    };
    auto message = [] {
        return SceneObject::FindByPath("/Canvas/Settings/Screen/Panel/Message")->Get<engine::Text>()->text;
    };

    // A key pressed while a pad slot listens is not a pad button.
    slot("bind.fire/Pad2")->Get<engine::Button>()->Press();
    rt.Frame();
    engine::Controls::ScriptKey("H", true);
    rt.Frame();
    engine::Controls::ScriptKey("H", false);
    EXPECT_EQ(engine::Options::GetChoiceName("controls.bind.fire.pad2"), "None");
    // The slot was not pressed again, so this also shows that the key left it listening.
    Pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    rt.Frame();
    Pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    EXPECT_EQ(message(), "LeftShoulder is already used by Switch weapon");
    EXPECT_EQ(engine::Options::GetChoiceName("controls.bind.fire.pad2"), "None");

    // The refused button left the slot at None, so it is pressed anew for a button that is free.
    slot("bind.fire/Pad2")->Get<engine::Button>()->Press();
    rt.Frame();
    Pad(SDL_CONTROLLER_BUTTON_X, true);
    rt.Frame();
    Pad(SDL_CONTROLLER_BUTTON_X, false);
    rt.Frame();
    EXPECT_EQ(engine::Options::GetChoiceName("controls.bind.fire.pad2"), "X");
    EXPECT_EQ(slot("bind.fire/Pad2/Label")->Get<engine::Text>()->text, "X");
    // The stored choice must reach the input layer too: X has to be among the pad buttons that
    // fire the Fire1 control.
    auto pads = engine::Controls::Binding("Fire1", true).second;
    EXPECT_NE(std::find(pads.begin(), pads.end(), engine::GamepadButton::X), pads.end());
    // The store and the settings outlive the test, so both are emptied to keep the new binding out
    // of later tests in the same process.
    engine::PrefsStore::Clear();
    engine::Settings::Set(nlohmann::json::object());
}

}  // namespace
