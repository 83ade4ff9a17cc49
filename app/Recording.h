#pragma once
// Replayable bug reports: `--record FILE` writes everything a window run takes in as a script
// (the seed, the screen, the settings, the store it started from, every window event at the frame
// it came in and every frame's length), and that script played headless runs the same frames
// with the same inputs, so the run comes out the same.
//
// A recording's lines, after a comment saying how to replay it:
//   at 0 run seed N | run window W H | run scene NAME | run settings {JSON} | run set PATH=VALUE
//   at 0 run store KEY VALUE          the store's values when the run began
//   at T input key down|up SCANCODE   window events, in the order they came (also motion, button,
//   at T input ...                    wheel, finger, pad-button, pad-axis, focus, size)
//   at T fullscreen true|false        the window went to or left full screen
//   at T frame SECONDS                the length of the frame that starts at T
// T is the real time the frame starts at, written so that it reads back as the same double.

#include <SDL2/SDL_events.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Script.h"
#include "engine/core/OutputFile.h"

namespace triad {

/// What a recording's `run` lines say; `present` is false for a script that is no recording.
struct RecordingHeader {
    bool present = false;
    int seed = 1;
    int width = 0, height = 0;
    std::string scene;
    std::optional<nlohmann::json> settings;
    std::vector<std::string> sets;
    std::vector<std::pair<std::string, int>> store;
};

/// Reads the `run` lines of `actions`. Throws engine::DataError naming `file` and the line of a
/// bad one.
RecordingHeader ReadRecordingHeader(const std::vector<ScriptAction>& actions, const std::string& file);

/// Writes a window run's inputs as a script.
class Recorder {
public:
    /// Creates the file (through its part file). Throws engine::DataError when it cannot.
    void Open(const std::filesystem::path& path);
    bool open() const { return out_.open(); }
    void WriteHeader(const RecordingHeader& header);
    /// A window event of the frame being gathered (kept until OnFrame).
    void OnEvent(const SDL_Event& e);
    /// The window left or entered full screen before the coming frame.
    void OnFullscreen(bool on);
    /// The frame about to run starts at `realTime` and lasts `delta`: writes what it took in.
    void OnFrame(double realTime, double delta);
    /// Renames the recording into place. Returns why it failed, or an empty string.
    std::string Commit();
    bool failed() const { return out_.failed(); }
    const std::filesystem::path& path() const { return out_.path(); }

private:
    void Line(const std::string& text);
    engine::StreamedOutput out_;
    std::vector<std::string> pending_;
};

/// What a replay's verbs act on.
struct ReplayHooks {
    std::function<void(bool focused)> focus;  ///< the window's focus change
    std::optional<double> nextFrame;          ///< set by `frame`, taken by the loop
};

/// The verbs of a recording: run, input, fullscreen, frame.
void AddRecordingVerbs(ScriptRunner& runner, ReplayHooks& hooks);

}  // namespace triad
