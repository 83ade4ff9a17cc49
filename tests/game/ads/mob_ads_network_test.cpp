// The ad manager over the simulated ads SDK: initialisation gating and retries, the banner
// following the last request, interstitial slots cycling through their units and alternating,
// the rewarded-video callback contract, the store link, and the single instance across menu visits.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/data/SceneLoader.h"
#include "game/ads/AdsTypes.h"
#include "game/ads/MobAdsNetwork.h"
#include "packages/adsdk/AdsSdk.h"
#include "packages/adsdk/AdsSystem.h"

namespace {

using adsdk::AdNetworkConfig;
using adsdk::AdScreen;
using engine::App;
using engine::NetworkState;
using nlohmann::json;
using triad::BannerStatus;
using triad::MobAdsNetwork;
using Strings = std::vector<std::string>;

// Runs MobAdsNetwork inside a real Runtime with a simulated ads service and judges it by what it
// leaves behind: recorded SDK calls, opened addresses, log lines and the ads on AdScreen. Run
// starts a new runtime with chosen settings and load failures, Spawn adds the manager and plays
// its first frame, and Up also initialises it and lets the start-up loads finish. SDK answers
// arrive as frames advance, so the number of frames run between a request and a check is part of
// what is tested.
constexpr const char* kBanner = "triad-ads:1/100";
constexpr const char* kRewarded = "triad-ads:1/200";

// A frame loop with the ads service, the ads settings of the test, and a record of the SDK calls,
// the opened links and the log.
class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sink_ = engine::EventLog::AddSink([this](const json& e) {
            // Calls the SDK marks as ignored are left out, so the counts in the tests cover just
            // the calls that took effect.
            if (e["kind"] == "adsdk" && !e.contains("ignored")) sdk.push_back(e);
            if (e["kind"] == "url") urls.push_back(e["address"]);
        });
    }
    void TearDown() override {
        // The runtime goes first, while the sink and the vectors it writes to still exist, so
        // events raised during its shutdown have somewhere to land.
        rt.reset();
        engine::EventLog::RemoveSink(sink_);
    }

    // Answers in the next frame unless a test needs the network to fail.
    static AdNetworkConfig Fast(std::map<std::string, int> failures = {}) {
        // The map gives the number of loads that fail for a unit before one succeeds: {unit, 2}
        // fails twice and fills on the third load, and Always keeps failing.
        AdNetworkConfig c;
        c.loadLatency = 0;
        c.failures = std::move(failures);
        return c;
    }
    static json Ads(json p1 = {"triad-ads:1/301"}, json p2 = {"triad-ads:1/302"}, json p3 = {"triad-ads:1/303"}) {
        return {{"banner", kBanner},
                {"rewarded", kRewarded},
                {"interstitialP1", p1},
                {"interstitialP2", p2},
                {"interstitialP3", p3}};
    }
    // A new run with these settings; one Runtime at a time, so the last one goes first.
    void Run(AdNetworkConfig c = Fast(), json ads = Ads(), std::string packageName = "com.triadops.game") {
        // The old runtime is destroyed before the records are cleared, so anything it reports
        // while closing is not counted against the new run.
        rt.reset();
        sdk.clear();
        urls.clear();
        cap.infos.clear();
        cap.errors.clear();
        // The settings must be in place before a manager is added, because the component takes its
        // ids from them at that moment.
        engine::Settings::Set({{"ads", std::move(ads)}, {"store", {{"packageName", packageName}}}});
        rt = std::make_unique<engine::Runtime>();
        rt->NewEmptyScene("0_MainMenu");
        rt->AddSubsystem(std::make_unique<adsdk::AdsSystem>(std::move(c)));
    }
    MobAdsNetwork* Spawn(const std::function<void(MobAdsNetwork&)>& configure = {}) {
        auto* m = engine::SceneObject::Create("AdManager")->Add<MobAdsNetwork>();
        // Runs after the defaults are read but before the first frame, so a test can override
        // fields before the manager acts on them.
        if (configure) configure(*m);
        rt->Frame();  // its first frame
        return m;
    }
    // The manager with the SDK up and every start-up load answered.
    MobAdsNetwork* Up(const std::function<void(MobAdsNetwork&)>& configure = {}) {
        MobAdsNetwork* m = Spawn(configure);
        m->InitializeAds();
        rt->RunFrames(2);  // the completion, then the loads' answers
        return m;
    }
    static void SetOnline(bool online) { App::SetNetwork(online ? NetworkState::Carrier : NetworkState::Offline); }

    int Count(const std::string& call) const {
        return int(std::count_if(sdk.begin(), sdk.end(), [&](const json& e) { return e["call"] == call; }));
    }
    // Units of the loads asked for, in order, of one format ("banner", "interstitial", "rewarded"),
    // or of one unit.
    Strings Loads(const std::string& format) const {
        // Keeps request order and repeats, so a retry shows up as a second entry for the same
        // unit.
        Strings out;
        for (auto& e : sdk)
            if (e["call"] == "LoadAd" && e["format"] == format) out.push_back(e["unit"]);
        return out;
    }
    int LoadsOf(const std::string& unit) const {
        return int(std::count_if(sdk.begin(), sdk.end(),
                                 [&](const json& e) { return e["call"] == "LoadAd" && e["unit"] == unit; }));
    }
    bool Logged(const std::string& line) const {
        return std::find(cap.infos.begin(), cap.infos.end(), line) != cap.infos.end();
    }
    int TimesLogged(const std::string& line) const { return int(std::count(cap.infos.begin(), cap.infos.end(), line)); }

    engine::Log::Capture cap;
    std::unique_ptr<engine::Runtime> rt;
    std::vector<json> sdk;
    Strings urls;

