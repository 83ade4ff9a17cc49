// triad: the game. With no arguments it opens the window on the first scene of the build list;
// with --headless it plays a scene on the deterministic clock, driven by a script.

#include <CLI/CLI.hpp>

#include <csignal>

#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "app/ContentSearch.h"
#include "app/Recording.h"
#include "app/RunFiles.h"
#include "app/Script.h"
#include "app/Windowed.h"
#include "app/Wiring.h"
#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Options.h"
#include "engine/core/OutputFile.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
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
    std::string record;  ///< the window run's inputs, written as a replayable script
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
    std::string skill = "machine";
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

int ClockSeed() {
    auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return int(std::uint32_t(ticks ^ (ticks >> 32)) & 0x7fffffff);
}

/// Writes the event stream, one JSON object a line, to the events file's part file as it happens
/// (a running game can be watched there, `tail -f OUT.part`), renamed into place when the run ends.
class EventsFile {
public:
    void Open(const std::string& path) {
        if (path.empty()) return;
        if (std::string why = out_.Open(path); !why.empty())
            throw engine::DataError(path, "", "cannot write the events file: " + why);
        // Text that is not UTF-8 (a script's bytes, a data folder's path) is written with U+FFFD
        // in place of the bad bytes, never refused.
        sink_ = engine::EventLog::AddSink([this](const nlohmann::json& j) {
            out_.Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n');
        });
    }
    ~EventsFile() { Close(); }
    /// True once a line could not be written: the run stops at the end of its frame.
    bool failed() const { return out_.failed(); }
    /// Stops listening and renames the file into place. Returns why it failed, or empty.
    std::string Close() {
        if (sink_ >= 0) engine::EventLog::RemoveSink(sink_);
        sink_ = -1;
        if (!out_.open()) return out_.failed() ? out_.error() : std::string();
        return out_.Commit();
    }
    const std::filesystem::path& path() const { return out_.path(); }

private:
    engine::StreamedOutput out_;
    int sink_ = -1;
};

// ---------------------------------------------------------------- signals

