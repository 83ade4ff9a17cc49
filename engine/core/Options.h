#pragma once
// The player's options (look sensitivity, key bindings, volumes, display...): typed entries that
// the game defines with a default and a range, read and changed by dotted path. A value comes
// from, strongest first: the command line (`--set PATH=VALUE`, through Settings::Override), the
// player's choice kept in the prefs store (key "option." + PATH), the settings file, the
// definition's default. A value that cannot be used (wrong type, out of range, not one of the
// choices) is logged, naming the option and where the value came from, and the next source is
// taken. Owned by the run: a new run starts with no options defined.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class OptionKind { Bool, Number, Choice };

/// One option, with its default and limits.
struct OptionDef {
    std::string path;  ///< "controls.lookSensitivityX"
    OptionKind kind = OptionKind::Number;
    double defaultValue = 0;           ///< Bool 0 or 1; Choice an index into `choices`
    double min = 0, max = 1;           ///< Number: the accepted range, inclusive
    double step = 0.1;                 ///< Number: what one step of the settings screen changes
    int decimals = 2;                  ///< Number: digits after the point kept in the store (0..4)
    std::vector<std::string> choices;  ///< Choice: the names the file and the command line use
};

class Options {
public:
    /// Adds (or replaces) an option and resolves its value from the sources above.
    static void Define(OptionDef def);
    static bool Has(std::string_view path);
    /// The definition, or nullptr. Valid until the option is defined again or the run ends.
    static const OptionDef* Find(std::string_view path);
    /// Every definition, in the order defined.
    static std::vector<const OptionDef*> All();

    /// The value: a Number as it is, a Bool as 0 or 1, a Choice as its index. An undefined path
    /// reads `fallback`.
    static double Get(std::string_view path, double fallback = 0);
    static bool GetBool(std::string_view path, bool fallback = false);
    static int GetChoice(std::string_view path, int fallback = 0);
    /// The name of the chosen entry; empty for an undefined path or another kind.
    static std::string GetChoiceName(std::string_view path);

    /// The player's change: applied at once (listeners run) and kept in the prefs store. False,
    /// with nothing changed, for an undefined path or a value the definition refuses.
    static bool Set(std::string_view path, double value);
    static bool SetChoice(std::string_view path, std::string_view name);
    /// Forgets the player's choice: back to the command line, file or default value.
    static void Reset(std::string_view path);
    /// Changes the value for this run only (listeners run; the store is not touched): what a
    /// conflict between sources is settled with. False for an undefined path or a refused value.
    static bool SetForRun(std::string_view path, double value);

    /// Reads `value` as the file or the command line would give it (true/false, a number, a
    /// choice's name). Returns an empty string and sets `out`, else says why it cannot be used.
    static std::string Parse(const OptionDef& def, const nlohmann::json& value, double& out);
    /// The value as text for the file or the command line.
    static nlohmann::json ToJson(const OptionDef& def, double value);
    /// The prefs store's key of an option.
    static std::string PrefsKey(std::string_view path);

    /// Runs after every change of a value (Set, Reset, a definition replaced). Returns an id.
    using Listener = std::function<void(const OptionDef& def, double value)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    /// Rises with every change, so a reader can notice one without a listener.
    static long generation();
};

}  // namespace engine