private:
    int sink_ = 0;
};

TEST_F(AdManagerTest, DefaultsComeFromTheSettingsOrTheNetworksTestUnits) {
    Run(Fast(), Ads({"triad-ads:1/1", "triad-ads:1/2"}, json::array(), {"triad-ads:1/3"}));
    // Added directly instead of through Spawn, because Spawn runs a frame and the counter is
    // checked in its state before that.
    auto* m = engine::SceneObject::Create("AdManager")->Add<MobAdsNetwork>();
    EXPECT_EQ(m->BannerID, kBanner);
    EXPECT_EQ(m->RewardedVideoId, kRewarded);
    EXPECT_EQ(m->PackageName, "com.triadops.game");
    EXPECT_EQ(m->InterstitialIdsP1, (engine::Array<std::string>{"triad-ads:1/1", "triad-ads:1/2"}));
    EXPECT_TRUE(m->InterstitialIdsP2.empty());
    EXPECT_EQ(m->interstitialCounterP1, -1) << "0 only from the first frame";
    EXPECT_EQ(m->statusOfBanner, BannerStatus::Show);

    // Without settings, the banner and rewarded ids fall back to the SDK's test units, while the
    // package name and the interstitial lists stay empty.
    engine::Settings::Set(json::object());
    auto* bare = engine::SceneObject::Create("Bare")->Add<MobAdsNetwork>();
    EXPECT_EQ(bare->BannerID, adsdk::TestAdUnits::Banner);
    EXPECT_EQ(bare->RewardedVideoId, adsdk::TestAdUnits::Rewarded);
    EXPECT_EQ(bare->PackageName, "");
    EXPECT_TRUE(bare->InterstitialIdsP3.empty());

    // One string stands where a list is expected. The error must carry the path of that setting so
    // the bad entry can be found.
    engine::Settings::Set({{"ads", {{"interstitialP2", "triad-ads:1/1"}}}});
    try {
        engine::SceneObject::Create("Bad")->Add<MobAdsNetwork>();
        ADD_FAILURE() << "a unit list given as one text must be refused";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.path(), "ads.interstitialP2");
    }
}

