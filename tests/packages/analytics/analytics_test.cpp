/*
 * Drives the GameAnalytics calls and compares the three places an event can end up: lines of JSON
 * in analytics.jsonl, the engine's event stream, and the recent events kept in memory. The fixture
 * points the data path at a temporary folder and records the stream through a sink, while the
 * tests read the file back from disk. Session start and end records go to the file and to memory
 * but not to the stream, which is why the expected counts differ. Further tests cover rejected
 * events, files that cannot be written and the limit on what memory keeps.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "packages/analytics/GameAnalytics.h"

using namespace analytics;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A fresh data folder, a reset SDK and a record of the analytics stream events.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place with a unique ending, so it needs a
        // writable string, and the folder's name is known only after the call.
        std::string tmpl = (fs::temp_directory_path() / "triad-analytics-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        engine::Application::SetPersistentDataPath(dir);
        sink_ = engine::EventLog::AddSink([this](const json& e) {
            std::string kind = e["kind"];
            // Other kinds of engine events pass through the same log, so they are filtered out to
            // keep the counts exact.
            if (kind == "design" || kind == "progression" || kind == "ad") stream.push_back(e);
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is destroyed.
        engine::EventLog::RemoveSink(sink_);
        fs::remove_all(dir);
    }

    // A missing file gives no lines, while a line that is not whole JSON throws and fails the
    // test. Some tests call this with the session still open, so an event has to be on disk by the
    // time its call returns.
    std::vector<json> FileLines() const {
        std::vector<json> out;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    // The stream event without the frame loop's stamps.
    static json Fields(json e) {
        // The event came in by value, so the recorded one keeps its stamps for later checks.
        e.erase("frame");
        e.erase("t");
        return e;
    }

    fs::path dir;
    std::vector<json> stream;

private:
    int sink_ = 0;
};

TEST_F(AnalyticsTest, EventsAreWrittenAsLinesAndEmittedToTheStream) {
    engine::Runtime rt;
    GameAnalytics::Initialize();
    GameAnalytics::Initialize();  // a second call within the session changes nothing
    // Sixty frames move the clock to 1.0 s, the time expected on the events and as the session's
    // length.
    rt.RunFrames(60);
    GameAnalytics::NewDesignEvent("MainMenu:PlayButtonClicked:1");
    GameAnalytics::NewDesignEvent("ModeSelection:ModeSelected 2:1");
    GameAnalytics::NewDesignEvent("Shop:Coins", 2.5);
    GameAnalytics::NewProgressionEvent(GAProgressionStatus::Complete, "GamePlay", "Level", 5);
    GameAnalytics::NewProgressionEvent(GAProgressionStatus::Start, "World1");
    GameAnalytics::NewAdEvent(GAAdAction::RewardReceived, GAAdType::RewardedVideo, "admob", "3");
    GameAnalytics::EndSession();

    auto lines = FileLines();
    // One session start, three design, two progression and one ad event, and one session end.
    ASSERT_EQ(lines.size(), 8u);
    std::string session = GameAnalytics::RecentEvents().front()["session"];
    EXPECT_EQ(session.size(), 32u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["session"], session);
        // The count starts at 1 with the session start and has no gaps.
        EXPECT_EQ(lines[i]["seq"], i + 1);
        EXPECT_TRUE(lines[i]["ts"].is_number());
    }
    EXPECT_EQ(lines[0]["category"], "session_start");
    EXPECT_EQ(lines[0]["t"], 0.0);
    EXPECT_NEAR(lines[1]["t"].get<double>(), 1.0, 1e-9);
    EXPECT_EQ(lines[1]["id"], "MainMenu:PlayButtonClicked:1");
    // An event sent without a value has no such key at all, rather than a zero.
    EXPECT_FALSE(lines[1].contains("value"));
    EXPECT_EQ(lines[7]["category"], "session_end");
    EXPECT_NEAR(lines[7]["length"].get<double>(), 1.0, 1e-9);
    EXPECT_EQ(lines, GameAnalytics::RecentEvents());
    EXPECT_FALSE(GameAnalytics::IsInitialized());

    ASSERT_EQ(stream.size(), 6u) << "session records stay out of the stream";
    std::vector<json> expect = {
        {{"kind", "design"}, {"id", "MainMenu:PlayButtonClicked:1"}},
        {{"kind", "design"}, {"id", "ModeSelection:ModeSelected 2:1"}},
        {{"kind", "design"}, {"id", "Shop:Coins"}, {"value", 2.5}},
        {{"kind", "progression"}, {"status", "complete"}, {"p1", "GamePlay"}, {"p2", "Level"}, {"score", 5}},
        {{"kind", "progression"}, {"status", "start"}, {"p1", "World1"}},
        {{"kind", "ad"}, {"action", "reward_received"}, {"type", "rewarded_video"}, {"network", "admob"}, {"placement", "3"}},
    };
    for (std::size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(Fields(stream[i]), expect[i]) << i;
    EXPECT_NEAR(stream[0]["t"].get<double>(), 1.0, 1e-9);
}

TEST_F(AnalyticsTest, ANewSessionAfterTheEndAppendsWithItsOwnIdAndCount) {
    GameAnalytics::NewDesignEvent("A:b");  // before Initialize: starts the session itself
    EXPECT_TRUE(GameAnalytics::IsInitialized());
    std::string first = GameAnalytics::SessionId();
    GameAnalytics::EndSession();
    GameAnalytics::EndSession();  // no session: nothing
    GameAnalytics::Initialize();
    GameAnalytics::NewDesignEvent("A:c");
    std::string second = GameAnalytics::SessionId();
    EXPECT_NE(first, second);

    auto lines = FileLines();
    // Start, event and end for the first session, then start and event for the second, which is
    // still open. The second EndSession call left no line.
    ASSERT_EQ(lines.size(), 5u);
    std::vector<std::pair<std::string, int>> got;
    // Session ids differ from run to run, so they are mapped to fixed names before comparing. The
    // counter starts again at 1 in the second session.
    for (auto& l : lines) got.emplace_back(l["session"] == first ? "first" : "second", l["seq"].get<int>());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"first", 1}, {"first", 2}, {"first", 3}, {"second", 1}, {"second", 2}}));
}

TEST_F(AnalyticsTest, InvalidEventsAreDroppedWithAnError) {
    // Each row sends one bad event and names a piece of the message it must cause. Colons separate
    // the parts of an id, so "a:" has an empty second part, and 65 letters are one more than a
    // part may have.
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* says;
    } cases[] = {
        {"empty id", [] { GameAnalytics::NewDesignEvent(""); }, "part 1 is empty"},
        {"empty part", [] { GameAnalytics::NewDesignEvent("a::b"); }, "part 2 is empty"},
        {"trailing colon", [] { GameAnalytics::NewDesignEvent("a:"); }, "part 2 is empty"},
        {"six parts", [] { GameAnalytics::NewDesignEvent("a:b:c:d:e:f"); }, "more than 5 parts"},
        {"long part", [] { GameAnalytics::NewDesignEvent("a:" + std::string(65, 'x')); }, "longer than 64"},
        {"slash", [] { GameAnalytics::NewDesignEvent("a/b"); }, "character '/'"},
        {"control byte", [] { GameAnalytics::NewDesignEvent("a\nb"); }, "\\x0a"},
        {"infinite value", [] { GameAnalytics::NewDesignEvent("a", std::numeric_limits<double>::infinity()); }, "not a finite number"},
        {"undefined status", [] { GameAnalytics::NewProgressionEvent(GAProgressionStatus::Undefined, "GamePlay"); },
         "status is undefined"},
        {"empty p2", [] { GameAnalytics::NewProgressionEvent(GAProgressionStatus::Fail, "GamePlay", "", 3); }, "p2 is empty"},
        {"undefined action", [] { GameAnalytics::NewAdEvent(GAAdAction::Undefined, GAAdType::RewardedVideo, "n", "p"); },
         "action is undefined"},
        {"undefined type", [] { GameAnalytics::NewAdEvent(GAAdAction::Show, GAAdType::Undefined, "n", "p"); },
         "ad type is undefined"},
        {"empty placement", [] { GameAnalytics::NewAdEvent(GAAdAction::FailedShow, GAAdType::RewardedVideo, "n", ""); },
         "placement must have 1 to 64"},
    };
    GameAnalytics::Initialize();
    for (auto& c : cases) {
        // A new capture for each row, so the error count starts from zero.
        engine::Log::Capture cap;
        c.send();
        ASSERT_EQ(cap.errors.size(), 1u) << c.name;
        EXPECT_NE(cap.errors[0].find(c.says), std::string::npos) << c.name << ": " << cap.errors[0];
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(cap.errors[0].rfind("analytics: ", 0), 0u) << c.name;
    }
    EXPECT_TRUE(stream.empty());
    EXPECT_EQ(FileLines().size(), 1u) << "only the session start was written";
}

TEST_F(AnalyticsTest, AnUnwritableFileIsReportedOnceAndEventsStillFlow) {
    fs::path blocker = dir / "blocked";
    // A regular file stands where a folder is needed, so no file can be opened beneath it.
    std::ofstream(blocker) << "a file where the data folder should be";
    engine::Application::SetPersistentDataPath(blocker);
    engine::Log::Capture cap;
    GameAnalytics::Initialize();
    GameAnalytics::NewDesignEvent("GamePlay:Pause:1");
    GameAnalytics::NewDesignEvent("GamePlay:Resume:1");
    // Three records failed to reach the disk, the session start and two events, but the error is
    // logged once.
    ASSERT_EQ(cap.errors.size(), 1u);
    EXPECT_TRUE(cap.Contains((blocker / "analytics.jsonl").string()));
    EXPECT_EQ(stream.size(), 2u);
    EXPECT_EQ(GameAnalytics::RecentEvents().size(), 3u);

    // A writable folder again: writing resumes there.
    engine::Application::SetPersistentDataPath(dir / "later");
    // No new Initialize: the session goes on and the new path is picked up by the next event. The
    // folder did not exist before, and the first line there is this event, as the earlier ones are
    // not written again.
    GameAnalytics::NewDesignEvent("GamePlay:RewardGiven:1");
    EXPECT_EQ(cap.errors.size(), 1u);
    std::ifstream in(dir / "later" / "analytics.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(json::parse(line)["id"], "GamePlay:RewardGiven:1");
}

TEST_F(AnalyticsTest, AFifoOrFolderWhereTheFileBelongsIsRefusedWithoutBlocking) {
    // Opening a FIFO for writing waits for a reader: the game's start-up would hang on it.
    struct Case {
        const char* name;
        void (*make)(const fs::path& p);
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session and its error state are static and would carry over from the previous row;
        // without this the second row might not report its own error.
        GameAnalytics::Reset();
        stream.clear();
        fs::path data = dir / c.name;
        fs::create_directories(data);
        // The obstacle has to be in place before Initialize, which writes the first record.
        c.make(data / "analytics.jsonl");
        engine::Application::SetPersistentDataPath(data);
        engine::Log::Capture cap;
        GameAnalytics::Initialize();
        GameAnalytics::NewDesignEvent("GamePlay:Pause:1");
        ASSERT_EQ(cap.errors.size(), 1u);
        EXPECT_TRUE(cap.Contains((data / "analytics.jsonl").string()));
        EXPECT_TRUE(cap.Contains("not a regular file"));
        EXPECT_EQ(stream.size(), 1u) << "the game goes on without the file";
        // The session start and the pause event, both kept in memory although neither was written.
        EXPECT_EQ(GameAnalytics::RecentEvents().size(), 2u);
    }
}

TEST_F(AnalyticsTest, RecentEventsKeepTheLatest) {
    GameAnalytics::Initialize();
    for (int i = 0; i < 300; ++i) GameAnalytics::NewDesignEvent("Loop:" + std::to_string(i));
    auto recent = GameAnalytics::RecentEvents();
    ASSERT_EQ(recent.size(), GameAnalytics::RecentCapacity);
    EXPECT_EQ(recent.back()["id"], "Loop:299");
    // With a capacity of N the oldest kept event is number 300 - N, so a capacity of 100 would
    // leave Loop:200 to Loop:299. The session start has been pushed out as well.
    EXPECT_EQ(recent.front()["id"], "Loop:" + std::to_string(300 - GameAnalytics::RecentCapacity));
    // The limit applies to memory alone: the file has the session start and all 300 events.
    EXPECT_EQ(FileLines().size(), 301u);
}

}  // namespace
