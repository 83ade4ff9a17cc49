// Whole-game speed: the bot plays level 1 of each mode headless from the main menu, as
// `triad --autoplay --headless` does; frames per second of the machine's clock, menus included.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Wiring.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/nav/NavMesh.h"
#include "game/autoplay/common/Driver.h"
#include "game/flow/GameManager.h"
#include "packages/analytics/AnalyticsSdk.h"

namespace {

namespace fs = std::filesystem;

// Runs the game headless on a throwaway data folder, timing either a bot's whole play-through or
// repeated nav mesh bakes. Both benchmarks register the types and open the preferences store on an
// emptied folder before they build a Runtime, install the subsystems and load a scene. The Runtime
// sits in an inner scope so that it is destroyed before the store closes and the folder is
// deleted. In the bot benchmark the clock runs just for the Tick and Frame loop, with set-up and
// teardown paused.
void BM_AutoplayLevel1(benchmark::State& state) {
    const int mode = int(state.range(0));
    const triad::ContentPaths content = triad::ContentPaths::BuiltIn();
    engine::Log::SetVerbose(false);
    engine::App::SetHeadless(true);
    engine::Settings::Load(content.settings());
    triad::RegisterAllTypes(content);
    long frames = 0;
    bool won = true;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path data = fs::temp_directory_path() / ("triad-autoplay-bench-" + std::to_string(mode));
        fs::remove_all(data);
        engine::App::SetDataFolder(data);
        engine::PrefsStore::Open(data);
        // Reseeding on each pass gives both iterations the same starting random state.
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
            // Tick runs before each frame and ends the loop by returning false, so that last call
            // adds no frame to the count.
            while (bot.Tick(rt)) {
                rt.Frame();
                ++frames;
            }
            state.PauseTiming();
            rt.Quit();
        }
        won = won && bot.allWon();
        analytics::Sdk::EndSession();
        engine::PrefsStore::Close();
        fs::remove_all(data);
        // The clock has to be running again here, because the next pass opens with PauseTiming.
        state.ResumeTiming();
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    if (!won) state.SkipWithError("the bot did not win the level");
}

BENCHMARK(BM_AutoplayLevel1)->ArgName("mode")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kSecond)->Iterations(2);

// The tank level's own bake, once its walls are switched on: cold (nothing kept, no disk cache:
// a level's first load on a machine) and kept (a later load of the same level in the run).
void BM_TankLevelBake(benchmark::State& state) {
    const int level = int(state.range(0));
    const bool cold = state.range(1) == 0;
    const triad::ContentPaths content = triad::ContentPaths::BuiltIn();
    engine::Log::SetVerbose(false);
    engine::App::SetHeadless(true);
    engine::Settings::Load(content.settings());
    triad::RegisterAllTypes(content);
    fs::path data = fs::temp_directory_path() / "triad-tank-bake-bench";
    fs::remove_all(data);
    engine::App::SetDataFolder(data);
    engine::PrefsStore::Open(data);
    engine::PrefsStore::Write("TankTutorial", 1);
    engine::PrefsStore::Write("TankLevel", 5);
    // The level argument reaches the game only through this entry, so it must be written before
    // the scene loads.
    engine::PrefsStore::Write("TanklevelConditions", level);
    const char* saved = std::getenv("TRIAD_CACHE_DIR");
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // saved serves only to tell whether the variable was set.
    const std::string before = saved ? saved : "";
    if (cold) setenv("TRIAD_CACHE_DIR", "off", 1);
    {
        engine::RuntimeConfig config;
        config.headless = true;
        engine::Runtime rt(config);
        triad::InstallSubsystems(rt, true, content);
        triad::GameManager::Instance().Mode = 3;
        rt.LoadSceneNow("TankMode");
        rt.Frame();  // the level set-up switches the level on and bakes
        engine::NavSystem* nav = engine::NavSystem::current();
        for (auto _ : state) {
            // Forgetting is inside the timed loop, so its cost counts as part of a cold bake. A
            // kept run skips it, and the Frame above has already baked once before its first timed
            // pass.
            if (cold) engine::NavMesh::ForgetKeptBakes();
            benchmark::DoNotOptimize(nav->Bake(rt.activeScene()));
        }
        state.counters["polygons"] = nav->navMesh() ? nav->navMesh()->polygonCount() : 0;
        rt.Quit();
    }
    if (saved) setenv("TRIAD_CACHE_DIR", before.c_str(), 1);
    else unsetenv("TRIAD_CACHE_DIR");
    engine::PrefsStore::Close();
    fs::remove_all(data);
}

BENCHMARK(BM_TankLevelBake)
    ->ArgNames({"level", "kept"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
