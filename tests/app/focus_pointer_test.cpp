// A pointer press hands the screen back to the pointer: after the keys showed the focus, a click
// on the HUD's pause button (the mouse as a finger) opens the pause popup with no focus ring.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "ShippedScene.h"
#include "engine/core/Options.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"

namespace {

using engine::SceneObject;

void Mouse(bool down, engine::Vector2 at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(at.x);
    e.button.y = int(720 - at.y);
    engine::Controls::HandleEvent(e);
}

TEST(FocusPointerTest, AClickOnPauseOpensThePopupWithoutTheRing) {
    for (const char* scene : {"InfantoryMode", "SniperMode", "TankMode"}) {
        SCOPED_TRACE(scene);
        const int mode = std::string(scene) == "SniperMode" ? 1 : std::string(scene) == "InfantoryMode" ? 2 : 3;
        auto rt = test_support::LoadShippedScene(scene, mode,
                                                 {{"SniperlevelConditions", 2},
                                                  {"InfantorylevelConditions", 2},
                                                  {"TanklevelConditions", 2},
                                                  {"TankTutorial", 1}});
        engine::Options::SetChoice("controls.mouseMode", "touch");
        rt->RunFor(3);
        auto* nav = engine::FocusNavigator::current();
        ASSERT_NE(nav, nullptr);
        SceneObject* pause = SceneObject::FindByPath("/GamePlay/Canvas/Pause");
        ASSERT_NE(pause, nullptr);
        // The keys led last (Return on the level selection's Start): the focus is shown.
        nav->ShowOn(pause->Get<engine::Button>());
        rt->Frame();
        ASSERT_TRUE(nav->shown());
        const engine::Vector2 at = pause->Get<engine::UiRect>()->GetScreenRect().center();
        Mouse(true, at);
        Mouse(false, at);
        rt->RunFor(0.5);
        EXPECT_TRUE(SceneObject::FindByPath("/GamePlay/Canvas/Popups/Pause")->active()) << "the click paused";
        EXPECT_EQ(nav->focused(), nullptr) << "the ring shows on " << (nav->focused() ? nav->focused()->Path() : "");
        engine::Options::Reset("controls.mouseMode");
        test_support::EndShippedScene(rt);
    }
}

}  // namespace
