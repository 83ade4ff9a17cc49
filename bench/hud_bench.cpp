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

// Builds a canvas of touch controls and a mini-map, with a player and a set of markers, then times
// frames while two held pointers move. Hud does the set-up, presses both pointers, which are never
// released, and runs a first frame before timing starts. Each timed pass moves the pointers, the
// player and some markers, runs the frame, and then reads two axes. The raw pointers refer to
// objects living in rt, so they are usable only while the Hud exists.
struct Hud {
    explicit Hud(int markers) {
        // A function-local static runs this registration once per process, however many Hud
        // objects the benchmark runs construct.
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
        auto add = [](SceneObject* parent, const char* name, Vector2 pos, Vector2 size) {
            SceneObject* go = SceneObject::Create(name, parent->transform());
            auto* r = go->Add<UiRect>();
            r->offset = pos;
            r->size = size;
            go->Add<Image>();
            return go;
        };
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->Add<Canvas>();
        add(canvas, "Look", {320, 0}, {640, 720})->Add<controls::TouchPad>();
        SceneObject* joy = add(canvas, "Joystick", {-400, -200}, {200, 200});
        joy->Add<controls::Joystick>()->knob = add(joy, "Knob", {0, 0}, {80, 80})->Get<UiRect>();
        for (const char* name : {"Fire1", "Fire2", "Grenade", "SwitchWeapon"})
            add(canvas, name, {500, -250}, {100, 100})->Add<controls::ButtonHandler>()->Name = name;
        add(canvas, "Map", {500, 250}, {200, 200})->Add<minimap::MiniMapView>();
        player = SceneObject::Create("Player");
        player->SetTag("Player");
        for (int i = 0; i < markers; ++i) {
            SceneObject* m = SceneObject::Create("Enemy");
            // Markers stand 16 to a row, 8 units apart: with i = 17, both x and z come to 1 * 8 -
            // 60 = -52.
            m->transform()->SetPosition({float(i % 16) * 8 - 60, 0, float(i / 16) * 8 - 60});
            m->Add<minimap::MiniMapMarker>()->showDirection = true;
            enemies.push_back(m);
        }
        // Measured from the centre of a 1280 by 720 screen, the joystick's offset of -400, -200 is
        // the point 240, 160; the second pointer falls inside the Look pad.
        events->PointerDown(0, {240, 160});
        events->PointerDown(1, {1000, 360});
        rt.Frame();
    }
    Runtime rt;
    EventSystem* events;
    SceneObject* player;
    std::vector<SceneObject*> enemies;
};

void BM_HudFrame(benchmark::State& state) {
    Hud hud(int(state.range(0)));
    int frame = 0;
    float sink = 0;
    for (auto _ : state) {
        ++frame;
        hud.events->PointerMove(0, {240 + 60 * std::sin(frame * 0.1f), 160 + 60 * std::cos(frame * 0.1f)});
        hud.events->PointerMove(1, {1000 + float(frame % 40), 360});
        hud.player->transform()->SetEulerAngles({0, float(frame % 360), 0});
        // Every fourth marker moves, and is set from its grid place plus 0 to 9 units, so the
        // shift never accumulates.
        for (std::size_t i = 0; i < hud.enemies.size(); i += 4)
            hud.enemies[i]->transform()->SetPosition(
                {float(i % 16) * 8 - 60 + float(frame % 10), 0, float(i / 16) * 8 - 60});
        hud.rt.Frame();
        sink += controls::OnScreenInput::RawAxis("Horizontal") + controls::OnScreenInput::Axis("Camera X");
    }
    benchmark::DoNotOptimize(sink);
    state.SetLabel(std::to_string(state.range(0)) + " markers");
}
BENCHMARK(BM_HudFrame)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
