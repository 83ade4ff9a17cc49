/*
 * Sends events through the analytics SDK and checks each place where they arrive. An accepted
 * event is numbered within its session, appended as a JSON line to analytics.jsonl in the data
 * folder and kept in a bounded list of recent events; design, progression and ad events also go to
 * the engine's event log. The tests compare these outputs with each other, and check that rejected
 * events reach none of them and that a file that can't be written doesn't stop the rest. The SDK
 * is static, so a session lasts across calls until it is ended or reset.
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

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "packages/analytics/AnalyticsSdk.h"

using namespace analytics;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A fresh data folder, a reset SDK and a record of the analytics stream events.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // `mkdtemp` replaces the six X's in place, so it needs a writable string, and `dir` may
        // only be taken from it after the call.
        std::string tmpl = (fs::temp_directory_path() / "triad-analytics-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        engine::App::SetDataFolder(dir);
        sink_ = engine::EventLog::AddSink([this](const json& e) {
            std::string kind = e["kind"];
            // Other kinds also pass through the event log; keeping only these three lets the tests
            // count exactly what the SDK sent.
            if (kind == "design" || kind == "progression" || kind == "ad") stream.push_back(e);
        });
    }
    void TearDown() override {
        // The sink captures `this`, so it has to be removed before the fixture is destroyed.
        engine::EventLog::RemoveSink(sink_);
        fs::remove_all(dir);
    }

    std::vector<json> FileLines() const {
        std::vector<json> out;
        std::ifstream in(dir / "analytics.jsonl");
        // Each line must be a complete JSON value by itself: `parse` throws on a broken one, which
        // fails the test.
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    // The stream event without the frame loop's stamps.
    static json Fields(json e) {
        // Works on a copy, so the recorded event keeps its time for separate checks.
        e.erase("frame");
        e.erase("t");
        return e;
    }

    fs::path dir;
    std::vector<json> stream;

private:
    // The handle from `AddSink`, needed to remove the same sink again.
    int sink_ = 0;
};

TEST_F(AnalyticsTest, EventsAreWrittenAsLinesAndEmittedToTheStream) {
    engine::Runtime rt;
    Sdk::Initialize();
    Sdk::Initialize();  // a second call within the session changes nothing
    // Sixty frames move the clock from 0 to 1 second, which gives the session start and the later
    // events different times.
    rt.RunFrames(60);
    Sdk::SendDesign("MainMenu:PlayButtonClicked:1");
    Sdk::SendDesign("ModeSelection:ModeSelected 2:1");
    Sdk::SendDesign("Shop:Coins", 2.5);
    Sdk::SendProgression(Stage::Complete, "GamePlay", "Level", 5);
    Sdk::SendProgression(Stage::Start, "World1");
    Sdk::SendAd(AdAction::RewardReceived, AdFormat::RewardedVideo, "sim-network", "3");
    Sdk::EndSession();

    auto lines = FileLines();
    // Six events sent, plus the session's start and end. The second `Initialize` adds no line.
    ASSERT_EQ(lines.size(), 8u);
    std::string session = Sdk::RecentEvents().front()["session"];
    EXPECT_EQ(session.size(), 32u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["session"], session);
        EXPECT_EQ(lines[i]["seq"], i + 1);
        EXPECT_TRUE(lines[i]["ts"].is_number());
    }
    EXPECT_EQ(lines[0]["category"], "session_start");
    EXPECT_EQ(lines[0]["t"], 0.0);
    // A tolerance, because the time is a sum of 60 frame steps.
    EXPECT_NEAR(lines[1]["t"].get<double>(), 1.0, 1e-9);
    EXPECT_EQ(lines[1]["id"], "MainMenu:PlayButtonClicked:1");
    // A value that wasn't given is left out of the record, not written as null or 0.
    EXPECT_FALSE(lines[1].contains("value"));
    EXPECT_EQ(lines[7]["category"], "session_end");
    EXPECT_NEAR(lines[7]["length"].get<double>(), 1.0, 1e-9);
    EXPECT_EQ(lines, Sdk::RecentEvents());
    EXPECT_FALSE(Sdk::IsInitialized());

    ASSERT_EQ(stream.size(), 6u) << "session records stay out of the stream";
    // Optional fields are simply missing when not passed: the second progression event has neither
    // `p2` nor `score`. The comparison is exact, so an extra field would fail too.
    std::vector<json> expect = {
        {{"kind", "design"}, {"id", "MainMenu:PlayButtonClicked:1"}},
        {{"kind", "design"}, {"id", "ModeSelection:ModeSelected 2:1"}},
        {{"kind", "design"}, {"id", "Shop:Coins"}, {"value", 2.5}},
        {{"kind", "progression"}, {"status", "complete"}, {"p1", "GamePlay"}, {"p2", "Level"}, {"score", 5}},
        {{"kind", "progression"}, {"status", "start"}, {"p1", "World1"}},
        {{"kind", "ad"},
         {"action", "reward_received"},
         {"type", "rewarded_video"},
         {"network", "sim-network"},
         {"placement", "3"}},
    };
    for (std::size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(Fields(stream[i]), expect[i]) << i;
    EXPECT_NEAR(stream[0]["t"].get<double>(), 1.0, 1e-9);
}

TEST_F(AnalyticsTest, ANewSessionAfterTheEndAppendsWithItsOwnIdAndCount) {
    Sdk::SendDesign("A:b");  // before Initialize: starts the session itself
    EXPECT_TRUE(Sdk::IsInitialized());
    std::string first = Sdk::SessionId();
    Sdk::EndSession();
    Sdk::EndSession();  // no session: nothing
    Sdk::Initialize();
    Sdk::SendDesign("A:c");
    std::string second = Sdk::SessionId();
    EXPECT_NE(first, second);

    auto lines = FileLines();
    // Start, event and end for the first session, then start and event for the second, which is
    // still open. The second `EndSession` wrote nothing.
    ASSERT_EQ(lines.size(), 5u);
    std::vector<std::pair<std::string, int>> got;
    // Session ids differ from run to run, so they are turned into fixed labels. The numbering
    // starts again at 1 in the second session.
    for (auto& l : lines) got.emplace_back(l["session"] == first ? "first" : "second", l["seq"].get<int>());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                       {"first", 1}, {"first", 2}, {"first", 3}, {"second", 1}, {"second", 2}}));
}

TEST_F(AnalyticsTest, InvalidEventsAreDroppedWithAnError) {
    struct Case {
        const char* name;
        std::function<void()> send;
        // A piece of the expected message. Parts are counted from 1, so the empty one in "a::b" is
        // part 2. The limits are tested just past their edge: six parts against 5, and 65
        // characters against 64.
        const char* says;
    } cases[] = {
        {"empty id", [] { Sdk::SendDesign(""); }, "part 1 is empty"},
        {"empty part", [] { Sdk::SendDesign("a::b"); }, "part 2 is empty"},
        {"trailing colon", [] { Sdk::SendDesign("a:"); }, "part 2 is empty"},
        {"six parts", [] { Sdk::SendDesign("a:b:c:d:e:f"); }, "more than 5 parts"},
        {"long part", [] { Sdk::SendDesign("a:" + std::string(65, 'x')); }, "longer than 64"},
        {"slash", [] { Sdk::SendDesign("a/b"); }, "character '/'"},
        {"control byte", [] { Sdk::SendDesign("a\nb"); }, "\\x0a"},
        {"infinite value", [] { Sdk::SendDesign("a", std::numeric_limits<double>::infinity()); },
         "not a finite number"},
        {"undefined status", [] { Sdk::SendProgression(Stage::Undefined, "GamePlay"); }, "status is undefined"},
        {"empty p2", [] { Sdk::SendProgression(Stage::Fail, "GamePlay", "", 3); }, "p2 is empty"},
        {"undefined action", [] { Sdk::SendAd(AdAction::Undefined, AdFormat::RewardedVideo, "n", "p"); },
         "action is undefined"},
        {"undefined type", [] { Sdk::SendAd(AdAction::Show, AdFormat::Undefined, "n", "p"); }, "ad type is undefined"},
        {"empty placement", [] { Sdk::SendAd(AdAction::FailedShow, AdFormat::RewardedVideo, "n", ""); },
         "placement must have 1 to 64"},
    };
    Sdk::Initialize();
    for (auto& c : cases) {
        // A new capture for each case, so exactly one error has to come from this call alone.
        engine::Log::Capture cap;
        c.send();
        ASSERT_EQ(cap.errors.size(), 1u) << c.name;
        EXPECT_NE(cap.errors[0].find(c.says), std::string::npos) << c.name << ": " << cap.errors[0];
        // `rfind` with position 0 can only match at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(cap.errors[0].rfind("analytics: ", 0), 0u) << c.name;
    }
    EXPECT_TRUE(stream.empty());
    EXPECT_EQ(FileLines().size(), 1u) << "only the session start was written";
}

TEST_F(AnalyticsTest, AnUnwritableFileIsReportedOnceAndEventsStillFlow) {
    // An ordinary file can't hold other files, so opening anything below it fails, whatever rights
    // the test runs with.
    fs::path blocker = dir / "blocked";
    std::ofstream(blocker) << "a file where the data folder should be";
    engine::App::SetDataFolder(blocker);
    engine::Log::Capture cap;
    Sdk::Initialize();
    Sdk::SendDesign("GamePlay:Pause:1");
    Sdk::SendDesign("GamePlay:Resume:1");
    // Three records fail to reach the file, the session start and two events, but the error is
    // logged once.
    ASSERT_EQ(cap.errors.size(), 1u);
    EXPECT_TRUE(cap.Contains((blocker / "analytics.jsonl").string()));
    EXPECT_EQ(stream.size(), 2u);
    // One more than the stream, because the session start is kept here as well.
    EXPECT_EQ(Sdk::RecentEvents().size(), 3u);

    // A writable folder again: writing resumes there.
    engine::App::SetDataFolder(dir / "later");
    Sdk::SendDesign("GamePlay:RewardGiven:1");
    EXPECT_EQ(cap.errors.size(), 1u);
    std::ifstream in(dir / "later" / "analytics.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The new file begins with this event: those that failed before are not written again.
    EXPECT_EQ(json::parse(line)["id"], "GamePlay:RewardGiven:1");
}

TEST_F(AnalyticsTest, AFifoOrFolderWhereTheFileBelongsIsRefusedWithoutBlocking) {
    // Opening a FIFO for writing waits for a reader: the game's start-up would hang on it.
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing. They return
        // nothing, which the fatal check in the first one requires.
        void (*make)(const fs::path& p);
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends what the previous case left behind. With its session still running, `Initialize`
        // would change nothing and this case would see no error of its own.
        Sdk::Reset();
        stream.clear();
        fs::path data = dir / c.name;
        fs::create_directories(data);
        // The obstacle is in place before the SDK is pointed at the folder, so its very first
        // write meets it.
        c.make(data / "analytics.jsonl");
        engine::App::SetDataFolder(data);
        engine::Log::Capture cap;
        Sdk::Initialize();
        Sdk::SendDesign("GamePlay:Pause:1");
        ASSERT_EQ(cap.errors.size(), 1u);
        EXPECT_TRUE(cap.Contains((data / "analytics.jsonl").string()));
        EXPECT_TRUE(cap.Contains("not a regular file"));
        EXPECT_EQ(stream.size(), 1u) << "the game goes on without the file";
        EXPECT_EQ(Sdk::RecentEvents().size(), 2u);
    }
}

TEST_F(AnalyticsTest, RecentEventsKeepTheLatest) {
    Sdk::Initialize();
    for (int i = 0; i < 300; ++i) Sdk::SendDesign("Loop:" + std::to_string(i));
    auto recent = Sdk::RecentEvents();
    ASSERT_EQ(recent.size(), Sdk::RecentCapacity);
    EXPECT_EQ(recent.back()["id"], "Loop:299");
    // 301 records go in, and the oldest are pushed out first, the session start among them. If N
    // are kept, the first is number 300 - N: with 100, for example, "Loop:200".
    EXPECT_EQ(recent.front()["id"], "Loop:" + std::to_string(300 - Sdk::RecentCapacity));
    // The file has no such limit: 300 events and the session start.
    EXPECT_EQ(FileLines().size(), 301u);
}

}  // namespace
