// The sniper win: the quota of each level, the 4 s between the decision and LevelWin, kills
// past the quota, a defeat before or during the wait, and level numbers outside 1-5.

#include "SniperFixture.h"
#include "game/sniper/SniperLevelCompletion.h"

namespace sniper_test {
namespace {

// Each test saves a level number, creates the completion component, and then plays the kills by
// writing GameManager's Enemy count directly. The outcome is read in two stages: the win flag and
// the player's invincibility show the decision, while a popup and the saved level number show
// LevelWin 4 s later.
class LevelCompletionTest : public SniperTest {
protected:
    // Both level numbers are stored before the component exists, so it cannot start with the
    // previous round's level.
    void Build(int level) {
        triad::ProgressPrefs::SetSniperLevelNumber(level);
        triad::ProgressPrefs::SetSniperCurrentLevelNumber(level);
        SceneObject::Create("Completion")->Add<triad::SniperLevelCompletion>();
    }
    bool CompletePopup() const { return popups[std::size_t(triad::GamePlayScript::kCompletePopup)]->ownActive(); }
    bool LastCompletePopup() const {
        return popups[std::size_t(triad::GamePlayScript::kLastLevelCompletePopup)]->ownActive();
    }
    // Either popup counts, so a caller need not know which one its level shows.
    bool Won() const { return CompletePopup() || LastCompletePopup(); }
    engine::Log::Capture quiet;  // the fixture's gameplay controller has no music objects
};

TEST_F(LevelCompletionTest, EachLevelWinsAtItsQuotaAndNotOneKillBefore) {
    const int quota[] = {4, 7, 7, 9, 8};
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(testing::Message() << "sniper level " << level);
        // The test framework calls SetUp once per test, not once per loop round, so each level
        // gets its fresh scene and clock by hand. The pairs stay balanced with the framework's own
        // calls.
        TearDown();
        SetUp();
        Build(level);
        GameManager& gm = GameManager::Instance();
        gm.Enemy = quota[level - 1] - 1;
        // Longer than the 4 s wait, so a win decided one kill early would already show its popup.
        RunTo(6);
        EXPECT_FALSE(gm.win);
        EXPECT_FALSE(Won());
        gm.Enemy = quota[level - 1];
        RunTo(6.05);
        EXPECT_TRUE(gm.win);
        EXPECT_TRUE(playerHealth->invincible);
        EXPECT_TRUE(zeroAlpha->ownActive());
        RunTo(10.1);
        EXPECT_TRUE(Won());
        // Level 5 is the last, so winning it leaves the number at 5 instead of unlocking a sixth.
        EXPECT_EQ(triad::ProgressPrefs::GetSniperLevelNumber(), level == 5 ? 5 : level + 1);
    }
}

TEST_F(LevelCompletionTest, LevelTwoTheSeventhKillWinsFourSecondsLaterAndLaterKillsChangeNothing) {
    Build(2);
    GameManager& gm = GameManager::Instance();
    gm.Enemy = 6;
    RunTo(1);
    EXPECT_FALSE(gm.win) << "the sixth kill does nothing";
    gm.Enemy = 7;  // decided in the frame after 1 s
    RunTo(1.05);
    EXPECT_TRUE(gm.win);
    EXPECT_TRUE(playerHealth->invincible);
    playerHealth->invincible = false;  // so a second decision would show
    gm.Enemy = 8;
    RunTo(3);
    gm.Enemy = 12;
    // Decided just after 1 s, LevelWin falls due just after 5 s, between the checks at 4.95 and
    // 5.1.
    RunTo(4.95);
    EXPECT_FALSE(Won()) << "LevelWin waits 4 s of game time";
    RunTo(5.1);
    EXPECT_TRUE(CompletePopup());
    // More than 4 s after the last kill count was set at 3 s, so a second LevelWin would have
    // arrived by now.
    RunTo(12);
    EXPECT_FALSE(playerHealth->invincible) << "one decision only";
    EXPECT_EQ(gm.CountForRateUs, 1) << "one LevelWin only";
    EXPECT_EQ(triad::ProgressPrefs::GetSniperLevelNumber(), 3);
}

TEST_F(LevelCompletionTest, ADefeatBlocksTheWinBeforeAndDuringTheWait) {
    struct Case {
        const char* what;
        double defeatAt;  // < 0: before the quota is reached
    } cases[] = {{"defeat first", -1}, {"defeat during the 4 s", 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Build(2);
        GameManager& gm = GameManager::Instance();
        if (c.defeatAt < 0) gm.gameover = true;
        gm.Enemy = 7;
        if (c.defeatAt > 0) {
            // The quota is met from the start, so the win is decided at once and LevelWin is due
            // at about 4 s. The defeat at 2.5 s falls inside that wait.
            RunTo(c.defeatAt);
            EXPECT_TRUE(gm.win);
            gm.gameover = true;
        }
        RunTo(8);
        EXPECT_FALSE(Won());
        EXPECT_EQ(triad::ProgressPrefs::GetSniperLevelNumber(), 2) << "nothing unlocked";
        // The win flag alone does not mean the level was won: after a defeat during the wait it
        // stays true, yet no popup comes and nothing is unlocked.
        EXPECT_EQ(gm.win, c.defeatAt > 0) << "a decided win stays decided";
    }
}

TEST_F(LevelCompletionTest, ALevelNumberOutsideOneToFiveNeverWins) {
    for (int level : {0, -1, 6, 99}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        TearDown();
        SetUp();
        Build(level);
        // Far above the highest quota of 9, so only the level number can be holding the win back.
        GameManager::Instance().Enemy = 100;
        RunTo(6);
        EXPECT_FALSE(GameManager::Instance().win);
        EXPECT_FALSE(playerHealth->invincible);
    }
}

}  // namespace
}  // namespace sniper_test