TEST_F(AdManagerTest, InitialisationWaitsForTheNetworkRetryingEveryFiveRealSeconds) {
    Run();
    MobAdsNetwork* m = Spawn();
    SetOnline(false);
    m->InitializeAds();
    m->InitializeAds();  // a retry is already pending: no second one
    EXPECT_TRUE(m->initializedCalled);
    // Stops just short of the first retry, due 5 s after the failed attempt. The next 0.2 s
    // crosses it with the clock scale at 0, which a retry measured in scaled time would miss.
    rt->RunFor(4.9);
    EXPECT_EQ(Count("Initialize"), 0);
    engine::Clock::scale = 0;  // real seconds: the retry keeps its pace during a pause
    rt->RunFor(0.2);
    EXPECT_TRUE(m->initializedCalled) << "still offline at the retry: the next one is pending";
    EXPECT_EQ(Count("Initialize"), 0);
    engine::Clock::scale = 1;

    // The network returns at about 5.1 s. Running 4.7 s more reaches 9.8 s, still before the retry
    // due at 10 s, and the last 0.5 s crosses it. Coming online therefore does not start the SDK
    // early.
    SetOnline(true);
    rt->RunFor(4.7);
    EXPECT_EQ(Count("Initialize"), 0) << "the retry pending since 5 s falls due at 10 s";
    rt->RunFor(0.5);
    EXPECT_EQ(Count("Initialize"), 1);
    EXPECT_TRUE(m->initialized);
    // The flag means that an attempt is pending, so it is cleared once the SDK is up; initialized
    // takes over from there.
    EXPECT_FALSE(m->initializedCalled);
    EXPECT_TRUE(adsdk::Sdk::pauseWhileShowing());

    Strings loads;
    for (auto& e : sdk)
        if (e["call"] == "LoadAd") loads.push_back(e["unit"]);
    EXPECT_EQ(loads, (Strings{kBanner, "triad-ads:1/301", "triad-ads:1/302", "triad-ads:1/303", kRewarded}))
        << "banner, the three slots from their first unit, then the rewarded video";

    m->InitializeAds();  // already up: nothing
    rt->Frame();
    EXPECT_EQ(Count("Initialize"), 1);
}

TEST_F(AdManagerTest, CallsBeforeTheCompletionEachStartTheSdkButLoadOnce) {
    Run();
    MobAdsNetwork* m = Spawn();
    m->InitializeAds();  // first frame of the menu
    m->InitializeAds();  // then the policy is accepted before the SDK answers
    rt->RunFrames(3);
    // Both calls reach the SDK and both complete, but the second completion must not load again.
    // The absence of Destroy calls shows that no ad object was thrown away and replaced either.
    EXPECT_EQ(Count("Initialize"), 2);
    EXPECT_EQ(Count("OnInitializationComplete"), 2);
    EXPECT_EQ(Loads("banner").size(), 1u);
    EXPECT_EQ(Loads("interstitial").size(), 3u);
    EXPECT_EQ(Loads("rewarded").size(), 1u);
    EXPECT_EQ(Count("Destroy"), 0);
}

TEST_F(AdManagerTest, UnusedFormatsAreNotLoadedAtStartUp) {
    Run();
    Up([](MobAdsNetwork& m) {
        m.bannerUsed = false;
        m.intersitial2Used = false;
        m.rewardedAdUsed = false;
    });
    EXPECT_TRUE(Loads("banner").empty());
    // Leaving slot 2 out does not shift or stop the others: slots 1 and 3 still load their own
    // units.
    EXPECT_EQ(Loads("interstitial"), (Strings{"triad-ads:1/301", "triad-ads:1/303"}));
    EXPECT_TRUE(Loads("rewarded").empty());
}

TEST_F(AdManagerTest, TheBannerFollowsTheLastRequest) {
    Run();
    MobAdsNetwork* m = Spawn();
    m->HideBanner();  // before the SDK is up: recorded only
    EXPECT_EQ(m->statusOfBanner, BannerStatus::Hide);
    m->InitializeAds();
    rt->RunFrames(2);
    // The banner is loaded even though the last request was to hide it; the recorded status
    // decides what happens once the load is answered.
    EXPECT_TRUE(Logged("HandleAdLoaded event received"));
    EXPECT_TRUE(AdScreen::Banners().empty()) << "the start-up banner is hidden as soon as it loads";
    EXPECT_FALSE(MobAdsNetwork::isBannerCreated);

    // The banner is already loaded, so it appears inside this call, with no frame run before the
    // check.
    m->ShowBanner();
    ASSERT_EQ(AdScreen::Banners().size(), 1u);
    EXPECT_EQ(AdScreen::Banners()[0].unit, kBanner);
    EXPECT_EQ(AdScreen::Banners()[0].position, adsdk::AdPosition::Top);
    EXPECT_EQ(AdScreen::Banners()[0].size, adsdk::AdSize::SmartBanner);
    EXPECT_TRUE(MobAdsNetwork::isBannerCreated);
    m->HideBanner();
    EXPECT_TRUE(AdScreen::Banners().empty());
    EXPECT_EQ(Loads("banner").size(), 1u) << "showing and hiding reuse the one banner";

    EXPECT_FALSE(AdScreen::ClickBanner(kBanner)) << "a hidden banner cannot be tapped";
    m->ShowBanner();
    ASSERT_TRUE(AdScreen::ClickBanner(kBanner));
    // The tap's opened and closed events are delivered in the next frame, not inside ClickBanner.
    rt->Frame();
    EXPECT_TRUE(Logged("HandleAdOpened event received"));
    EXPECT_TRUE(Logged("HandleAdClosed event received"));
}

