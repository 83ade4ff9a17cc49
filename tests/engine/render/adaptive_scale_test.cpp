// The 3D view's adaptive resolution: frames whose cost follows the pixels (plus a part that does
// not: the UI, the present) are brought under budget within a second or two and held there
// without swinging, never below the floor or above the player's scale, back up with headroom,
// and a step up that fails is tried less often.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/AdaptiveScale.h"

using engine::AdaptiveScale;

namespace {

constexpr double kBudget = 1.0 / 60;

/// A frame's cost: `fixed` seconds whatever the scale, `full` more at full scale, by the pixels.
struct Cost {
    double fixed, full;
    double operator()(float scale) const { return fixed + full * scale * scale; }
};

/// Plays `seconds` of frames priced by `cost`; the mean frame time and the scale changes seen.
struct Played {
    double mean = 0;
    int changes = 0;
};
Played Play(AdaptiveScale& a, const Cost& cost, double seconds, float highest = 1) {
    Played r;
    int frames = 0;
    double total = 0;
    for (float last = a.scale; total < seconds; ++frames) {
        const double t = cost(a.scale);
        total += t;
        a.Frame(t, kBudget, highest);
        if (a.scale != last) ++r.changes;
        last = a.scale;
    }
    r.mean = total / frames;
    return r;
}

TEST(AdaptiveScale, BringsFramesUnderBudgetQuicklyAndHoldsThem) {
    struct Case {
        const char* what;
        Cost cost;
    };
    const Case cases[] = {
        {"a little over at full scale", {0.002, 0.018}},
        {"twice the budget, a third of it fixed", {0.006, 0.028}},
        {"three times, mostly pixels", {0.002, 0.048}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdaptiveScale a;
        Play(a, c.cost, 2);
        EXPECT_LT(c.cost(a.scale), kBudget) << "under budget after two seconds";
        const Played steady = Play(a, c.cost, 20);
        EXPECT_LT(steady.mean, kBudget);
        EXPECT_LE(steady.changes, 2) << "no swinging up and down";
        // Not needlessly blurred: a step up of ten points would not fit.
        EXPECT_GT(c.cost(a.scale + 0.1f), kBudget * a.aim) << "scale " << a.scale;
    }
}

TEST(AdaptiveScale, StopsAtItsFloorAndComesBackWithHeadroom) {
    AdaptiveScale a;
    Play(a, {0.02, 0.03}, 5);
    EXPECT_FLOAT_EQ(a.scale, a.lowest) << "what cannot fit stops at the floor";
    Play(a, {0.002, 0.008}, 5);
    EXPECT_FLOAT_EQ(a.scale, 1) << "a lighter load gets full resolution back";
}

TEST(AdaptiveScale, KeepsToThePlayersScaleAndIgnoresBadTimes) {
    AdaptiveScale a;
    Play(a, {0.002, 0.004}, 5, 0.7f);
    EXPECT_FLOAT_EQ(a.scale, 0.7f) << "the player's scale is the ceiling";
    for (double bad : {0.0, -1.0, std::nan("")}) a.Frame(bad, kBudget, 0.7f);
    EXPECT_FLOAT_EQ(a.scale, 0.7f);
    a.Frame(kBudget, 0, 0.7f);
    EXPECT_FLOAT_EQ(a.scale, 0.7f) << "no budget, no change";
}

TEST(AdaptiveScale, OnBudgetItProbesUpwardAndBacksOffWhenTheProbeFails) {
    // A vsynced display: every frame that fits reads as the whole budget, so no headroom shows
    // and only a probe finds out; above 0.85 the frames run over.
    AdaptiveScale a;
    a.paced = true;
    a.scale = 0.8f;
    int ups = 0;
    float last = a.scale;
    for (double t = 0; t < 40; t += kBudget) {
        a.Frame(a.scale > 0.85f ? kBudget * 1.3 : kBudget, kBudget, 1);
        if (a.scale > last) ++ups;
        last = a.scale;
    }
    EXPECT_LE(a.scale, 0.85f) << "back where it fits";
    EXPECT_GE(a.scale, 0.7f) << "not far below it";
    EXPECT_GE(ups, 2) << "it keeps trying";
    EXPECT_LE(ups, 6) << "each failed try doubles the wait (4, 8, 16 s...)";
}

}  // namespace
