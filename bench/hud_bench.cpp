// A gameplay HUD's per-frame work: the on-screen controls held by two fingers and read by name,
// and the mini-map following a turning player among N moving markers.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "packages/controls/Controls.h"
#include "packages/minimap/MiniMap.h"

using namespace engine;

namespace {

// Builds the whole scene in its constructor, so a benchmark that makes one before its timed loop
// pays for setup outside the measurement. The runtime owns the subsystems and objects; the raw
// pointers below are borrowed from it and hold only while this struct lives.
struct Hud {
    explicit Hud(int markers) {
        // The benchmark library may call the function several times in one process, so a static
        // initializer keeps the type registration to a single run.
        static bool init = [] {
            RegisterUiTypes();
            InitUiAssets();
            controls::RegisterControlsTypes();
            minimap::RegisterMiniMapTypes();
            return true;
        }();
        (void)init;
        events = rt.AddSubsystem(std::make_unique<EventSystem>());
        events->readInput = false;
        rt.AddSubsystem(std::make_unique<controls::ControlsSystem>());
        rt.AddSubsystem(std::make_unique<minimap::MiniMapSystem>());
        rt.NewEmptyScene();
        auto add = [](GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
            GameObject* go = GameObject::Create(name, parent->transform());
            auto* r = go->AddComponent<RectTransform>();
            r->anchoredPosition = pos;
            r->sizeDelta = size;
            go->AddComponent<Image>();
            return go;
        };
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        add(canvas, "Look", {320, 0}, {640, 720})->AddComponent<controls::TouchPad>();
        GameObject* joy = add(canvas, "Joystick", {-400, -200}, {200, 200});
        joy->AddComponent<controls::Joystick>()->knob = add(joy, "Knob", {0, 0}, {80, 80})->GetComponent<RectTransform>();
        for (const char* name : {"Fire1", "Fire2", "Grenade", "SwitchWeapon"})
            add(canvas, name, {500, -250}, {100, 100})->AddComponent<controls::ButtonHandler>()->Name = name;
        add(canvas, "Map", {500, 250}, {200, 200})->AddComponent<minimap::MiniMapView>();
        player = GameObject::Create("Player");
        player->SetTag("Player");
        for (int i = 0; i < markers; ++i) {
            GameObject* m = GameObject::Create("Enemy");
            m->transform()->SetPosition({float(i % 16) * 8 - 60, 0, float(i / 16) * 8 - 60});
            m->AddComponent<minimap::MiniMapMarker>()->showDirection = true;
            enemies.push_back(m);
        }
        // Both fingers stay down for the whole run. The numbers fit a 1280 x 720 screen measured
        // from the bottom-left: the joystick sits at (-400, -200) from the centre, and 640 - 400 =
        // 240, 360 - 200 = 160. The second finger lands in the pad over the right half.
        events->PointerDown(0, {240, 160});
        events->PointerDown(1, {1000, 360});
        // One untimed frame, so first-frame work stays out of the results.
        rt.Frame();
    }
    Runtime rt;
    EventSystem* events;
    GameObject* player;
    std::vector<GameObject*> enemies;
};

void BM_HudFrame(benchmark::State& state) {
    Hud hud(int(state.range(0)));
    int frame = 0;
    float sink = 0;
    for (auto _ : state) {
        ++frame;
        // Circles 60 units around the joystick's centre, inside its 200 x 200 square, with a full
        // turn about every 63 frames.
        hud.events->PointerMove(0, {240 + 60 * std::sin(frame * 0.1f), 160 + 60 * std::cos(frame * 0.1f)});
        hud.events->PointerMove(1, {1000 + float(frame % 40), 360});
        hud.player->transform()->SetEulerAngles({0, float(frame % 360), 0});
        // Every fourth marker moves, 64 of 256. Its position is worked out afresh from its index
        // plus an offset of 0 to 9, so it never drifts: marker 20 starts at x = 4 * 8 - 60 = -28.
        for (std::size_t i = 0; i < hud.enemies.size(); i += 4)
            hud.enemies[i]->transform()->SetPosition({float(i % 16) * 8 - 60 + float(frame % 10), 0, float(i / 16) * 8 - 60});
        hud.rt.Frame();
        sink += controls::CrossPlatformInputManager::GetAxisRaw("Horizontal") +
                controls::CrossPlatformInputManager::GetAxis("Camera X");
    }
    // Using the sum keeps the compiler from dropping the axis reads.
    benchmark::DoNotOptimize(sink);
    state.SetLabel(std::to_string(state.range(0)) + " markers");
}
BENCHMARK(BM_HudFrame)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
