// The terrain's solid ground: flat zones exactly at height 0 (a cell past their edge too), hills
// outside them, the same land for the same seed, and a collider whose surface is the one drawn.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Terrain.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TerrainCollider.h"

using namespace engine;

namespace {

struct TerrainFixture : ::testing::Test {
    Runtime rt;

    void SetUp() override {
        rt.AddSubsystem(std::make_unique<PhysicsWorld>());
        rt.NewEmptyScene();
    }

    /// 200 x 200 m on a 4 m grid, 20 m hills, flat around (30, -20) and along the x axis.
    static void Shape(Terrain& t) {
        t.size = {200, 200};
        t.resolution = 51;
        t.height = 20;
        t.featureSize = 40;
        t.rise = 25;
        t.ridges = 0.4f;
        t.seed = 9;
        t.flatZones = {{{30, -20}, {30, 17}}, {{0, 0}, {90, 6}}};
    }
    static Terrain* Land(Vector3 at = {0, 0, 0}) {
        SceneObject* go = SceneObject::Create("Land");
        go->transform()->SetPosition(at);
        Terrain* t = go->Add<Terrain>();
        Shape(*t);
        go->Add<TerrainCollider>();
        return t;
    }
};

TEST_F(TerrainFixture, FlatZonesStayAtZeroAndTheLandRisesAwayFromThem) {
    const Terrain* t = Land();
    // Anywhere in a zone, odd points between grid lines included.
    for (const FlatZone& z : t->flatZones)
        for (float u = -0.5f; u <= 0.5f; u += 0.0625f)
            for (float v = -0.5f; v <= 0.5f; v += 0.0625f)
                ASSERT_EQ(t->HeightAt(z.center.x + u * z.size.x, z.center.y + v * z.size.y), 0.f) << u << ", " << v;
    float highest = 0;
    for (float h : t->heights()) highest = std::max(highest, h);
    EXPECT_GT(highest, 0.5f * t->height);
    EXPECT_LE(highest, t->height);

    // The same fields make the same land; another seed, other land.
    Terrain* again = Land();
    EXPECT_EQ(again->heights(), t->heights());
    again->seed = 10;
    EXPECT_NE(again->heights(), t->heights());
}

// Rays and bodies meet the surface the grid describes, on hills and across the flat stretches
// the collider merges into large pieces.
TEST_F(TerrainFixture, TheColliderIsTheDrawnSurface) {
    const Vector3 offset{5, 2, -3};
    const Terrain* t = Land(offset);
    rt.RunFrames(1);
    int onHills = 0;
    for (float x = -97; x < 97; x += 7.3f)
        for (float z = -97; z < 97; z += 6.1f) {
            RayHit hit;
            const Vector3 from = offset + Vector3(x, 200, z);
            ASSERT_TRUE(Physics::CastRay(from, {0, -1, 0}, hit, 400)) << x << ", " << z;
            const float ground = t->HeightAt(x, z);
            EXPECT_NEAR(hit.point.y - offset.y, ground, 0.01f) << x << ", " << z;
            if (ground > 2) ++onHills;
        }
    EXPECT_GT(onHills, 20);

    // Bodies meet it too, on hills and on flat land: a sphere just into the ground touches it,
    // one just above does not.
    for (Vector2 p : {Vector2(-80, 70), Vector2(75, 80), Vector2(-60, -75), Vector2(30, -20), Vector2(-20, 1)}) {
        const float ground = t->HeightAt(p.x, p.y);
        const Vector3 at = offset + Vector3(p.x, ground, p.y);
        EXPECT_FALSE(Physics::OverlapSphere(at + Vector3(0, 0.3f, 0), 0.5f).empty()) << p.x << ", " << p.y;
        EXPECT_TRUE(Physics::OverlapSphere(at + Vector3(0, 1.2f, 0), 0.5f).empty()) << p.x << ", " << p.y;
    }

    // A ball dropped on the flat strip rests on it.
    SceneObject* ball = SceneObject::Create("Ball");
    ball->transform()->SetPosition(offset + Vector3(-20, 3, 1));
    ball->Add<SphereCollider>()->radius = 0.5f;
    ball->Add<Rigidbody>();
    rt.RunFrames(150);
    EXPECT_NEAR(ball->transform()->position().y - offset.y, 0.5f, 0.05f);
}

// Where the flat land meets the hills a cell can hold one flat triangle beside a sloped one: a
// body still meets that triangle, though the flat stretches it borders are solid another way.
TEST_F(TerrainFixture, BodiesMeetTheFlatHalvesOfTheCellsAtAZonesEdge) {
    Terrain* t = Land();
    // Small zones off the grid lines: their rounded edges cross cells on the diagonal.
    t->flatZones = {{{-61.3f, 47.9f}, {3, 2}},
                    {{12.7f, 63.1f}, {1, 5}},
                    {{55.2f, -58.6f}, {7, 3}},
                    {{-37.9f, -41.4f}, {2, 2}},
                    {{70.6f, 18.3f}, {4, 9}}};
    rt.RunFrames(1);
    int halves = 0;
    for (int j = 0; j + 1 < t->resolution; ++j)
        for (int i = 0; i + 1 < t->resolution; ++i) {
            const Vector3 a = t->PointAt(i, j), b = t->PointAt(i, j + 1), c = t->PointAt(i + 1, j + 1),
                          d = t->PointAt(i + 1, j);
            // The halves split along (i, j)-(i + 1, j + 1): (a, b, c) and (a, c, d).
            const bool firstFlat = a.y == 0 && b.y == 0 && c.y == 0, secondFlat = a.y == 0 && c.y == 0 && d.y == 0;
            if (firstFlat == secondFlat) continue;
            const Vector3 mid = firstFlat ? (a + b + c) / 3.f : (a + c + d) / 3.f;
            ++halves;
            EXPECT_FALSE(Physics::OverlapSphere(mid + Vector3(0, 0.2f, 0), 0.3f).empty()) << i << ", " << j;
        }
    EXPECT_GT(halves, 4);
}

TEST_F(TerrainFixture, AChangedReliefRebuildsTheShape) {
    Terrain* t = Land();
    rt.RunFrames(1);
    t->flatZones.clear();  // hills everywhere now
    rt.RunFrames(1);
    RayHit hit;
    ASSERT_TRUE(Physics::CastRay({30, 200, -20}, {0, -1, 0}, hit, 400));
    EXPECT_GT(hit.point.y, 0.5f);
    EXPECT_NEAR(hit.point.y, t->HeightAt(30, -20), 0.01f);
}

}  // namespace
