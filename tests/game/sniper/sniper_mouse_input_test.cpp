// The desktop bridge of the sniper HUD: the right mouse button and the Q key
// press the zoom and switch buttons through their click bindings, and only when
// a touch could press them too.

#include "SniperFixture.h"

#include "engine/input/Controls.h"
#include "game/sniper/SniperMouseInput.h"

namespace sniper_test {
namespace {

TEST_F(SniperTest, MouseAndKeyPressTheShownUsableButtonsOnly) {
    engine::Controls::LoadAxesJson(nlohmann::json::parse(R"({"axes": [{"name": "Fire2", "positive": ["Mouse1"]}]})"),
                                   "axes.json");
    auto* bridge = hud->Add<triad::SniperMouseInput>();
    bridge->zoomButton = zoomButton;
    bridge->switchButton = switchButton;
    int zooms = 0, switches = 0;
    zoomButton->Get<engine::Button>()->AddListener([&] { ++zooms; });
    switchButton->Get<engine::Button>()->AddListener([&] { ++switches; });

    struct Case {
        const char* what;
        bool zoomShown, usable;
        int zooms, switches;  // clicks after one right-button press and one Q press
    } cases[] = {
        {"zoom button hidden: only the switch", false, true, 0, 1},
        {"both shown and usable", true, true, 1, 1},
        {"locked after a switch: neither", true, false, 0, 0},
    };
    // The fixture's runtime has no input system: each frame advances the input
    // first, as the game's frame does.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            engine::Controls::NextFrame(1 / 60.f);
            rt->RunFor(1 / 60.0);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zooms = switches = 0;
        zoomButton->Activate(c.zoomShown);
        for (SceneObject* b : {zoomButton, switchButton}) b->Get<engine::Button>()->interactable = c.usable;
        engine::Controls::ScriptButton("Fire2", true);
        engine::Controls::ScriptKey("Q", true);
        frames(3);
        engine::Controls::ScriptButton("Fire2", false);
        engine::Controls::ScriptKey("Q", false);
        frames(2);  // held for three frames and released, a press counts once
        EXPECT_EQ(zooms, c.zooms);
        EXPECT_EQ(switches, c.switches);
    }
}

}  // namespace
}  // namespace sniper_test
