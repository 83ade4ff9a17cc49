// Gameplay frames of the real scenes, headless, as `triad --headless` plays them:
// - a level's frame in play with nobody at the controls (sniper and infantry level 1: the
//   sniper's story answered and its film skipped with the level's own buttons, so its soldiers
//   are out), and the store's file operations per frame in steady play (a counting SQLite file
//   layer under the store);
// - the infantry level 1 with N soldiers of the game's own templates (patrol, follow, cover and
//   machine-gun posts in turn), spread over the map: the scene's start (loaded and its level
//   switched on) and a frame;
// - the infantry bot playing level 1: its own time a frame and its sight's share.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Wiring.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/input/Controls.h"
#include "engine/ui/Canvas.h"
#include "game/autoplay/common/Driver.h"
#include "game/autoplay/common/Eyes.h"
#include "game/flow/GameManager.h"
#include "packages/analytics/AnalyticsSdk.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- a file layer under SQLite that counts what the store asks of the disk

long g_fileCalls = 0;
sqlite3_vfs* g_real = nullptr;

struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CountedFile*>(f)->real; }

#define COUNTED(name, sig, args)       \
    int name sig {                     \
        ++g_fileCalls;                 \
        sqlite3_file* r = Real(f);     \
        return r->pMethods->name args; \
    }
COUNTED(xClose, (sqlite3_file * f), (r))
COUNTED(xRead, (sqlite3_file * f, void* p, int n, sqlite3_int64 o), (r, p, n, o))
COUNTED(xWrite, (sqlite3_file * f, const void* p, int n, sqlite3_int64 o), (r, p, n, o))
COUNTED(xTruncate, (sqlite3_file * f, sqlite3_int64 s), (r, s))
COUNTED(xSync, (sqlite3_file * f, int flags), (r, flags))
COUNTED(xFileSize, (sqlite3_file * f, sqlite3_int64* s), (r, s))
COUNTED(xLock, (sqlite3_file * f, int l), (r, l))
COUNTED(xUnlock, (sqlite3_file * f, int l), (r, l))
COUNTED(xCheckReservedLock, (sqlite3_file * f, int* out), (r, out))
#undef COUNTED
int xFileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// The write-ahead log's shared memory: its locks are system calls, the mapping is not.
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    ++g_fileCalls;
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }

// Version 2 methods: shared memory for the write-ahead log, no memory-mapped reads.
const sqlite3_io_methods kMethods = {2,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     nullptr,
                                     nullptr};

int CountedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* cf = reinterpret_cast<CountedFile*>(f);
    cf->real = reinterpret_cast<sqlite3_file*>(cf + 1);
    int rc = g_real->xOpen(g_real, name, cf->real, flags, outFlags);
    cf->base.pMethods = rc == SQLITE_OK && cf->real->pMethods ? &kMethods : nullptr;
    return rc;
}
int CountedAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    ++g_fileCalls;
    return g_real->xAccess(g_real, name, flags, out);
}

sqlite3_vfs g_counted;

void InstallCountingFiles() {
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    g_counted = *g_real;
    g_counted.iVersion = 1;
    g_counted.szOsFile = int(sizeof(CountedFile)) + g_real->szOsFile;
    g_counted.zName = "counted";
    g_counted.pAppData = nullptr;
    g_counted.xOpen = CountedOpen;
    g_counted.xAccess = CountedAccess;
    sqlite3_vfs_register(&g_counted, 1);
}

// ---- a run of the game in this process

const triad::ContentPaths& Content() {
    static const triad::ContentPaths content = [] {
        triad::ContentPaths c = triad::ContentPaths::BuiltIn();
        engine::Log::SetVerbose(false);
        engine::App::SetHeadless(true);
        engine::Settings::Load(c.settings());
        triad::RegisterAllTypes(c);
        InstallCountingFiles();
        return c;
    }();
    return content;
}

