#include "engine/core/Random.h"

#include <cmath>

namespace engine {

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

Random::State Seeded(u64 seed) {
    // splitmix64 spreads any seed (0 included) over the whole state; it never yields four zero words.
    Random::State st{};
    for (int i = 0; i < 4; i += 2) {
        seed += 0x9E3779B97F4A7C15ull;
        u64 z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        st.s[i] = u32(z);
        st.s[i + 1] = u32(z >> 32);
    }
    return st;
}

Random::State g_state = Seeded(0);

u32 Rotl(u32 x, int k) { return (x << k) | (x >> (32 - k)); }

// xoshiro128** (Blackman and Vigna): period 2^128 - 1, passes BigCrush, four words of state.
u32 Next() {
    u32* s = g_state.s;
    const u32 result = Rotl(s[1] * 5, 7) * 9;
    const u32 t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

// Unbiased integer in [0, span), span >= 1 (Lemire's multiply-and-reject).
u32 Below(u64 span) {
    if (span > 0xFFFFFFFFull) return Next();  // the full 32-bit range
    const u32 n = u32(span);
    u64 m = u64(Next()) * n;
    u32 low = u32(m);
    if (low < n) {
        const u32 threshold = u32(-n) % n;
        while (low < threshold) {
            m = u64(Next()) * n;
            low = u32(m);
        }
    }
    return u32(m >> 32);
}

// Integer coordinate in [-kUnit, kUnit]; kUnit is a power of two, so c / kUnit is exact in float.
constexpr std::int64_t kUnit = 1 << 23;
std::int64_t Coordinate() { return std::int64_t(Below(2 * kUnit + 1)) - kUnit; }

}  // namespace

void Random::InitState(int seed) { g_state = Seeded(u64(std::int64_t(seed))); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const u64 span = u64(std::int64_t(max) - std::int64_t(min));
    return int(std::int64_t(min) + std::int64_t(Below(span)));
}

float Random::value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches 1 exactly.
    return float(Next() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
    const double t = double(Next() >> 8) / 16777215.0;
    // Each step is one correctly rounded operation (fma is exact then rounded once), so no compiler
    // or FPU can change the result; the clamp keeps the final rounding inside the range.
    const double r = std::fma(double(max) - double(min), t, double(min));
    const float lo = min < max ? min : max, hi = min < max ? max : min;
    const float f = float(r);
    return f < lo ? lo : (f > hi ? hi : f);
}

Vector3 Random::insideUnitSphere() {
    // Rejection in integers: the test is exact, and the accepted point is uniform in the ball.
    for (;;) {
        const std::int64_t x = Coordinate(), y = Coordinate(), z = Coordinate();
        if (x * x + y * y + z * z <= kUnit * kUnit)
            return {float(x) / float(kUnit), float(y) / float(kUnit), float(z) / float(kUnit)};
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        const std::int64_t x = Coordinate(), y = Coordinate();
        if (x * x + y * y <= kUnit * kUnit) return {float(x) / float(kUnit), float(y) / float(kUnit)};
    }
}

Random::State Random::state() { return g_state; }

void Random::SetState(const State& state) {
    const bool zero = (state.s[0] | state.s[1] | state.s[2] | state.s[3]) == 0;
    g_state = zero ? Seeded(0) : state;
}

}  // namespace engine
