// The HUD templates of the controls and the mini-map, placed in a scene as a level's HUD places
// them: they load, take the pointer and show the markers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Wiring.h"
#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/ui/EventSystem.h"
#include "packages/controls/Controls.h"
#include "packages/minimap/MiniMap.h"

namespace {

namespace fs = std::filesystem;
using controls::OnScreenInput;

// The second controls_button entry lays its own components over the template's, moving the button
// to (-330, 120) and naming it Grenade, while the first stays as the template has it. Entries
// without a name, such as minimap_view, take the one their template gives, which the paths looked
// up below rely on.
const char* kScene = R"({
  "name": "Hud",
  "objects": [
    {"name": "Player", "tag": "Player", "position": [0, 0, 0]},
    {"name": "Soldier", "tag": "Enemy", "position": [0, 0, 20],
     "children": [{"template": "minimap_marker"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"template": "controls_look_pad"},
      {"template": "controls_joystick", "name": "MoveStick"},
      {"template": "controls_button"},
      {"template": "controls_button", "name": "GrenadeButton",
       "components": [{"type": "UiRect", "offset": [-330, 120]},
                      {"type": "ButtonHandler", "Name": "Grenade"}]},
      {"template": "minimap_view"}
    ]}
  ]
})";

TEST(HudTemplatesTest, ControlsAndMapWorkAsPlaced) {
    engine::Viewport::width = 1280;
    engine::Viewport::height = 720;
    triad::RegisterAllTypes(triad::ContentPaths::BuiltIn());
    // The process id keeps test processes running at the same time from writing each other's
    // scene.
    fs::path file = fs::temp_directory_path() / ("triad-hud-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the load reads it.
    std::ofstream(file) << kScene;
    engine::Runtime rt;
    triad::InstallSubsystems(rt, true, triad::ContentPaths::BuiltIn());
    rt.LoadSceneNow(file.string());
    fs::remove(file);
    rt.Frame();

    auto* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    // The stick sits 190 pixels in from the bottom-left corner; its knob is a copy's own part.
    events->PointerDown(0, {190, 190});
    // The drag of 200 pixels goes past the knob's reach of 90, so the axis reads a full 1 and the
    // knob stops at (90, 0).
    events->PointerMove(0, {190 + 200, 190});
    // A second pointer id leaves the stick held; x is 1280 - 330 = 950, the button's offset from
    // the right edge.
    events->PointerDown(1, {1280 - 330, 120});
    rt.Frame();
    EXPECT_FLOAT_EQ(OnScreenInput::RawAxis("Horizontal"), 1);
    EXPECT_TRUE(OnScreenInput::ButtonPressed("Grenade"));
    EXPECT_FALSE(OnScreenInput::ButtonHeld("Fire1"));
    auto* knob = engine::SceneObject::FindByPath("/Canvas/MoveStick/Knob")->Get<engine::UiRect>();
    EXPECT_EQ(knob->offset, engine::Vector2(90, 0));

    auto* map = engine::SceneObject::FindByPath("/Canvas/MiniMap")->Get<minimap::MiniMapView>();
    // Only the soldier carries a marker, so one icon is due.
    ASSERT_EQ(map->iconCount(), 1);
    auto* marker = engine::SceneObject::FindByPath("/Soldier/MapMarker")->Get<minimap::MiniMapMarker>();
    engine::SceneObject* icon = map->IconOf(marker);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->active());
    EXPECT_EQ(icon->transform()->parent()->sceneObject()->name(), "Icons");
    EXPECT_GT(icon->Get<engine::UiRect>()->offset.y, 0);  // ahead of the player
}

}  // namespace
