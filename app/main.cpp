// triad: the game. With no arguments it opens the window on the first scene of the build list;
// with --headless it plays a scene on the deterministic clock, driven by a script.

#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include "app/ContentSearch.h"
#include "app/Script.h"
#include "app/Windowed.h"
#include "app/Wiring.h"
#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Options.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/core/Settings.h"
#include "game/autoplay/common/Driver.h"
#include "packages/analytics/AnalyticsSdk.h"

namespace {

struct Options {
    bool headless = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::optional<int> seed;
    std::string dataDir;
    std::string events;
    std::string script;
    std::string settings;
    std::string content;  ///< empty: looked for beside the program, then in the XDG data folders
    std::string screenshot;
    std::string window;  ///< WxH: the window's client size (headless: the screen's)
    std::vector<std::string> set;
    bool verbose = false;
    bool autoplay = false;
    bool keysOnly = false;
    std::string recordKeys;
    std::string mode = "2";
    std::string level = "1";
    std::optional<double> speed;
    int tries = 1;
};

namespace fs = std::filesystem;

/// Longest runs the options accept: beyond these a typo would keep the game running for weeks.
constexpr long kMaxFrames = 100'000'000;  // about 19 days at 60 frames a second
constexpr double kMaxSeconds = triad::kMaxScriptSeconds;

/// The whole word as a whole number of frames, 1 to kMaxFrames.
std::string CheckFrames(const std::string& word) {
    long v = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || ptr != word.data() + word.size() || v < 1 || v > kMaxFrames)
        return "\"" + word + "\" is not a whole number of frames from 1 to " + std::to_string(kMaxFrames);
    return {};
}

/// The whole word as finite seconds, more than 0 and at most kMaxSeconds.
std::string CheckSeconds(const std::string& word) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(v) || v <= 0 || v > kMaxSeconds)
        return "\"" + word + "\" is not a number of seconds above 0 and up to " + std::to_string(long(kMaxSeconds));
    return {};
}

constexpr int kMinSide = 200, kMaxSide = 8192;

/// "WxH" as two whole numbers of pixels; false when the word is anything else.
bool ParseSize(const std::string& word, int& w, int& h) {
    auto x = word.find('x');
    if (x == std::string::npos) return false;
    auto [p1, e1] = std::from_chars(word.data(), word.data() + x, w);
    auto [p2, e2] = std::from_chars(word.data() + x + 1, word.data() + word.size(), h);
    return e1 == std::errc() && p1 == word.data() + x && e2 == std::errc() && p2 == word.data() + word.size();
}

std::string CheckSize(const std::string& word) {
    int w = 0, h = 0;
    if (!ParseSize(word, w, h) || w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
        return "\"" + word + "\" is not a size WIDTHxHEIGHT, each " + std::to_string(kMinSide) + " to " +
               std::to_string(kMaxSide) + " pixels";
    return {};
}

/// A finite speed-up above 0 and at most 1000.
std::string CheckSpeed(const std::string& word) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(v) || v <= 0 || v > 1000)
        return "\"" + word + "\" is not a speed above 0 and up to 1000";
    return {};
}

/// The events file must not be one of the run's inputs (it is truncated before they are read) nor
/// a FIFO or folder (a FIFO blocks the start until some reader comes). Devices such as /dev/null
/// are taken as they are.
void CheckEventsPath(const Options& o) {
    if (o.events.empty()) return;
    std::error_code ec;
    fs::file_status st = fs::status(o.events, ec);
    if (ec || !fs::exists(st)) return;
    if (fs::is_directory(st) || fs::is_fifo(st) || fs::is_socket(st))
        throw engine::DataError(o.events, "", "the events file is not a regular file (a folder, FIFO or socket)");
    for (auto [option, input] : {std::pair{"--script", &o.script}, std::pair{"--settings", &o.settings}}) {
        if (input->empty()) continue;
        if (fs::equivalent(o.events, *input, ec) && !ec)
            throw engine::DataError(o.events, "", std::string("the events file is also the ") + option +
                                                      " file; writing events would overwrite it");
    }
}

int ClockSeed() {
    auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return int(std::uint32_t(ticks ^ (ticks >> 32)) & 0x7fffffff);
}