TEST_F(AdManagerTest, ABannerShowsOnceLoadedAndIsRequestedWhenNoneExists) {
    Run();
    MobAdsNetwork* m = Up();
    EXPECT_EQ(AdScreen::Banners().size(), 1u) << "the recorded status is Show";

    Run();
    // With the banner unused at start-up there is no banner yet, so ShowBanner has to request one
    // itself, and it appears a frame later when the load is answered.
    m = Up([](MobAdsNetwork& a) { a.bannerUsed = false; });
    m->ShowBanner();
    EXPECT_EQ(Loads("banner").size(), 1u);
    rt->Frame();
    EXPECT_EQ(AdScreen::Banners().size(), 1u);
}

TEST_F(AdManagerTest, ABannerThatFailsToLoadIsNotRetried) {
    Run(Fast({{kBanner, AdNetworkConfig::Always}}));
    MobAdsNetwork* m = Up();
    EXPECT_TRUE(Logged("HandleFailedToReceiveAd event received with message: Internal error (configured failure 1)."));
    // A banner was already requested, so this call must not ask for another, even though that
    // request failed and nothing can be shown.
    m->ShowBanner();
    rt->RunFrames(3);
    EXPECT_EQ(Loads("banner").size(), 1u);
    EXPECT_TRUE(AdScreen::Banners().empty());
}

// A slot that fails to load moves to its next unit at once, cycling through the first three, and
// starts again from the first once a load succeeds.
TEST_F(AdManagerTest, InterstitialSlotsCycleThroughTheirFirstThreeUnitsOnFailure) {
    struct Case {
        int slot;
        Strings units;
        std::map<std::string, int> failures;
        Strings expectLoads;  // the slot's first loads
        bool fills;           // the last of them succeeds
        int counterAfter;     // once the loads above are answered (the last one still in flight if it fails)
    } cases[] = {
        {1,
         {"triad-ads:1/11", "triad-ads:1/12", "triad-ads:1/13", "triad-ads:1/14"},
         {{"triad-ads:1/11", AdNetworkConfig::Always},
          {"triad-ads:1/12", AdNetworkConfig::Always},
          {"triad-ads:1/13", AdNetworkConfig::Always}},
         {"triad-ads:1/11", "triad-ads:1/12", "triad-ads:1/13",  //
          "triad-ads:1/11", "triad-ads:1/12", "triad-ads:1/13"},
         false,
         2},
        {2,
         {"triad-ads:1/21"},
         {{"triad-ads:1/21", 2}},
         {"triad-ads:1/21", "triad-ads:1/21", "triad-ads:1/21"},
         true,
         0},
        {3,
         {"triad-ads:1/31", "triad-ads:1/32"},
         {{"triad-ads:1/31", 1}},
         {"triad-ads:1/31", "triad-ads:1/32"},
         true,
         0},
    };
    // Slot 1 fails throughout and asks for 11, 12, 13, 11, 12, 13, so its counter runs 0, 1, 2, 0,
    // 1, 2 and unit 14 is not reached. Slot 2 has a single unit, so the cycle wraps at the list's
    // length and repeats it. Slot 3 moves on to its second unit, and the successful load puts its
    // counter back to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        json lists[3] = {json::array(), json::array(), json::array()};
        lists[c.slot - 1] = c.units;
        Run(Fast(c.failures), Ads(lists[0], lists[1], lists[2]));
        MobAdsNetwork* m = Spawn([&](MobAdsNetwork& a) {
            // With the other formats and slots switched off, the interstitial loads and OnAdLoaded
            // counts belong to the tested slot alone, and the empty lists of the other slots are
            // not reported.
            a.bannerUsed = a.rewardedAdUsed = false;
            a.intersitial1Used = c.slot == 1;
            a.intersitial2Used = c.slot == 2;
            a.intersitial3Used = c.slot == 3;
        });
        m->InitializeAds();
        // The first frame completes initialisation and sends load 1, and each later frame answers
        // one load and sends the next. Six frames therefore give six loads, the sixth still
        // unanswered.
        rt->RunFrames(int(c.expectLoads.size()));  // the completion, then one failure and reload per frame
        // The load that succeeds needs one more frame for its answer, which also resets the
        // counter.
        if (c.fills) rt->Frame();
        EXPECT_EQ(Loads("interstitial"), c.expectLoads);
        int counters[3] = {m->interstitialCounterP1, m->interstitialCounterP2, m->interstitialCounterP3};
        EXPECT_EQ(counters[c.slot - 1], c.counterAfter);

        std::string n = std::to_string(c.slot);
        EXPECT_TRUE(Logged("HandleInterstitialFailedToLoad event received with message " + n +
                           ": Internal error (configured failure 1)."));
        EXPECT_EQ(Logged("HandleInterstitialLoaded event received " + n), c.fills);
        EXPECT_EQ(Count("OnAdLoaded"), c.fills ? 1 : 0);
    }
}

