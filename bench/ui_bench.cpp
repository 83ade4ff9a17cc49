// The UI's per-frame work: building the draw list and ray casting a menu-sized canvas, and laying
// out text.

#include <benchmark/benchmark.h>

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

/// A canvas of `panels` panels, each with a rounded image, a button with a label and a radial
/// timer: about four elements a panel.
struct Menu {
    explicit Menu(int panels) {
        // A static local's initialiser runs once in the process, however many menus the benchmarks
        // build, so the types and assets are set up a single time and before a scene uses them.
        static bool init = [] {
            RegisterUiTypes();
            InitUiAssets();
            return true;
        }();
        (void)init;
        rt.NewEmptyScene();
        events = rt.AddSubsystem(std::make_unique<EventSystem>());
        events->readInput = false;
        ui = rt.AddSubsystem(std::make_unique<UiSystem>());
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->Add<Canvas>();
        for (int i = 0; i < panels; ++i) {
            auto add = [](SceneObject* parent, const char* name, Vector2 pos, Vector2 size) {
                SceneObject* go = SceneObject::Create(name, parent->transform());
                auto* r = go->Add<UiRect>();
                r->offset = pos;
                r->size = size;
                return go;
            };
            // Ten columns 120 apart, rows 90 apart: i = 23 is column 3 of row 2, so x = 3 * 120 -
            // 540 = -180 and y = 2 * 90 - 300 = -120. i / 10 must stay an integer division, or
            // each row would slant.
            Vector2 at(float(i % 10) * 120 - 540, float(i / 10) * 90 - 300);
            SceneObject* panel = add(canvas, "Panel", at, {110, 80});
            panel->Add<Image>()->sprite = Assets::Find<Sprite>("rounded");
            panel->Add<Outline>();
            SceneObject* button = add(panel, "Button", {0, -10}, {90, 30});
            button->Add<Image>();
            button->Add<Button>();
            auto* label = add(button, "Label", {0, 0}, {90, 30})->Add<Text>();
            label->text = "Level " + std::to_string(i + 1);
            label->alignment = TextAnchor::MiddleCenter;
            auto* timer = add(panel, "Timer", {0, 20}, {30, 30})->Add<Image>();
            timer->sprite = Assets::Find<Sprite>("circle");
            timer->type = ImageType::Filled;
            timer->fillAmount = 0.6f;
        }
        // One whole frame runs here, so its first-time work is done before a benchmark's timed
        // loop begins.
        rt.Frame();
    }
    Runtime rt;
    // Borrowed: the unique_ptrs went to the runtime, so these two pointers are good only while rt
    // lives.
    EventSystem* events;
    UiSystem* ui;
};

void BM_BuildDrawList(benchmark::State& state) {
    // Built outside the loop so that setup is not timed; the argument is the number of panels.
    Menu menu(int(state.range(0)));
    for (auto _ : state) {
        menu.ui->Rebuild();
        benchmark::DoNotOptimize(menu.ui->drawList().items.data());
    }
    // The list's size after the last rebuild, to read the time against the items it paid for.
    state.counters["items"] = double(menu.ui->drawList().items.size());
}
BENCHMARK(BM_BuildDrawList)->Arg(10)->Arg(60);

void BM_Raycast(benchmark::State& state) {
    Menu menu(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(menu.events->Raycast({700, 400}));
}
BENCHMARK(BM_Raycast)->Arg(10)->Arg(60);

void BM_TextLayout(benchmark::State& state) {
    // No panels are wanted here, but the constructor still does the one-time setup.
    Menu menu(0);
    const Font* font = Font::Default();
    std::string text =
        "Destroy the enemy tanks before they reach the base. Use the joystick to drive and drag on the right "
        "to turn the turret.";
    TextSettings s;
    s.fontSize = 24;
    for (auto _ : state) benchmark::DoNotOptimize(font->Layout(text, Rect(0, 0, 400, 300), s));
}
BENCHMARK(BM_TextLayout);

}  // namespace
