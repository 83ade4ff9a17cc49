/*
 * Checks each analytics event, then writes it as one JSON line to a file in the data folder, keeps
 * it in a bounded in-memory history and, for most kinds, emits it on the engine's event stream.
 * The public senders validate first and log and drop what fails, so a rejected event uses no
 * sequence number and starts no session. Accepted events go through Record, which opens a session
 * if none runs, stamps the record and hands it to Append. Session, counter, history and file
 * descriptor live in one shared State. Ending a session leaves the file open and the history
 * intact; Reset clears both.
 */
#include "packages/analytics/AnalyticsSdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace analytics {

namespace {

using nlohmann::json;

// An empty `session` means that no session is running; the start, end and lazy-start checks all
// rely on that.
struct State {
    std::string session;
    // Number of the last record in this session; it is raised before use, so the first record gets
    // 1.
    long seq = 0;
    double startedAt = 0;
    std::deque<json> recent;
    std::filesystem::path filePath;  // the file `fd` writes, or the one that failed
    int fd = -1;
    bool fileBroken = false;  // filePath could not be written; reported once
};

// Built on first use, so a call during static initialization still finds it ready. Nothing here
// locks, so callers must not use it from several threads at once.
State& S() {
    static State state;
    return state;
}

// Gives 0 while no Runtime exists, so a session started that early measures its length from 0.
double RealNow() { return engine::Runtime::Exists() ? engine::Runtime::Get().realTime() : 0.0; }

// Unix time in seconds with millisecond precision: 1500 ms gives 1.5.
double WallNow() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return double(ms) / 1000.0;
}

// Four 32-bit draws, each zero-padded to 8 hex digits, always give 32 characters.
std::string NewSessionId() {
    std::random_device device;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", uint32_t(device()));
    return id;
}

// Why `part` is not a valid id or progression part, or nullopt when it is.
std::optional<std::string> BadPart(std::string_view part) {
    if (part.empty()) return "is empty";
    if (part.size() > 64) return "is longer than 64 characters";
    for (char c : part) {
        unsigned char u = static_cast<unsigned char>(c);
        // strchr also matches the terminating zero of its list, so a NUL character has to be
        // refused separately. isalnum needs the unsigned value, since a negative char is undefined
        // behaviour there.
        if (!(std::isalnum(u) || std::strchr(" -_.()!?", c)) || c == '\0')
            return fmt::format("has the character '{}' (letters, digits, spaces and - _ . ( ) ! ? only)",
                               u < 0x20 || u >= 0x7f ? fmt::format("\\x{:02x}", u) : std::string(1, c));
    }
    return std::nullopt;
}

// The flag makes Append skip later records for the same path, so one failure logs one error rather
// than one per event.
void ReportFile(State& s, const std::string& why) {
    s.fileBroken = true;
    engine::Log::Error("analytics: cannot write {}: {}; events are not saved", s.filePath.string(), why);
}

void CloseFile(State& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

constexpr const char* kNotRegular = "it is not a regular file (a FIFO, a device or a folder)";

// Opens `path` for appending, only as a regular file: a FIFO there would block the game's start
// until some reader came, a device would swallow the events. Returns -1 with `why` otherwise.
int OpenRegular(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    // A missing file or a failed status check passes through here; open then creates the file or
    // supplies the error text.
    if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
        why = kNotRegular;
        return -1;
    }
    // Non-blocking, so a FIFO put there since the check fails the open instead of hanging it.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    // Checks the opened descriptor rather than the path, which may have changed since the first
    // check. A FIFO that already has a reader opens without error even in non-blocking mode and is
    // caught here.
    struct stat sb {};
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        ::close(fd);
        why = kNotRegular;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// write may accept only part of the text: if it takes 60 of 100 bytes, the next pass starts at
// byte 60. An interrupted call is retried; any other error, or a zero result, fails.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void Append(State& s, const json& record) {
    std::filesystem::path path = engine::App::dataFolder() / "analytics.jsonl";
    // The path is compared on every record, so a changed data folder closes the old file, opens a
    // new one and gives writing a fresh chance after a failure.
    if (path != s.filePath) {
        CloseFile(s);
        s.filePath = path;
        s.fileBroken = false;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::string why;
        s.fd = OpenRegular(path, why);
        // A folder that could not be created is the root cause, so its message wins over the one
        // from open.
        if (s.fd < 0) return ReportFile(s, ec ? ec.message() : why);
    }
    if (s.fileBroken) return;
    // Compact output keeps each record on one line, and `replace` substitutes invalid UTF-8 where
    // dump would otherwise throw.
    if (!WriteAll(s.fd, record.dump(-1, ' ', false, json::error_handler_t::replace) + '\n')) {
        // Read errno before CloseFile, because close may overwrite it.
        std::string why = std::strerror(errno);
        CloseFile(s);
        ReportFile(s, why);
    }
}