TEST_F(AdManagerTest, AFailingSlotStopsReloadingOfflineAndReloadsOnAShowRequestOnline) {
    Run(Fast({{"triad-ads:1/301", AdNetworkConfig::Always}}));
    MobAdsNetwork* m = Spawn();
    m->InitializeAds();
    rt->Frame();  // the completion: the slot's load is in flight
    // The network drops while the load is in flight, so the failure arrives offline and the
    // immediate reload is skipped.
    SetOnline(false);
    rt->RunFrames(5);
    EXPECT_EQ(LoadsOf("triad-ads:1/301"), 1) << "the failure is not retried offline";
    m->ShowInterstitial1();
    EXPECT_EQ(LoadsOf("triad-ads:1/301"), 1);
    EXPECT_FALSE(AdScreen::covered());

    SetOnline(true);
    // The reload is sent inside the call, so the count rises without a frame. The request itself
    // shows nothing, because the slot had no loaded ad at that moment.
    m->ShowInterstitial1();
    EXPECT_EQ(LoadsOf("triad-ads:1/301"), 2) << "online: the request reloads the slot";
    EXPECT_FALSE(AdScreen::covered()) << "nothing shows for that request";
}

TEST_F(AdManagerTest, AnEmptySlotListIsReportedInsteadOfLoading) {
    Run(Fast(), Ads({"triad-ads:1/301"}, json::array(), {"triad-ads:1/303"}));
    MobAdsNetwork* m = Up();
    // Start-up reports the empty slot once and carries on with slot 3. Asking to show that slot
    // later reports it a second time.
    ASSERT_EQ(cap.errors.size(), 1u);
    EXPECT_NE(cap.errors[0].find("interstitial slot 2 has no ad unit"), std::string::npos) << cap.errors[0];
    m->ShowInterstitial2();
    EXPECT_EQ(cap.errors.size(), 2u);
    EXPECT_EQ(Loads("interstitial"), (Strings{"triad-ads:1/301", "triad-ads:1/303"}));
}

