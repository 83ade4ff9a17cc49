#pragma once
// Input scripts: timed actions that drive a run (keys, buttons, pointer, ads) and check it
// (expect ...). One action a line: `at T VERB ARGS...`, T in real seconds since the run began;
// `#` at the start of a word starts a comment; "quoted words" may hold spaces. Times are finite
// seconds from 0 to kMaxScriptSeconds.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace triad {

/// The latest time a script action may have (about eleven and a half days of play).
inline constexpr double kMaxScriptSeconds = 1e6;

struct ScriptAction {
    double at = 0;                   ///< real seconds since the run began
    std::string verb;                ///< first word after the time ("click", "expect"...)
    std::vector<std::string> args;   ///< the words after the verb, quotes removed
    std::vector<std::string> words;  ///< the same words as written, quotes kept ("1" is not 1)
    int line = 0;                    ///< 1-based line in the script file
    std::string text;                ///< the line as written, without its comment
};

/// The longest script file and line read: a device or a runaway generator is refused, not read
/// until memory runs out.
inline constexpr std::uintmax_t kMaxScriptBytes = 512u << 20;
inline constexpr std::size_t kMaxScriptLine = 64 * 1024;

/// Reads a script (a regular file). Throws engine::DataError naming the file and "line N" on a malformed line,
/// an unknown verb (when `knownVerbs` is not empty), a time that is not a finite number from 0 to
/// kMaxScriptSeconds, or times that go backwards.
std::vector<ScriptAction> ParseScript(const std::filesystem::path& file,
                                      const std::vector<std::string>& knownVerbs = {});
/// Splits one line into words: whitespace-separated, "quoted" words kept whole, a word
/// starting with '#' ends the line. Returns false (with `error`) on an unclosed quote.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error);
/// Reads a whole word as a finite number (no "nan", "inf" or values beyond float range).
/// Returns false otherwise.
bool ParseFinite(const std::string& word, float& out);

/// Runs a script's actions as their time comes.
class ScriptRunner {
public:
    /// A verb's handler: does the action, returns an empty string on success or what went wrong.
    using Verb = std::function<std::string(const ScriptAction&)>;

    /// Registers `name` ("click"; "expect scene" for a sub-verb of expect). `check`, when given,
    /// says what is wrong with an action's words before the run starts (arity, numbers, names
    /// the input definitions know); `verb` still refuses what only the running game can tell.
    void AddVerb(const std::string& name, Verb verb, Verb check = {});
    std::vector<std::string> VerbNames() const;

    /// `file` names the script in the messages of failed actions.
    void Load(std::vector<ScriptAction> actions, std::string file = {}) {
        actions_ = std::move(actions);
        file_ = std::move(file);
    }
    /// Checks every action loaded, whatever its time: an unknown verb or words its verb's check
    /// refuses throw engine::DataError naming the file and the line.
    void CheckAll() const;

    /// Runs every action due at `realTime`. Returns false once an action failed: the failure is
    /// logged with its line and, for expectations, emitted as an "expect" event.
    bool Tick(double realTime);

    bool finished() const { return next_ >= actions_.size(); }
    bool failed() const { return failed_; }
    /// Time of the last action (0 without actions).
    double lastTime() const { return actions_.empty() ? 0 : actions_.back().at; }

private:
    std::map<std::string, Verb> verbs_, checks_;
    std::vector<ScriptAction> actions_;
    std::string file_;
    std::size_t next_ = 0;
    bool failed_ = false;
};

}  // namespace triad
