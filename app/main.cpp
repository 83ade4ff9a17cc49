// triad: the game. With no arguments it opens the window on the first scene of the build list;
// with --headless it plays a scene on the deterministic clock, driven by a script.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/Script.h"
#include "app/Windowed.h"
#include "app/Wiring.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "packages/analytics/GameAnalytics.h"

namespace {

struct Options {
    bool headless = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    int seed = 1;
    std::string dataDir;
    std::string events;
    std::string script;
    std::string settings;
    std::string content = triad::ContentPaths::BuiltIn().root.string();
    std::string screenshot;
    bool verbose = false;
};

/// Writes the event stream to a file, one JSON object a line.
class EventsFile {
public:
    explicit EventsFile(const std::string& path) {
        if (path.empty()) return;
        out_.open(path, std::ios::trunc);
        if (!out_) throw engine::DataError(path, "", "cannot write the events file");
        sink_ = engine::EventLog::AddSink([this](const nlohmann::json& j) { out_ << j.dump() << '\n'; });
    }
    ~EventsFile() {
        if (sink_ >= 0) engine::EventLog::RemoveSink(sink_);
    }

private:
    std::ofstream out_;
    int sink_ = -1;
};

int Play(const Options& o) {
    engine::Log::SetVerbose(o.verbose || !o.headless);
    EventsFile events(o.events);
    engine::Application::SetHeadless(o.headless);
    std::filesystem::path dataDir = o.dataDir.empty() ? engine::Prefs::DefaultFolder() : std::filesystem::path(o.dataDir);
    engine::Application::SetPersistentDataPath(dataDir);
    engine::Prefs::Open(dataDir);
    engine::Random::InitState(int(o.seed));

    const triad::ContentPaths content{o.content};
    if (!o.settings.empty())
        engine::Settings::Load(o.settings);
    else if (std::filesystem::exists(content.settings()))
        engine::Settings::Load(content.settings());

    triad::RegisterAllTypes(content);
    engine::RuntimeConfig config;
    config.headless = o.headless;
    engine::Runtime rt(config);
    triad::InstallSubsystems(rt, o.headless, content);

    triad::ScriptRunner runner;
    triad::AddVerbs(runner);
    if (!o.script.empty()) runner.Load(triad::ParseScript(o.script, runner.VerbNames()));

    rt.LoadSceneNow(o.scene.empty() ? config.buildList.front() : o.scene);

    int rc = 0;
    if (o.headless) {
        long frame = 0;
        auto more = [&] {
            if (o.frames) return frame < *o.frames;
            if (o.seconds) return rt.realTime() + 1e-9 < *o.seconds;
            return !runner.finished();
        };
        while (more() && !engine::Application::quitRequested()) {
            if (!runner.Tick(rt.realTime())) break;
            rt.Frame();
            ++frame;
        }
        if (!runner.failed()) runner.Tick(rt.realTime());
        if (runner.failed()) rc = 1;
        else if (!runner.finished()) {
            engine::Log::Error("the run ended before the script's last action (at {} s)", runner.lastTime());
            rc = 1;
        }
    } else {
        triad::WindowedOptions w;
        w.vsync = engine::Settings::Get<bool>("display.vsync", true);
        // A scripted window run (screenshots, demos) ends as a headless one does: at --frames or
        // --seconds, else one frame after the script's last action, so a final `shot` is drawn.
        long windowFrames = 0;
        bool scriptDone = false;
        const bool scripted = !o.script.empty();
        w.beforeFrame = [&] {
            if (scripted && !o.frames && !o.seconds && scriptDone) return false;
            if (!runner.Tick(rt.realTime())) return false;
            scriptDone = runner.finished();
            if (o.frames && windowFrames >= *o.frames && o.screenshot.empty()) return false;
            if (o.seconds && rt.realTime() + 1e-9 >= *o.seconds) return false;
            ++windowFrames;
            return true;
        };
        if (!o.screenshot.empty()) {
            w.screenshotPath = o.screenshot;
            w.screenshotAfterFrames = o.frames ? int(*o.frames) : 3;
            w.quitAfterScreenshot = true;
        }
        // Sound stops while the window is in the background, and comes back as it was.
        bool pausedBefore = false;
        w.onFocusChanged = [&](bool focused) {
            if (!focused) {
                pausedBefore = engine::AudioListener::pause;
                engine::AudioListener::pause = true;
            } else {
                engine::AudioListener::pause = pausedBefore;
            }
        };
        rc = triad::RunWindowed(rt, w);
        if (rc == 0 && runner.failed()) rc = 1;
    }
    rt.Quit();
    analytics::GameAnalytics::EndSession();
    engine::Prefs::Close();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Triad Ops"};
    cli.add_flag("--headless", o.headless, "Play without a window, on the deterministic clock");
    cli.add_option("--scene", o.scene, "Build-list scene name or scene file (default: the first scene)");
    auto* frames = cli.add_option("--frames", o.frames, "Frames to run (headless)")->check(CLI::PositiveNumber);
    cli.add_option("--seconds", o.seconds, "Seconds of real time to run (headless)")
        ->check(CLI::PositiveNumber)
        ->excludes(frames);
    cli.add_option("--seed", o.seed, "Seed of the random generator");
    cli.add_option("--data-dir", o.dataDir, "Folder for saved progress and analytics");
    cli.add_option("--events", o.events, "Write the event stream here, one JSON object a line");
    cli.add_option("--script", o.script, "Input script to play")->check(CLI::ExistingFile);
    cli.add_option("--settings", o.settings, "Settings file (default: content/settings.json)")->check(CLI::ExistingFile);
    cli.add_option("--content", o.content, "Content folder (scenes, templates, settings)")->check(CLI::ExistingDirectory);
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the window after the first frames, then quit");
    cli.add_flag("--verbose", o.verbose, "Print info log lines");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    try {
        return Play(o);
    } catch (const engine::DataError& e) {
        std::cerr << "triad: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "triad: " << e.what() << '\n';
        return 2;
    }
}
