// Simulation cost: one frame of physics and crowd on a busy level, and the navmesh bake of a
// 200 x 200 m level.

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

/// Deterministic spread of points in [-range, range].
float Spread(int i, int salt, float range) {
    uint32_t h = uint32_t(i) * 2654435761u ^ uint32_t(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (float(h % 10000) / 5000.f - 1.f) * range;
}

/// A 200 x 200 m floor with ~100 static boxes (walls and crates) scattered over it.
void BuildLevel() {
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
    for (int i = 0; i < 100; ++i) {
        GameObject* b = GameObject::Create("Box" + std::to_string(i));
        Vector3 size = i % 3 ? Vector3(2 + std::fabs(Spread(i, 7, 2)), 2, 2 + std::fabs(Spread(i, 8, 2)))
                             : Vector3(12, 3, 1);  // every third one a wall
        b->transform()->SetPosition({Spread(i, 1, 90), size.y / 2, Spread(i, 2, 90)});
        b->transform()->SetRotation(math::Euler(0, Spread(i, 3, 180), 0));
        b->AddComponent<BoxCollider>()->size = size;
    }
}

void BM_BakeLevel200m(benchmark::State& state) {
    Runtime rt;
    NavSystem* nav = rt.AddSubsystem(std::make_unique<NavSystem>());
    rt.NewEmptyScene();
    BuildLevel();
    for (auto _ : state) benchmark::DoNotOptimize(nav->Bake(rt.activeScene()));
    state.counters["polygons"] = nav->navMesh() ? nav->navMesh()->polygonCount() : 0;
}
BENCHMARK(BM_BakeLevel200m)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PhysicsAndCrowdFrame(benchmark::State& state) {
    Runtime rt;
    PhysicsWorld* physics = rt.AddSubsystem(std::make_unique<PhysicsWorld>());
    NavSystem* nav = rt.AddSubsystem(std::make_unique<NavSystem>());
    rt.NewEmptyScene();
    BuildLevel();
    nav->Bake(rt.activeScene());
    // 200 bodies: crates and balls dropped in heaps, so contacts stay busy.
    for (int i = 0; i < 200; ++i) {
        GameObject* b = GameObject::Create("Body" + std::to_string(i));
        int heap = i / 20;
        b->transform()->SetPosition({Spread(heap, 4, 60) + Spread(i, 9, 1.5f), 1.f + float(i % 20) * 1.2f,
                                     Spread(heap, 5, 60) + Spread(i, 10, 1.5f)});
        if (i % 2) b->AddComponent<SphereCollider>(); else b->AddComponent<BoxCollider>();
        b->AddComponent<Rigidbody>();
    }
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        GameObject* a = GameObject::Create("Agent" + std::to_string(i));
        a->transform()->SetPosition({Spread(i, 11, 80), 0, Spread(i, 12, 80)});
        agents.push_back(a->AddComponent<NavMeshAgent>());
    }
    int round = 0;
    auto retarget = [&] {
        ++round;
        for (std::size_t i = 0; i < agents.size(); ++i)
            agents[i]->SetDestination({Spread(int(i), 20 + round, 80), 0, Spread(int(i), 40 + round, 80)});
    };
    retarget();
    rt.RunFor(1);  // paths planned, heaps falling
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 600 == 0) retarget();
        physics->FixedStep(Time::fixedDeltaTime);
        nav->Step(1.f / 60.f);
    }
    state.counters["bodies"] = physics->bodyCount();
    state.counters["agents"] = double(agents.size());
}
BENCHMARK(BM_PhysicsAndCrowdFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
