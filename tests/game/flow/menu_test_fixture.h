/*
 * Gives the menu tests a small runtime that they drive frame by frame. SetUp clears the store,
 * installs the settings, hooks a sink into the event log and builds a runtime with empty scenes,
 * input and simulated ads. Tests then build their objects with the helpers, run frames and compare
 * the four record lists: scenes come from StubScenes, the rest from the sink. Fields must be
 * filled between adding a component and the first frame. TearDown destroys the runtime before the
 * records it writes to.
 */
#pragma once
// A frame loop for the menu screens: input, the simulated ads SDK (answers in the next frame), a
// scene source that records what is loaded, and records of the analytics design events, the
// opened links and the SDK calls. Objects are built in code; every run starts from an empty store
// and a fresh shared state.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/flow/BgSoundController.h"
#include "game/flow/GameManager.h"
#include "packages/adsdk/AdsSystem.h"
#include "packages/analytics/AnalyticsSdk.h"

namespace menu_test {

using engine::SceneObject;
using nlohmann::json;

/// Builds scenes of nothing, `steps` slices each, and notes every name asked for.
class StubScenes : public engine::SceneSource {
public:
    struct Builder : engine::SceneBuilder {
        int left, total;
        explicit Builder(int steps) : left(steps), total(steps) {}
        // Counts down first and then reports the share done: with 4 steps it returns 0.25, 0.5,
        // 0.75 and 1. `steps` must be at least 1, since the total is the divisor.
        float Step() override { return float(total - --left) / float(total); }
    };
    std::vector<std::string>* opened;
    // Read when a scene is opened, so a test must set it before the load begins.
    int steps = 1;
    explicit StubScenes(std::vector<std::string>* log) : opened(log) {}
    std::unique_ptr<engine::SceneBuilder> Open(const std::string& name, engine::Scene& target) override {
        opened->push_back(name);
        target.SetSource(name, "");
        return std::make_unique<Builder>(steps);
    }
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static initializer registers the UI types and assets once per process, however often
        // SetUp runs.
        static bool assets = [] {
            engine::RegisterUiTypes();
            engine::InitUiAssets();
            return true;
        }();
        (void)assets;
        engine::PrefsStore::Clear();
        engine::Settings::Set(
            {{"store", {{"packageName", "com.triadops.game"}}},
             {"privacyPolicyUrl", "https://triadops.example/privacy"},
             {"ads", {{"interstitialP1", {"triad-ads:1/301"}}, {"interstitialP2", {"triad-ads:1/302"}}}}});
        opened.clear();
        designs.clear();
        urls.clear();
        sdk.clear();
        // Entries of the ads SDK marked "ignored" are left out, so `sdk` lists only the calls that
        // took effect. The returned id is needed to remove the sink, which holds `this`.
        sink_ = engine::EventLog::AddSink([this](const json& e) {
            if (e["kind"] == "design") designs.push_back(e["id"]);
            if (e["kind"] == "url") urls.push_back(e["address"]);
            if (e["kind"] == "adsdk" && !e.contains("ignored")) sdk.push_back(e["call"]);
        });
        rt = std::make_unique<engine::Runtime>();
        auto source = std::make_unique<StubScenes>(&opened);
        // The runtime takes ownership of the source; this plain pointer stays usable until
        // TearDown resets `rt`.
        scenes = source.get();
        rt->SetSceneSource(std::move(source));
        rt->NewEmptyScene("Menu");
        rt->AddSubsystem(std::make_unique<engine::InputSystem>());
        adsdk::AdNetworkConfig fast;
        fast.loadLatency = 0;
        rt->AddSubsystem(std::make_unique<adsdk::AdsSystem>(fast));
    }
    void TearDown() override {
        // The runtime goes first, so anything it logs while closing still finds the sink and its
        // lists alive.
        rt.reset();
        engine::EventLog::RemoveSink(sink_);
    }

    static SceneObject* Make(const std::string& name, bool active = true, SceneObject* parent = nullptr) {
        SceneObject* go = SceneObject::Create(name, parent ? parent->transform() : nullptr);
        go->Activate(active);
        return go;
    }
    /// `n` inactive objects named prefix1, prefix2...
    static engine::Array<engine::Ref<SceneObject>> MakeMany(const std::string& prefix, int n, bool active = false) {
        engine::Array<engine::Ref<SceneObject>> out;
        for (int i = 1; i <= n; ++i) out.push_back(Make(prefix + std::to_string(i), active));
        return out;
    }
    engine::AudioSource* Click(const std::string& name = "Click") {
        // The clip is made once and owned by the fixture, because the sources only point to it.
        // With playOnCreate off, isPlaying turns true only when a screen plays the sound.
        if (!clickClip) clickClip = engine::AudioClip::Generate("click");
        auto* a = Make(name)->Add<engine::AudioSource>();
        a->playOnCreate = false;
        a->clip = clickClip.get();
        return a;
    }
    /// The music keeper the menus turn up, as a gameplay scene leaves it (volume 0).
    static engine::AudioSource* Music() {
        // The name matters: the menus look the music up as "AudioSource". The volume of 0 lets a
        // test see that a menu raised it.
        SceneObject* go = Make("AudioSource");
        go->Add<triad::BgSoundController>();
        auto* a = go->Add<engine::AudioSource>();
        a->volume = 0;
        return a;
    }
    static triad::MobAdsNetwork* AdManager() { return Make("AdManager")->Add<triad::MobAdsNetwork>(); }
    static engine::Image* FillImage(const std::string& name) {
        auto* img = Make(name)->Add<engine::Image>();
        img->type = engine::ImageType::Filled;
        img->fillAmount = 0;
        return img;
    }
    static void Hold(const char* key, bool down) { engine::Controls::ScriptKey(key, down); }

    bool Called(const std::string& call) const { return std::find(sdk.begin(), sdk.end(), call) != sdk.end(); }
    int Count(const std::vector<std::string>& list, const std::string& item) const {
        return int(std::count(list.begin(), list.end(), item));
    }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::AudioClip> clickClip;
    StubScenes* scenes = nullptr;
    std::vector<std::string> opened, designs, urls, sdk;
    engine::Log::Capture cap;

private:
    int sink_ = -1;
};

}  // namespace menu_test
