// The analytics facade: the game's event vocabulary reaches the SDK exactly as written, value
// formatting, the level progression pairs and the ad events.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "game/ads/Analytics.h"
#include "packages/analytics/AnalyticsSdk.h"

namespace {

using analytics::Sdk;
using nlohmann::json;
using triad::Analytics;
namespace fs = std::filesystem;

// A fresh data folder and SDK, and the design, progression and ad events sent, without stamps.
class AnalyticsFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template is a writable string, and afterwards
        // the same string holds the real folder name.
        std::string tmpl = (fs::temp_directory_path() / "triad-ads-analytics-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        engine::App::SetDataFolder(dir);
        sink_ = engine::EventLog::AddSink([this](const json& e) {
            std::string kind = e["kind"];
            // Session events are dropped here, which is why tests can call initialize and still
            // expect an exact count in sent.
            if (kind != "design" && kind != "progression" && kind != "ad") return;
            json f = e;
            // The frame and time stamps differ from run to run, and the tests compare whole JSON
            // objects, so both must go before the event is stored.
            f.erase("frame");
            f.erase("t");
            sent.push_back(f);
        });
    }
    void TearDown() override {
        // The sink's lambda holds this, so it must be removed before the fixture is destroyed.
        engine::EventLog::RemoveSink(sink_);
        fs::remove_all(dir);
    }
    // The complete event expected once the stamps are gone. Comparing against it fails on an extra
    // field as well as on a wrong id.
    static json Design(const std::string& id) { return {{"kind", "design"}, {"id", id}}; }

    fs::path dir;
    std::vector<json> sent;
    engine::Log::Capture cap;

private:
    int sink_ = 0;
};

// Every design event the game sends, as the screens call it, and the id that must arrive.
TEST_F(AnalyticsFacadeTest, EveryGameEventArrivesWithItsExactId) {
    // The category appears both as "GamePlay" and as "Gameplay". The ids must keep each spelling
    // as it is, so evening out the case would break the match.
    struct Row {
        const char* category;
        const char* name;
        const char* id;
    } rows[] = {
        {"MainMenu", "PlayButtonClicked", "MainMenu:PlayButtonClicked:1"},
        {"MainMenu", "RateUs", "MainMenu:RateUs:1"},
        {"MainMenu", "QuitGame", "MainMenu:QuitGame:1"},
        {"ModeSelection", "ModeSelected 1", "ModeSelection:ModeSelected 1:1"},
        {"ModeSelection", "ModeSelected 2", "ModeSelection:ModeSelected 2:1"},
        {"ModeSelection", "ModeSelected 3", "ModeSelection:ModeSelected 3:1"},
        {"ModeSelection", "QuitGame", "ModeSelection:QuitGame:1"},
        {"LevelSelection", "SniperModeLevelSelected", "LevelSelection:SniperModeLevelSelected:1"},
        {"LevelSelection", "InfantoryModeLevelSelected", "LevelSelection:InfantoryModeLevelSelected:1"},
        {"LevelSelection", "TankModeLevelSelected", "LevelSelection:TankModeLevelSelected:1"},
        {"LevelSelection", "QuitGame", "LevelSelection:QuitGame:1"},
        {"GamePlay", "Pause", "GamePlay:Pause:1"},
        {"GamePlay", "Resume", "GamePlay:Resume:1"},
        {"Gameplay", "RateUs", "Gameplay:RateUs:1"},
        {"GamePlay", "RewardFailed", "GamePlay:RewardFailed:1"},
        {"GamePlay", "RewardGiven", "GamePlay:RewardGiven:1"},
        {"GamePlay", "MovedToMainMenuFromGameplay", "GamePlay:MovedToMainMenuFromGameplay:1"},
        {"Gameplay", "QuitGame", "Gameplay:QuitGame:1"},
    };
    Analytics::initialize(1);
    for (const Row& r : rows) Analytics::LogEvent(r.category, r.name, 1);
    ASSERT_EQ(sent.size(), std::size(rows));
    // Compared by index, so the events must also arrive in the order they were logged.
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], Design(rows[i].id)) << rows[i].id;
    EXPECT_TRUE(cap.errors.empty()) << "the SDK accepted every id";
}

TEST_F(AnalyticsFacadeTest, TheValueIsWrittenInItsShortestDecimalForm) {
    struct Row {
        float value;
        // 0.1f has no exact binary form and widens to roughly 0.10000000149 as a double, yet the
        // id must read 0.1. Whole numbers lose their decimal point, so 12 gives "A:b:12".
        const char* id;
    } rows[] = {{1, "A:b:1"}, {0, "A:b:0"}, {12, "A:b:12"}, {2.5f, "A:b:2.5"}, {0.1f, "A:b:0.1"}, {-3, "A:b:-3"}};
    for (const Row& r : rows) Analytics::LogEvent("A", "b", r.value);
    ASSERT_EQ(sent.size(), std::size(rows));
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], Design(rows[i].id));
}

TEST_F(AnalyticsFacadeTest, LevelEventsSendTheProgressionThenTheDesignEvent) {
    struct Row {
        // A plain function pointer lets one loop drive all three level calls, which share the
        // signature void(int).
        void (*send)(int);
        int level;
        const char* status;
        const char* id;
    } rows[] = {
        {Analytics::LogLevelStart, 3, "start", "LevelStart:levelNumber:3"},
        {Analytics::LogLevelComplete, 5, "complete", "LevelComplete:levelNumber:5"},
        {Analytics::LogLevelFail, 1, "fail", "LevelFail:levelNumber:1"},
    };
    for (const Row& r : rows) {
        // Emptied for each row so that index 0 is this row's progression event and index 1 its
        // design event.
        sent.clear();
        r.send(r.level);
        ASSERT_EQ(sent.size(), 2u) << r.id;
        // The level number travels as the score, while p1 and p2 stay the same for every level.
        // LogLevelStart(3) gives score 3 here and "LevelStart:levelNumber:3" in the design event.
        EXPECT_EQ(sent[0], (json{{"kind", "progression"},
                                 {"status", r.status},
                                 {"p1", "GamePlay"},
                                 {"p2", "Level"},
                                 {"score", r.level}}));
        EXPECT_EQ(sent[1], Design(r.id));
    }
}

TEST_F(AnalyticsFacadeTest, ScreenAndRewardedVideoEventsAndTheSessionEnd) {
    Analytics::initialize(7);
    Analytics::LogScreen("MainMenu");
    Analytics::rewardedVideoFailed("GamePlay", 2);
    Analytics::rewardGivenToUser("GamePlay", 14);
    // Ends the session, which the last check confirms by finding the SDK no longer initialised.
    Analytics::GameOver();
    std::vector<json> expect = {
        Design("screenName:MainMenu"),
        {{"kind", "ad"},
         {"action", "failed_show"},
         {"type", "rewarded_video"},
         {"network", "GamePlay"},
         {"placement", "2"}},
        {{"kind", "ad"},
         {"action", "reward_received"},
         {"type", "rewarded_video"},
         {"network", "GamePlay"},
         {"placement", "14"}},
    };
    // The numeric second argument arrives as text in placement, so 2 becomes "2", and the first
    // argument becomes the network.
    EXPECT_EQ(sent, expect);
    auto recent = Sdk::RecentEvents();
    // Session start, one screen event, two ad events and session end make five. The fixture's own
    // list has three because its sink leaves out the session events.
    ASSERT_EQ(recent.size(), 5u);
    EXPECT_EQ(recent.front()["category"], "session_start");
    EXPECT_EQ(recent.back()["category"], "session_end");
    EXPECT_FALSE(Sdk::IsInitialized());
}

}  // namespace
