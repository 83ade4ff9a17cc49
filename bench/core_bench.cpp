// Cost of one frame of the loop with many objects and components.

#include <benchmark/benchmark.h>

#include "engine/core/Behaviour.h"
#include "engine/core/DataReader.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

class Spinner : public Behaviour {
    TRIAD_COMPONENT(Spinner, Behaviour)

public:
    void OnFrame() override { transform()->Rotate({0, 90 * Clock::frameTime(), 0}); }
    void OnPhysicsStep() override { ++steps; }
    int steps = 0;
};

class Idle : public Behaviour {
    TRIAD_COMPONENT(Idle, Behaviour)
};

// objects: range(0); each has a Spinner and two components that do nothing per frame; half of
// the objects are children of another, so world transforms are recomputed through parents.
void BM_FrameWithObjects(benchmark::State& state) {
    Runtime rt;
    rt.NewEmptyScene();
    Transform* parent = nullptr;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject* go = SceneObject::Create("O" + std::to_string(i), i % 2 ? parent : nullptr);
        go->Add<Spinner>();
        go->Add<Idle>();
        go->Add<Idle>();
        parent = go->transform();
    }
    rt.Frame();
    for (auto _ : state) rt.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Objects created and destroyed every frame (spawned effects, projectiles).
void BM_FrameWithChurn(benchmark::State& state) {
    Runtime rt;
    rt.NewEmptyScene();
    for (int i = 0; i < 1000; ++i) SceneObject::Create("Static")->Add<Idle>();
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            SceneObject* go = SceneObject::Create("Shot");
            go->Add<Spinner>();
            Object::Destroy(go, 0.1f);
        }
        rt.Frame();
    }
}
BENCHMARK(BM_FrameWithChurn)->Arg(50)->Unit(benchmark::kMicrosecond);

// Teardown: range(0) root objects (every fourth tagged, each with a component) destroyed in one
// frame, or the scene holding them unloaded. Building them is not timed.
void MakeRoots(int n) {
    for (int i = 0; i < n; ++i) {
        SceneObject* go = SceneObject::Create("R" + std::to_string(i));
        if (i % 4 == 0) go->SetTag("Enemy");
        go->Add<Idle>();
    }
}

void BM_DestroyRoots(benchmark::State& state) {
    Runtime rt;
    rt.NewEmptyScene();
    for (auto _ : state) {
        state.PauseTiming();
        MakeRoots(int(state.range(0)));
        std::vector<SceneObject*> roots = rt.activeScene().roots();
        state.ResumeTiming();
        for (SceneObject* go : roots) Object::Destroy(go);
        rt.Frame();
    }
}
BENCHMARK(BM_DestroyRoots)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_UnloadRoots(benchmark::State& state) {
    Runtime rt;
    for (auto _ : state) {
        state.PauseTiming();
        rt.NewEmptyScene();
        MakeRoots(int(state.range(0)));
        state.ResumeTiming();
        rt.NewEmptyScene();  // unloads the one holding the roots
    }
}
BENCHMARK(BM_UnloadRoots)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// Parsing data with the reader (which tracks the JSON path, so errors can name it) against a bare
// parse, on a scene-sized document.
std::string SceneText(int objects) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < objects; ++i)
        s +=
            std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) +
            R"(", "position": [1.5, 2, -3.25], "components": [{"type": "Image", "color": [1, 1, 1, 0.5], "fillAmount": 0.75}]})";
    return s + "]}";
}

void BM_ParseBare(benchmark::State& state) {
    const std::string text = SceneText(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseBare)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ParseWithPath(benchmark::State& state) {
    const std::string text = SceneText(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ParseJson(text, "bench.json"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseWithPath)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