// Declared early because StartSession and Record call each other.
void Record(std::string_view category, json fields, const char* streamKind);

void StartSession() {
    State& s = S();
    // Must be set before Record is called, or Record would see no session and start one again
    // without end.
    s.session = NewSessionId();
    s.seq = 0;
    s.startedAt = RealNow();
    Record("session_start", json::object(), nullptr);
}

// Writes, keeps and emits one record. The stream event carries the fields only.
void Record(std::string_view category, json fields, const char* streamKind) {
    State& s = S();
    // The session_start record takes number 1, so an event that triggers this start gets 2.
    if (s.session.empty()) StartSession();
    json record = {
        {"session", s.session}, {"seq", ++s.seq}, {"t", RealNow()}, {"ts", WallNow()}, {"category", category}};
    // A field named like one of the keys above would overwrite it in the record.
    for (auto& [k, v] : fields.items()) record[k] = v;
    Append(s, record);
    s.recent.push_back(record);
    while (s.recent.size() > Sdk::RecentCapacity) s.recent.pop_front();
    // Session start and end pass null and stay off the stream. The move comes last because the
    // record needed the fields first.
    if (streamKind) engine::EventLog::Emit(streamKind, std::move(fields));
}

// Parts become p1, p2 and so on: Start with "world1", "level2" and score 50 gives status "start",
// p1 "world1", p2 "level2", score 50. One bad part drops the whole event.
void Progression(Stage status, std::initializer_list<std::string_view> parts, std::optional<int> score) {
    std::string where = fmt::format("progression event ({})", fmt::join(parts, ":"));
    if (status == Stage::Undefined) return engine::Log::Error("analytics: {} dropped: its status is undefined", where);
    json fields = {{"status", Sdk::StatusName(status)}};
    int i = 1;
    for (std::string_view p : parts) {
        if (auto why = BadPart(p)) return engine::Log::Error("analytics: {} dropped: p{} {}", where, i, *why);
        fields[fmt::format("p{}", i++)] = p;
    }
    if (score) fields["score"] = *score;
    Record("progression", std::move(fields), "progression");
}

// Walks the id colon by colon: "a:b" checks "a" as part 1 and "b" as part 2. An empty id fails at
// part 1, and a trailing colon as in "a:" fails at an empty part 2.
void Design(std::string_view id, std::optional<double> value) {
    int n = 0;
    std::string_view rest = id;
    while (true) {
        auto colon = rest.find(':');
        if (++n > 5) return engine::Log::Error("analytics: design event \"{}\" dropped: more than 5 parts", id);
        if (auto why = BadPart(rest.substr(0, colon)))
            return engine::Log::Error("analytics: design event \"{}\" dropped: part {} {}", id, n, *why);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    // JSON has no NaN or infinity; the library would write null instead.
    if (value && !std::isfinite(*value))
        return engine::Log::Error("analytics: design event \"{}\" dropped: its value is not a finite number", id);
    json fields = {{"id", id}};
    if (value) fields["value"] = *value;
    Record("design", std::move(fields), "design");
}

}  // namespace

void Sdk::Initialize() {
    if (S().session.empty()) StartSession();
}

