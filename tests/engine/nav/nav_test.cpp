// Navigation: baking from static colliders, agents finding their way around obstacles,
// braking at the stopping distance, held velocities, bad settings and repeatable runs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Codec.h"
#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TerrainCollider.h"

using namespace engine;

namespace {

// The box is centred on `at`, so a floor of height 1 placed at y -0.5 has its top at y 0. It gets
// a collider and no Rigidbody, which makes it static until a test adds a body.
SceneObject* Box(const std::string& name, Vector3 at, Vector3 size) {
    SceneObject* g = SceneObject::Create(name);
    g->transform()->SetPosition(at);
    g->Add<BoxCollider>()->size = size;
    return g;
}

/// A 40 x 40 floor (top at y 0) with a wall across the middle: x = 0, from z = -8 to 8.
struct NavFixture : ::testing::Test {
    Runtime rt;
    // Points into rt, which owns the system once SetUp has moved it in.
    NavSystem* nav = nullptr;

    // Builds the scene but does not bake it: tests first add or move what they need and then call
    // Bake themselves.
    void SetUp() override {
        nav = rt.AddSubsystem(std::make_unique<NavSystem>());
        rt.NewEmptyScene();
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        Box("Wall", {0, 1, 0}, {1, 2, 16});
    }
    // Returns the component, not the object; tests reach the object through transform() or
    // sceneObject(). The position is set before the component is added, so the agent starts out
    // where it should stand.
    NavAgent* Agent(const std::string& name, Vector3 at) {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetPosition(at);
        return go->Add<NavAgent>();
    }
};

TEST_F(NavFixture, AgentWalksAroundAnObstacleToItsDestination) {
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    NavAgent* agent = Agent("Soldier", {-5, 0, 0});
    // MoveTo only accepts the request here. The path is worked out during the next frame, which is
    // why planning() is true and the distance infinite until then.
    ASSERT_TRUE(agent->MoveTo({5, 0, 0}));
    EXPECT_TRUE(agent->planning());
    EXPECT_TRUE(std::isinf(agent->distanceLeft())) << "unknown until planned";

    rt.Frame();
    EXPECT_FALSE(agent->planning());
    EXPECT_TRUE(agent->hasPath());
    float first = agent->distanceLeft();
    // The straight line would be 10. Around the bare wall corners at (-0.5, 8) and (0.5, 8) it is
    // about 9.2 + 1 + 9.2 = 19.4, and keeping the agent's radius of 0.5 away from them makes it
    // about 20.8. Below 19 the path cuts through the wall; above 24 it wanders.
    EXPECT_GT(first, 19.f) << "around the wall, not through it";
    EXPECT_LT(first, 24.f);

    float last = first;
    bool crossedWall = false;
    // Twelve seconds at 60 frames a second, well over what the detour needs, so the checks after
    // the loop see an agent that has arrived.
    for (int i = 0; i < 60 * 12; ++i) {
        rt.Frame();
        Vector3 p = agent->transform()->position();
        // 0.5 is half the wall's thickness. The 0.4 is a little less than the agent's radius of
        // 0.5, so brushing along the edge of the mesh does not count as a crossing.
        if (std::fabs(p.x) < 0.5f + 0.4f && std::fabs(p.z) < 8.f) crossedWall = true;
        float r = agent->distanceLeft();
        // Compared with the frame before, not with the first one: the distance may rise by at most
        // 0.05 between frames while the agent steers around a corner.
        EXPECT_LE(r, last + 0.05f) << "frame " << i;
        last = r;
    }
    EXPECT_FALSE(crossedWall);
    Vector3 end = agent->transform()->position();
    EXPECT_NEAR(glm::distance(end, Vector3(5, 0, 0)), 0.f, 0.3f);
    EXPECT_LT(agent->distanceLeft(), 0.3f);
    EXPECT_LT(glm::length(agent->velocity()), 0.1f);
    // It turned toward its motion: from the wall's end toward the goal, along +X.
    EXPECT_GT(agent->transform()->forward().x, 0.3f);
}

TEST_F(NavFixture, AgentBrakesToStopAtTheStoppingDistance) {
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    // The line z = 12 passes clear of the wall, which ends at z = 8, so the path is straight and
    // 30 long.
    NavAgent* agent = Agent("Tank", {-15, 0, 12});
    agent->stopDistance = 4;
    agent->MoveTo({15, 0, 12});
    rt.RunFor(15);
    float left = agent->distanceLeft();
    EXPECT_GT(left, 3.7f);
    EXPECT_LT(left, 4.3f);
    // Measured from the transform as well, so that a wrong distanceLeft() cannot hide a wrong
    // stopping place. The agent should stand near x = 11, 4 short of the goal.
    EXPECT_NEAR(glm::distance(agent->transform()->position(), Vector3(15, 0, 12)), 4.f, 0.3f);
}

TEST_F(NavFixture, ZeroVelocityAndIsStoppedHoldTheAgentAndKeepItsPath) {
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    NavAgent* agent = Agent("Patrol", {-15, 0, 12});
    agent->MoveTo({15, 0, 12});
    rt.RunFor(1);
    Vector3 held = agent->transform()->position();
    for (int i = 0; i < 60; ++i) {
        // Set again before each frame, so the test does not depend on how long a velocity given by
        // code lasts.
        agent->SetVelocity({0, 0, 0});
        rt.Frame();
    }
    EXPECT_LT(glm::distance(agent->transform()->position(), held), 1e-3f);
    // Holding the agent must not cost it its destination: the last part of the test walks on
    // without a second MoveTo.
    EXPECT_TRUE(agent->hasPath());

    // Paused game time: nothing moves, nothing breaks.
    Clock::scale = 0;
    // Counted in frames, because game time stands still while the scale is 0.
    rt.RunFrames(10);
    // Clock::scale is a static and outlives this block. The RunFor calls below need game time to
    // move again.
    Clock::scale = 1;
    EXPECT_LT(glm::distance(agent->transform()->position(), held), 1e-3f);

    agent->isStopped = true;
    // The first second lets the agent come to a halt; only then is its place recorded and compared
    // a second later.
    rt.RunFor(1);
    Vector3 stopped = agent->transform()->position();
    rt.RunFor(1);
    EXPECT_LT(glm::distance(agent->transform()->position(), stopped), 1e-3f);
    // Clearing the flag is enough to resume the old path to (15, 0, 12).
    agent->isStopped = false;
    rt.RunFor(12);
    EXPECT_LT(glm::distance(agent->transform()->position(), Vector3(15, 0, 12)), 0.3f);
}

TEST_F(NavFixture, AgentsStandingInACrowdStayPutWhileAnotherWalksPast) {
    // Each way of standing still next to a walker's path: held at zero velocity, stopped on its
    // path, its path reset after walking, never given one. They stay where they stood (none
    // drifts on a velocity left from before) and the walker still gets through to its goal.
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    // The walker will pass along z = 12, and these stand at z = 11 or 13 or walk off from there.
    // With a radius of 0.5 each, two agents 1 apart just touch, so the walker has to deal with
    // those still near its line.
    NavAgent* held = Agent("Held", {-12, 0, 11});
    NavAgent* stopped = Agent("Stopped", {-8, 0, 13});
    NavAgent* reset = Agent("Reset", {-4, 0, 11});
    NavAgent* idle = Agent("Idle", {0, 0, 13});
    held->MoveTo({-12, 0, 18});
    stopped->MoveTo({-8, 0, 18});
    reset->MoveTo({-4, 0, 18});
    // Half a second of walking gives the three a velocity that could linger after they are told to
    // stand.
    rt.RunFor(0.5);
    stopped->isStopped = true;
    reset->ResetPath();
    // Time for the stopped and the reset agent to settle. The held one walks on through this
    // second, since its zero velocity is first set in the loop below.
    rt.RunFor(1);
    std::vector<std::pair<NavAgent*, Vector3>> standing;
    // Taken before the first held frame, so the held agent must halt at once: it has only 0.05 to
    // drift in.
    for (NavAgent* a : {held, stopped, reset, idle}) standing.push_back({a, a->transform()->position()});
    // Created after the others have settled, so that its approach is what disturbs them.
    NavAgent* walker = Agent("Walker", {-16, 0, 12});
    walker->MoveTo({4, 0, 12});
    // Eight seconds for 20 units, so the walker must average at least 2.5 a second despite the
    // crowd.
    for (int i = 0; i < 60 * 8; ++i) {
        held->SetVelocity({0, 0, 0});
        rt.Frame();
    }
    EXPECT_LT(glm::distance(walker->transform()->position(), Vector3(4, 0, 12)), 0.5f);
    for (auto& [a, at] : standing)
        EXPECT_LT(glm::distance(a->transform()->position(), at), 0.05f) << a->sceneObject()->name();
}

TEST_F(NavFixture, MovingTheTransformTeleportsTheAgent) {
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    NavAgent* agent = Agent("Navigator", {-15, 0, 0});
    agent->MoveTo({-15, 0, 15});
    rt.RunFor(1);
    // Puts the agent well off its path, which runs along x = -15, without telling the agent
    // itself.
    agent->transform()->SetPosition({-10, 0, 10});
    rt.Frame();
    Vector3 p = agent->transform()->position();
    // Only x and z are compared, because the height comes from the mesh and may differ a little
    // from the floor's; it gets its own, wider check below.
    EXPECT_LT(glm::distance(Vector2(p.x, p.z), Vector2(-10, 10)), 0.1f);
    EXPECT_NEAR(p.y, 0.f, 0.15f) << "on the floor's navmesh";
    // The old goal survives the teleport. From (-10, 10) to (-15, 15) is about 7.1 units, walked
    // here without another MoveTo.
    rt.RunFor(6);
    EXPECT_LT(glm::distance(agent->transform()->position(), Vector3(-15, 0, 15)), 0.3f);
}

TEST_F(NavFixture, WhatIsBakedAndWhatIsNot) {
    // A crate carried by a body and the agent's own box collider are not obstacles.
    SceneObject* crate = Box("Crate", {-10, 0.5f, 0}, {2, 1, 2});
    // The body is what takes the crate out of the bake; its box alone would make it an obstacle
    // like the wall.
    crate->Add<Rigidbody>();
    SceneObject* walker = Box("Walker", {10, 0.5f, 0}, {2, 1, 2});
    walker->Add<NavAgent>();
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    float length = 0;
    // Asks the mesh directly, with no agent or frame involved. The crate covers x -11 to -9 across
    // this line, and a detour around it at the agent's radius would be about 7.2, outside the
    // tolerance.
    ASSERT_TRUE(nav->navMesh()->PathLength({-13, 0, 0}, {-7, 0, 0}, length));
    EXPECT_NEAR(length, 6.f, 0.2f) << "straight through the crate";
    ASSERT_TRUE(nav->navMesh()->PathLength({-5, 0, 0}, {5, 0, 0}, length));
    EXPECT_GT(length, 19.f) << "around the static wall";

    // Only the floor's layer: the wall (layer 4) is left out.
    SceneObject::Find("/Wall")->SetLayer(4);
    // Bake reads the settings from the scene each time, so this takes effect with the next call.
    // The length then drops from over 19 to the straight 10.
    rt.activeScene().settings()["navmesh"] = {{"layers", {0}}};
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    ASSERT_TRUE(nav->navMesh()->PathLength({-5, 0, 0}, {5, 0, 0}, length));
    EXPECT_NEAR(length, 10.f, 0.2f);
}

// A level's mesh is baked once: kept for the run and on disk, keyed by its collider data, read
// back the same, and baked again when the entry is damaged or the colliders change.
TEST_F(NavFixture, BakesAreKeptByTheirColliderDataAndSurviveADamagedCache) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's cache.
    const fs::path dir = fs::temp_directory_path() / ("triad-nav-cache-" + std::to_string(::getpid()));
    // Set before the first bake, so that the entries land in this directory.
    setenv("TRIAD_CACHE_DIR", dir.c_str(), 1);
    // Other tests in this process may have baked the same floor and wall. Without this the first
    // Bake could be answered from memory and write no file to look at.
    NavMesh::ForgetKeptBakes();
    // Lists the files anywhere below the directory, or nothing while it does not exist. Their
    // order is not fixed, so entries()[0] is used only while there is a single entry.
    auto entries = [&] {
        std::vector<fs::path> out;
        if (fs::exists(dir))
            for (auto& e : fs::recursive_directory_iterator(dir))
                if (e.is_regular_file()) out.push_back(e.path());
        return out;
    };
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    // A copy, not a reference: later bakes replace the mesh and this remains the reference to
    // compare with.
    const std::vector<Vector3> fresh = nav->navMesh()->edges();
    ASSERT_EQ(entries().size(), 1u);
    const auto written = fs::last_write_time(entries()[0]);

