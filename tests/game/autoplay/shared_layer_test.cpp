// The bot's shared layer: the movement stick relative to the view, angle wrapping, the human
// hand's fire discipline, and the command-line words for modes, levels and skills.

#include <gtest/gtest.h>

#include "game/autoplay/common/Aim.h"
#include "game/autoplay/common/Driver.h"
#include "game/autoplay/common/Skill.h"
#include "game/autoplay/common/Steering.h"

namespace {

using autoplay::Aim;
using autoplay::Steering;
using engine::Vector3;

TEST(AutoplaySteering, StickIsRelativeToTheView) {
    struct Case {
        Vector3 dir;
        float viewYaw;
        float x, y;
    } cases[] = {
        {{0, 0, 1}, 0, 0, 1},     // ahead, view north
        {{1, 0, 0}, 0, 1, 0},     // east is right when facing north
        {{1, 0, 0}, 90, 0, 1},    // facing east, east is ahead
        {{0, 0, 1}, 90, -1, 0},   // facing east, north is left
        {{0, 0, -1}, 180, 0, 1},  // facing south
        {{-1, 0, 0}, -90, 0, 1},  // facing west
        {{0, 5, 0}, 0, 0, 0},     // straight up: no push
    };
    for (const Case& c : cases) {
        engine::Vector2 s = Steering::StickFor(c.dir, c.viewYaw);
        EXPECT_NEAR(s.x, c.x, 1e-4f) << "yaw " << c.viewYaw;
        EXPECT_NEAR(s.y, c.y, 1e-4f) << "yaw " << c.viewYaw;
    }
}

TEST(AutoplayAim, AnglesWrapTheShortWayRound) {
    EXPECT_FLOAT_EQ(Aim::Delta(10, 350), 20);
    EXPECT_FLOAT_EQ(Aim::Delta(350, 10), -20);
    EXPECT_FLOAT_EQ(Aim::Delta(-170, 170), 20);
    EXPECT_FLOAT_EQ(Aim::Delta(90, 90), 0);
    EXPECT_NEAR(Aim::YawTo({0, 0, 0}, {1, 0, 0}), 90, 1e-4f);
    EXPECT_NEAR(Aim::YawTo({0, 0, 0}, {0, 0, -1}), 180, 1e-4f);
    EXPECT_NEAR(Aim::ElevationTo({0, 0, 0}, {0, 1, 1}), 45, 1e-4f);
}

TEST(AutoplayAim, AHumanHandFiresOnlyAfterTheCrosshairRestedOnTheTarget) {
    // The human limits: the trigger a reaction time after the crosshair came onto the target,
    // and the wait starts again whenever it slips off. The machine fires at once.
    Aim human("Camera X", "Camera Y", autoplay::Limited({}, true));
    const float wait = autoplay::HumanLimits::kConfirm;
    EXPECT_FALSE(human.Confirmed(true, 10.f));
    EXPECT_FALSE(human.Confirmed(true, 10.f + wait * 0.8f));
    EXPECT_TRUE(human.Confirmed(true, 10.f + wait));
    EXPECT_FALSE(human.Confirmed(false, 10.5f)) << "slipped off";
    EXPECT_FALSE(human.Confirmed(true, 10.6f));
    EXPECT_TRUE(human.Confirmed(true, 10.6f + wait));
    Aim machine("Camera X", "Camera Y", autoplay::Limited({}, false));
    EXPECT_TRUE(machine.Confirmed(true, 3.f));
    EXPECT_GE(human.profile().reaction, autoplay::HumanLimits::kReaction);
    EXPECT_LE(human.profile().turnRate, autoplay::HumanLimits::kTurnRate);
}

TEST(AutoplayOptions, ModesAndLevels) {
    std::vector<int> v;
    EXPECT_TRUE(autoplay::ParseModes("all", v));
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(autoplay::ParseLevels("4", v));
    EXPECT_EQ(v, (std::vector<int>{4}));
    for (const char* bad : {"0", "4", "", "12", "any"}) EXPECT_FALSE(autoplay::ParseModes(bad, v)) << bad;
    for (const char* bad : {"0", "6", "", "15", "1 "}) EXPECT_FALSE(autoplay::ParseLevels(bad, v)) << bad;
    autoplay::Skill skill = autoplay::Skill::Machine;
    EXPECT_TRUE(autoplay::ParseSkill("human", skill));
    EXPECT_EQ(skill, autoplay::Skill::Human);
    for (const char* bad : {"", "Human", "pro"}) EXPECT_FALSE(autoplay::ParseSkill(bad, skill)) << bad;
}

}  // namespace