TEST_F(AdManagerTest, ShowInterstitialInGameAlternatesSlotsWhetherOrNotOneWasReady) {
    // Slot 1 fails for good, so it stays empty throughout, which makes the turns visible: nothing,
    // slot 2, nothing, slot 2.
    Run(Fast({{"triad-ads:1/301", AdNetworkConfig::Always}}));
    MobAdsNetwork* m = Up();
    auto shown = [] { return AdScreen::covered() ? AdScreen::FullScreen()->unit : std::string("nothing"); };

    m->ShowInterstitialInGame();  // slot 1 has nothing
    EXPECT_EQ(shown(), "nothing");
    m->ShowInterstitialInGame();  // so slot 2 comes next anyway
    EXPECT_EQ(shown(), "triad-ads:1/302");
    rt->Frame();
    EXPECT_TRUE(Logged("HandleInterstitialOpened event received 2"));
    ASSERT_TRUE(AdScreen::Answer("close"));
    rt->Frame();
    EXPECT_TRUE(Logged("HandleInterstitialClosed event received 2"));
    EXPECT_EQ(LoadsOf("triad-ads:1/302"), 2) << "a closed slot reloads";
    // The slot asked for a new ad when the close was handled, and this frame delivers the answer.
    // Without it slot 2 would not be ready at its next turn.
    rt->Frame();

    m->ShowInterstitialInGame();
    EXPECT_EQ(shown(), "nothing") << "back to slot 1";
    m->ShowInterstitialInGame();
    EXPECT_EQ(shown(), "triad-ads:1/302") << "slot 2's reloaded ad";
    ASSERT_TRUE(AdScreen::Answer("close"));
    // One frame handles the close and sends the reload, and the second answers it.
    rt->RunFrames(2);

    m->ShowInterstitial3();  // no caller in the game, but it works
    EXPECT_EQ(shown(), "triad-ads:1/303");
    ASSERT_TRUE(AdScreen::Answer("close"));
    rt->Frame();
    EXPECT_TRUE(Logged("HandleInterstitialClosed event received 3"));
    // Slot 2 was shown twice above, and each showing logs its opened event once.
    EXPECT_EQ(TimesLogged("HandleInterstitialOpened event received 2"), 2);
}