    ASSERT_TRUE(nav->Bake(rt.activeScene()));  // kept for the run
    EXPECT_EQ(nav->navMesh()->edges(), fresh);
    // Drops the copy in memory so that the next Bake has to go to the disk.
    NavMesh::ForgetKeptBakes();
    ASSERT_TRUE(nav->Bake(rt.activeScene()));  // read from disk
    EXPECT_EQ(nav->navMesh()->edges(), fresh);
    EXPECT_EQ(fs::last_write_time(entries()[0]), written) << "read, not written again";

    // Cutting the file in half leaves an entry that is found under the right key but cannot be
    // read whole.
    fs::resize_file(entries()[0], fs::file_size(entries()[0]) / 2);
    NavMesh::ForgetKeptBakes();
    ASSERT_TRUE(nav->Bake(rt.activeScene()));  // baked again and stored whole
    EXPECT_EQ(nav->navMesh()->edges(), fresh);
    float length = 0;
    ASSERT_TRUE(nav->navMesh()->PathLength({-5, 0, 0}, {5, 0, 0}, length));
    EXPECT_GT(length, 19.f) << "around the wall";

    // Moving the wall changes the collider data and with it the key. The bakes in memory are not
    // forgotten here, so an answer taken from the old one would show. The old file stays, which
    // makes two entries.
    SceneObject::Find("/Wall")->transform()->SetPosition({3, 1, 0});
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    EXPECT_NE(nav->navMesh()->edges(), fresh);
    EXPECT_EQ(entries().size(), 2u);
    // Undone in full, so that later tests neither look in the removed directory nor get a mesh
    // kept from this one.
    unsetenv("TRIAD_CACHE_DIR");
    fs::remove_all(dir);
    NavMesh::ForgetKeptBakes();
}

