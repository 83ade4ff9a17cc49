/*
 * Sends log text to the innermost live capture or else to the console, and also as a JSON event to
 * the registered sinks. Info, Error and Bug each pick the text's destination first and then call
 * Emit, so sinks get the event even when the text was captured or silenced. Emit stamps events
 * with the frame and time last given to SetClock, both zero until then. The state is process-wide
 * and has no locking.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
long g_frame = 0;
double g_realTime = 0;
int g_nextSink = 1;
bool g_verbose = false;
Log::Watch& watch() {
    static Log::Watch w;
    return w;
}
}  // namespace

std::vector<EventLog::Entry>& EventLog::sinks() {
    static std::vector<Entry> s;
    return s;
}

void EventLog::Emit(std::string_view kind, nlohmann::json fields) {
    auto& list = sinks();
    if (list.empty()) return;
    nlohmann::json event = nlohmann::json::object();
    event["frame"] = g_frame;
    event["t"] = g_realTime;
    event["kind"] = kind;
    // Copied after the stamps, so a field named "frame", "t" or "kind" replaces the stamped value.
    for (auto& [key, value] : fields.items()) event[key] = std::move(value);
    // Copy: a sink may add or remove sinks.
    auto snapshot = list;
    // A sink removed during this loop still gets this event; one added gets only later events.
    for (auto& entry : snapshot) entry.sink(event);
}

int EventLog::AddSink(Sink sink) {
    // Ids count up from 1 and are not reused, so removing an old id twice cannot drop a newer
    // sink.
    int id = g_nextSink++;
    sinks().push_back({id, std::move(sink)});
    return id;
}

void EventLog::RemoveSink(int id) {
    auto& list = sinks();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; }), list.end());
}

void EventLog::SetClock(long frame, double realTime) {
    g_frame = frame;
    g_realTime = realTime;
}

Log::Capture*& Log::current() {
    static Capture* c = nullptr;
    return c;
}

void Log::SetVerbose(bool verbose) { g_verbose = verbose; }

void Log::Info(std::string_view text) {
    if (auto* c = current()) c->infos.emplace_back(text);
    else if (g_verbose) std::fprintf(stdout, "%.*s\n", int(text.size()), text.data());
    EventLog::Emit("log", {{"level", "info"}, {"text", text}});
}

void Log::SetWatch(Watch w) { watch() = std::move(w); }

void Log::Error(std::string_view text) {
    Capture* c = current();
    // The watch runs for captured errors too; returning true only keeps the line off stderr.
    const bool silenced = watch() && watch()(LogLevel::Error, text, c != nullptr);
    if (c) c->errors.emplace_back(text);
    else if (!silenced) std::fprintf(stderr, "error: %.*s\n", int(text.size()), text.data());
    EventLog::Emit("log", {{"level", "error"}, {"text", text}});
}

void Log::Bug(std::string_view text) {
    Capture* c = current();
    const bool silenced = watch() && watch()(LogLevel::Bug, text, c != nullptr);
    if (c) c->errors.emplace_back(text);
    else if (!silenced) std::fprintf(stderr, "bug: %.*s\n", int(text.size()), text.data());
    EventLog::Emit("log", {{"level", "error"}, {"bug", true}, {"text", text}});
}

// Captures nest like a stack: the inner one takes the lines, so they must end in reverse order of
// creation.
Log::Capture::Capture() : previous_(current()) { current() = this; }
Log::Capture::~Capture() { current() = previous_; }

bool Log::Capture::Contains(std::string_view fragment) const {
    auto has = [&](const std::string& line) { return line.find(fragment) != std::string::npos; };
    return std::any_of(infos.begin(), infos.end(), has) || std::any_of(errors.begin(), errors.end(), has);
}

}  // namespace engine
