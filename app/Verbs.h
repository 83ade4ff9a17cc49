#pragma once
// The script verbs the engine layers answer: expectations on scenes, objects, fields, prefs and
// the clock; the network setting. Input, UI, ads and game verbs are added where they live.

#include <nlohmann/json.hpp>
#include <string>

#include "app/Script.h"

namespace triad {

void AddCoreVerbs(ScriptRunner& runner);

/// The value at "/Path#Type.field.field...": each step after the first reads a field of the
/// component the previous reference points at. Returns an empty string on success, else why not.
std::string ReadFieldPath(const std::string& path, nlohmann::json& out);

/// Compares a value with the expected word of a script: a JSON literal (number, true, false,
/// null, "quoted string") or, failing that, the bare word as a string. Numbers match within 1e-4.
bool MatchesExpected(const nlohmann::json& value, const std::string& expected);

/// A script word without its surrounding quotes.
std::string Unquote(const std::string& word);

}  // namespace triad
