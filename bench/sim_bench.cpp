// Simulation cost on a busy 200 x 200 m level: the physics step, the crowd update, the two in
// one frame, and the navmesh bake, each beside the same work done with Bullet, DetourCrowd and
// Recast bare (the "Bare" benchmarks), which is the floor the wrappers are measured against.
// Runs have a fixed number of steps, so every run simulates the same seconds of the level (the
// heaps fall and come to rest; agents are sent to new points at fixed frames).

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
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
    SceneObject* floor = SceneObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->Add<BoxCollider>()->size = {200, 1, 200};
    for (int i = 0; i < 100; ++i) {
        SceneObject* b = SceneObject::Create("Box" + std::to_string(i));
        Vector3 size = i % 3 ? Vector3(2 + std::fabs(Spread(i, 7, 2)), 2, 2 + std::fabs(Spread(i, 8, 2)))
                             : Vector3(12, 3, 1);  // every third one a wall
        b->transform()->SetPosition({Spread(i, 1, 90), size.y / 2, Spread(i, 2, 90)});
        b->transform()->SetRotation(math::Euler(0, Spread(i, 3, 180), 0));
        b->Add<BoxCollider>()->size = size;
    }
}

constexpr int kSteps = 600;          // timed steps per run: ten seconds of the level
constexpr int kRetargetEvery = 300;  // frames between new destinations for the agents

/// Where body i of the 200 starts: crates and balls in heaps of 20, so contacts stay busy.
Vector3 BodyStart(int i) {
    int heap = i / 20;
    return {Spread(heap, 4, 60) + Spread(i, 9, 1.5f), 1.f + float(i % 20) * 1.2f,
            Spread(heap, 5, 60) + Spread(i, 10, 1.5f)};
}
Vector3 AgentStart(int i) { return {Spread(i, 11, 80), 0, Spread(i, 12, 80)}; }
Vector3 AgentGoal(int i, int round) { return {Spread(i, 20 + round, 80), 0, Spread(i, 40 + round, 80)}; }

void AddBodies() {
    for (int i = 0; i < 200; ++i) {
        SceneObject* b = SceneObject::Create("Body" + std::to_string(i));
        b->transform()->SetPosition(BodyStart(i));
        if (i % 2) b->Add<SphereCollider>();
        else b->Add<BoxCollider>();
        b->Add<Rigidbody>();
    }
}

std::vector<NavAgent*> AddAgents() {
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        SceneObject* a = SceneObject::Create("Agent" + std::to_string(i));
        a->transform()->SetPosition(AgentStart(i));
        agents.push_back(a->Add<NavAgent>());
    }
    return agents;
}

void Retarget(const std::vector<NavAgent*>& agents, int round) {
    for (std::size_t i = 0; i < agents.size(); ++i) agents[i]->MoveTo(AgentGoal(int(i), round));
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

// The floor of the bake: the same triangles through Recast and Detour with the same settings,
// without the scene walk, and with nothing kept (BM_BakeLevel200m shows a level's bake once kept).
void BM_BareBakeLevel200m(benchmark::State& state) {
    Runtime rt;
    rt.NewEmptyScene();
    BuildLevel();
    const std::vector<Vector3> tris = NavMeshBuilder::CollectSources(rt.activeScene(), -1);
    NavMeshSettings settings;
    std::string error;
    const char* saved = std::getenv("TRIAD_CACHE_DIR");
    const std::string before = saved ? saved : "";
    setenv("TRIAD_CACHE_DIR", "off", 1);
    for (auto _ : state) {
        NavMesh::ForgetKeptBakes();
        benchmark::DoNotOptimize(NavMesh::Bake(tris, settings, error));
    }
    if (saved) setenv("TRIAD_CACHE_DIR", before.c_str(), 1);
    else unsetenv("TRIAD_CACHE_DIR");
}
BENCHMARK(BM_BareBakeLevel200m)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PhysicsStep(benchmark::State& state) {
    Runtime rt;
    PhysicsWorld* physics = rt.AddSubsystem(std::make_unique<PhysicsWorld>());
    rt.NewEmptyScene();
    BuildLevel();
    AddBodies();
    for (int i = 0; i < 60; ++i) physics->FixedStep(Clock::stepTime);  // heaps falling
    for (auto _ : state) physics->FixedStep(Clock::stepTime);
    state.counters["bodies"] = physics->bodyCount();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

/// The same level and bodies in a bare Bullet world: static boxes, one shape per body, Bullet's
/// own sleeping, one fixed step at a time.
struct BareBullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    void AddStatic(const Vector3& size, const Vector3& pos, const Quaternion& rot) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        o->setWorldTransform(btTransform(btQuaternion(rot.x, rot.y, rot.z, rot.w), btVector3(pos.x, pos.y, pos.z)));
        world.addCollisionObject(o.get());
        statics.push_back(std::move(o));
    }

    BareBullet() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        AddStatic({200, 1, 200}, {0, -0.5f, 0}, Quaternion(1, 0, 0, 0));
        for (int i = 0; i < 100; ++i) {
            Vector3 size =
                i % 3 ? Vector3(2 + std::fabs(Spread(i, 7, 2)), 2, 2 + std::fabs(Spread(i, 8, 2))) : Vector3(12, 3, 1);
            AddStatic(size, {Spread(i, 1, 90), size.y / 2, Spread(i, 2, 90)}, math::Euler(0, Spread(i, 3, 180), 0));
        }
        for (int i = 0; i < 200; ++i) {
            if (i % 2) shapes.push_back(std::make_unique<btSphereShape>(0.5f));
            else shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1, inertia);
            Vector3 p = BodyStart(i);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes.back().get(), inertia);
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            auto b = std::make_unique<btRigidBody>(info);
            world.addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
    }
    ~BareBullet() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }
};

