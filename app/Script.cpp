/*
 * Reads a timed script into actions and runs each one when its time comes. ParseScript splits
 * every line with SplitWords and refuses bad times, while ScriptRunner looks actions up by name in
 * its verb table. CheckAll is a dry pass over all actions, and Tick is the real one, called with
 * the current time. Tick stops at the first action that is not yet due, so it depends on the
 * rising order of times that ParseScript enforces.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/Codec.h"
#include "engine/core/Log.h"

namespace triad {

// Splits at blanks, and a # that starts a word ends the line: `at 1 say "a b" # c` gives at, 1,
// say and "a b" with its quotes. A # inside a word is kept. On failure `words` holds what was read
// before the open quote.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "unclosed quote";
                return false;
            }
            // Keep the quotes on a quoted word so `expect field` can tell "1" from 1.
            word = line.substr(i, close - i + 1);
            i = close + 1;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

// Parses as a double first, so the range can be tested before narrowing: 1e39 is refused, while
// 1e-50 becomes 0. `out` changes only on success.
bool ParseFinite(const std::string& word, float& out) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(v)) return false;
    if (std::fabs(v) > double(std::numeric_limits<float>::max())) return false;
    out = float(v);
    return true;
}

namespace {
std::string StripQuotes(const std::string& word) {
    // The size test stops a single quote character from matching as both the opening and the
    // closing one.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
    return word;
}
}  // namespace

std::vector<ScriptAction> ParseScript(const std::filesystem::path& file, const std::vector<std::string>& knownVerbs) {
    std::error_code fileError;
    const auto status = std::filesystem::status(file, fileError);
    if (fileError || !std::filesystem::exists(status))
        throw engine::DataError(file.string(), "", "cannot read the script: it does not exist");
    // Tested before the file is opened, because opening a FIFO for reading can block until
    // something writes to it.
    if (!std::filesystem::is_regular_file(status))
        throw engine::DataError(file.string(), "", "the script is not a regular file (a folder, device or FIFO)");
    // When the size cannot be read, file_size returns the largest possible value, so that case is
    // refused here as well.
    if (std::filesystem::file_size(file, fileError) > kMaxScriptBytes)
        throw engine::DataError(file.string(), "",
                                "the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB");
    std::ifstream in(file);
    if (!in) throw engine::DataError(file.string(), "", "cannot read the script");
    std::vector<ScriptAction> out;
    std::string line;
    int number = 0;
    double last = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string where = "line " + std::to_string(number);
        if (line.size() > kMaxScriptLine)
            throw engine::DataError(file.string(), where,
                                    "the line is longer than " + std::to_string(kMaxScriptLine) + " bytes");
        std::vector<std::string> words;
        std::string error;
        if (!SplitWords(line, words, error)) throw engine::DataError(file.string(), where, error);
        if (words.empty()) continue;
        if (words[0] != "at" || words.size() < 3)
            throw engine::DataError(file.string(), where, "expected \"at SECONDS VERB ...\"");
        ScriptAction a;
        const std::string& t = words[1];
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), a.at);
        // A time of nan, inf or 1e308 would keep a run without --frames going for ever.
        if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(a.at) || a.at < 0 ||
            a.at > kMaxScriptSeconds)
            throw engine::DataError(
                file.string(), where,
                "bad time \"" + t + "\" (seconds from 0 to " + std::to_string(long(kMaxScriptSeconds)) + ")");
        // Equal times are allowed, and such actions run in file order.
        if (a.at < last) throw engine::DataError(file.string(), where, "time " + t + " comes before the line above");
        last = a.at;
        a.verb = words[2];
        a.words.assign(words.begin() + 3, words.end());
        // args[i] is words[i] without its outer quotes. Both are kept, for verbs that need to tell
        // "1" from 1 and for those that do not.
        for (const std::string& w : a.words) a.args.push_back(StripQuotes(w));
        a.line = number;
        auto hash = line.find(" #");
        a.text = line.substr(0, hash);
        while (!a.text.empty() && std::isspace(static_cast<unsigned char>(a.text.back()))) a.text.pop_back();
        // An empty list turns the name check off. An expect action is known by two words, so
        // "expect field ..." is looked up as "expect field".
        if (!knownVerbs.empty()) {
            std::string key = a.verb == "expect" && !a.args.empty() ? "expect " + a.args[0] : a.verb;
            if (std::find(knownVerbs.begin(), knownVerbs.end(), key) == knownVerbs.end())
                throw engine::DataError(file.string(), where, "unknown action \"" + key + "\"");
        }
        out.push_back(std::move(a));
    }
    return out;
}

// Adding a name again replaces its verb. Without a new check the old one is erased, since it would
// otherwise judge arguments meant for the new verb.
void ScriptRunner::AddVerb(const std::string& name, Verb verb, Verb check) {
    verbs_[name] = std::move(verb);
    if (check) checks_[name] = std::move(check);
    else checks_.erase(name);
}

// Runs the checks but no verb, and throws at the first bad action. A verb that has no check passes
// on its name alone.
void ScriptRunner::CheckAll() const {
    for (const ScriptAction& a : actions_) {
        const std::string key = a.verb == "expect" && !a.args.empty() ? "expect " + a.args[0] : a.verb;
        std::string error;
        if (!verbs_.count(key)) error = "unknown action \"" + key + "\"";
        else if (auto it = checks_.find(key); it != checks_.end()) error = it->second(a);
        if (!error.empty()) throw engine::DataError(file_, "line " + std::to_string(a.line), a.text + ": " + error);
    }
}

// Gives the names in the form ParseScript compares with, including two-word names such as "expect
// field".
std::vector<std::string> ScriptRunner::VerbNames() const {
    std::vector<std::string> out;
    out.reserve(verbs_.size());
    for (auto& [name, _] : verbs_) out.push_back(name);
    return out;
}

// Runs whatever has become due since the last call. With actions at 0.1, 0.1 and 0.5, Tick(0.1)
// runs the first two and leaves the third for a later call. Returns false once an action has
// failed, and the actions after it do not run.
bool ScriptRunner::Tick(double realTime) {
    // A small tolerance: times written in the script are decimal, frame times are binary.
    while (!failed_ && next_ < actions_.size() && actions_[next_].at <= realTime + 1e-9) {
        // The position moves on before the verb is called, so a failing action is not tried again.
        const ScriptAction& a = actions_[next_++];
        bool expect = a.verb == "expect";
        std::string key = expect && !a.args.empty() ? "expect " + a.args[0] : a.verb;
        auto it = verbs_.find(key);
        std::string error = it == verbs_.end() ? "unknown action \"" + key + "\"" : it->second(a);
        // Emitted for a passed expectation as well as a failed one, so the event log shows each
        // one that was reached.
        if (expect) engine::EventLog::Emit("expect", {{"ok", error.empty()}, {"line", a.line}, {"text", a.text}});
        if (!error.empty()) {
            if (file_.empty()) engine::Log::Error("script line {}: {}: {}", a.line, a.text, error);
            else engine::Log::Error("script line {} of {}: {}: {}", a.line, file_, a.text, error);
            failed_ = true;
        }
    }
    return !failed_;
}

}  // namespace triad