// The first SIGTERM, SIGINT, SIGHUP or SIGQUIT ends the run at the end of its frame, through the
// normal way out (session end, store closed, autoplay table); a second one ends it at once.
volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int sig) {
    if (g_signal != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_signal = sig;
}

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void CatchSignals() {
    for (int sig : kStopSignals) {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

// ---------------------------------------------------------------- the run

bool IsSceneFile(const std::string& scene) {
    return scene.find('/') != std::string::npos || (scene.size() > 5 && scene.ends_with(".json"));
}

/// Every file the run reads, so none of its outputs lands on one of them.
void ListInputs(const Options& o, const triad::ContentPaths& content, const fs::path& dataDir) {
    triad::RunFiles& files = triad::RunFiles::Current();
    files.Clear();
    files.AddInput("the --script file", o.script);
    files.AddInput("the --settings file", o.settings.empty() ? content.settings() : fs::path(o.settings));
    if (IsSceneFile(o.scene)) files.AddInput("the --scene file", o.scene);
    files.AddInput("the content folder", content.root);
    // The store is written too, but by SQLite in place: it is kept off the other files instead.
    const fs::path store = dataDir / "prefs.db";
    if (std::string why = files.Refuse(store); !why.empty() && fs::exists(store) && fs::is_regular_file(store))
        throw engine::DataError(store.string(), "", "the progress store: " + why);
    for (const char* part : {"", "-wal", "-shm", "-journal"})
        files.AddInput("the progress store", fs::path(store) += part);
    files.AddInput("the analytics log", dataDir / "analytics.jsonl");
}

int Play(const Options& o, EventsFile& events, triad::Recorder& recorder) {
    engine::Log::SetVerbose(o.verbose || !o.headless);
    // Before anything is written: a game without its content only says where it looked.
    const triad::ContentPaths content =
        o.content.empty() ? triad::FindContent(triad::ProgramFolder(), [](const char* v) { return std::getenv(v); })
                          : triad::ContentPaths{o.content};
    const fs::path dataDir = o.dataDir.empty() ? engine::PrefsStore::DefaultFolder() : fs::path(o.dataDir);
    ListInputs(o, content, dataDir);
    triad::RunFiles& files = triad::RunFiles::Current();
    files.AddOutput("the --events file", o.events);
    files.AddOutput("the --screenshot file", o.screenshot);
    files.AddOutput("the --record file", o.record);

    // A script is read whole before anything starts: a recording's header says how the run began.
    std::vector<triad::ScriptAction> actions;
    triad::RecordingHeader header;
    if (!o.script.empty()) {
        actions = triad::ParseScript(o.script);
        header = triad::ReadRecordingHeader(actions, o.script);
        // A recorded run may be watched (a driver reading notes), never acted on: an action
        // would change the run without being in the recording, and the replay would differ.
        if (!o.record.empty())
            for (const triad::ScriptAction& a : actions)
                if (a.verb != "note" && a.verb != "expect")
                    throw engine::DataError(o.script, "line " + std::to_string(a.line),
                                            "a recorded run's script only watches it (note, expect); `" + a.verb +
                                                "` would act on the run outside the recording");
    }

    CatchSignals();
    events.Open(o.events);
    if (!o.record.empty()) recorder.Open(o.record);
    engine::App::SetHeadless(o.headless);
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
    if (header.present) {
        // A replay starts from the store the recording started from; a store holding anything
        // else would be overwritten, so it is refused.
        if (!engine::PrefsStore::Snapshot().empty())
            throw engine::DataError(o.script, "",
                                    "a recording replays from the store it was made with; give --data-dir "
                                    "a new empty folder (" +
                                        dataDir.string() + " holds saved values)");
        for (const auto& [key, value] : header.store) engine::PrefsStore::Write(key, value);
    }
    // Headless runs repeat exactly; a game in a window varies its tips and ad order between
    // launches unless a seed is given. The seed is logged, so a window run can be replayed.
    const int seed = o.seed ? *o.seed : header.present ? header.seed : o.headless ? 1 : ClockSeed();
    if (!o.seed && !o.headless) engine::Log::Info("random seed {} (from the clock; --seed to repeat)", seed);
    engine::Random::InitState(seed);

    if (!o.settings.empty()) engine::Settings::Load(o.settings);
    else if (std::filesystem::exists(content.settings())) engine::Settings::Load(content.settings());
    triad::RecordingHeader record;
    if (recorder.open()) {
        record.seed = seed;
        record.settings = engine::Settings::Root();
        record.sets = o.set;
        record.store = engine::PrefsStore::Snapshot();
    }
    if (header.settings) engine::Settings::Set(*header.settings);
    std::vector<std::string> sets = o.set;
    sets.insert(sets.begin(), header.sets.begin(), header.sets.end());
    // What the command line sets that the file does not have must be one of the player's options
    // (checked once they are defined): a typo would otherwise change nothing, silently.
    std::vector<std::string> setBeyondFile;
    for (const std::string& s : sets) {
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
    else if (header.width > 0) sizeW = header.width, sizeH = header.height;
    if (o.headless) {  // the window sets the screen's size from what it gets
        engine::Viewport::width = sizeW;
        engine::Viewport::height = sizeH;
    }
    // A replay shows its ads as the window did, so the recorded clicks land on them.
    triad::InstallSubsystems(rt, o.headless, content, header.present ? 1 : -1);
    for (const std::string& path : setBeyondFile)
        if (!engine::Options::Has(path))
            throw engine::DataError("--set", path, "there is no such setting (see the README's list)");

    // Sound stops while the window is in the background, and comes back as it was; a level
    // pauses itself first, so its music stays paused with it.
    bool focused = true, pausedBefore = false;
    auto onFocusChanged = [&](bool now) {
        if (now == focused) return;
        focused = now;
        if (!now) {
            rt.SetFocused(false);
            pausedBefore = engine::AudioListener::pause;
            engine::AudioListener::pause = true;
        } else {
            engine::AudioListener::pause = pausedBefore;
            rt.SetFocused(true);
        }
    };

    triad::ScriptRunner runner;
    triad::AddVerbs(runner);
    triad::ReplayHooks replay;
    replay.focus = onFocusChanged;
    triad::AddRecordingVerbs(runner, replay);
    // Every line is checked before the first frame, also those past the run's end.
    runner.Load(std::move(actions), o.script);
    runner.CheckAll();

    // The bot plays from the main menu on, as a player would.
    std::optional<autoplay::Driver> bot;
    if (o.autoplay) {
        autoplay::DriverOptions d;
        autoplay::ParseModes(o.mode, d.modes);
        autoplay::ParseLevels(o.level, d.levels);
        d.seed = unsigned(seed);
        d.tries = o.tries;
        autoplay::Skill skill = autoplay::Skill::Machine;
        autoplay::ParseSkill(o.skill, skill);  // the option's check admits only the names
        d.makeBot = [skill](int mode, int level) { return autoplay::MakeSkilledBot(mode, level, skill); };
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

    const std::string scene = !o.scene.empty()        ? o.scene
                              : !header.scene.empty() ? header.scene
                                                      : config.buildList.front();
    rt.LoadSceneNow(scene);

    int rc = 0;
    auto stopped = [&] { return g_signal != 0 || events.failed() || recorder.failed(); };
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
        while (more() && !engine::App::quitRequested() && !stopped()) {
            if (!runner.Tick(rt.realTime())) break;
            if (bot && !bot->Tick(rt)) break;
            // A recording gives each frame the length it had in the window.
            rt.Frame(replay.nextFrame ? *replay.nextFrame : -1);
            replay.nextFrame.reset();
            ++frame;
            if (o.speed) {
                auto due = wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(rt.realTime() / *o.speed));
                std::this_thread::sleep_until(due);
            }
        }
        if (!runner.failed() && !stopped()) runner.Tick(rt.realTime());
        if (runner.failed()) rc = 1;
        else if (!runner.finished() && !bot && !stopped()) {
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
            if (stopped()) return false;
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
        w.onFocusChanged = onFocusChanged;
        if (recorder.open()) {
            w.onOpened = [&] {
                record.width = engine::Viewport::width;
                record.height = engine::Viewport::height;
                record.scene = scene;
                recorder.WriteHeader(record);
            };
            w.onEvent = [&](const SDL_Event& e) { recorder.OnEvent(e); };
            w.onFullscreen = [&](bool on) { recorder.OnFullscreen(on); };
            w.onFrame = [&](double delta) { recorder.OnFrame(rt.realTime(), delta); };
        }
        rc = triad::RunWindowed(rt, w);
        if (rc == 0 && runner.failed()) rc = 1;
    }
    if (bot) {
        // The table on standard output; a level not won makes the run's exit code 1.
        std::cout << autoplay::Table(bot->records()) << std::flush;
        if (rc == 0 && !bot->allWon()) rc = 1;
    }
    if (g_signal != 0) {
        engine::Log::Info("stopped by signal {}", int(g_signal));
        rc = 128 + int(g_signal);
    }
    return rc;
}

/// Plays the run, then puts its files in place: an events file or recording that could not be
/// written whole makes the run fail, naming the file.
int PlayAndKeep(const Options& o) {
    EventsFile events;
    triad::Recorder recorder;
    int rc = 0;
    std::string error;
    try {
        rc = Play(o, events, recorder);
    } catch (const std::exception& e) {
        error = e.what();
        rc = 2;
    }
    // Closed after the run is gone, so the session's end is in the file.
    std::string eventsError = events.Close();
    std::string recordError = recorder.open() || recorder.failed() ? recorder.Commit() : std::string();
    if (!error.empty()) std::cerr << "triad: " << error << '\n';
    if (!eventsError.empty()) {
        std::cerr << "triad: " << o.events << ": cannot write the events file: " << eventsError << '\n';
        if (rc == 0 || rc == 1) rc = 2;
    }
    if (!recordError.empty()) {
        std::cerr << "triad: " << o.record << ": cannot write the recording: " << recordError << '\n';
        if (rc == 0 || rc == 1) rc = 2;
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Triad Ops"};
    cli.add_flag("--headless", o.headless, "Play without a window, on the deterministic clock");
    // An empty word is refused, never taken for the option's absence ("--data-dir ''" would
    // otherwise write the player's own store).
    const CLI::Validator given(
        [](std::string& word) { return word.empty() ? std::string("an empty value") : std::string(); }, "NOT EMPTY");
    cli.add_option("--scene", o.scene, "Build-list scene name or scene file (default: the first scene)")->check(given);
    // Checked on the words themselves: a number past the type's range or "nan" never gets through.
    auto* frames = cli.add_option("--frames", o.frames, "Frames to run (headless), 1 to 100000000")
                       ->check(CLI::Validator(CheckFrames, "FRAMES"));
    cli.add_option("--seconds", o.seconds, "Seconds of real time to run (headless), up to 1000000")
        ->check(CLI::Validator(CheckSeconds, "SECONDS"))
        ->excludes(frames);
    cli.add_option("--seed", o.seed, "Seed of the random generator (headless default 1; in a window the clock)")
        ->check(given);
    cli.add_option("--data-dir", o.dataDir, "Folder for saved progress and analytics")->check(given);
    cli.add_option("--events", o.events, "Write the event stream here, one JSON object a line")->check(given);
    cli.add_option("--script", o.script, "Input script to play")->check(given)->check(CLI::ExistingFile);
    cli.add_option("--settings", o.settings, "Settings file (default: settings.json in the content folder)")
        ->check(given)
        ->check(CLI::ExistingFile);
    cli.add_option("--content", o.content,
                   "Content folder (scenes, templates, settings); default: ../share/triad-ops beside "
                   "the program, else triad-ops in the XDG data folders")
        ->check(given)
        ->check(CLI::ExistingDirectory);
    cli.add_option("--window", o.window,
                   "Client size WIDTHxHEIGHT of the window (headless: of the screen), default 1280x720")
        ->check(CLI::Validator(CheckSize, "WxH"));
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the window after the first frames, then quit")
        ->check(given);
    cli.add_option("--record", o.record,
                   "Write everything this window run takes in as a script that replays it headless")
        ->check(given);
    cli.add_option("--set", o.set,
                   "PATH=VALUE over the settings file and the saved settings for this run "
                   "(display.vsync=false); may be repeated")
        ->allow_extra_args(false);
    cli.add_flag("--verbose", o.verbose, "Print info log lines");
    auto* autoplayFlag =
        cli.add_flag("--autoplay", o.autoplay, "A bot plays from the main menu on, through the player's controls");
    cli.add_option("--mode", o.mode, "Autoplay: mode 1 (sniper), 2 (infantry), 3 (tank) or all")
        ->check(CLI::IsMember({"1", "2", "3", "all"}))
        ->needs(autoplayFlag);
    cli.add_option("--level", o.level, "Autoplay: level 1 to 5 or all")
        ->check(CLI::IsMember({"1", "2", "3", "4", "5", "all"}))
        ->needs(autoplayFlag);
    cli.add_option("--speed", o.speed,
                   "Headless: run the clock at this many times real time (default: as fast as it goes)")
        ->check(CLI::Validator(CheckSpeed, "SPEED"));
    auto* keysFlag =
        cli.add_flag("--keys-only", o.keysOnly, "Autoplay: the keyboard alone (no pointer, pad or ad answers)")
            ->needs(autoplayFlag);
    cli.add_option("--record-keys", o.recordKeys, "Autoplay with --keys-only: write the keys pressed as a script")
        ->needs(keysFlag);
    cli.add_option("--tries", o.tries, "Autoplay: plays of a level before it counts as not won, 1 to 10")
        ->check(CLI::Range(1, 10))
        ->needs(autoplayFlag);
    cli.add_option(
           "--skill", o.skill,
           "Autoplay: machine (default) or human: the reaction, turn rate and aim of an average player with a mouse")
        ->check(CLI::IsMember({"machine", "human"}))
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
    if (o.headless && !o.screenshot.empty()) {
        std::cerr << "triad: --screenshot needs a window (this run is headless: nothing is drawn)\n";
        return 2;
    }
    if (!o.record.empty() && (o.headless || o.autoplay)) {
        std::cerr << "triad: --record records a player's window run; it takes no --headless or --autoplay\n";
        return 2;
    }
    return PlayAndKeep(o);
}