TEST_F(NavFixture, DebugViewDrawsTheMeshEdges) {
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    DebugDraw::lines().clear();
    DebugDraw::enabled = true;
    rt.Frame();
    DebugDraw::enabled = false;
    // edges() holds two points for each line drawn. No PhysicsWorld runs in this fixture, so no
    // collider outlines are mixed into the count.
    EXPECT_EQ(DebugDraw::lines().size() * 2, nav->navMesh()->edges().size());
    EXPECT_GT(nav->navMesh()->polygonCount(), 2);
    DebugDraw::lines().clear();
    RegisterNavTypes();
    ASSERT_NE(TypeRegistry::Find("NavAgent"), nullptr);
    EXPECT_NE(TypeRegistry::Find("NavAgent")->FindField("stopDistance"), nullptr);
}

// Over a terrain the mesh follows the relief, only within the collider's navArea.
TEST(NavTerrain, TheMeshFollowsTheLandWithinItsArea) {
    Runtime rt;
    NavSystem* nav = rt.AddSubsystem(std::make_unique<NavSystem>());
    rt.NewEmptyScene();
    SceneObject* go = SceneObject::Create("Land");
    Terrain* land = go->Add<Terrain>();
    land->size = {120, 120};
    land->resolution = 41;
    land->height = 6;  // gentle: walkable everywhere
    land->featureSize = 50;
    land->rise = 20;
    land->flatZones = {{{0, 0}, {20, 20}}};
    // Smaller than the 120 x 120 land: the mesh should reach 40 from the centre, while the ground
    // goes on to 60.
    go->Add<TerrainCollider>()->navArea = {80, 80};
    ASSERT_TRUE(nav->Bake(rt.activeScene()));
    const NavMesh& mesh = *nav->navMesh();
    Vector3 on;
    // The flat zone gives a spot of known height. The query starts 5 above it with a reach of 2
    // and must still find the mesh below.
    ASSERT_TRUE(mesh.SamplePosition({3, 5, -4}, 2, on));
    EXPECT_NEAR(on.y, 0, 0.25f);
    int hills = 0;
    for (float x = -36; x <= 36; x += 9)
        for (float z = -36; z <= 36; z += 9) {
            const float ground = land->HeightAt(x, z);
            // Low ground is skipped because it would say nothing about following relief, and so
            // are spots with no mesh in reach.
            if (ground < 1 || !mesh.SamplePosition({x, ground + 1, z}, 1.5f, on)) continue;
            ++hills;
            // Compared with the land at the point found, not at the point asked for: on a slope
            // the nearest mesh point may lie to the side, where the ground has another height.
            EXPECT_NEAR(on.y, land->HeightAt(on.x, on.z), 0.4f) << x << ", " << z;
        }
    // Guards against a loop that skipped nearly all of its 81 points and so checked nothing.
    EXPECT_GT(hills, 10);
    EXPECT_FALSE(mesh.SamplePosition({52, land->HeightAt(52, 0), 0}, 3, on)) << "outside the navArea";
}

