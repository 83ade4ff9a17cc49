#include "engine/core/DataReader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace engine {

namespace {

/// Follows the parser through the document, so an error names the JSON path it stopped at.
class PathTracker {
public:
    bool Event(nlohmann::json::parse_event_t event, const nlohmann::json& parsed) {
        using E = nlohmann::json::parse_event_t;
        switch (event) {
            case E::object_start: stack_.emplace_back(); break;
            case E::array_start:
                stack_.emplace_back();
                stack_.back().array = true;
                break;
            case E::key:
                if (!stack_.empty()) {
                    stack_.back().key = parsed.get<std::string>();
                    stack_.back().inValue = true;
                }
                break;
            case E::object_end:
            case E::array_end:
                if (!stack_.empty()) stack_.pop_back();
                // A closed container is itself a finished value of its parent: in [[1], x the
                // inner close pops its level and moves the outer index from 0 to 1, giving "[1]".
                finished();
                break;
            case E::value: finished(); break;
        }
        // True keeps the element. nlohmann does not report the values inside a rejected container,
        // so the indexes would fall behind.
        return true;
    }
    // For {"axes":[1,2,{"gravity":1e400 the levels are key axes, index 2 and key gravity, which
    // gives "axes[2].gravity".
    std::string Path() const {
        std::string out;
        for (const Level& l : stack_) {
            if (l.array) out += "[" + std::to_string(l.index) + "]";
            else if (l.inValue) out += (out.empty() ? "" : ".") + l.key;
            else break;  // between members: the place is the object itself
        }
        return out;
    }

private:
    struct Level {
        bool array = false;
        std::size_t index = 0;
        std::string key;
        bool inValue = false;
    };
    void finished() {
        if (stack_.empty()) return;
        if (stack_.back().array) ++stack_.back().index;
        else stack_.back().inValue = false;
    }
    std::vector<Level> stack_;
};

/// nlohmann's message without its "[json.exception.parse_error.101] " tag.
std::string Untagged(const nlohmann::json::exception& e) {
    std::string m = e.what();
    if (m.rfind("[json.exception.", 0) == 0)
        if (auto end = m.find("] "); end != std::string::npos) m.erase(0, end + 2);
    return m;
}

/// The JSON path at which parsing `text` stops (parsed again with the tracker: good data pays
/// nothing for it).
std::string FailurePath(std::string_view text) {
    PathTracker tracker;
    try {
        nlohmann::json partial = nlohmann::json::parse(
            text, [&](int, nlohmann::json::parse_event_t e, nlohmann::json& j) { return tracker.Event(e, j); });
    } catch (const nlohmann::json::exception&) {
    }
    return tracker.Path();
}

struct TooDeep {};
struct TwiceKey {};

/// Where `text` first nests deeper than kMaxJsonDepth or gives an object a key twice, and which
/// (parsed again with the tracker: only data that failed pays for it).
std::string ProblemPath(std::string_view text, std::string& message) {
    PathTracker tracker;
    std::vector<std::vector<std::string>> keys;
    try {
        nlohmann::json partial =
            nlohmann::json::parse(text, [&](int depth, nlohmann::json::parse_event_t e, nlohmann::json& j) {
                using E = nlohmann::json::parse_event_t;
                if ((e == E::object_start || e == E::array_start) && depth >= kMaxJsonDepth) {
                    message = "the data nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
                    throw TooDeep{};
                }
                if (e == E::key) {
                    std::string key = j.get<std::string>();
                    if (!keys.empty() && std::find(keys.back().begin(), keys.back().end(), key) != keys.back().end()) {
                        tracker.Event(e, j);
                        message = "the key \"" + key + "\" comes twice in one object (only one may be given)";
                        throw TwiceKey{};
                    }
                    if (!keys.empty()) keys.back().push_back(std::move(key));
                }
                if (e == E::object_start) keys.emplace_back();
                if (e == E::array_start) keys.emplace_back();
                if (e == E::object_end || e == E::array_end) keys.pop_back();
                return tracker.Event(e, j);
            });
    } catch (const TooDeep&) {
    } catch (const TwiceKey&) {
    } catch (const nlohmann::json::exception&) {
    }
    return tracker.Path();
}

nlohmann::json Parse(std::string_view text, const std::string& file) {
    try {
        // Checked on the way: a depth past the limit (whatever reads the value later may recurse
        // over it) and a key given twice in one object (nlohmann keeps the last, silently).
        std::vector<std::size_t> keys;
        nlohmann::json j =
            nlohmann::json::parse(text, [&](int depth, nlohmann::json::parse_event_t e, nlohmann::json& parsed) {
                using E = nlohmann::json::parse_event_t;
                switch (e) {
                    case E::object_start:
                    case E::array_start:
                        if (depth >= kMaxJsonDepth) throw TooDeep{};
                        keys.push_back(0);
                        break;
                    case E::key: ++keys.back(); break;
                    case E::object_end:
                        if (keys.back() != parsed.size()) throw TwiceKey{};
                        keys.pop_back();
                        break;
                    case E::array_end: keys.pop_back(); break;
                    case E::value: break;
                }
                return true;
            });
        return j;
    } catch (const TooDeep&) {
        std::string message;
        std::string path = ProblemPath(text, message);
        throw DataError(file, path, message);
    } catch (const TwiceKey&) {
        std::string message;
        std::string path = ProblemPath(text, message);
        throw DataError(file, path, message);
    } catch (const nlohmann::json::out_of_range& e) {
        // nlohmann reports a number beyond double range (1e400) as out_of_range.406.
        throw DataError(file, FailurePath(text),
                        "a number is beyond the range of a decimal number (" + Untagged(e) + ")");
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file, FailurePath(text), "not valid JSON: " + Untagged(e));
    }
}

}  // namespace

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status))
        throw DataError(file.string(), "", "cannot read the file: it does not exist");
    // A folder opens as a stream that fails on its first read; a FIFO would block. Say which.
    if (std::filesystem::is_directory(status)) throw DataError(file.string(), "", "is a folder, not a JSON file");
    if (!std::filesystem::is_regular_file(status)) throw DataError(file.string(), "", "is not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string(), "", "cannot read the file");
    std::ostringstream whole;  // one bulk copy, not a character at a time
    whole << in.rdbuf();
    const std::string text = std::move(whole).str();
    if (in.bad()) throw DataError(file.string(), "", "cannot read the file");
    return Parse(text, file.string());
}

