#pragma once
// Seedable random numbers, the same sequence for the same seed on every platform and compiler:
// an own xoshiro128** generator, and every draw built from its 32-bit outputs with integer maths
// or single correctly rounded IEEE operations (no std distributions, no contractible expressions).
// One shared stream for the whole game; main thread only.

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    /// Restarts the stream from `seed`; equal seeds give equal sequences. The stream starts as if
    /// seeded with 0 until this is called.
    static void InitState(int seed);

    /// Integer in [min, max), every value equally likely; `min` when max <= min.
    static int Range(int min, int max);
    /// Float between `min` and `max`, both included (either order).
    static float Range(float min, float max);
    /// Float in [0, 1], both ends included, in steps of 1 / (2^24 - 1).
    static float value();
    /// Point uniformly distributed in the ball of radius 1 (boundary included).
    static Vector3 insideUnitSphere();
    /// Point uniformly distributed in the disc of radius 1 (boundary included).
    static Vector2 insideUnitCircle();

    /// The raw generator state, for saving and restoring a stream exactly.
    struct State {
        std::uint32_t s[4];
        bool operator==(const State&) const = default;
    };
    static State state();
    /// Restores a state from state(); an all-zero state (which would stick at zero) is refused and
    /// reseeds with 0.
    static void SetState(const State& state);
};

}  // namespace engine