// One show request, answered each way the user or the SDK can.
TEST_F(AdManagerTest, RewardedVideoCallsSuccessOnTheRewardAndFailWhenItFailsToShow) {
    // Closing at 15.1 s still earns the reward because the countdown has ended, while closing at 3
    // s does not. An early close calls neither callback: fail is kept for a video that could not
    // be shown.
    struct Case {
        const char* name;
        double watchSeconds;  // real seconds on screen before the answer
        const char* answer;
        int success, fail;
        const char* logs;
    } cases[] = {
        {"watched to the end", 1, "reward", 1, 0, "RewardedAdClosed event received"},
        {"countdown ran down, then closed", 15.1, "close", 1, 0, "RewardedAdClosed event received"},
        {"closed early", 3, "close", 0, 0, "RewardedAdClosed event received"},
        {"failed to show", 1, "fail", 0, 1,
         "RewardedAdFailedToShow event received with message: The ad failed to show."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new runtime, so the load counts and log lines start from nothing.
        Run();
        MobAdsNetwork* m = Up();
        EXPECT_TRUE(Logged("RewardedAdLoaded event received"));
        int success = 0, fail = 0;
        m->ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
        ASSERT_TRUE(AdScreen::covered());
        EXPECT_EQ(AdScreen::FullScreen()->unit, kRewarded);
        rt->RunFor(c.watchSeconds);
        EXPECT_TRUE(Logged("RewardedAdOpening event received"));
        ASSERT_TRUE(AdScreen::Answer(c.answer));
        // The answer reaches the manager in the next frame, so the callback counts are read after
        // it.
        rt->Frame();
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(fail, c.fail);
        EXPECT_TRUE(Logged(c.logs));
        // One load comes from start-up and one follows the show, whether it ended in a reward, a
        // close or a failure.
        EXPECT_EQ(Loads("rewarded").size(), 2u) << "a new video loads after each show";

        // The reloaded video serves the next request with that request's callbacks.
        rt->Frame();
        // A separate counter shows which callback ran: later must rise while success keeps the
        // value left by the first request.
        int later = 0;
        m->ShowRewardedAd([&] { ++later; }, [&] { ++fail; });
        ASSERT_TRUE(AdScreen::Answer("reward"));
        rt->Frame();
        EXPECT_EQ(later, 1);
        EXPECT_EQ(success, c.success) << "the earlier request's callback is replaced";
        EXPECT_EQ(fail, c.fail);
    }
}

TEST_F(AdManagerTest, ARewardedVideoNotReadyFailsAtOnceAndReloadsWhenAllowed) {
    Run(Fast({{kRewarded, 1}}));  // the start-up load fails; a failed load calls no one
    MobAdsNetwork* m = Up();
    int success1 = 0, fail1 = 0;
    m->ShowRewardedAd([&] { ++success1; }, [&] { ++fail1; });
    EXPECT_EQ(fail1, 1) << "inside the call";
    EXPECT_FALSE(AdScreen::covered());
    EXPECT_TRUE(Logged("Rewarded ad is not ready yet"));
    // The refused request sends the reload inside the call. The configured single failure is used
    // up, so this second load fills.
    EXPECT_EQ(Loads("rewarded").size(), 2u);

    rt->Frame();  // the reload fills
    int success2 = 0, fail2 = 0;
    m->ShowRewardedAd([&] { ++success2; }, [&] { ++fail2; });
    ASSERT_TRUE(AdScreen::Answer("reward"));
    rt->Frame();
    EXPECT_EQ(success2, 1);
    EXPECT_EQ(success1, 0);
    // The first request's failure is the one failure counted. The reload filling later does not
    // call that request's success callback.
    EXPECT_EQ(fail1 + fail2, 1);

    // Offline the request fails at once and nothing reloads.
    Run(Fast({{kRewarded, AdNetworkConfig::Always}}));
    m = Up();
    // Start-up has already logged and loaded, so the records are emptied to leave only what the
    // offline request does.
    cap.infos.clear();
    sdk.clear();
    SetOnline(false);
    int fail3 = 0;
    m->ShowRewardedAd([] {}, [&] { ++fail3; });
    EXPECT_EQ(fail3, 1);
    EXPECT_TRUE(Loads("rewarded").empty());
    EXPECT_TRUE(Logged("Rewarded ad is not ready yet"));
}

TEST_F(AdManagerTest, ARewardedRequestBeforeTheSdkIsUpFailsWithoutReloadOrLog) {
    Run();
    // InitializeAds is not called here, so no rewarded ad has been created when the request comes.
    MobAdsNetwork* m = Spawn();
    int fail = 0;
    m->ShowRewardedAd([] {}, [&] { ++fail; });
    EXPECT_EQ(fail, 1);
    EXPECT_TRUE(Loads("rewarded").empty());
    EXPECT_FALSE(Logged("Rewarded ad is not ready yet")) << "there is no ad object yet";
    // Called without callbacks, the request logs the line even though no ad object exists, unlike
    // the call above.
    m->ShowRewardedAd();
    EXPECT_TRUE(Logged("Rewarded ad is not ready yet"));
}

TEST_F(AdManagerTest, ACallbackMayStartTheNextRequest) {
    Run(Fast({{kRewarded, AdNetworkConfig::Always}}));
    MobAdsNetwork* m = Up();
    int fails = 0;
    // Each failure arrives inside ShowRewardedAd, so the calls nest: the first and second failures
    // start another request and the third stops. No frame is run, and the count is already 3 on
    // return. The running callback must survive being replaced by the next request's.
    std::function<void()> again = [&] {
        if (++fails < 3) m->ShowRewardedAd([] {}, again);  // replaces failAction while it runs
    };
    m->ShowRewardedAd([] {}, again);
    EXPECT_EQ(fails, 3);
}

TEST_F(AdManagerTest, PackageNameIsCheckedOnTheFirstFrameAndByRateUs) {
    struct Case {
        const char* name;
        const char* logged;  // info line, or nullptr for the error
        const char* url;     // opened by RateUs, or nullptr
    } cases[] = {
        {"com.triadops.game", "Package Name IS :com.triadops.game", "market://details?id=com.triadops.game"},
        {"", nullptr, nullptr},
        {"com.triadops.game&referrer=x", nullptr, nullptr},
        {"-com.triadops", nullptr, nullptr},
        {"com..triadops", nullptr, nullptr},
    };
    // The refused names are an empty one, one with "&" that would add a parameter to the store
    // link, one starting with a hyphen and one with an empty part between two dots.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("package \"") + c.name + "\"");
        Run(Fast(), Ads(), c.name);
        MobAdsNetwork* m = Spawn();
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
            EXPECT_TRUE(cap.errors.empty());
        } else {
            // The first frame reports a bad name once. RateUs reports it again and opens nothing,
            // which makes the two errors expected below.
            EXPECT_EQ(cap.errors, Strings{"Enter a valid package name in inspector view!"});
        }
        m->RateUs();
        if (c.url) {
            EXPECT_EQ(urls, Strings{c.url});
        } else {
            EXPECT_TRUE(urls.empty());
            EXPECT_EQ(cap.errors.size(), 2u);
        }
    }
}

