// A link that does not open says so on screen: in the shipped main menu, the privacy policy's
// link and the rate button with no opener to take them (or an address the settings get wrong)
// put a notice up for the player, which goes after its seconds, a paused game's included.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Wiring.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "engine/ui/Button.h"
#include "game/flow/LinkNotice.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;

class LinkNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Viewport::width = 1280;
        engine::Viewport::height = 720;
        engine::PrefsStore::Clear();
        engine::PrefsStore::Write("Policy", 1);
        engine::Settings::Load(triad::ContentPaths::BuiltIn().settings());
        triad::RegisterAllTypes(triad::ContentPaths::BuiltIn());
        rt = std::make_unique<engine::Runtime>();
        triad::InstallSubsystems(*rt, true, triad::ContentPaths::BuiltIn());
        rt->LoadSceneNow("0_MainMenu");
        rt->RunFrames(3);
        // As in a window with no opener on PATH: starting one fails at once.
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        empty_ = fs::temp_directory_path() / ("triad-no-opener-" + std::to_string(::getpid()));
        fs::create_directories(empty_);
        setenv("PATH", empty_.c_str(), 1);
        engine::App::SetHeadless(false);
    }
    void TearDown() override {
        engine::App::SetHeadless(true);
        setenv("PATH", savedPath_.c_str(), 1);
        fs::remove_all(empty_);
        rt.reset();
        engine::PrefsStore::Clear();
    }
    /// Presses the button; the log keeps why the link did not open.
    void Press(const char* path) {
        SceneObject* go = SceneObject::FindByPath(path);
        ASSERT_NE(go, nullptr) << path;
        engine::Log::Capture cap;
        go->Get<engine::Button>()->Press();
        rt->Frame();
        EXPECT_EQ(cap.errors.size(), 1u) << path;
    }
    static std::string Shown() { return triad::LinkNotice::current()->shown(); }

    std::unique_ptr<engine::Runtime> rt;
    std::string savedPath_;
    fs::path empty_;
};

TEST_F(LinkNoticeTest, ALinkThatCannotOpenSaysSoOnScreenForAFewSeconds) {
    ASSERT_NE(triad::LinkNotice::current(), nullptr);
    EXPECT_EQ(Shown(), "");
    SceneObject::FindByPath("/Canvas/Policy")->Activate(true);
    rt->Frame();
    Press("/Canvas/Policy/Link");
    const std::string url = engine::Settings::Get<std::string>("privacyPolicyUrl", "");
    EXPECT_EQ(Shown(), "Could not open the privacy policy: it is at " + url + ".");
    SceneObject::FindByPath("/Canvas/Policy")->Activate(false);

    // Real seconds count, so the notice goes also while the game's clock stands.
    engine::Clock::scale = 0;
    rt->RunFor(triad::LinkNotice::kSeconds - 0.5);
    EXPECT_NE(Shown(), "");
    rt->RunFor(1);
    EXPECT_EQ(Shown(), "");
    engine::Clock::scale = 1;

    Press("/Canvas/Menu/Rate");
    EXPECT_EQ(Shown(), "Could not open the store page on this device.");
}

TEST_F(LinkNoticeTest, AnAddressTheSettingsGetWrongIsSaidToo) {
    auto settings = engine::Settings::Root();
    settings["privacyPolicyUrl"] = "not an address";
    engine::Settings::Set(settings);
    SceneObject::FindByPath("/Canvas/Policy")->Activate(true);
    rt->Frame();
    Press("/Canvas/Policy/Link");
    EXPECT_EQ(Shown(), "Could not open the privacy policy on this device.");
}

}  // namespace
