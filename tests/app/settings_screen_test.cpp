// The settings screen in the shipped main menu: a pad slot takes the pad button pressed next, and
// refuses one that another action has.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "app/Wiring.h"
#include "engine/core/GameObject.h"
#include "engine/core/Options.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/flow/SettingsScreen.h"

namespace {

using engine::GameObject;

// Puts a pad slot of the settings' key page into listening, sends it a key, a taken button and a
// free one, and checks what was stored, shown and bound. Pad only hands an SDL event to the input
// system; the caller runs a frame before sending the release, so that the listening screen sees
// the press. Results are read from Options, the message line, the slot's label and the binding
// itself.
void Pad(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = Uint8(b);
    engine::Input::HandleEvent(e);
}

TEST(SettingsScreenTest, PadSlotTakesTheNextPadButtonUnlessAnotherActionHasIt) {
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    engine::Prefs::DeleteAll();
    // Marks the privacy panel as accepted, so the menu comes up without it.
    engine::Prefs::SetInt("Policy", 1);
    engine::Settings::Load(triad::ContentPaths::BuiltIn().settings());
    triad::RegisterAllTypes(triad::ContentPaths::BuiltIn());
    engine::Runtime rt;
    triad::InstallSubsystems(rt, true, triad::ContentPaths::BuiltIn());
    rt.LoadSceneNow("0_MainMenu");
    rt.RunFrames(3);

    auto* screen = GameObject::FindByPath("/Canvas/Settings")->GetComponent<triad::SettingsScreen>();
    ASSERT_NE(screen, nullptr);
    screen->BtnOpen();
    screen->BtnTab(triad::SettingsScreen::Keys);
    rt.Frame();
    // Takes a path below the Rows object and reports a missing one by name, which tells the slots
    // apart when a lookup fails.
    auto slot = [&](const char* path) {
        GameObject* go = GameObject::FindByPath(std::string("/Canvas/Settings/Screen/Panel/Rows/") + path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    };
    auto message = [] {
        return GameObject::FindByPath("/Canvas/Settings/Screen/Panel/Message")->GetComponent<engine::Text>()->text;
    };

    // A key pressed while a pad slot listens is not a pad button.
    slot("bind.fire/Pad2")->GetComponent<engine::Button>()->Press();
    rt.Frame();
    engine::Input::ScriptKey("H", true);
    rt.Frame();
    engine::Input::ScriptKey("H", false);
    EXPECT_EQ(engine::Options::GetChoiceName("controls.bind.fire.pad2"), "None");
    // The slot was not pressed again after the key, so it must still be listening for this button.
    Pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    rt.Frame();
    Pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    EXPECT_EQ(message(), "LeftShoulder is already used by Switch weapon");
    // The refusal must leave the stored choice as it was, not just show the message.
    EXPECT_EQ(engine::Options::GetChoiceName("controls.bind.fire.pad2"), "None");

    // The slot is set listening anew for the second button, X.
    slot("bind.fire/Pad2")->GetComponent<engine::Button>()->Press();
    rt.Frame();
    Pad(SDL_CONTROLLER_BUTTON_X, true);
    rt.Frame();
    Pad(SDL_CONTROLLER_BUTTON_X, false);
    rt.Frame();
    EXPECT_EQ(engine::Options::GetChoiceName("controls.bind.fire.pad2"), "X");
    EXPECT_EQ(slot("bind.fire/Pad2/Label")->GetComponent<engine::Text>()->text, "X");
    // Storing the choice is not enough: the input system's own list of pad buttons for Fire1 must
    // contain X as well.
    auto pads = engine::Input::Binding("Fire1", true).second;
    EXPECT_NE(std::find(pads.begin(), pads.end(), engine::GamepadButton::X), pads.end());
    // Clears the stored preferences and the loaded settings, so the new binding does not reach
    // later tests in the same process.
    engine::Prefs::DeleteAll();
    engine::Settings::Set(nlohmann::json::object());
}

}  // namespace
