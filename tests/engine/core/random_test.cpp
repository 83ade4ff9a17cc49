#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

namespace {

using engine::Random;

// A state whose next output is `output`: xoshiro128** returns rotl(s1 * 5, 7) * 9, so s1 follows
// from the output through the inverses of 9 and 5 modulo 2^32.
Random::State StateGiving(std::uint32_t output) {
    const std::uint32_t inv9 = 954437177u, inv5 = 3435973837u;
    std::uint32_t rotated = output * inv9;
    std::uint32_t s1 = ((rotated >> 7) | (rotated << 25)) * inv5;
    return {{1u, s1, 3u, 4u}};
}

TEST(Random, SameSeedSameSequenceAcrossEveryDraw) {
    auto draw = [](int seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(float(Random::Range(-100, 100)));
            out.push_back(Random::Range(-2.5f, 7.0f));
            out.push_back(Random::value());
            engine::Vector3 s = Random::insideUnitSphere();
            engine::Vector2 c = Random::insideUnitCircle();
            out.insert(out.end(), {s.x, s.y, s.z, c.x, c.y});
        }
        return out;
    };
    EXPECT_EQ(draw(99), draw(99));
    EXPECT_NE(draw(99), draw(100));
    EXPECT_NE(draw(0), draw(-1));
}

// Pinned against an independent implementation: a change of generator, seeding or range reduction
// would silently change every seeded run and replay.
TEST(Random, GoldenSequences) {
    Random::InitState(12345);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i) ints.push_back(Random::Range(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{53, 58, 47, 94, 29, 11, 33, 80}));

    Random::InitState(-7);
    ints.clear();
    for (int i = 0; i < 6; ++i) ints.push_back(Random::Range(-1000, 1000));
    EXPECT_EQ(ints, (std::vector<int>{290, -728, -669, 69, 223, 949}));

    Random::InitState(2024);
    EXPECT_EQ(Random::value(), 0.12948979437351227f);
    EXPECT_EQ(Random::value(), 0.3196282684803009f);
    EXPECT_EQ(Random::value(), 0.7847239971160889f);
}

TEST(Random, IntegerRangesStayInsideAndCoverEveryValue) {
    struct Case {
        int min, max;
        int lo, hi;  // inclusive bounds the results must keep to
        bool coverAll;
    };
    const Case cases[] = {
        {0, 10, 0, 9, true},
        {-5, 5, -5, 4, true},
        {3, 4, 3, 3, true},
        {5, 5, 5, 5, true},  // empty range: min
        {7, 3, 7, 7, true},  // reversed: min
        {0, 0, 0, 0, true},
        {-3, -8, -3, -3, true},
        {INT_MAX - 2, INT_MAX, INT_MAX - 2, INT_MAX - 1, true},
        {INT_MIN, INT_MIN + 3, INT_MIN, INT_MIN + 2, true},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1, false},  // span 2^32 - 1: no overflow
    };
    Random::InitState(7);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.lo) << c.min << ".." << c.max;
            ASSERT_LE(v, c.hi) << c.min << ".." << c.max;
            seen.insert(v);
        }
        if (c.coverAll) {
            EXPECT_EQ(seen.size(), std::size_t(c.hi - c.lo + 1)) << c.min << ".." << c.max;
        }
    }
}

TEST(Random, IntegerRangeIsUniform) {
    Random::InitState(3);
    int counts[10] = {};
    for (int i = 0; i < 20000; ++i) ++counts[Random::Range(0, 10)];
    for (int n : counts) EXPECT_NEAR(n, 2000, 200);

    // A span of 3 * 2^30 shows the bias of a plain modulo: the lowest third would get half the draws.
    int low = 0;
    for (int i = 0; i < 30000; ++i) low += Random::Range(INT_MIN, 1 << 30) < INT_MIN + (1 << 30) ? 1 : 0;
    EXPECT_NEAR(low / 30000.0, 1.0 / 3.0, 0.02);
}

TEST(Random, FloatRangesIncludeBothEnds) {
    struct Case {
        float min, max, lo, hi;
    };
    const Case cases[] = {
        {0, 1, 0, 1},
        {-2, 3, -2, 3},
        {5, 5, 5, 5},
        {3, -1, -1, 3},
        {1e-7f, 2e-7f, 1e-7f, 2e-7f},
        {-1e9f, 1e9f, -1e9f, 1e9f},
    };
    Random::InitState(11);
    for (const Case& c : cases)
        for (int i = 0; i < 2000; ++i) {
            float v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.lo) << c.min << ".." << c.max;
            ASSERT_LE(v, c.hi) << c.min << ".." << c.max;
        }

    // The extreme outputs of the generator land exactly on the ends.
    Random::SetState(StateGiving(0xFFFFFFFFu));
    EXPECT_EQ(Random::value(), 1.0f);
    Random::SetState(StateGiving(0xFFFFFFFFu));
    EXPECT_EQ(Random::Range(2.0f, 3.0f), 3.0f);
    Random::SetState(StateGiving(0xFFFFFFFFu));
    EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.7f);
    Random::SetState(StateGiving(0x000000FFu));
    EXPECT_EQ(Random::value(), 0.0f);
    Random::SetState(StateGiving(0x000000FFu));
    EXPECT_EQ(Random::Range(-4.0f, 9.0f), -4.0f);
}

TEST(Random, ZeroStateIsRefused) {
    Random::SetState({{0, 0, 0, 0}});
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) seen.insert(Random::Range(0, 1000));
    EXPECT_GT(seen.size(), 50u);
}

TEST(Random, PointsAreUniformInsideTheUnitShapes) {
    Random::InitState(5);
    const int n = 40000;
    int innerCircle = 0, innerSphere = 0;
    engine::Vector3 sum{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        engine::Vector2 c = Random::insideUnitCircle();
        engine::Vector3 s = Random::insideUnitSphere();
        ASSERT_LE(double(c.x) * c.x + double(c.y) * c.y, 1.0);
        ASSERT_LE(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z, 1.0);
        innerCircle += glm::length(c) < 0.5f;
        innerSphere += glm::length(s) < 0.5f;
        sum += s;
    }
    // Uniform by area and volume: a quarter of the disc and an eighth of the ball lie within r 0.5
    // (a point picked by direction and uniform radius would put half there).
    EXPECT_NEAR(innerCircle / double(n), 0.25, 0.01);
    EXPECT_NEAR(innerSphere / double(n), 0.125, 0.01);
    EXPECT_NEAR(sum.x / n, 0, 0.02);
    EXPECT_NEAR(sum.y / n, 0, 0.02);
    EXPECT_NEAR(sum.z / n, 0, 0.02);
}

}  // namespace