/// Writes the event stream to a file, one JSON object a line.
class EventsFile {
public:
    explicit EventsFile(const std::string& path) {
        if (path.empty()) return;
        // The file may sit in a data folder this run is about to make.
        std::error_code ec;
        if (fs::path parent = fs::path(path).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
        out_.open(path, std::ios::trunc);
        if (!out_)
            throw engine::DataError(path, "", ec ? "cannot make its folder: " + ec.message() : "cannot write the events file");
        // Text that is not UTF-8 (a script's bytes, a data folder's path) is written with U+FFFD
        // in place of the bad bytes, never refused.
        sink_ = engine::EventLog::AddSink([this](const nlohmann::json& j) {
            // Flushed line by line, so a running game can be watched (tail -f).
            out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
        });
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
    // Before anything is written: a game without its content only says where it looked.
    const triad::ContentPaths content =
        o.content.empty() ? triad::FindContent(triad::ProgramFolder(), [](const char* v) { return std::getenv(v); })
                          : triad::ContentPaths{o.content};
    CheckEventsPath(o);
    EventsFile events(o.events);
    engine::App::SetHeadless(o.headless);
    std::filesystem::path dataDir = o.dataDir.empty() ? engine::PrefsStore::DefaultFolder() : std::filesystem::path(o.dataDir);
    engine::App::SetDataFolder(dataDir);
    engine::PrefsStore::Open(dataDir);
    // However the run ends (done, quit, window closed, bad data, a scene that fails to load), the
    // analytics session ends and the store closes, in that order.
    struct CloseStore {
        ~CloseStore() {
            analytics::Sdk::EndSession();
            engine::PrefsStore::Close();
        }
    } closeStore;
    // Headless runs repeat exactly; a game in a window varies its tips and ad order between
    // launches unless a seed is given. The seed is logged, so a window run can be replayed.
    const int seed = o.seed ? *o.seed : o.headless ? 1 : ClockSeed();
    if (!o.seed && !o.headless) engine::Log::Info("random seed {} (from the clock; --seed to repeat)", seed);
    engine::Random::InitState(seed);

    if (!o.settings.empty())
        engine::Settings::Load(o.settings);
    else if (std::filesystem::exists(content.settings()))
        engine::Settings::Load(content.settings());
    // What the command line sets that the file does not have must be one of the player's options
    // (checked once they are defined): a typo would otherwise change nothing, silently.
    std::vector<std::string> setBeyondFile;
    for (const std::string& s : o.set) {
        std::string path = s.substr(0, s.find('='));
        if (!engine::Settings::Find(path)) setBeyondFile.push_back(path);
        engine::Settings::OverrideFromArgument(s);
    }

    triad::RegisterAllTypes(content);
    engine::RuntimeConfig config;
    config.headless = o.headless;
    engine::Runtime rt(config);
    // OnQuit and the session's end while the run still exists (the session's length
    // reads its clock), on every way out of here.
    struct EndRun {
        engine::Runtime& rt;
        ~EndRun() {
            rt.Quit();
            analytics::Sdk::EndSession();
        }
    } endRun{rt};
    int sizeW = 1280, sizeH = 720;
    if (!o.window.empty()) ParseSize(o.window, sizeW, sizeH);
    if (o.headless) {  // the window sets the screen's size from what it gets
        engine::Viewport::width = sizeW;
        engine::Viewport::height = sizeH;
    }
    triad::InstallSubsystems(rt, o.headless, content);
    for (const std::string& path : setBeyondFile)
        if (!engine::Options::Has(path))
            throw engine::DataError("--set", path, "there is no such setting (see the README's list)");

    triad::ScriptRunner runner;
    triad::AddVerbs(runner);
    if (!o.script.empty()) runner.Load(triad::ParseScript(o.script, runner.VerbNames()));

    // The bot plays from the main menu on, as a player would.
    std::optional<autoplay::Driver> bot;
    if (o.autoplay) {
        autoplay::DriverOptions d;
        autoplay::ParseModes(o.mode, d.modes);
        autoplay::ParseLevels(o.level, d.levels);
        d.seed = unsigned(seed);
        d.tries = o.tries;
        d.makeBot = autoplay::MakeModeBot;
        d.keysOnly = o.keysOnly;
        if (!o.recordKeys.empty()) {
            auto file = std::make_shared<std::ofstream>(o.recordKeys);
            if (!*file) {
                std::cerr << "triad: --record-keys: cannot write " << o.recordKeys << "\n";
                return 2;
            }
            *file << "# The keys a keyboard-only bot pressed (triad --autoplay --keys-only); replay with --script.\n";
            d.recordKeys = std::move(file);
        }
        bot.emplace(std::move(d));
    }

    rt.LoadSceneNow(o.scene.empty() ? config.buildList.front() : o.scene);

    int rc = 0;
    if (o.headless) {
        long frame = 0;
        auto more = [&] {
            if (o.frames) return frame < *o.frames;
            if (o.seconds) return rt.realTime() + 1e-9 < *o.seconds;
            if (bot) return !bot->done();
            return !runner.finished();
        };
        // --speed paces the deterministic clock against the wall clock; without it a run goes
        // as fast as the machine allows.
        const auto wallStart = std::chrono::steady_clock::now();
        while (more() && !engine::App::quitRequested()) {
            if (!runner.Tick(rt.realTime())) break;
            if (bot && !bot->Tick(rt)) break;
            rt.Frame();
            ++frame;
            if (o.speed) {
                auto due = wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(rt.realTime() / *o.speed));
                std::this_thread::sleep_until(due);
            }
        }
        if (!runner.failed()) runner.Tick(rt.realTime());
        if (runner.failed()) rc = 1;
        else if (!runner.finished() && !bot) {
            engine::Log::Error("the run ended before the script's last action (at {} s)", runner.lastTime());
            rc = 1;
        }
    } else {
        triad::WindowedOptions w;
        w.width = sizeW;
        w.height = sizeH;
        w.vsync = engine::Options::GetBool("display.vsync", true);
        w.fullscreen = engine::Options::GetBool("display.fullscreen", false);
        // A scripted window run (screenshots, demos) ends as a headless one does: at --frames or
        // --seconds, else one frame after the script's last action, so a final `shot` is drawn.
        long windowFrames = 0;
        bool scriptDone = false;
        const bool scripted = !o.script.empty();
        w.beforeFrame = [&] {
            if (scripted && !bot && !o.frames && !o.seconds && scriptDone) return false;
            if (!runner.Tick(rt.realTime())) return false;
            if (bot && !bot->Tick(rt)) return false;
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
        // Sound stops while the window is in the background, and comes back as it was; a level
        // pauses itself first, so its music stays paused with it.
        bool pausedBefore = false;
        w.onFocusChanged = [&](bool focused) {
            if (!focused) {
                rt.SetFocused(false);
                pausedBefore = engine::AudioListener::pause;
                engine::AudioListener::pause = true;
            } else {
                engine::AudioListener::pause = pausedBefore;
                rt.SetFocused(true);
            }
        };
        rc = triad::RunWindowed(rt, w);
        if (rc == 0 && runner.failed()) rc = 1;
    }
    if (bot) {
        // The table on standard output; a level not won makes the run's exit code 1.
        std::cout << autoplay::Table(bot->records()) << std::flush;
        if (rc == 0 && !bot->allWon()) rc = 1;
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Triad Ops"};
    cli.add_flag("--headless", o.headless, "Play without a window, on the deterministic clock");
    cli.add_option("--scene", o.scene, "Build-list scene name or scene file (default: the first scene)");
    // Checked on the words themselves: a number past the type's range or "nan" never gets through.
    auto* frames = cli.add_option("--frames", o.frames, "Frames to run (headless), 1 to 100000000")
                       ->check(CLI::Validator(CheckFrames, "FRAMES"));
    cli.add_option("--seconds", o.seconds, "Seconds of real time to run (headless), up to 1000000")
        ->check(CLI::Validator(CheckSeconds, "SECONDS"))
        ->excludes(frames);
    cli.add_option("--seed", o.seed, "Seed of the random generator (headless default 1; in a window the clock)");
    cli.add_option("--data-dir", o.dataDir, "Folder for saved progress and analytics");
    cli.add_option("--events", o.events, "Write the event stream here, one JSON object a line");
    cli.add_option("--script", o.script, "Input script to play")->check(CLI::ExistingFile);
    cli.add_option("--settings", o.settings, "Settings file (default: settings.json in the content folder)")->check(CLI::ExistingFile);
    cli.add_option("--content", o.content, "Content folder (scenes, templates, settings); default: ../share/triad-ops beside "
                                       "the program, else triad-ops in the XDG data folders")->check(CLI::ExistingDirectory);
    cli.add_option("--window", o.window, "Client size WIDTHxHEIGHT of the window (headless: of the screen), default 1280x720")
        ->check(CLI::Validator(CheckSize, "WxH"));
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the window after the first frames, then quit");
    cli.add_option("--set", o.set, "PATH=VALUE over the settings file and the saved settings for this run "
                                   "(display.vsync=false); may be repeated")
        ->allow_extra_args(false);
    cli.add_flag("--verbose", o.verbose, "Print info log lines");
    auto* autoplayFlag = cli.add_flag("--autoplay", o.autoplay, "A bot plays from the main menu on, through the player's controls");
    cli.add_option("--mode", o.mode, "Autoplay: mode 1 (sniper), 2 (infantry), 3 (tank) or all")
        ->check(CLI::IsMember({"1", "2", "3", "all"}))
        ->needs(autoplayFlag);
    cli.add_option("--level", o.level, "Autoplay: level 1 to 5 or all")
        ->check(CLI::IsMember({"1", "2", "3", "4", "5", "all"}))
        ->needs(autoplayFlag);
    cli.add_option("--speed", o.speed, "Headless: run the clock at this many times real time (default: as fast as it goes)")
        ->check(CLI::Validator(CheckSpeed, "SPEED"));
    auto* keysFlag = cli.add_flag("--keys-only", o.keysOnly, "Autoplay: the keyboard alone (no pointer, pad or ad answers)")
                         ->needs(autoplayFlag);
    cli.add_option("--record-keys", o.recordKeys, "Autoplay with --keys-only: write the keys pressed as a script")
        ->needs(keysFlag);
    cli.add_option("--tries", o.tries, "Autoplay: plays of a level before it counts as not won, 1 to 10")
        ->check(CLI::Range(1, 10))
        ->needs(autoplayFlag);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (o.speed && !o.headless) {
        std::cerr << "triad: --speed applies to headless runs (a window runs on the wall clock)\n";
        return 2;
    }
    if (o.autoplay && !o.scene.empty()) {
        std::cerr << "triad: --autoplay starts from the main menu; it takes no --scene\n";
        return 2;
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
