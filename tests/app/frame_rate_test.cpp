// The window's pace: the game's target rate and the player's cap, the lower of those set.

#include <gtest/gtest.h>

#include "app/Windowed.h"
#include "engine/core/App.h"
#include "engine/core/Options.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"

namespace {

TEST(FrameRateLimit, TheLowerOfTheGamesTargetAndThePlayersCap) {
    struct Case {
        int target;       // the game's (-1: the display's)
        const char* cap;  // the player's
        int expected;     // 0: no limit
    } cases[] = {
        {-1, "unlimited", 0}, {-1, "30", 30}, {60, "unlimited", 60}, {60, "30", 30}, {60, "120", 60}, {90, "60", 60},
    };
    engine::PrefsStore::Clear();
    engine::Runtime rt;
    engine::OptionDef cap;
    cap.path = "display.frameRateCap";
    cap.kind = engine::OptionKind::Choice;
    cap.choices = {"30", "60", "120", "unlimited"};
    cap.defaultValue = 3;
    engine::Options::Define(cap);
    for (const Case& c : cases) {
        engine::App::frameRateTarget = c.target;
        ASSERT_TRUE(engine::Options::SetChoice("display.frameRateCap", c.cap));
        EXPECT_EQ(triad::FrameRateLimit(), c.expected) << c.target << " " << c.cap;
    }
    engine::App::frameRateTarget = -1;
    engine::PrefsStore::Clear();
}

}  // namespace
