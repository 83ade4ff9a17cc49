// Cost of a frame full of scene effects: props spun and bobbed by tweens, props turned by their
// own components every frame, and glow loops switching material keywords.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/render/MeshView.h"
#include "engine/tween/Tween.h"
#include "game/effects/Glow.h"
#include "game/effects/Motions.h"
#include "game/effects/TweenEffects.h"

using namespace engine;

namespace {

// props: range(0), split evenly over tweened spins, tweened bobbing, per-frame spins and glows.
void BM_FrameWithEffects(benchmark::State& state) {
    Runtime rt;
    rt.AddSubsystem(std::make_unique<TweenSystem>());
    rt.NewEmptyScene();
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject* go = SceneObject::Create("Prop" + std::to_string(i));
        switch (i % 4) {
            case 0: {
                auto* spin = go->Add<triad::LoopRotate>();
                spin->movement = triad::rotateType::yRotate;
                spin->speed = 90;
                break;
            }
            case 1: go->Add<triad::boatEffect>()->movement = triad::moveType::yMove; break;
            case 2: go->Add<triad::AS_rotation>()->Speed = {0, 1, 0}; break;
            case 3: {
                go->Add<MeshView>();
                auto* glow = go->Add<triad::GlowObject>();
                glow->firstDelay = glow->secondDelay = 0.05f;
                break;
            }
        }
    }
    rt.Frame();
    for (auto _ : state) rt.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithEffects)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