// The closing record is written before the id is cleared, since Record would otherwise open a new
// session. A later event starts another session, numbered from 1 again.
void Sdk::EndSession() {
    State& s = S();
    if (s.session.empty()) return;
    Record("session_end", {{"length", RealNow() - s.startedAt}}, nullptr);
    s.session.clear();
}

bool Sdk::IsInitialized() { return !S().session.empty(); }

// Refers to the live id, so the text seen through it changes when a session starts or ends.
const std::string& Sdk::SessionId() { return S().session; }

void Sdk::SendDesign(std::string_view eventId) { Design(eventId, std::nullopt); }

void Sdk::SendDesign(std::string_view eventId, double value) { Design(eventId, value); }

void Sdk::SendProgression(Stage status, std::string_view p1) { Progression(status, {p1}, std::nullopt); }
void Sdk::SendProgression(Stage status, std::string_view p1, int score) { Progression(status, {p1}, score); }
void Sdk::SendProgression(Stage status, std::string_view p1, std::string_view p2) {
    Progression(status, {p1, p2}, std::nullopt);
}
void Sdk::SendProgression(Stage status, std::string_view p1, std::string_view p2, int score) {
    Progression(status, {p1, p2}, score);
}
void Sdk::SendProgression(Stage status, std::string_view p1, std::string_view p2, std::string_view p3) {
    Progression(status, {p1, p2, p3}, std::nullopt);
}
void Sdk::SendProgression(Stage status, std::string_view p1, std::string_view p2, std::string_view p3, int score) {
    Progression(status, {p1, p2, p3}, score);
}

void Sdk::SendAd(AdAction action, AdFormat type, std::string_view adSdkName, std::string_view adPlacement) {
    std::string where =
        fmt::format("ad event ({}, {}, \"{}\", \"{}\")", ActionName(action), TypeName(type), adSdkName, adPlacement);
    if (action == AdAction::Undefined)
        return engine::Log::Error("analytics: {} dropped: its action is undefined", where);
    if (type == AdFormat::Undefined)
        return engine::Log::Error("analytics: {} dropped: its ad type is undefined", where);
    // Only the length is checked here; unlike design and progression parts, these names may hold
    // any characters.
    for (auto [name, text] : {std::pair{"network name", adSdkName}, std::pair{"placement", adPlacement}})
        if (text.empty() || text.size() > 64)
            return engine::Log::Error("analytics: {} dropped: the {} must have 1 to 64 characters", where, name);
    Record(
        "ad",
        {{"action", ActionName(action)}, {"type", TypeName(type)}, {"network", adSdkName}, {"placement", adPlacement}},
        "ad");
}

// A copy, oldest first, which later events do not change; it can span several sessions.
std::vector<nlohmann::json> Sdk::RecentEvents() {
    auto& recent = S().recent;
    return {recent.begin(), recent.end()};
}

void Sdk::Reset() {
    State& s = S();
    // State has no destructor that closes the descriptor, so overwriting it first would leak the
    // open file.
    CloseFile(s);
    s = State{};
}

// Undefined and values outside the enum both leave the switch and give "undefined"; ActionName and
// TypeName work the same way.
const char* Sdk::StatusName(Stage status) {
    switch (status) {
        case Stage::Start: return "start";
        case Stage::Complete: return "complete";
        case Stage::Fail: return "fail";
        case Stage::Undefined: break;
    }
    return "undefined";
}

const char* Sdk::ActionName(AdAction action) {
    switch (action) {
        case AdAction::Clicked: return "clicked";
        case AdAction::Show: return "show";
        case AdAction::FailedShow: return "failed_show";
        case AdAction::RewardReceived: return "reward_received";
        case AdAction::Request: return "request";
        case AdAction::Loaded: return "loaded";
        case AdAction::Undefined: break;
    }
    return "undefined";
}

const char* Sdk::TypeName(AdFormat type) {
    switch (type) {
        case AdFormat::Video: return "video";
        case AdFormat::RewardedVideo: return "rewarded_video";
        case AdFormat::Playable: return "playable";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::OfferWall: return "offer_wall";
        case AdFormat::Banner: return "banner";
        case AdFormat::Undefined: break;
    }
    return "undefined";
}

}  // namespace analytics