nlohmann::json ParseJson(std::string_view text, const std::string& file) { return Parse(text, file); }

DataReader::DataReader(std::string file, std::string root, Resolver resolve)
    : file_(std::move(file)), resolve_(std::move(resolve)) {
    if (!root.empty()) path_.push_back(std::move(root));
}

void DataReader::Fail(const std::string& message) { throw DataError(file_, path(), message); }

// The segment is still on path_ when this throws; Scope and ReadEach cut the stack back to the
// depth they saved.
void DataReader::FailAt(const std::string& segment, const std::string& message) {
    EnterPath(segment);
    Fail(message);
}

// Calls assign before returning, so no reference stays pending; without a resolver it receives
// nullptr.
void DataReader::DeferRef(const std::string& ref, std::function<void(Object*)> assign) {
    assign(resolve_ ? resolve_(ref, *this) : nullptr);
}

void DataReader::EnterPath(const std::string& segment) { path_.push_back(segment); }

void DataReader::LeavePath() {
    if (!path_.empty()) path_.pop_back();
}

// Segments carry their own punctuation: ".axes", "[3]" and ".gravity" join to ".axes[3].gravity",
// and the leading dot is dropped.
std::string DataReader::path() const {
    std::string s;
    for (auto& p : path_) s += p;
    if (!s.empty() && s[0] == '.') s.erase(0, 1);
    return s;
}

}  // namespace engine
