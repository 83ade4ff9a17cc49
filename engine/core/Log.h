#pragma once
// Diagnostic log and the run's event stream.

#include <fmt/format.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The run's event stream: log lines, scene switches and the SDKs' events, one JSON object
/// each. Every event gets "frame" and "t" (real seconds) added when it is emitted.
class EventLog {
public:
    using Sink = std::function<void(const nlohmann::json&)>;

    /// Emits an event of `kind` with the given extra fields. Cheap when nothing listens.
    static void Emit(std::string_view kind, nlohmann::json fields = nlohmann::json::object());
    /// Adds a listener; returns an id for RemoveSink. Sinks are called in the order added.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// The frame counter and real time stamped on events (set by the frame loop).
    static void SetClock(long frame, double realTime);

private:
    struct Entry {
        int id;
        Sink sink;
    };
    static std::vector<Entry>& sinks();
};

/// Kinds of log line. Errors are bad data and missing references (the game goes on); a bug is a
/// fault in the program itself (an unexpected exception), never a data problem.
enum class LogLevel { Info, Error, Bug };

/// Engine log: info and error lines go to stderr (errors) or stdout (info, when verbose),
/// and always to the event stream (bugs as errors with "bug": true).
class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    /// A programmer fault the run survived (printed as "bug: ..."); see Runtime::Guard.
    static void Bug(std::string_view text);

    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) {
        Info(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) {
        Error(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
    }
    template <typename... Args>
    static void Bug(fmt::format_string<Args...> f, Args&&... args) {
        Bug(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
    }

    /// Whether info lines are printed to stdout (errors always go to stderr unless captured).
    static void SetVerbose(bool verbose);

    /// Sees every error and bug line, with whether a Capture took it; the test support uses it
    /// to fail a test on an error it did not expect. Returning true keeps an uncaptured line off
    /// stderr (it was expected). Unset: nothing watches.
    using Watch = std::function<bool(LogLevel level, std::string_view text, bool captured)>;
    static void SetWatch(Watch watch);

    /// Collects log lines for a test while it lives; captured lines are not printed.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        std::vector<std::string> infos;
        std::vector<std::string> errors;  ///< error and bug lines
        /// True if any captured line (info or error) contains `fragment`.
        bool Contains(std::string_view fragment) const;

    private:
        Capture* previous_;
    };

private:
    static Capture*& current();
};

}  // namespace engine