TEST(NavSettings, BadValuesAreRejectedWithTheirPath) {
    struct Case {
        nlohmann::json navmesh;
        const char* path;
    };
    // The path names the smallest part at fault. In the list {3, 40} the 3 is accepted, so the
    // error points at index 1; a misspelt key is an error under its own name; an array instead of
    // an object is blamed on the whole block.
    const Case cases[] = {
        {{{"cellSize", 0}}, "settings.navmesh.cellSize"},
        {{{"agentRadius", "wide"}}, "settings.navmesh.agentRadius"},
        {{{"agentMaxSlope", 90}}, "settings.navmesh.agentMaxSlope"},
        {{{"maxAgents", 0}}, "settings.navmesh.maxAgents"},
        {{{"layers", {3, 40}}}, "settings.navmesh.layers[1]"},
        {{{"cellsize", 0.2}}, "settings.navmesh.cellsize"},
        {nlohmann::json::array(), "settings.navmesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            NavMeshSettings::FromSceneSettings({{"navmesh", c.navmesh}}, "scenes/Level.json");
            // Reached only if nothing was thrown. Without it a value wrongly accepted would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "scenes/Level.json");
            EXPECT_EQ(e.path(), c.path);
        }
    }
    // A plain number for layers is stored as given, where the list form names single layers. The
    // radius is left out here and must keep its default of 0.5.
    NavMeshSettings s = NavMeshSettings::FromSceneSettings({{"navmesh", {{"cellSize", 0.5}, {"layers", 5}}}}, "x");
    EXPECT_EQ(s.cellSize, 0.5f);
    EXPECT_EQ(s.layers, 5);
    EXPECT_EQ(s.agentRadius, 0.5f);
}

