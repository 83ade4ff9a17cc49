// Whole frames of the GL renderer at 1280x720: 1,000 (and 300) models (mixed composite models and
// primitives, sun with shadows, fog, sky) under a full HUD of 300 items, some of the models moving
// every frame (as soldiers and tanks do), a few particle systems, and the camera still or sweeping
// sideways (the shadow map then follows it in steps). Needs a display: run it
// under `xvfb-run -a -s "-screen 0 1280x720x24"`. Reports frames per second.
// TRIAD_BENCH_W=320 runs the same at a smaller size, to tell pixel work from vertex work.
// BM_FullScreenPass is the floor of a frame under the same GL: one blended quad over the whole
// window and nothing else. Each reports the CPU time of a frame over all the process's threads
// (software GL draws on several).

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneLook.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {

/// CPU seconds the process has used, over all its threads.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_FullScreenPass(benchmark::State& state) {
    Window window;
    std::string error;
    WindowConfig config;
    config.vsync = false;
    if (!window.Open(config, &error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    Runtime rt;
    rt.NewEmptyScene("Floor");
    RegisterRenderTypes();
    SceneLook::Reset();
    auto* renderer = rt.AddSubsystem(std::make_unique<Renderer>(window));
    DrawList pass;
    DrawQuad q{{0, 0}, {float(config.width), float(config.height)}};
    q.color = {0.2f, 0.3f, 0.4f, 0.5f};
    pass.AddQuad(q);
    renderer->SetUiSource([&pass] { return &pass; });
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
        rt.Frame(1.0 / 60);
        renderer->EndFrame();
        window.Swap();
    }
    glFinish();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpuMsPerFrame"] =
        (ProcessCpuSeconds() - cpu0) * 1e3 / double(std::max<int64_t>(1, state.iterations()));
    renderer->Shutdown();
}
BENCHMARK(BM_FullScreenPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_RenderFrame(benchmark::State& state) {
    const bool shadows = state.range(0) != 0;
    const int objects = int(state.range(1));
    const bool withHud = state.range(2) != 0;
    const int moving = int(state.range(3));
    const int particleSystems = int(state.range(4));
    const float pan = float(state.range(5));  // camera speed sideways, m/s: the shadow map follows
    Window window;
    std::string error;
    WindowConfig config;
    config.vsync = false;
    if (const char* w = std::getenv("TRIAD_BENCH_W")) {
        config.width = std::max(64, std::atoi(w));
        config.height = config.width * 9 / 16;
    }
    if (!window.Open(config, &error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    Runtime rt;
    rt.NewEmptyScene("Bench");
    RegisterRenderTypes();
    SceneLook::Reset();
    SceneLook::fog = true;
    SceneLook::fogDensity = 0.006f;
    auto* renderer = rt.AddSubsystem(std::make_unique<Renderer>(window));

    SceneObject* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 12, -45});
    cam->transform()->LookAt(Vector3{0, 0, 10});
    cam->Add<Camera>();
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->Add<Light>()->shadows = shadows ? LightShadows::Soft : LightShadows::None;

    auto* ground = SceneObject::Create("Ground");
    ground->transform()->SetLocalScale({12, 1, 12});
    auto* gr = ground->Add<MeshView>();
    gr->mesh = "plane";
    gr->material = Material::Find("grass");

    const char* models[] = {"soldier", "tank",   "tree",     "rock", "crate", "barrel",
                            "box",     "sphere", "cylinder", "wall", "car"};
    Material* mats[] = {Material::Find("camo"), Material::Find("concrete"), Material::Find("sand"), nullptr};
    std::vector<std::pair<Transform*, Vector3>> movers;  // and where each walks around
    for (int i = 0; i < objects; ++i) {
        SceneObject* go = SceneObject::Create("Obj");
        go->transform()->SetPosition({float(i % 40) * 2.5f - 50, 0, float(i / 40) * 2.5f - 10});
        go->transform()->SetEulerAngles({0, float(i * 37 % 360), 0});
        auto* r = go->Add<MeshView>();
        r->mesh = models[i % std::size(models)];
        r->material = mats[i % std::size(mats)];
        // Spread over the field: every k-th object walks.
        if (moving > 0 && i % std::max(1, objects / moving) == 0 && int(movers.size()) < moving)
            movers.emplace_back(go->transform(), go->transform()->position());
    }
    for (int i = 0; i < particleSystems; ++i) {
        SceneObject* go = SceneObject::Create("Smoke");
        go->transform()->SetPosition({float(i) * 9 - 20, 0.5f, float(i % 3) * 8});
        auto* ps = go->Add<ParticleSystem>();
        ps->rateOverTime = 100;
        ps->startLifetime = 2;
        ps->startSize = 0.8f;
        ps->startSpeed = 2;
        ps->startColor = {0.5f, 0.5f, 0.5f, 0.5f};
    }

    DrawList hud;
    auto* atlas = new Texture2D(64, 64);  // stands in for the font atlas
    for (std::size_t p = 0; p < atlas->pixels.size(); ++p) atlas->pixels[p] = uint8_t(p * 7);
    for (int i = 0; i < 300; ++i) {
        DrawQuad q{{float(i % 30) * 40, float(i / 30) * 24}, {float(i % 30) * 40 + 30, float(i / 30) * 24 + 18}};
        q.color = {1, 1, 1, 0.8f};
        if (i % 3 == 0) q.texture = atlas;  // text-like runs break batches as text does
        hud.AddQuad(q);
    }
    if (withHud) renderer->SetUiSource([&hud] { return &hud; });

    int frame = 0;
    long shadowPasses = 0;
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
        ++frame;
        for (std::size_t k = 0; k < movers.size(); ++k) {
            auto [t, home] = movers[k];
            const float a = float(frame + int(k) * 10) * 0.03f;  // about 2 m/s on a 1 m circle
            t->SetPosition(home + Vector3{std::cos(a), 0, std::sin(a)});
            t->SetEulerAngles({0, -glm::degrees(a), 0});
        }
        if (pan > 0) cam->transform()->SetPosition({std::sin(float(frame) * pan / 60 / 20) * 20, 12, -45});
        rt.Frame(1.0 / 60);
        shadowPasses += renderer->stats().shadowPasses;
        renderer->EndFrame();
        window.Swap();
    }
    glFinish();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpuMsPerFrame"] =
        (ProcessCpuSeconds() - cpu0) * 1e3 / double(std::max<int64_t>(1, state.iterations()));
    state.counters["drawCalls"] = renderer->stats().drawCalls;
    state.counters["instances"] = renderer->stats().instances;
    state.counters["uiDrawCalls"] = renderer->stats().uiDrawCalls;
    state.counters["particles"] = renderer->stats().particles;
    state.counters["shadowPasses"] = double(shadowPasses) / double(std::max<int64_t>(1, state.iterations()));
    renderer->Shutdown();
    delete atlas;
}
BENCHMARK(BM_RenderFrame)
    ->Args({1, 1000, 1, 0, 0, 0})
    ->Args({0, 1000, 1, 0, 0, 0})
    ->Args({1, 1000, 1, 100, 0, 0})
    ->Args({1, 1000, 1, 100, 0, 10})
    ->Args({1, 300, 1, 0, 0, 0})
    ->Args({1, 300, 1, 30, 0, 0})
    ->Args({0, 300, 1, 30, 0, 0})
    ->Args({1, 300, 1, 30, 6, 0})
    ->Args({1, 300, 1, 30, 0, 10})
    ->Args({1, 0, 1, 0, 0, 0})
    ->Args({1, 0, 0, 0, 0, 0})
    ->ArgNames({"shadows", "objects", "hud", "moving", "particles", "pan"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

}  // namespace
