// Whole frames of the GL renderer at 1280x720: 1,000 (and 300) models (mixed composite models and
// primitives, sun with shadows, fog, sky) under a full HUD of 300 items. Needs a display:
// run it under `xvfb-run -a -s "-screen 0 1280x720x24"`. Reports frames per second.

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {

void BM_RenderFrame(benchmark::State& state) {
    const bool shadows = state.range(0) != 0;
    const int objects = int(state.range(1));
    const bool withHud = state.range(2) != 0;
    Window window;
    std::string error;
    WindowConfig config;
    config.vsync = false;
    if (const char* w = std::getenv("TRIAD_BENCH_W")) { config.width = std::atoi(w); config.height = config.width * 9 / 16; }
    if (!window.Open(config, &error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    Runtime rt;
    rt.NewEmptyScene("Bench");
    RegisterRenderTypes();
    RenderSettings::Reset();
    RenderSettings::fog = true;
    RenderSettings::fogDensity = 0.006f;
    auto* renderer = rt.AddSubsystem(std::make_unique<Renderer>(window));

    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 12, -45});
    cam->transform()->LookAt(Vector3{0, 0, 10});
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->shadows = shadows ? LightShadows::Soft : LightShadows::None;

    auto* ground = GameObject::Create("Ground");
    ground->transform()->SetLocalScale({12, 1, 12});
    auto* gr = ground->AddComponent<MeshRenderer>();
    gr->mesh = "plane";
    gr->material = Material::Find("grass");

    const char* models[] = {"soldier", "tank", "tree", "rock", "crate", "barrel", "box", "sphere", "cylinder", "wall", "car"};
    Material* mats[] = {Material::Find("camo"), Material::Find("concrete"), Material::Find("sand"), nullptr};
    for (int i = 0; i < objects; ++i) {
        GameObject* go = GameObject::Create("Obj");
        go->transform()->SetPosition({float(i % 40) * 2.5f - 50, 0, float(i / 40) * 2.5f - 10});
        go->transform()->SetEulerAngles({0, float(i * 37 % 360), 0});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = models[i % std::size(models)];
        r->material = mats[i % std::size(mats)];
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

    for (auto _ : state) {
        rt.Frame(1.0 / 60);
        renderer->EndFrame();
        window.Swap();
    }
    glFinish();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = renderer->stats().drawCalls;
    state.counters["instances"] = renderer->stats().instances;
    state.counters["uiDrawCalls"] = renderer->stats().uiDrawCalls;
    renderer->Shutdown();
    delete atlas;
}
BENCHMARK(BM_RenderFrame)
    ->Args({1, 1000, 1})
    ->Args({0, 1000, 1})
    ->Args({1, 300, 1})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->ArgNames({"shadows", "objects", "hud"})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
