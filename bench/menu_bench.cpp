// A real menu frame: the main menu loaded from the game's content with every layer's types and
// services, headless, as `triad --headless` runs it, with a finger held down and moving across
// the screen so the UI's ray cast and hover states work every frame.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "app/Wiring.h"
#include "engine/core/App.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Settings.h"
#include "engine/input/Controls.h"

namespace {

void BM_MenuFrame(benchmark::State& state, const char* scene) {
    const triad::ContentPaths content = triad::ContentPaths::BuiltIn();
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("triad-menu-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    engine::App::SetHeadless(true);
    engine::App::SetDataFolder(data);
    engine::PrefsStore::Open(data);
    engine::Settings::Load(content.settings());
    triad::RegisterAllTypes(content);
    {
        engine::RuntimeConfig config;
        config.headless = true;
        engine::Runtime rt(config);
        triad::InstallSubsystems(rt, true, content);
        rt.LoadSceneNow(scene);
        rt.RunFrames(30);
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            // Back and forth over the middle of a 1280 x 720 screen, pixels from the bottom-left.
            float x = 200 + float(frame % 880);
            engine::Controls::ScriptPointer(900, {x, 360}, true);
            rt.Frame();
        }
        engine::Controls::ScriptPointer(900, {0, 0}, false);
        rt.Quit();
    }
    engine::PrefsStore::Close();
    std::filesystem::remove_all(data);
}
BENCHMARK_CAPTURE(BM_MenuFrame, 0_MainMenu, "0_MainMenu")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuFrame, 1_ModeSelection, "1_ModeSelection")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuFrame, 2_LevelSelection, "2_LevelSelection")->Unit(benchmark::kMicrosecond);

}  // namespace