void BM_BareBulletStep(benchmark::State& state) {
    auto bare = std::make_unique<BareBullet>();
    for (int i = 0; i < 60; ++i) bare->world.stepSimulation(Clock::stepTime, 0);
    for (auto _ : state) bare->world.stepSimulation(Clock::stepTime, 0);
    state.counters["bodies"] = double(bare->bodies.size());
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

void BM_CrowdStep(benchmark::State& state) {
    Runtime rt;
    NavSystem* nav = rt.AddSubsystem(std::make_unique<NavSystem>());
    rt.NewEmptyScene();
    BuildLevel();
    nav->Bake(rt.activeScene());
    std::vector<NavAgent*> agents = AddAgents();
    nav->Step(1.f / 60.f);  // placed
    Retarget(agents, 1);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % kRetargetEvery == 0) Retarget(agents, 1 + frame / kRetargetEvery);
        nav->Step(1.f / 60.f);
    }
    state.counters["agents"] = double(agents.size());
}
BENCHMARK(BM_CrowdStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

// The crowd's floor: a bare dtCrowd on the same mesh with the same agents and targets.
void BM_BareCrowdStep(benchmark::State& state) {
    Runtime rt;
    NavSystem* nav = rt.AddSubsystem(std::make_unique<NavSystem>());
    rt.NewEmptyScene();
    BuildLevel();
    nav->Bake(rt.activeScene());
    const NavMesh& mesh = *nav->navMesh();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(mesh.settings().maxAgents, mesh.settings().maxAgentRadius, mesh.mesh());
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2.f;
    p.maxAcceleration = 8.f;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    std::vector<int> ids;
    for (int i = 0; i < 100; ++i) {
        Vector3 at = AgentStart(i);
        dtPolyRef ref = 0;
        float nearest[3];
        mesh.query()->findNearestPoly(&at.x, crowd->getQueryHalfExtents(), &mesh.filter(), &ref, nearest);
        if (ref) ids.push_back(crowd->addAgent(nearest, &p));
    }
    auto retarget = [&](int round) {
        const float reach[3] = {5, 10, 5};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Vector3 goal = AgentGoal(int(i), round);
            dtPolyRef ref = 0;
            float nearest[3];
            mesh.query()->findNearestPoly(&goal.x, reach, &mesh.filter(), &ref, nearest);
            if (ref) crowd->requestMoveTarget(ids[i], ref, nearest);
        }
    };
    crowd->update(1.f / 60.f, nullptr);
    retarget(1);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % kRetargetEvery == 0) retarget(1 + frame / kRetargetEvery);
        crowd->update(1.f / 60.f, nullptr);
    }
    state.counters["agents"] = double(ids.size());
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_BareCrowdStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

// Both in one frame, as a level runs them.
void BM_PhysicsAndCrowdFrame(benchmark::State& state) {
    Runtime rt;
    PhysicsWorld* physics = rt.AddSubsystem(std::make_unique<PhysicsWorld>());
    NavSystem* nav = rt.AddSubsystem(std::make_unique<NavSystem>());
    rt.NewEmptyScene();
    BuildLevel();
    nav->Bake(rt.activeScene());
    AddBodies();
    std::vector<NavAgent*> agents = AddAgents();
    Retarget(agents, 1);
    rt.RunFor(1);  // paths planned, heaps falling
    int frame = 0;
    for (auto _ : state) {
        if (++frame % kRetargetEvery == 0) Retarget(agents, 1 + frame / kRetargetEvery);
        physics->FixedStep(Clock::stepTime);
        nav->Step(1.f / 60.f);
    }
    state.counters["bodies"] = physics->bodyCount();
    state.counters["agents"] = double(agents.size());
}
BENCHMARK(BM_PhysicsAndCrowdFrame)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

}  // namespace
