// Whole-game speed: the bot plays level 1 of each mode headless from the main menu, as
// `triad --autoplay --headless` does; frames per second of the machine's clock, menus included.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/Wiring.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "game/autoplay/common/Driver.h"
#include "packages/analytics/GameAnalytics.h"

namespace {

namespace fs = std::filesystem;

void BM_AutoplayLevel1(benchmark::State& state) {
    const int mode = int(state.range(0));
    const triad::ContentPaths content = triad::ContentPaths::BuiltIn();
    engine::Log::SetVerbose(false);
    engine::Application::SetHeadless(true);
    engine::Settings::Load(content.settings());
    triad::RegisterAllTypes(content);
    long frames = 0;
    bool won = true;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path data = fs::temp_directory_path() / ("triad-autoplay-bench-" + std::to_string(mode));
        fs::remove_all(data);
        engine::Application::SetPersistentDataPath(data);
        engine::Prefs::Open(data);
        engine::Random::InitState(1);
        autoplay::DriverOptions o;
        o.modes = {mode};
        o.levels = {1};
        o.progress = false;
        o.makeBot = autoplay::MakeModeBot;
        autoplay::Driver bot(o);
        {
            engine::RuntimeConfig config;
            config.headless = true;
            engine::Runtime rt(config);
            triad::InstallSubsystems(rt, true, content);
            rt.LoadSceneNow(config.buildList.front());
            state.ResumeTiming();
            while (bot.Tick(rt)) {
                rt.Frame();
                ++frames;
            }
            state.PauseTiming();
            rt.Quit();
        }
        won = won && bot.allWon();
        analytics::GameAnalytics::EndSession();
        engine::Prefs::Close();
        fs::remove_all(data);
        state.ResumeTiming();
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    if (!won) state.SkipWithError("the bot did not win the level");
}

BENCHMARK(BM_AutoplayLevel1)->ArgName("mode")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
