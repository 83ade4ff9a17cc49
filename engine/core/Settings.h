#pragma once
// The game's settings file (ad units, store package, privacy address, the simulated ad network,
// display options): one JSON object, loaded at start-up, read by dotted paths.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/DataReader.h"

namespace engine {

class Settings {
public:
    /// Replaces the settings with the JSON object in `file`. Throws DataError (file and JSON
    /// path) when it cannot be read or is not an object; the settings are then unchanged.
    static void Load(const std::filesystem::path& file);
    /// Replaces the settings (tests); `root` must be an object. Forgets the overrides.
    static void Set(nlohmann::json root);
    /// Puts `value` at "a.b.c" over what the file says (the command line's --set), making the
    /// objects on the way; kept over later Loads. Throws DataError when a part of the way is a
    /// value that is not an object.
    static void Override(std::string_view dottedPath, nlohmann::json value);
    /// True when the value at `dottedPath` came from Override.
    static bool IsOverridden(std::string_view dottedPath);
    /// "a.b.c=VALUE" as the command line gives it: VALUE read as JSON (true, 0.5, "text") or,
    /// when it is no JSON, as the text itself. Throws DataError naming the argument when there is
    /// no "=" or no path.
    static void OverrideFromArgument(std::string_view argument);
    static const nlohmann::json& Root();
    /// The value at "a.b.c", or nullptr.
    static const nlohmann::json* Find(std::string_view dottedPath);
    /// The value at `dottedPath` as T, or `fallback` when absent. Throws DataError naming the
    /// settings file and path when present with the wrong type (or, given `range`, outside it).
    template <typename T>
    static T Get(std::string_view dottedPath, T fallback, std::optional<Range> range = std::nullopt) {
        const nlohmann::json* j = Find(dottedPath);
        if (!j) return fallback;
        DataReader r(labelOf(dottedPath), std::string(dottedPath));
        if (range) r.Read(*j, fallback, *range);
        else r.Read(*j, fallback);
        return fallback;
    }
    /// The file the settings came from; empty when set in code.
    static const std::filesystem::path& file();

    /// The settings file's name for messages ("<settings>" when set in code).
    static std::string fileLabel();
    /// Where the value at `dottedPath` came from, for messages: "--set PATH" when the command
    /// line gave it (or a value holding it), else fileLabel().
    static std::string labelOf(std::string_view dottedPath);
};

}  // namespace engine
