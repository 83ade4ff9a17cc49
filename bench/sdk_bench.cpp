// Cost of the SDK stand-ins on the frame: delivering ad answers, and one analytics event (a
// flushed line in analytics.jsonl).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Runtime.h"
#include "packages/adsdk/AdsSdk.h"
#include "packages/adsdk/AdsSystem.h"
#include "packages/analytics/AnalyticsSdk.h"

// One frame that delivers the load answers of `n` interstitials, each reloading at once.
static void BM_AdAnswersPerFrame(benchmark::State& state) {
    engine::Runtime rt;
    rt.NewEmptyScene();
    adsdk::AdNetworkConfig config;
    config.loadLatency = 0;
    // About half the requests should fail, so a run exercises both the loaded and the failed
    // handler below.
    config.fillRate = 0.5;
    rt.AddSubsystem(std::make_unique<adsdk::AdsSystem>(config));
    // Owns the ads for the whole run; declared after rt, so they are destroyed before the runtime.
    std::vector<std::shared_ptr<adsdk::Interstitial>> ads;
    for (int i = 0; i < state.range(0); ++i) {
        auto ad = adsdk::Interstitial::Create(adsdk::TestAdUnits::Interstitial);
        // The handlers live in the ad itself, so capturing the shared_ptr would form a cycle and
        // keep it from being freed.
        adsdk::Interstitial* raw = ad.get();
        ad->OnAdLoaded += [raw] { raw->LoadAd(adsdk::AdRequest{}); };
        ad->OnAdFailedToLoad += [raw](const adsdk::AdError&) { raw->LoadAd(adsdk::AdRequest{}); };
        // Starts the chain once both handlers are attached; either answer then requests the next
        // load.
        ad->LoadAd(adsdk::AdRequest{});
        ads.push_back(std::move(ad));
    }
    for (auto _ : state) rt.Frame();
    // Counts one answer per ad per frame: 64 ads over 1,000 frames give 64,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AdAnswersPerFrame)->Arg(4)->Arg(64);

static void BM_AnalyticsDesignEvent(benchmark::State& state) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "triad-sdk-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl names the created folder from here on.
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::App::SetDataFolder(tmpl);
    analytics::Sdk::Reset();
    analytics::Sdk::Initialize();
    for (auto _ : state) analytics::Sdk::SendDesign("GamePlay:Pause:1");
    state.SetItemsProcessed(state.iterations());
    analytics::Sdk::Reset();
    std::filesystem::remove_all(tmpl);
}
BENCHMARK(BM_AnalyticsDesignEvent);