// Answers the SDK still holds reach nothing once the manager is gone.
TEST_F(AdManagerTest, AnswersAfterTheManagerIsGoneAreIgnored) {
    Run();
    MobAdsNetwork* m = Up();
    int success = 0;
    m->ShowRewardedAd([&] { ++success; }, [] {});
    engine::Object::Destroy(m->sceneObject());
    // Lets the destruction take effect before the answer is given. The ad is still on screen, so
    // the SDK accepts the answer although its requester is gone.
    rt->Frame();
    ASSERT_TRUE(AdScreen::Answer("reward"));
    // Emptied so that any line logged while the late reward is delivered can be seen.
    cap.infos.clear();
    rt->Frame();
    EXPECT_EQ(success, 0);
    EXPECT_TRUE(cap.infos.empty());
    EXPECT_FALSE(MobAdsNetwork::instance);

    AdNetworkConfig slowStart = Fast();
    slowStart.initLatency = 0.1;  // the manager is gone before the SDK is up
    Run(slowStart);
    m = Spawn();
    m->InitializeAds();
    engine::Object::Destroy(m->sceneObject());
    // Enough frames for the 0.1 s start-up to finish. The completion is recorded, but with the
    // manager destroyed it must not start any loads.
    rt->RunFrames(10);
    EXPECT_EQ(Count("OnInitializationComplete"), 1);
    EXPECT_EQ(Count("LoadAd"), 0);
}

// The main menu carries the manager; each visit to it makes a copy that removes itself.
TEST_F(AdManagerTest, ASecondCopyDestroysItselfAndTheFirstKeepsItsAds) {
    // A writable array, because mkdtemp puts the real folder name into it.
    char tmpl[] = "/tmp/triad-ads-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::filesystem::path dir = tmpl;
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "0_MainMenu.json") << R"({"name": "0_MainMenu", "objects": [
        {"name": "AdManager", "components": [{"type": "MobAdsNetwork", "statusOfBanner": "Hide",
                                              "intersitial3Used": false}]},
        {"name": "Menu"}]})";
    std::ofstream(dir / "scenes" / "1_ModeSelection.json") << R"({"name": "1_ModeSelection", "objects": []})";
    // Registered before the scene is loaded, since the scene names the component by its type
    // string.
    triad::RegisterAdsTypes();

    Run();
    rt->SetSceneSource(std::make_unique<engine::SceneFiles>(dir));
    rt->LoadSceneNow("0_MainMenu");
    rt->Frame();
    MobAdsNetwork* first = MobAdsNetwork::instance.get();
    ASSERT_NE(first, nullptr);
    // The fields written in the scene replace the component's defaults, which would be Show for
    // the banner and true for the slot.
    EXPECT_EQ(first->statusOfBanner, BannerStatus::Hide);
    EXPECT_FALSE(first->intersitial3Used);
    first->InitializeAds();
    rt->RunFrames(2);
    // Kept so that the check after the scene changes can tell the same ad object from an equal one
    // loaded again.
    auto slot1 = MobAdsNetwork::interstitial1;
    ASSERT_TRUE(slot1 && slot1->IsLoaded());

    // Covers leaving the menu, coming back to it, and loading it again while it is already open.
    // The last two each bring in another copy of the manager.
    for (const char* scene : {"1_ModeSelection", "0_MainMenu", "0_MainMenu"}) {
        engine::Scenes::Load(scene);
        rt->RunFrames(2);
        EXPECT_EQ(MobAdsNetwork::instance.get(), first) << scene;
    }
    // Counted over every loaded scene, because the surviving manager outlives the menu scene it
    // came from and need not be in the current one.
    int managers = 0;
    for (engine::Scene* s : rt->LoadedScenes())
        for (engine::SceneObject* root : s->roots()) managers += int(root->GetAll<MobAdsNetwork>().size());
    EXPECT_EQ(managers, 1);
    EXPECT_TRUE(first->initialized);
    EXPECT_EQ(MobAdsNetwork::interstitial1, slot1);
    EXPECT_TRUE(slot1->IsLoaded());
    EXPECT_EQ(TimesLogged("Package Name IS :com.triadops.game"), 1) << "the copies' first frames do nothing";
    // A copy that initialised before removing itself would raise this count, and could replace the
    // shared ads that the first manager already loaded.
    EXPECT_EQ(Count("Initialize"), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
