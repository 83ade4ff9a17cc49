// The ads' window presenter: what drawing an ad costs a frame, putting it over the UI, and what
// its input filter costs every window event while no ad shows.

#include <benchmark/benchmark.h>

#include <SDL2/SDL_events.h>

#include "engine/core/Viewport.h"
#include "engine/ui/UiSystem.h"
#include "packages/adsdk/WindowAdPresenter.h"

namespace {

// Times three separate costs of the ad presenter: building an ad's draw list, placing it over a UI
// list, and passing an event through its filter. RewardedAt describes a rewarded ad at a given
// moment, which the first benchmark advances and the second holds at 3 seconds. Those two call
// Present before using drawList or Over; the event benchmark never calls it, so no ad is showing.
adsdk::FullScreenInfo RewardedAt(double shown) {
    adsdk::FullScreenInfo f;
    f.format = adsdk::AdFormat::Rewarded;
    f.unit = adsdk::TestAdUnits::Rewarded;
    f.secondsShown = shown;
    f.rewardSeconds = 15;
    return f;
}

void BM_PresentRewardedAndBanner(benchmark::State& state) {
    engine::InitUiAssets();
    engine::Viewport::width = 1280;
    engine::Viewport::height = 720;
    adsdk::WindowAdPresenter p;
    const std::vector<adsdk::BannerInfo> banners{{adsdk::TestAdUnits::Banner}};
    double t = 0;
    for (auto _ : state) {
        auto ad = RewardedAt(t);
        p.Present(banners, &ad);
        benchmark::DoNotOptimize(p.drawList().items.data());
        // A 60th of a second per pass takes secondsShown to the 15 of rewardSeconds after about
        // 900 passes, so a longer run averages frames from both sides of that point.
        t += 1.0 / 60;
    }
    state.counters["items"] = double(p.drawList().items.size());
}
BENCHMARK(BM_PresentRewardedAndBanner);

void BM_OverUi(benchmark::State& state) {
    engine::InitUiAssets();
    adsdk::WindowAdPresenter p;
    auto ad = RewardedAt(3);
    p.Present({}, &ad);
    engine::DrawList ui;
    for (int i = 0; i < state.range(0); ++i) ui.AddQuad({});
    for (auto _ : state) benchmark::DoNotOptimize(p.Over(&ui));
}
BENCHMARK(BM_OverUi)->Arg(200)->Arg(2000);

void BM_FilterMouseMotionNoAd(benchmark::State& state) {
    adsdk::WindowAdPresenter p;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 100;
    for (auto _ : state) benchmark::DoNotOptimize(p.HandleEvent(e));
}
BENCHMARK(BM_FilterMouseMotionNoAd);

}  // namespace
