// Saved-progress writes and reads, and random draws: what a frame pays for them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Random.h"

namespace {

namespace fs = std::filesystem;

// A store in a fresh folder under the temporary directory (TMPDIR picks the disk to measure).
struct TempStore {
    fs::path dir;
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "triad-prefs-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        engine::PrefsStore::Open(dir);
    }
    ~TempStore() {
        engine::PrefsStore::Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// One committed, synced write: the cost of a level unlock.
void BM_PrefsSetInt(benchmark::State& state) {
    TempStore store;
    int i = 0;
    for (auto _ : state) engine::PrefsStore::Write("InfantoryLevel", ++i);
}
BENCHMARK(BM_PrefsSetInt);

void BM_PrefsGetInt(benchmark::State& state) {
    TempStore store;
    for (int k = 0; k < 100; ++k) engine::PrefsStore::Write("key" + std::to_string(k), k);
    for (auto _ : state) benchmark::DoNotOptimize(engine::PrefsStore::Read("key42"));
}
BENCHMARK(BM_PrefsGetInt);

void BM_RandomRangeInt(benchmark::State& state) {
    engine::Random::InitState(1);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Random::Range(0, 5));
}
BENCHMARK(BM_RandomRangeInt);

void BM_RandomRangeFloat(benchmark::State& state) {
    engine::Random::InitState(1);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Random::Range(-2.0f, 2.0f));
}
BENCHMARK(BM_RandomRangeFloat);

void BM_RandomInsideUnitSphere(benchmark::State& state) {
    engine::Random::InitState(1);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Random::insideUnitSphere());
}
BENCHMARK(BM_RandomInsideUnitSphere);

}  // namespace