/// A fresh data folder with every level open and `level` chosen in each mode, the policy,
/// consent and cut scenes answered (as bench/report seeds it), open as the store.
struct Store {
    fs::path folder;
    explicit Store(int level, bool intro = false) {
        Content();
        folder = fs::temp_directory_path() / ("triad-level-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        engine::App::SetDataFolder(folder);
        engine::PrefsStore::Open(folder);
        if (intro) return;
        for (const char* k : {"Policy", "Consent", "ConsentSet", "CutScene"}) engine::PrefsStore::Write(k, 1);
        for (const char* k : {"SniperlevelConditions", "InfantorylevelConditions", "TanklevelConditions"})
            engine::PrefsStore::Write(k, level);
        for (const char* k : {"SniperLevel", "InfantoryLevel", "TankLevel"}) engine::PrefsStore::Write(k, 5);
    }
    ~Store() {
        analytics::Sdk::EndSession();
        engine::PrefsStore::Close();
        fs::remove_all(folder);
    }
};

std::unique_ptr<engine::Runtime> Start(const std::string& scene, int mode) {
    engine::Random::InitState(1);
    engine::RuntimeConfig config;
    config.headless = true;
    auto rt = std::make_unique<engine::Runtime>(config);
    triad::InstallSubsystems(*rt, true, Content());
    triad::GameManager::Instance().Mode = mode;
    rt->LoadSceneNow(scene);
    return rt;
}

// ---- a level's frame with nobody at the controls

/// A finger on the button at `path` and lifted a frame later, if the button shows.
void TapIfShown(engine::Runtime& rt, const char* path) {
    engine::SceneObject* go = engine::SceneObject::FindByPath(path);
    auto* rect = go && go->active() ? go->Get<engine::UiRect>() : nullptr;
    if (!rect) return;
    const engine::Rect r = rect->GetScreenRect();
    const engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
    engine::Controls::ScriptPointer(0, at, true);
    rt.Frame();
    engine::Controls::ScriptPointer(0, at, false);
    rt.Frame();
}

/// Past what holds a level before play, as a player gets there: the story dialog answered and
/// the cut scene skipped where the level has them. False when its soldiers are still switched off.
bool IntoPlay(engine::Runtime& rt) {
    rt.RunFrames(60);  // the level's start: fades, hints, the first decisions
    TapIfShown(rt, "/GamePlay/StoryCanvas/Story1/Panel/Ok");
    rt.RunFrames(30);
    TapIfShown(rt, "/GamePlay/CutSceneCanvas/Skip");
    rt.RunFrames(30);
    const engine::SceneObject* enemies = engine::SceneObject::FindByPath("/Level1/Enemies");
    return !enemies || enemies->active();
}

void BM_LevelFrame(benchmark::State& state) {
    const int mode = int(state.range(0)), level = int(state.range(1));
    const char* scene = mode == 1 ? "SniperMode" : mode == 2 ? "InfantoryMode" : "TankMode";
    Store store(level);
    auto rt = Start(scene, mode);
    if (!IntoPlay(*rt)) state.SkipWithError("the level's soldiers are not in play");
    const long calls = g_fileCalls;
    long frames = 0;
    for (auto _ : state) {
        rt->Frame();
        ++frames;
    }
    state.counters["storeCallsPerFrame"] = double(g_fileCalls - calls) / double(std::max(1L, frames));
    rt->Quit();
}
// A fixed count, so the player stands as long in every run (the soldiers shoot at it).
BENCHMARK(BM_LevelFrame)
    ->ArgNames({"mode", "level"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// ---- N soldiers

/// The infantry scene with level 1's enemies replaced by `n` soldiers on a grid over the map,
/// none within 50 m of the player's start; written once per `n`.
fs::path SoldierScene(int n) {
    fs::path file = fs::temp_directory_path() /
                    ("triad-soldiers-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".json");
    if (fs::exists(file)) return file;
    nlohmann::json scene;
    std::ifstream(Content().root / "scenes" / "InfantoryMode.json") >> scene;
    scene["settings"]["navmesh"]["maxAgents"] = 4096;
    nlohmann::json enemies = nlohmann::json::array(), beats = nlohmann::json::array();
    const char* kinds[] = {"infantry_soldier_patrol", "infantry_soldier_follow", "infantry_soldier_cover",
                           "infantry_soldier_gunner"};
    // Grid points over the 280 m square, row by row, the player's surroundings left out.
    const int side = int(std::ceil(std::sqrt(n * 1.1))) + 1;
    const float step = 280.f / float(side);
    for (int i = 0, placed = 0; placed < n && i < side * side * 4; ++i) {
        float x = -140 + step * (0.5f + float(i % side)), z = -140 + step * (0.5f + float((i / side) % side));
        if (i >= side * side)
            x += step * 0.37f * float(i / (side * side)), z += step * 0.21f * float(i / (side * side));
        if (std::hypot(x, z) < 50) continue;
        nlohmann::json s = {{"template", kinds[placed % 4]},
                            {"name", "Soldier" + std::to_string(placed)},
                            {"position", {x, 0, z}},
                            {"rotation", {0, 180, 0}}};
        if (placed % 4 == 0) {
            // Its own beat, 8 m either side: patrols that all met at one waypoint would crowd.
            const std::string name = "Beat" + std::to_string(placed);
            for (int k = 0; k < 2; ++k)
                beats.push_back({{"name", name + char('A' + k)}, {"position", {x + (k ? 8 : -8), 0, z}}});
            s["#EnemyPatrolling"] = {
                {"points", {"/Level1/Waypoints/" + name + "A", "/Level1/Waypoints/" + name + "B"}}};
        }
        enemies.push_back(s);
        ++placed;
    }
    for (auto& o : scene["objects"])
        if (o.value("name", "") == "Level1")
            for (auto& c : o["children"]) {
                if (c.value("name", "") == "Enemies") c["children"] = enemies;
                if (c.value("name", "") == "Waypoints")
                    for (auto& b : beats) c["children"].push_back(b);
            }
    std::ofstream(file) << scene.dump();
    return file;
}

void BM_SoldierStart(benchmark::State& state) {
    const int n = int(state.range(0));
    const fs::path file = SoldierScene(n);
    Store store(1);
    {
        // Warm: the level's navmesh baked and kept, as for a later start on a player's machine.
        auto rt = Start(file.string(), 2);
        rt->Frame();
        rt->Quit();
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<engine::Runtime> rt;
        {
            engine::Random::InitState(1);
            engine::RuntimeConfig config;
            config.headless = true;
            rt = std::make_unique<engine::Runtime>(config);
            triad::InstallSubsystems(*rt, true, Content());
            triad::GameManager::Instance().Mode = 2;
        }
        state.ResumeTiming();
        rt->LoadSceneNow(file.string());
        rt->Frame();  // the level set-up switches level 1 on
        state.PauseTiming();
        rt->Quit();
        rt.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SoldierStart)
    ->ArgName("soldiers")
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_SoldierFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    Store store(1);
    auto rt = Start(SoldierScene(n).string(), 2);
    rt->RunFrames(60);
    for (auto _ : state) rt->Frame();
    rt->Quit();
}
// The same ten seconds of play at every count: the first seconds plan every soldier's path.
BENCHMARK(BM_SoldierFrame)
    ->ArgName("soldiers")
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// ---- the bot

/// Times its bot's Play, the frames it plays and the sight's share.
class TimedBot : public autoplay::ModeBot {
public:
    explicit TimedBot(std::unique_ptr<autoplay::ModeBot> bot) : bot_(std::move(bot)) {}
    void Play(autoplay::BotFrame& f) override {
        auto t0 = Clock::now();
        bot_->Play(f);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++frames;
    }
    autoplay::Tally Counted() const override { return bot_->Counted(); }
    bool WantsHealth() const override { return bot_->WantsHealth(); }
    std::string Status() const override { return bot_->Status(); }
    static inline double seconds = 0;
    static inline long frames = 0;

private:
    std::unique_ptr<autoplay::ModeBot> bot_;
};

/// The infantry bot through level 1 from the main menu: the time of a frame it plays (the
/// game's frame and the bot's), its own time and its sight's (rays and all) a frame.
void BM_InfantryBotFrame(benchmark::State& state) {
    Store store(1, true);
    double botSeconds = 0, sightSeconds = 0, frameSeconds = 0;
    long botFrames = 0, rays = 0;
    bool won = true;
    for (auto _ : state) {
        engine::Random::InitState(1);
        autoplay::DriverOptions o;
        o.modes = {autoplay::kInfantry};
        o.levels = {1};
        o.progress = false;
        o.makeBot = [](int mode, int level) -> std::unique_ptr<autoplay::ModeBot> {
            auto bot = autoplay::MakeModeBot(mode, level);
            return bot ? std::make_unique<TimedBot>(std::move(bot)) : nullptr;
        };
        autoplay::Driver driver(o);
        engine::RuntimeConfig config;
        config.headless = true;
        engine::Runtime rt(config);
        triad::InstallSubsystems(rt, true, Content());
        rt.LoadSceneNow(config.buildList.front());
        TimedBot::seconds = 0;
        TimedBot::frames = 0;
        const autoplay::SightCost sight0 = autoplay::Eyes::SightSpent();
        while (true) {
            const long before = TimedBot::frames;
            auto t0 = Clock::now();
            if (!driver.Tick(rt)) break;
            rt.Frame();
            if (TimedBot::frames != before) frameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        const autoplay::SightCost sight1 = autoplay::Eyes::SightSpent();
        botSeconds += TimedBot::seconds;
        botFrames += TimedBot::frames;
        sightSeconds += sight1.seconds - sight0.seconds;
        rays += sight1.rays - sight0.rays;
        won = won && driver.allWon();
        rt.Quit();
    }
    const double frames = double(std::max(1L, botFrames));
    state.counters["frameMs"] = frameSeconds / frames * 1e3;
    state.counters["botMs"] = botSeconds / frames * 1e3;
    state.counters["sightMs"] = sightSeconds / frames * 1e3;
    state.counters["raysPerFrame"] = double(rays) / frames;
    if (!won) state.SkipWithError("the bot did not win the level");
}
BENCHMARK(BM_InfantryBotFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
