// The stand-alone rewarded video: one load per run, a second after its first start, with the
// keyword "game"; the reward logs the screen and nothing reloads after a show.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/ads/RewardedVideo.h"
#include "packages/adsdk/AdsSystem.h"

namespace {

using nlohmann::json;
using triad::ActiveScene;
using triad::RewardedVideo;

// Runs the rewarded video through a whole ad cycle once per scene: wait, load, show, reward,
// close, then a second show that finds no ad. An event sink collects the load requests while a log
// capture holds the messages, and the checks read both as simulated time advances. Each row has
// its own runtime, sink and capture, so no row counts another's loads or messages.
TEST(RewardedVideoTest, LoadsOncePerRunAndLogsTheScreenOfTheReward) {
    struct Row {
        ActiveScene scene;
        const char* logged;
    } rows[] = {{ActiveScene::MainMenu, "onSuccess: MM"},
                {ActiveScene::Selection, "onSuccess: SS"},
                {ActiveScene::Level, "onSuccess: LS"},
                {ActiveScene::Gameplay, "onSuccess: GP"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.logged);
        std::vector<json> loads;
        // Keeps LoadAd calls alone, so the size of `loads` is the number of load requests in this
        // row.
        int sink = engine::EventLog::AddSink([&](const json& e) {
            if (e["kind"] == "adsdk" && e["call"] == "LoadAd") loads.push_back(e);
        });
        engine::Log::Capture cap;
        {
            // Every row expects one load of its own, so the once-per-run limit has to lift with a
            // new runtime.
            engine::Runtime rt;
            rt.NewEmptyScene();
            adsdk::AdNetworkConfig config;
            config.loadLatency = 0;
            rt.AddSubsystem(std::make_unique<adsdk::AdsSystem>(config));
            auto* video = engine::SceneObject::Create("Video")->Add<RewardedVideo>();
            video->activeScene = row.scene;
            // The two steps bracket the one-second mark: nothing at 0.95 s, one request by 1.05 s.
            rt.RunFor(0.95);
            EXPECT_TRUE(loads.empty()) << "the load waits a second";
            rt.RunFor(0.1);
            ASSERT_EQ(loads.size(), 1u);
            EXPECT_EQ(loads[0]["unit"], adsdk::TestAdUnits::Rewarded);
            EXPECT_EQ(loads[0]["keywords"], json::array({"game"}));

            engine::SceneObject::Create("Another")->Add<RewardedVideo>();  // started once already
            // Two seconds outlast the one-second wait, so a load by the second component would
            // show up here.
            rt.RunFor(2);
            EXPECT_EQ(loads.size(), 1u);
            EXPECT_TRUE(cap.Contains("RewardedAdLoaded event received"));

            video->ShowRewardedAd();
            ASSERT_TRUE(adsdk::AdScreen::Answer("reward"));
            rt.RunFor(1);
            EXPECT_TRUE(cap.Contains(row.logged));
            EXPECT_TRUE(cap.Contains("RewardedAdClosed event received"));
            EXPECT_EQ(loads.size(), 1u) << "nothing reloads";
            // The only loaded ad was used up by the first show.
            video->ShowRewardedAd();
            EXPECT_TRUE(cap.Contains("Rewarded ad is not ready yet"));
        }
        engine::EventLog::RemoveSink(sink);
    }
}

}  // namespace
