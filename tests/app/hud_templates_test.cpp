// The HUD templates of the controls and the mini-map, placed in a scene as a level's HUD places
// them: they load, take the pointer and show the markers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Wiring.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "packages/controls/Controls.h"
#include "packages/minimap/MiniMap.h"

namespace {

namespace fs = std::filesystem;
using controls::CrossPlatformInputManager;

// Writes a scene to a temporary JSON file, loads it into a runtime and works it with two pointers
// through the EventSystem. One frame later the test reads the input axes and buttons, and the knob
// and icon objects, which it finds by path. Those paths mix names given here, such as MoveStick
// and Soldier, with names that come with the templates, such as Knob, MiniMap and MapMarker, so
// renaming either side breaks the lookups.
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
       "components": [{"type": "RectTransform", "anchoredPosition": [-330, 120]},
                      {"type": "ButtonHandler", "Name": "Grenade"}]},
      {"template": "minimap_view"}
    ]}
  ]
})";

TEST(HudTemplatesTest, ControlsAndMapWorkAsPlaced) {
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    triad::RegisterAllTypes(triad::ContentPaths::BuiltIn());
    // The process id keeps test processes running side by side from sharing one scene file.
    fs::path file = fs::temp_directory_path() / ("triad-hud-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the scene is read.
    std::ofstream(file) << kScene;
    engine::Runtime rt;
    triad::InstallSubsystems(rt, true, triad::ContentPaths::BuiltIn());
    rt.LoadSceneNow(file.string());
    // Removed before the first ASSERT, which would leave the test early and the file behind.
    fs::remove(file);
    rt.Frame();

    auto* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    // The stick sits 190 pixels in from the bottom-left corner; its knob is a copy's own part.
    events->PointerDown(0, {190, 190});
    // The drag goes 200 pixels right, but the knob is expected only 90 from its centre, with the
    // axis full at 1.
    events->PointerMove(0, {190 + 200, 190});
    // A second pointer, while the first still holds the stick. 1280 - 330 = 950 and 120 is the
    // place GrenadeButton gets from its anchoredPosition, counted from the bottom-right corner.
    events->PointerDown(1, {1280 - 330, 120});
    rt.Frame();
    EXPECT_FLOAT_EQ(CrossPlatformInputManager::GetAxisRaw("Horizontal"), 1);
    EXPECT_TRUE(CrossPlatformInputManager::GetButtonDown("Grenade"));
    EXPECT_FALSE(CrossPlatformInputManager::GetButton("Fire1"));
    auto* knob = engine::GameObject::FindByPath("/Canvas/MoveStick/Knob")->GetComponent<engine::RectTransform>();
    EXPECT_EQ(knob->anchoredPosition, engine::Vector2(90, 0));

    auto* map = engine::GameObject::FindByPath("/Canvas/MiniMap")->GetComponent<minimap::MiniMapView>();
    // The scene holds one marker, the Soldier's, so one icon is due.
    ASSERT_EQ(map->iconCount(), 1);
    auto* marker = engine::GameObject::FindByPath("/Soldier/MapMarker")->GetComponent<minimap::MiniMapMarker>();
    engine::GameObject* icon = map->IconOf(marker);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->activeInHierarchy());
    EXPECT_EQ(icon->transform()->parent()->gameObject()->name(), "Icons");
    EXPECT_GT(icon->GetComponent<engine::RectTransform>()->anchoredPosition.y, 0);  // ahead of the player
}

}  // namespace
