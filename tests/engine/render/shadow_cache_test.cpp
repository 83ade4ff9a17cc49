// What keeps the shadow map from being drawn every frame: casters counted still only after they
// kept their pose, digests that change with the set and not with its order, and a light frustum
// that moves in whole steps of texels.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ShadowCache.h"

using namespace engine;

namespace {

Matrix4 At(float x, float z = 0) { return glm::translate(Matrix4(1), Vector3(x, 0, z)); }
const int kModelA = 1, kModelB = 2;  // stand-ins for two models: only their addresses count

TEST(ShadowCasterTrackerTest, ACasterIsStillOnlyAfterKeepingItsPoseAndMovingAgainAtOnce) {
    ShadowCasterTracker t;
    // Frames until the caster counts as still, observed each frame as given.
    auto framesToStill = [&t](const Matrix4& world, const void* model) {
        for (int frames = 1; frames < 100; ++frames) {
            t.BeginFrame();
            if (t.Observe(1, world, model)) return frames;
        }
        return -1;
    };
    const int still = int(ShadowCasterTracker::kStillFrames) + 1;  // the first sight counts as a change
    EXPECT_EQ(framesToStill(At(3), &kModelA), still);
    EXPECT_EQ(t.still().count, 1u);
    EXPECT_EQ(t.moving().count, 0u);
    // A step of a millimetre, or another model at the same place, counts as moving at once.
    EXPECT_EQ(framesToStill(At(3.001f), &kModelA), still);
    EXPECT_EQ(framesToStill(At(3.001f), &kModelB), still);
    t.BeginFrame();
    EXPECT_FALSE(t.Observe(1, At(3), &kModelB));
    EXPECT_EQ(t.moving().count, 1u);
    EXPECT_EQ(t.still().count, 0u);
}

TEST(ShadowCasterTrackerTest, DigestsFollowTheSetNotTheOrder) {
    auto settle = [](ShadowCasterTracker& t, const std::vector<std::pair<uint64_t, float>>& casters) {
        for (uint32_t i = 0; i <= ShadowCasterTracker::kStillFrames; ++i) {
            t.BeginFrame();
            for (auto [key, x] : casters) t.Observe(key, At(x), &kModelA);
        }
        return t.still();
    };
    ShadowCasterTracker a, b, c, d;
    const CasterDigest base = settle(a, {{1, 0}, {2, 5}, {3, 9}});
    EXPECT_EQ(base.count, 3u);
    EXPECT_EQ(settle(b, {{3, 9}, {1, 0}, {2, 5}}), base) << "same set, other order";
    EXPECT_NE(settle(c, {{1, 0}, {2, 5}}), base) << "one gone";
    EXPECT_NE(settle(d, {{1, 0}, {2, 5}, {3, 9.5f}}), base) << "one elsewhere";
    ShadowCasterTracker e;
    EXPECT_NE(settle(e, {{1, 0}, {2, 9}, {3, 5}}), base) << "two swapped places";
}

TEST(ShadowCasterTrackerTest, SweepForgetsCastersNoLongerSeen) {
    ShadowCasterTracker t;
    t.BeginFrame();
    t.Observe(1, At(0), &kModelA);
    t.Observe(2, At(1), &kModelA);
    for (int i = 0; i < 10; ++i) {
        t.BeginFrame();
        t.Observe(1, At(0), &kModelA);
    }
    t.Sweep(5);
    EXPECT_EQ(t.tracked(), 1u);
    // Coming back it starts over as a mover.
    t.BeginFrame();
    EXPECT_FALSE(t.Observe(2, At(1), &kModelA));
}

// Texel coordinates of a world point in a 2048-texel map.
Vector2 Texel(const Matrix4& vp, const Vector3& p) {
    const Vector4 c = vp * Vector4(p, 1);
    return (Vector2(c) / c.w * 0.5f + 0.5f) * 2048.f;
}

TEST(ShadowLightViewProjTest, TheMapMovesInWholeStepsAndKeepsItsFocusInside) {
    const float radius = 45, step = radius * 2 / 2048 * 128;
    const Vector3 sun = glm::normalize(Vector3(0.3f, 0.8f, -0.5f));
    const Matrix4 base = ShadowLightViewProj({10, 0, 20}, sun, radius, step);
    EXPECT_EQ(MatrixDigest(ShadowLightViewProj({10.4f, 0.2f, 19.7f}, sun, radius, step)), MatrixDigest(base))
        << "a small move keeps the map";
    const Vector3 probe{-7, 2, 31};
    for (Vector3 focus : {Vector3{16, 0, 20}, Vector3{10, 0, 40}, Vector3{-30, 3, 5}}) {
        const Matrix4 moved = ShadowLightViewProj(focus, sun, radius, step);
        EXPECT_NE(MatrixDigest(moved), MatrixDigest(base));
        // A point of the world lands a whole number of steps (128 texels) from where it was.
        const Vector2 shift = (Texel(moved, probe) - Texel(base, probe)) / 128.f;
        EXPECT_NEAR(shift.x, std::round(shift.x), 1e-2f);
        EXPECT_NEAR(shift.y, std::round(shift.y), 1e-2f);
        // The focus stays well inside: the snapping moves it by half a step at most per axis.
        const Vector4 c = moved * Vector4(focus, 1);
        EXPECT_LT(std::abs(c.x / c.w), 0.1f);
        EXPECT_LT(std::abs(c.y / c.w), 0.1f);
        EXPECT_GT(c.z / c.w, -1.f);
        EXPECT_LT(c.z / c.w, 1.f);
    }
    // Straight overhead the light still gets a sound frame.
    const Matrix4 noon = ShadowLightViewProj({0, 0, 0}, {0, 1, 0}, radius, step);
    const Vector4 c = noon * Vector4(0, 0, 0, 1);
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.z));
}

}  // namespace
