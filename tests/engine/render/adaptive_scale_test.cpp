// The 3D view's adaptive resolution: down when frames run over budget, never below its floor
// or above the player's scale, up again with headroom, and a step up that fails tried less often.

#include <gtest/gtest.h>

#include "engine/render/AdaptiveScale.h"

using engine::AdaptiveScale;

namespace {

constexpr double kBudget = 1.0 / 60;

/// Feeds `seconds` of frames that each took `frame` seconds.
void Feed(AdaptiveScale& a, double frame, double seconds, float highest = 1) {
    for (double t = 0; t < seconds; t += frame) a.Frame(frame, kBudget, highest);
}

TEST(AdaptiveScale, StepsDownOverBudgetToItsFloorAndBackUpWithHeadroom) {
    AdaptiveScale a;
    Feed(a, kBudget * 0.9, 3);
    EXPECT_FLOAT_EQ(a.scale, 1) << "on budget: full resolution";
    Feed(a, kBudget * 1.5, 0.4);
    EXPECT_FLOAT_EQ(a.scale, 0.9f) << "one step per settling time";
    Feed(a, kBudget * 3, 10);
    EXPECT_FLOAT_EQ(a.scale, a.lowest) << "never below the floor";
    Feed(a, kBudget * 0.5, 10);
    EXPECT_FLOAT_EQ(a.scale, 1);
}

TEST(AdaptiveScale, KeepsToThePlayersScaleAndIgnoresBadTimes) {
    AdaptiveScale a;
    Feed(a, kBudget * 0.5, 5, 0.7f);
    EXPECT_FLOAT_EQ(a.scale, 0.7f) << "the player's scale is the ceiling";
    for (double bad : {0.0, -1.0, std::nan("")}) a.Frame(bad, kBudget, 0.7f);
    EXPECT_FLOAT_EQ(a.scale, 0.7f);
    a.Frame(kBudget, 0, 0.7f);
    EXPECT_FLOAT_EQ(a.scale, 0.7f) << "no budget, no change";
}

TEST(AdaptiveScale, OnBudgetItProbesUpwardAndBacksOffWhenTheProbeFails) {
    // The frame time follows the pixels: on budget at 0.8, over it at 0.9 (a vsynced display
    // shows no headroom, so only a probe finds out).
    AdaptiveScale a;
    a.scale = 0.8f;
    int ups = 0;
    float last = a.scale;
    for (double t = 0; t < 40; t += kBudget) {
        a.Frame(a.scale > 0.85f ? kBudget * 1.3 : kBudget, kBudget, 1);
        if (a.scale > last) ++ups;
        last = a.scale;
    }
    EXPECT_FLOAT_EQ(a.scale, 0.8f) << "back where it fits";
    EXPECT_GE(ups, 2) << "it keeps trying";
    EXPECT_LE(ups, 4) << "each failed try doubles the wait (4, 8, 16 s...)";
}

}  // namespace
