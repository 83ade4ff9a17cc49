#include "engine/core/App.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

namespace fs = std::filesystem;
using engine::App;
using engine::EventLog;
using engine::Log;
using engine::NetworkState;
using engine::Runtime;

// Records the events emitted while it lives.
struct Events {
    std::vector<nlohmann::json> list;
    int id = EventLog::AddSink([this](const nlohmann::json& e) { list.push_back(e); });
    ~Events() { EventLog::RemoveSink(id); }
    std::vector<nlohmann::json> Of(std::string_view kind) const {
        std::vector<nlohmann::json> out;
        for (auto& e : list)
            if (e["kind"] == kind) out.push_back(e);
        return out;
    }
};

// A temporary folder put first on PATH, so the opener the application starts is the one the test
// places there (or none at all). Restores PATH; the run the fixture holds puts the headless flag
// back when it ends.
class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "triad-opener-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        // Only the test folder: no real xdg-open can be found.
        setenv("PATH", dir_.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes an opener that records its arguments and pid into `out`; /bin/sh is named by its full
    // path because PATH holds only the test folder.
    void InstallRecordingOpener(const fs::path& out) {
        fs::path script = dir_ / "xdg-open";
        std::ofstream(script)
            << "#!/bin/sh\n"
            << "{ echo \"$#\"; printf '%s\\n' \"$1\"; echo \"$$\"; /usr/bin/readlink /proc/$$/fd/0; } > '"
            << out.string() << ".part'\n"
            << "/bin/mv '" << out.string() << ".part' '" << out.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
    }

    Runtime rt_;
    fs::path dir_;
    std::string savedPath_;
};

template <typename Pred>
bool WaitFor(Pred pred) {
    for (int i = 0; i < 1000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(OpenerTest, RefusesAddressesThatAreEmptyOrReadAsOptions) {
    const std::string bad[] = {"", "-", "-n", "--help", "--version=https://x", std::string("https://a\0b", 11)};
    for (bool headless : {true, false}) {
        App::SetHeadless(headless);
        for (const std::string& url : bad) {
            Events events;
            Log::Capture cap;
            App::OpenAddress(url);
            EXPECT_EQ(cap.errors.size(), 1u) << url;
            EXPECT_TRUE(cap.infos.empty()) << url;
            EXPECT_TRUE(events.Of("url").empty()) << url;
        }
    }
}

TEST_F(OpenerTest, HeadlessLogsAndEmitsWithoutStartingAnything) {
    App::SetHeadless(true);
    Events events;
    Log::Capture cap;
    App::OpenAddress("market://details?id=com.triad.ops");
    ASSERT_EQ(cap.infos, std::vector<std::string>{"OpenAddress market://details?id=com.triad.ops"});
    // Starting the opener would have failed loudly: there is none on PATH.
    EXPECT_TRUE(cap.errors.empty());
    auto urls = events.Of("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["address"], "market://details?id=com.triad.ops");
}

TEST_F(OpenerTest, WindowedReportsAMissingOpener) {
    App::SetHeadless(false);
    Events events;
    Log::Capture cap;
    App::OpenAddress("https://example.com/");
    EXPECT_TRUE(cap.Contains("OpenAddress https://example.com/"));
    ASSERT_EQ(cap.errors.size(), 1u);
    EXPECT_NE(cap.errors[0].find("xdg-open"), std::string::npos);
    EXPECT_EQ(events.Of("url").size(), 1u);
}

TEST_F(OpenerTest, WindowedPassesTheAddressAsOneArgumentAndReapsTheOpener) {
    const fs::path out = dir_ / "opened.txt", pwned = dir_ / "pwned";
    InstallRecordingOpener(out);
    // Every character a shell would act on; none may be interpreted.
    const std::string url =
        "https://example.com/a b?q=1;touch '" + pwned.string() + "'&x=$(id)`id`|cat>" + pwned.string() + "\"";
    App::SetHeadless(false);
    Log::Capture cap;
    App::OpenAddress(url);
    EXPECT_TRUE(cap.errors.empty()) << cap.errors.front();

    ASSERT_TRUE(WaitFor([&] { return fs::exists(out); })) << "the opener never ran";
    std::ifstream in(out);
    std::string argc, arg, pid, rest;
    std::getline(in, argc);
    std::getline(in, arg);
    std::getline(in, pid);
    std::getline(in, rest);
    EXPECT_EQ(argc, "1");
    EXPECT_EQ(arg, url);
    EXPECT_EQ(rest, "/dev/null") << "the opener's input is not the game's";
    EXPECT_FALSE(fs::exists(pwned));

    // A zombie keeps its /proc entry until someone waits for it.
    const fs::path proc = fs::path("/proc") / pid;
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(proc); })) << "opener " << pid << " was not reaped";
}

