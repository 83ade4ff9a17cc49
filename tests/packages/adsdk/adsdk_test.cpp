/*
 * Drives a simulated ad service through a real frame loop and checks what the game gets back.
 * Calls on ad objects queue their answers, which reach the attached handlers while a later frame
 * runs, so the tests alternate between calls and frames. The fixture starts a fresh runtime with
 * the service in it and keeps two records: handler calls in the order they arrive, and the "adsdk"
 * events from the engine's log. AdScreen plays the user, who clicks a banner or answers a
 * full-screen ad. The settings tests at the end work without a runtime and put the global settings
 * back to an empty object when done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "packages/adsdk/AdsSdk.h"
#include "packages/adsdk/AdsSystem.h"

using namespace adsdk;

namespace {

// Two well-formed units that differ only in the last digit, so a failure set for one must be
// matched on the whole name to leave the other alone.
constexpr const char* kUnitA = "triad-ads:1111111111111111/1000000001";
constexpr const char* kUnitB = "triad-ads:1111111111111111/1000000002";

// A frame loop with the ads service and a record of the "adsdk" events.
class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Added once per test, before a runtime exists, so the record runs on across several Start
        // calls. The sink captures the fixture, which is why TearDown has to remove it.
        sink_ = engine::EventLog::AddSink([this](const nlohmann::json& e) {
            if (e["kind"] == "adsdk") events.push_back(e);
        });
    }
    void TearDown() override {
        // The runtime goes first, while the sink and the vectors it writes to still exist, so
        // events logged during shutdown have somewhere to go.
        rt.reset();
        engine::EventLog::RemoveSink(sink_);
    }

    // Zero latency unless a test is about latency: answers come in the next frame.
    static AdNetworkConfig Fast() {
        AdNetworkConfig c;
        c.loadLatency = 0;
        return c;
    }
    // A new run: one Runtime at a time, so the last one goes first.
    AdsSystem* Start(AdNetworkConfig c = Fast()) {
        // The explicit reset matters: assigning directly would construct the new Runtime before
        // the old one is destroyed, and two would exist for a moment. Neither events nor got is
        // cleared here.
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        rt->NewEmptyScene();
        // The runtime takes ownership of the service. The returned pointer is for use until the
        // next Start or the end of the test.
        return rt->AddSubsystem(std::make_unique<AdsSystem>(std::move(c)));
    }

    // Attaches recorders for every event of a full-screen ad to `got`.
    template <typename T>
    void Record(T& ad) {
        // The handlers capture the fixture and not the ad, so one list collects the order across
        // every ad that is recorded. Error codes are written as numbers, as in "failedToShow 4".
        ad.OnAdLoaded += [this] { got.push_back("loaded"); };
        ad.OnAdFailedToLoad +=
            [this](const AdError& e) { got.push_back("failedToLoad " + std::to_string(e.GetCode())); };
        ad.OnAdOpening += [this] { got.push_back("opening"); };
        ad.OnAdClosed += [this] { got.push_back("closed"); };
        // The branch is discarded at compile time for a type that is not a full-screen ad, so
        // Banner can be recorded without having this event.
        if constexpr (std::is_base_of_v<FullScreenAd, T>)
            ad.OnAdFailedToShow +=
                [this](const AdError& e) { got.push_back("failedToShow " + std::to_string(e.GetCode())); };
        if constexpr (std::is_same_v<T, RewardedVideo>)
            ad.OnUserEarnedReward += [this](const Reward& r) { got.push_back("reward " + r.type); };
    }

    // Reduces the log to its names, in order. Calls made by the game, such as "LoadAd", and events
    // sent back, such as "OnAdLoaded", stand in the same list, so one comparison checks how they
    // interleave.
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (auto& e : events) out.push_back(e["call"].get<std::string>());
        return out;
    }

    std::unique_ptr<engine::Runtime> rt;
    std::vector<nlohmann::json> events;
    std::vector<std::string> got;

private:
    int sink_ = 0;
};

using Strings = std::vector<std::string>;

// Each call gets its own completion, also when the service is already starting or already up. The
// first two are answered together in one frame, and the third again waits for a frame of its own.
TEST_F(AdsTest, InitializeCompletesInALaterFrameOncePerCall) {
    Start();
    int completions = 0;
    Sdk::Initialize([&](const SdkStatus& s) {
        ++completions;
        EXPECT_TRUE(s.adapters.at("triad.ads.simulated").ready);
    });
    Sdk::Initialize([&](const SdkStatus&) { ++completions; });  // while starting
    EXPECT_EQ(completions, 0) << "answers are queued, never delivered inside the call";
    EXPECT_FALSE(Sdk::IsInitialized());
    rt->Frame();
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(Sdk::IsInitialized());

    Sdk::Initialize([&](const SdkStatus&) { ++completions; });  // after it is up
    rt->Frame();
    EXPECT_EQ(completions, 3);
    // Both requests are logged before the first completion, which shows that the second call did
    // not wait for the first to finish.
    EXPECT_EQ(Calls(), (Strings{"Initialize", "Initialize", "OnInitializationComplete", "OnInitializationComplete",
                                "Initialize", "OnInitializationComplete"}));
}

// A recording presenter: what the SDK hands over each frame.
struct Seen {
    // One entry is added per Present call, so back() is what the latest frame handed over. For
    // full-screen ads only their presence is kept.
    std::vector<std::vector<BannerInfo>> banners;
    std::vector<bool> fullScreen;
};
class RecordingPresenter : public AdPresenter {
public:
    // Keeps a reference because the presenter itself is given away to the service, while the test
    // goes on reading its own Seen.
    explicit RecordingPresenter(Seen& seen) : seen_(seen) {}
    void Present(const std::vector<BannerInfo>& banners, const FullScreenInfo* full) override {
        seen_.banners.push_back(banners);
        seen_.fullScreen.push_back(full != nullptr);
    }

private:
    Seen& seen_;
};

TEST_F(AdsTest, BannerShowsAtTheTopOnceLoadedAndFollowsShowHideDestroy) {
    Seen seen;
    Start()->SetPresenter(std::make_unique<RecordingPresenter>(seen));
    auto banner = Banner::Create(TestAdUnits::Banner, AdSize::SmartBanner, AdPosition::Top);
    Record(*banner);
    banner->LoadAd(AdRequest{});
    EXPECT_FALSE(banner->IsVisible()) << "nothing to show before the load answers";
    rt->Frame();
    EXPECT_EQ(got, (Strings{"loaded"}));
    ASSERT_TRUE(banner->IsVisible());
    // Asserted before the entry is indexed, since an empty list would make the next lines read
    // past its end.
    ASSERT_EQ(seen.banners.back().size(), 1u);
    EXPECT_EQ(seen.banners.back()[0].unit, TestAdUnits::Banner);
    EXPECT_EQ(seen.banners.back()[0].position, AdPosition::Top);
    EXPECT_FALSE(seen.fullScreen.back());

    banner->Hide();
    rt->Frame();
    EXPECT_TRUE(seen.banners.back().empty());
    banner->Show();
    // Show takes effect at once on AdScreen, without a frame in between; only the presenter has to
    // wait for the next one.
    EXPECT_EQ(AdScreen::Banners().size(), 1u);

    // One click produces both opening and closed, delivered together in the next frame.
    EXPECT_TRUE(AdScreen::ClickBanner(TestAdUnits::Banner));
    rt->Frame();
    EXPECT_EQ(got, (Strings{"loaded", "opening", "closed"}));

    banner->LoadAd(AdRequest{});  // a refresh keeps the old ad up until it answers
    EXPECT_TRUE(banner->IsVisible());
    // Destroyed while the refresh is still waiting for its answer. The count must stay at the
    // three events received so far.
    banner->Destroy();
    rt->Frame();
    EXPECT_FALSE(banner->IsVisible());
    EXPECT_TRUE(AdScreen::Banners().empty());
    EXPECT_EQ(got.size(), 3u) << "a destroyed banner's queued answer is dropped";
    EXPECT_FALSE(AdScreen::ClickBanner(TestAdUnits::Banner));
    // Neither the dropped answer nor the last, refused click leaves an entry: the log ends with
    // Destroy.
    EXPECT_EQ(Calls(), (Strings{"LoadAd", "OnAdLoaded", "Hide", "Show", "ClickBanner", "OnAdOpening", "OnAdClosed",
                                "LoadAd", "Destroy"}));
}

// The cases fit a density of the shorter side divided by 360, so 1080x2400 has density 3 and is
// 800 dp tall. The height in dp then selects the banner height, 90 dp here, which is 270 pixels.
// The width is the full screen width in pixels.
TEST(AdSizeTest, SmartBannerSpansTheScreenWithItsHeightByScreenHeight) {
    struct Case {
        int w, h, expectW, expectH;
    } cases[] = {
        {1280, 720, 1280, 64},    // 360 dp tall: 32 dp at density 2
        {640, 360, 640, 32},      // density 1
        {720, 1280, 720, 100},    // portrait, 640 dp tall: 50 dp
        {1080, 2400, 1080, 270},  // 800 dp tall: 90 dp at density 3
    };
    for (auto& c : cases) {
        auto px = AdSize::SmartBanner.Resolve(c.w, c.h);
        EXPECT_EQ(px.width, c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(px.height, c.expectH) << c.w << "x" << c.h;
    }
    // The plain banner has a fixed width instead: at density 2 its 640 pixels are 320 dp, half of
    // this screen.
    EXPECT_EQ(AdSize::Banner.Resolve(1280, 720).width, 640);
}

TEST_F(AdsTest, InterstitialLoadShowCloseInOrderAndShowsOnce) {
    Start();
    auto ad = Interstitial::Create(TestAdUnits::Interstitial);
    Record(*ad);
    ad->LoadAd(AdRequest{});
    EXPECT_TRUE(ad->IsLoading());
    rt->Frame();
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded()) << "a loaded ad shows once";
    ASSERT_TRUE(AdScreen::covered());
    EXPECT_EQ(AdScreen::FullScreen()->format, AdFormat::Interstitial);
    EXPECT_EQ(AdScreen::FullScreen()->unit, TestAdUnits::Interstitial);
    rt->RunFrames(30);
    // 30 frames of 1/60 s each.
    EXPECT_NEAR(AdScreen::FullScreen()->secondsShown, 0.5, 1e-9);
    // The answer uncovers the screen at once, but the closed event is queued like any other and
    // needs one more frame.
    EXPECT_TRUE(AdScreen::Answer("close"));
    EXPECT_FALSE(AdScreen::covered());
    EXPECT_EQ(got, (Strings{"loaded", "opening"})) << "the close is delivered in the next frame";
    rt->Frame();
    EXPECT_EQ(got, (Strings{"loaded", "opening", "closed"}));

    ad->Show();  // already shown: not ready
    rt->Frame();
    // Code 4 stands for an ad that is not ready. Having been shown uses up the load, so a new
    // LoadAd would be needed before the next Show.
    EXPECT_EQ(got.back(), "failedToShow 4");
    EXPECT_FALSE(AdScreen::covered());
    EXPECT_EQ(Calls(), (Strings{"LoadAd", "OnAdLoaded", "Show", "OnAdOpening", "Answer", "OnAdClosed", "Show",
                                "OnAdFailedToShow"}));
    // The first event is the LoadAd call; it carries the unit and the format's name in lower case.
    EXPECT_EQ(events[0]["unit"], TestAdUnits::Interstitial);
    EXPECT_EQ(events[0]["format"], "interstitial");
}

// A reward comes before the close. A failure ends the sequence instead of a close, although the ad
// had already opened.
TEST_F(AdsTest, RewardedAnswersGiveTheirEventsInOrder) {
    struct Case {
        const char* action;
        Strings expect;
    } cases[] = {
        {"reward", {"loaded", "opening", "reward Reward", "closed"}},
        {"close", {"loaded", "opening", "closed"}},  // closed early: no reward
        {"fail", {"loaded", "opening", "failedToShow 0"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.action);
        Start();
        // Start does not empty this list, so without the clear the second case would also see the
        // events of the first.
        got.clear();
        auto ad = RewardedVideo::Create(TestAdUnits::Rewarded);
        Record(*ad);
        ad->LoadAd(AdRequest{});
        rt->Frame();
        ad->Show();
        rt->RunFrames(2);
        EXPECT_TRUE(AdScreen::Answer(c.action));
        rt->Frame();
        EXPECT_EQ(got, c.expect);
        EXPECT_FALSE(AdScreen::covered());
    }
}

// The reward is tied to the countdown and not to the closing: after 60 frames, one second, it has
// been delivered while the ad is still on screen. The answer given afterwards only closes the ad.
TEST_F(AdsTest, RewardIsEarnedWhenTheCountdownRunsDown) {
    AdNetworkConfig c = Fast();
    c.rewardedSeconds = 1;
    c.reward = {"Health", 1};
    Start(c);
    auto ad = RewardedVideo::Create(TestAdUnits::Rewarded);
    Record(*ad);
    ad->LoadAd(AdRequest{});
    rt->Frame();
    ad->Show();
    rt->RunFrames(30);
    auto shown = AdScreen::FullScreen();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->rewardEarned);
    // Half of the one second countdown is left after 30 frames.
    EXPECT_NEAR(shown->remaining(), 0.5, 1e-9);
    rt->RunFrames(30);
    EXPECT_TRUE(AdScreen::FullScreen()->rewardEarned);
    EXPECT_EQ(got, (Strings{"loaded", "opening", "reward Health"}));
    AdScreen::Answer("reward");  // watched to the end: no second reward
    rt->Frame();
    EXPECT_EQ(got, (Strings{"loaded", "opening", "reward Health", "closed"}));
    auto reward = std::find_if(events.begin(), events.end(), [](auto& e) { return e["call"] == "OnUserEarnedReward"; });
    ASSERT_NE(reward, events.end());
    EXPECT_EQ((*reward)["type"], "Health");
    // The amount is set as 1 in the config and compared as a floating-point number in the log.
    EXPECT_EQ((*reward)["amount"], 1.0);
}

// Two reasons to refuse a Show, told apart by their codes: 4 when nothing is loaded, 5 when
// another ad already covers the screen. The refused ad gets the event, and the ad on screen stays.
TEST_F(AdsTest, NotReadyOrAnotherAdOnScreenIsNotShown) {
    Start();
    auto first = Interstitial::Create(TestAdUnits::Interstitial);
    auto second = RewardedVideo::Create(TestAdUnits::Rewarded);
    Record(*second);
    second->Show();  // never loaded
    rt->Frame();
    EXPECT_EQ(got, (Strings{"failedToShow 4"}));
    EXPECT_FALSE(AdScreen::covered());

    first->LoadAd(AdRequest{});
    second->LoadAd(AdRequest{});
    rt->Frame();
    first->Show();
    second->Show();
    rt->Frame();
    // Only the second ad is recorded, so the first one's loaded and opening events do not appear
    // here.
    EXPECT_EQ(got, (Strings{"failedToShow 4", "loaded", "failedToShow 5"}));
    EXPECT_EQ(AdScreen::FullScreen()->unit, TestAdUnits::Interstitial);
    {
        engine::Log::Capture cap;
        EXPECT_FALSE(AdScreen::Answer("skip")) << "unknown answers are refused";
        EXPECT_TRUE(cap.Contains("unknown ad answer \"skip\""));
    }
    // A refused answer must leave the ad up. The valid close that follows removes it, and a
    // further close then has nothing to act on and returns false.
    EXPECT_TRUE(AdScreen::covered());
    AdScreen::Answer("close");
    EXPECT_FALSE(AdScreen::Answer("close")) << "nothing on screen";
}

TEST_F(AdsTest, LoadFailuresByCause) {
    struct Case {
        const char* name;
        AdNetworkConfig config;
        bool reachable;
        const char* unit;
        AdErrorCode code;
    };
    // Builds a config from the fast defaults with one change, so each case has a single cause of
    // failure.
    auto with = [](auto change) {
        AdNetworkConfig c = Fast();
        change(c);
        return c;
    };
    Case cases[] = {
        {"offline by the settings", with([](auto& c) { c.online = false; }), true, kUnitA, AdErrorCode::NetworkError},
        {"offline device", Fast(), false, kUnitA, AdErrorCode::NetworkError},
        {"always fails", with([](auto& c) { c.failures[kUnitA] = AdNetworkConfig::Always; }), true, kUnitA,
         AdErrorCode::InternalError},
        {"fill rate 0", with([](auto& c) { c.fillRate = 0; }), true, kUnitA, AdErrorCode::NoFill},
        {"malformed unit", Fast(), true, "interstitial-1", AdErrorCode::InvalidRequest},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.config);
        // Set in every case, so that the offline device of one case cannot carry over into the
        // next. The settings and the device can each cut the connection, and both give the same
        // error code.
        engine::App::SetNetwork(c.reachable ? engine::NetworkState::Carrier : engine::NetworkState::Offline);
        auto ad = RewardedVideo::Create(c.unit);
        std::vector<AdError> errors;
        ad->OnAdFailedToLoad += [&](const AdError& e) { errors.push_back(e); };
        // Three loads in a row show that the cause lasts: each of them must fail, in contrast to a
        // failure count that runs out.
        for (int i = 0; i < 3; ++i) {
            ad->LoadAd(AdRequest{});
            rt->Frame();
        }
        // Stops the test if an answer is missing, because the checks below index the first error.
        ASSERT_EQ(errors.size(), 3u);
        EXPECT_EQ(errors[0].code, c.code);
        EXPECT_FALSE(errors[0].GetMessage().empty());
        EXPECT_FALSE(ad->IsLoaded());
    }
}

// A count of 2 fails the first two loads of unit A and lets the third through. The handler reloads
// after each failure, so the three frames give failure, failure, loaded. Unit B loads the first
// time.
TEST_F(AdsTest, ConfiguredFailuresFailTheFirstLoadsOfThatUnitOnly) {
    AdNetworkConfig c = Fast();
    c.failures[kUnitA] = 2;
    Start(c);
    auto a = Interstitial::Create(kUnitA);
    auto b = Interstitial::Create(kUnitB);
    // Recorded before the reload handler is attached, so the list shows the failures as well as
    // the load that ends them.
    Record(*a);
    int bLoaded = 0;
    b->OnAdLoaded += [&] { ++bLoaded; };
    b->LoadAd(AdRequest{});
    // The game's pattern: reload from the failure handler, at once.
    a->OnAdFailedToLoad += [&](const AdError&) { a->LoadAd(AdRequest{}); };
    a->LoadAd(AdRequest{});
    rt->Frame();
    // The reload was requested while this frame was delivering answers. If it were answered in the
    // same frame, a second failure would already stand in the list.
    EXPECT_EQ(got, (Strings{"failedToLoad 0"})) << "a reload from a handler answers in a later frame";
    rt->Frame();
    rt->Frame();
    EXPECT_EQ(got, (Strings{"failedToLoad 0", "failedToLoad 0", "loaded"}));
    EXPECT_EQ(bLoaded, 1);
}

// Both requests are made at time 0. Initialization is due after 15 frames, 0.25 s, and the load
// after 30, 0.5 s. One frame before each mark nothing may have arrived.
TEST_F(AdsTest, LatencyIsCountedInRealTime) {
    AdNetworkConfig c;
    c.loadLatency = 0.5;
    c.initLatency = 0.25;
    Start(c);
    engine::Clock::scale = 0;  // a paused game still gets its answers
    bool initDone = false;
    Sdk::Initialize([&](const SdkStatus&) { initDone = true; });
    auto ad = Interstitial::Create(TestAdUnits::Interstitial);
    Record(*ad);
    ad->LoadAd(AdRequest{});
    rt->RunFrames(14);
    EXPECT_FALSE(initDone);
    rt->Frame();  // 0.25 s
    EXPECT_TRUE(initDone);
    rt->RunFrames(14);
    EXPECT_TRUE(got.empty()) << "0.4833 s after the load";
    rt->Frame();  // 0.5 s
    EXPECT_EQ(got, (Strings{"loaded"}));

    ad->LoadAd(AdRequest{});  // uneven frame times: due at 1.0 s
    // 0.3 + 0.19 brings the clock to 0.99 s, just short of the due time, and 0.02 more passes it.
    // Latency is therefore measured in elapsed seconds and not in frames.
    rt->Frame(0.3);
    rt->Frame(0.19);
    EXPECT_EQ(got.size(), 1u);
    rt->Frame(0.02);
    EXPECT_EQ(got.size(), 2u);
}

// Each run starts a new service with the given seed and writes one digit per load, 1 for filled
// and 0 for not. The same seed must give the same 64 digits, and another seed different ones.
TEST_F(AdsTest, FillRateDrawsRepeatForTheSameSeed) {
    auto outcomes = [&](uint64_t seed) {
        AdNetworkConfig c = Fast();
        c.fillRate = 0.5;
        c.seed = seed;
        Start(c);
        std::string out;
        auto ad = Interstitial::Create(TestAdUnits::Interstitial);
        ad->OnAdLoaded += [&] { out += '1'; };
        ad->OnAdFailedToLoad += [&](const AdError&) { out += '0'; };
        for (int i = 0; i < 64; ++i) {
            ad->LoadAd(AdRequest{});
            rt->Frame();
        }
        return out;
    };
    std::string first = outcomes(7);
    EXPECT_EQ(first, outcomes(7));
    EXPECT_NE(first, outcomes(8));
    auto filled = std::count(first.begin(), first.end(), '1');
    // Half of 64 is 32, with a standard deviation of 4, so the bounds of 16 and 48 lie four
    // deviations away on either side. They catch a wrong rate without depending on the exact
    // draws.
    EXPECT_GT(filled, 16);
    EXPECT_LT(filled, 48);
}

TEST_F(AdsTest, HandlersDetachAndFailuresInsideThemAreContained) {
    Start();
    auto ad = Interstitial::Create(TestAdUnits::Interstitial);
    int calls = 0;
    int id = 0;
    // The subscription returns the id that is needed to detach. The handler reads it through a
    // reference, and since it first runs in a later frame, the assignment has been made by then.
    id = ad->OnAdLoaded += [&] {
        ++calls;
        ad->OnAdLoaded -= id;  // detaching itself while the event runs
    };
    // This handler stays attached and throws at every load. The exception must end in the log and
    // not escape from Frame, and the event must still work for the next load.
    ad->OnAdLoaded += [] { throw engine::MissingReference("a reference is not set"); };
    engine::Log::Capture cap;
    ad->LoadAd(AdRequest{});
    rt->Frame();
    ad->LoadAd(AdRequest{});
    rt->Frame();
    // One call, because the first handler removed itself during the first load. The thrower is the
    // one left, and its two runs give the two errors.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ad->OnAdLoaded.size(), 1u);
    EXPECT_EQ(cap.errors.size(), 2u);
    EXPECT_TRUE(cap.Contains("adsdk: a handler of OnAdLoaded for triad-ads:test/interstitial failed"));
}

// The test holds its ad objects beyond the runtime that served them. After the restart the shown
// ad counts as destroyed, the screen is free, and initialization has to be done again.
TEST_F(AdsTest, ANewSessionDropsTheAdsOfTheLastOne) {
    Start();
    // Initialization may be requested without a callback.
    Sdk::Initialize(nullptr);
    auto ad = RewardedVideo::Create(TestAdUnits::Rewarded);
    auto pending = Interstitial::Create(TestAdUnits::Interstitial);
    ad->LoadAd(AdRequest{});
    rt->Frame();
    ASSERT_TRUE(Sdk::IsInitialized());
    ad->Show();
    pending->LoadAd(AdRequest{});
    ASSERT_TRUE(AdScreen::covered());

    Start();
    EXPECT_FALSE(AdScreen::covered());
    EXPECT_TRUE(ad->IsDestroyed());
    EXPECT_FALSE(Sdk::IsInitialized());
    int answers = 0;
    // Attached only after the restart, to the ad whose load was still unanswered. An answer
    // surviving from the old session would be counted here.
    pending->OnAdLoaded += [&] { ++answers; };
    rt->Frame();
    EXPECT_EQ(answers, 0) << "the last run's queued answers are gone";
}

// Without anyone calling Answer, the ad is answered one second after it was shown: it still covers
// the screen after 59 frames and is gone after the 60th. That same frame also delivers the reward
// and the close.
TEST_F(AdsTest, HeadlessAutoAnswerAfterItsDelay) {
    AdNetworkConfig c = Fast();
    c.autoAnswer = "reward";
    c.autoAnswerAfter = 1;
    Start(c);
    auto ad = RewardedVideo::Create(TestAdUnits::Rewarded);
    Record(*ad);
    ad->LoadAd(AdRequest{});
    rt->Frame();
    ad->Show();
    rt->RunFrames(59);
    EXPECT_TRUE(AdScreen::covered());
    rt->Frame();
    EXPECT_FALSE(AdScreen::covered());
    EXPECT_EQ(got, (Strings{"loaded", "opening", "reward Reward", "closed"}));
}

// Reads the settings the game itself uses, so a changed value there has to be changed here too.
// Latency is half a second, every request is filled and no unit is set to fail.
TEST(AdNetworkConfigTest, ReadsTheGameSettingsFile) {
    engine::Settings::Load(std::filesystem::path(TRIAD_CONTENT_DIR) / "settings.json");
    AdNetworkConfig c = AdNetworkConfig::FromSettings();
    EXPECT_TRUE(c.online);
    EXPECT_EQ(c.fillRate, 1);
    EXPECT_EQ(c.loadLatency, 0.5);
    EXPECT_TRUE(c.failures.empty());
    EXPECT_EQ(engine::Settings::Get<std::string>("ads.banner", ""), TestAdUnits::Banner);
    EXPECT_EQ(engine::Settings::Get<std::string>("ads.rewarded", ""), TestAdUnits::Rewarded);
    EXPECT_EQ(engine::Settings::Get<std::string>("store.packageName", ""), "com.triadops.game");
    // Settings are global, so the loaded file is replaced by an empty object for the tests that
    // follow.
    engine::Settings::Set(nlohmann::json::object());
}

// A bad value is reported by a DataError whose path leads to the exact entry, down to the unit's
// name within failures. Each row has one fault, so the expected path is unambiguous. The rows
// cover wrong types, numbers out of range and unknown words.
TEST(AdNetworkConfigTest, BadValuesNameTheirPath) {
    struct Case {
        const char* json;
        const char* path;
    } cases[] = {
        {R"({"adNetwork": 3})", "adNetwork"},
        {R"({"adNetwork": {"online": "yes"}})", "adNetwork.online"},
        {R"({"adNetwork": {"fillRate": 1.5}})", "adNetwork.fillRate"},
        {R"({"adNetwork": {"fillRate": -0.1}})", "adNetwork.fillRate"},
        {R"({"adNetwork": {"seed": -3}})", "adNetwork.seed"},
        {R"({"adNetwork": {"seed": 1.5}})", "adNetwork.seed"},
        {R"({"adNetwork": {"loadLatency": -1}})", "adNetwork.loadLatency"},
        {R"({"adNetwork": {"rewardedSeconds": 0}})", "adNetwork.rewardedSeconds"},
        {R"({"adNetwork": {"failures": []}})", "adNetwork.failures"},
        {R"({"adNetwork": {"failures": {"u": -1}}})", "adNetwork.failures.u"},
        {R"({"adNetwork": {"failures": {"u": "sometimes"}}})", "adNetwork.failures.u"},
        {R"({"adNetwork": {"reward": {"amount": "ten"}}})", "adNetwork.reward.amount"},
        {R"({"adNetwork": {"autoAnswer": {"action": "maybe"}}})", "adNetwork.autoAnswer.action"},
    };
    for (auto& c : cases) {
        engine::Settings::Set(nlohmann::json::parse(c.json));
        try {
            AdNetworkConfig::FromSettings();
            // Reached only if nothing was thrown. It records a failure without ending the loop, so
            // the remaining rows are still checked.
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.path(), c.path) << c.json;
        }
    }
    // The accepted counterpart: a failure entry may be the word "always" or a count, and both
    // kinds can stand side by side.
    engine::Settings::Set(nlohmann::json::parse(R"({"adNetwork": {"failures": {"u": "always", "v": 2}, "seed": 9}})"));
    AdNetworkConfig ok = AdNetworkConfig::FromSettings();
    EXPECT_EQ(ok.failures.at("u"), AdNetworkConfig::Always);
    EXPECT_EQ(ok.failures.at("v"), 2);
    EXPECT_EQ(ok.seed, 9u);
    engine::Settings::Set(nlohmann::json::object());
}

}  // namespace