TEST(NavScene, BadSettingsOrNothingToBakeLeaveNoMeshAndAgentsIdle) {
    Runtime rt;
    NavSystem* nav = rt.AddSubsystem(std::make_unique<NavSystem>());
    Scene& scene = rt.NewEmptyScene();
    EXPECT_FALSE(nav->Bake(scene));  // empty: silently nothing
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    // There is a floor to bake now, so the bad setting is the only reason left for Bake to fail.
    scene.settings()["navmesh"] = {{"cellHeight", -1}};
    {
        Log::Capture cap;
        // Bake does not let the DataError out: it logs the path of the bad setting and returns
        // false.
        EXPECT_FALSE(nav->Bake(scene));
        EXPECT_TRUE(cap.Contains("settings.navmesh.cellHeight"));
    }
    EXPECT_EQ(nav->navMesh(), nullptr);
    SceneObject* go = SceneObject::Create("Idle");
    auto* agent = go->Add<NavAgent>();
    EXPECT_FALSE(agent->MoveTo({1, 0, 1}));
    rt.RunFrames(3);
    // Zero, not infinity: the refused MoveTo left no request waiting to be planned.
    EXPECT_EQ(agent->distanceLeft(), 0.f);
    EXPECT_FALSE(agent->planning());
}

/// Twelve agents crossing a walled floor in both directions; every position, bit for bit.
std::vector<float> CrossingRun() {
    // A runtime of its own for each call, so both runs start from the same state.
    Runtime rt;
    NavSystem* nav = rt.AddSubsystem(std::make_unique<NavSystem>());
    rt.NewEmptyScene();
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    Box("Wall", {0, 1, 0}, {1, 2, 16});
    nav->Bake(rt.activeScene());
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 12; ++i) {
        // Even agents start on the left and odd ones on the right. The goal is the start mirrored
        // through the origin: agent 0 goes from (-10, -6) to (10, 6), agent 11 from (10, 5) to
        // (-10, -5). The starts all lie behind the wall's span of z -8 to 8, which sends both
        // groups around its ends.
        float side = i % 2 ? 1.f : -1.f;
        SceneObject* go = SceneObject::Create("A" + std::to_string(i));
        go->transform()->SetPosition({side * 10, 0, float(i) - 6});
        auto* a = go->Add<NavAgent>();
        // From 3 up to 4.1, so the agents overtake as well as meet head-on.
        a->speed = 3 + 0.1f * float(i);
        a->MoveTo({-side * 10, 0, 6 - float(i)});
        agents.push_back(a);
    }
    rt.RunFor(8);
    std::vector<float> out;
    for (NavAgent* a : agents) {
        Vector3 p = a->transform()->position(), v = a->velocity();
        // Six values for each agent in creation order, so the same index means the same value in
        // both runs.
        out.insert(out.end(), {p.x, p.y, p.z, v.x, v.z, a->distanceLeft()});
    }
    return out;
}

TEST(NavDeterminism, TwoRunsAreIdentical) {
    std::vector<float> a = CrossingRun(), b = CrossingRun();
    ASSERT_EQ(a.size(), b.size());
    // Compares bits, which is stricter than comparing floats: 0 and -0 would count as different,
    // with no tolerance for rounding.
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}

}  // namespace