// The opener's word on whether anything took the address comes back as a failed link, with the
// name the caller gave it; an opener that could not start at all is one too.
TEST_F(OpenerTest, AnOpenerThatFailsOrIsMissingReportsTheLink) {
    App::SetHeadless(false);
    App::TakeFailedLinks();
    {
        Log::Capture cap;
        App::OpenAddress("https://example.com/none", "the page");
    }
    auto failed = App::TakeFailedLinks();
    ASSERT_EQ(failed.size(), 1u) << "no opener on PATH";
    EXPECT_EQ(failed[0].url, "https://example.com/none");
    EXPECT_EQ(failed[0].what, "the page");

    for (int code : {0, 3, 4}) {
        SCOPED_TRACE("the opener exits " + std::to_string(code));
        const fs::path done = dir_ / ("done" + std::to_string(code));
        fs::path script = dir_ / "xdg-open";
        std::ofstream(script, std::ios::trunc)
            << "#!/bin/sh\n/usr/bin/touch '" << done.string() << "'\nexit " << code << "\n";
        fs::permissions(script, fs::perms::owner_all);
        App::OpenAddress("market://details?id=x", "the store page");
        ASSERT_TRUE(WaitFor([&] { return fs::exists(done); }));
        if (code == 0) {
            // Reaped in the background: give the watcher the time to see the exit.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_TRUE(App::TakeFailedLinks().empty());
        } else {
            std::vector<App::FailedLink> got;
            ASSERT_TRUE(WaitFor([&] {
                for (auto& l : App::TakeFailedLinks()) got.push_back(l);
                return !got.empty();
            }));
            EXPECT_EQ(got[0].what, "the store page");
        }
    }
}

TEST(App, ParsesReachabilityNames) {
    struct Case {
        const char* text;
        bool ok;
        NetworkState value;
    };
    const Case cases[] = {
        {"none", true, NetworkState::Offline},
        {"carrier", true, NetworkState::Carrier},
        {"lan", true, NetworkState::Lan},
        {"", false, {}},
        {"None", false, {}},
        {"LAN", false, {}},
        {" lan", false, {}},
        {"lan ", false, {}},
        {"wifi", false, {}},
        {"carrier\n", false, {}},
    };
    for (const Case& c : cases)
        for (NetworkState before : {NetworkState::Offline, NetworkState::Lan}) {
            NetworkState out = before;
            EXPECT_EQ(App::ParseNetwork(c.text, out), c.ok) << '"' << c.text << '"';
            EXPECT_EQ(out, c.ok ? c.value : before) << '"' << c.text << '"';
        }
}

TEST(App, QuitFromASignalHandler) {
    Runtime rt;  // a new run starts without a quit request
    auto previous = std::signal(SIGUSR1, [](int) { App::Quit(); });
    ASSERT_FALSE(App::quitRequested());
    std::raise(SIGUSR1);
    EXPECT_TRUE(App::quitRequested());
    App::ResetQuit();
    EXPECT_FALSE(App::quitRequested());
    std::signal(SIGUSR1, previous);
}

TEST(Device, VibrateEmitsLogsAndRumbles) {
    Events events;
    Log::Capture cap;
    int rumbles = 0;
    engine::Device::rumbleHook = [&] { ++rumbles; };
    engine::Device::Vibrate();
    engine::Device::rumbleHook = nullptr;
    engine::Device::Vibrate();  // without a gamepad: still logged
    EXPECT_EQ(rumbles, 1);
    EXPECT_EQ(cap.infos, (std::vector<std::string>{"Vibrate", "Vibrate"}));
    EXPECT_EQ(events.Of("vibrate").size(), 2u);
}

}  // namespace
