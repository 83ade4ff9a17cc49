/*
 * Holds the run's options as doubles and converts them to and from JSON and the ints of the prefs
 * store. Define and Reset work a value out from its sources, while Set and SetForRun take it from
 * the caller after checking it against the definition. A changed value is stored first and then
 * announced, by raising the generation and calling the listeners. The state belongs to the
 * Runtime, so the value getters return their fallback when none exists.
 */
#include "engine/core/Options.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"

namespace engine {

namespace {

struct Entry {
    OptionDef def;
    double value = 0;
};

struct OptionsState {
    // Entries are held by pointer so their addresses stay fixed as the vector grows; byPath and
    // the pointers given out by Find depend on that.
    std::vector<std::unique_ptr<Entry>> entries;  // definition order
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, Entry*, std::less<>> byPath;
    std::vector<std::pair<int, Options::Listener>> listeners;
    int nextListener = 1;
    long generation = 0;
};

OptionsState& S() { return Runtime::Get().State<OptionsState>(); }

Entry* entry(std::string_view path) {
    auto& s = S();
    auto it = s.byPath.find(path);
    return it == s.byPath.end() ? nullptr : it->second;
}

// Two decimals give 100, so 1.25 is stored as 125. The clamp limits the scale to 1 through 10000.
double scaleOf(const OptionDef& def) { return std::pow(10.0, std::clamp(def.decimals, 0, 4)); }

std::string fmtNumber(double v) {
    std::string t = fmt::format("{:.4f}", v);
    while (!t.empty() && t.back() == '0') t.pop_back();
    // Trimming zeros stops at the point, so 60 goes from "60.0000" to "60." to "60", and the zeros
    // of a whole number survive.
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

/// Why `v` is no value of `def`, or empty.
std::string refuse(const OptionDef& def, double v) {
    switch (def.kind) {
        case OptionKind::Bool: return v == 0 || v == 1 ? "" : "expected true or false";
        case OptionKind::Choice:
            // The index must be whole and within the list, because GetChoiceName uses it
            // unchecked.
            if (v >= 0 && v < double(def.choices.size()) && v == std::floor(v)) return {};
            return "expected one of " + nlohmann::json(def.choices).dump();
        case OptionKind::Number:
            // NaN compares false with both bounds, so the range test below would let it through.
            if (!std::isfinite(v)) return "expected a finite number";
            if (v < def.min || v > def.max)
                return fmt::format("{} is outside {} to {}", fmtNumber(v), fmtNumber(def.min), fmtNumber(def.max));
            return {};
    }
    return "unknown kind";
}

/// A value as text for a message, cut short: a settings file may hold a value of any size.
std::string shown(const nlohmann::json& value) {
    // By default dump throws on invalid UTF-8; replacing the bad bytes keeps a faulty setting from
    // breaking its own error message.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr std::size_t kMax = 60;
    if (text.size() > kMax) text = text.substr(0, kMax) + "... (" + std::to_string(text.size()) + " characters)";
    return text;
}

std::string describe(const OptionDef& def, double v) { return nlohmann::json(Options::ToJson(def, v)).dump(); }

/// Stored int back to a value; false when the int is no value of `def`.
bool decode(const OptionDef& def, int stored, double& out) {
    // `out` is written even when the value is refused, and resolve uses it to explain the refusal.
    out = def.kind == OptionKind::Number ? double(stored) / scaleOf(def) : double(stored);
    return refuse(def, out).empty();
}

int encode(const OptionDef& def, double v) {
    // Rounding matters: 0.29 * 100 is slightly under 29 in a double, and a plain cast would store
    // 28.
    return def.kind == OptionKind::Number ? int(std::llround(v * scaleOf(def))) : int(v);
}

// Sources that are absent are passed over, but one that is present and unusable is logged and ends
// the search at the default.
double resolve(const OptionDef& def) {
    // The command line wins for this run; then the player's choice; then the file; then the default.
    const nlohmann::json* fileValue = Settings::Find(def.path);
    auto fromSettings = [&](const char* where, double& out) {
        // Parse leaves `out` alone on failure, so v still holds the default afterwards.
        std::string why = Options::Parse(def, *fileValue, out);
        if (why.empty()) return true;
        Log::Error("setting {} = {} from {}: {}; using the default {}", def.path, shown(*fileValue), where, why,
                   describe(def, def.defaultValue));
        return false;
    };
    double v = def.defaultValue;
    // Settings::Find serves both the command line and the file; IsOverridden tells which one
    // supplied the value.
    if (fileValue && Settings::IsOverridden(def.path)) {
        if (fromSettings("the command line", v)) return v;
        return def.defaultValue;
    }
    const std::string key = Options::PrefsKey(def.path);
    if (PrefsStore::Has(key)) {
        int stored = PrefsStore::Read(key);
        if (decode(def, stored, v)) return v;
        Log::Error("setting {}: the stored value {} (prefs key \"{}\") is not usable: {}; using the default {}",
                   def.path, stored, key, refuse(def, v), describe(def, def.defaultValue));
        // v now holds the refused value, so the default has to be returned by name.
        return def.defaultValue;
    }
    if (fileValue && fromSettings(Settings::fileLabel().c_str(), v)) return v;
    return def.defaultValue;
}

// Callers store the new value before this, and the generation rises before the listeners run, so a
// listener that reads either sees the new state.
void changed(Entry& e) {
    auto& s = S();
    ++s.generation;
    // A copy: a listener may add or remove listeners.
    auto listeners = s.listeners;
    // Because of the copy, a listener removed during this round is still called in it, and one
    // added waits for the next change.
    for (auto& [_, l] : listeners) l(e.def, e.value);
}

}  // namespace

void Options::Define(OptionDef def) {
    auto& s = S();
    // Checked before the table is touched, so a throw leaves any earlier definition in force.
    if (std::string why = refuse(def, def.defaultValue); !why.empty())
        throw std::invalid_argument("option " + def.path + ": bad default: " + why);
    Entry* e = entry(def.path);
    // Defining a path again reuses its entry, which keeps its place in the order and its address.
    if (!e) {
        s.entries.push_back(std::make_unique<Entry>());
        e = s.entries.back().get();
        s.byPath[def.path] = e;
    }
    e->def = std::move(def);
    e->value = resolve(e->def);
    // Announced even if the value is the same, since the limits or choices may have changed.
    changed(*e);
}

bool Options::Has(std::string_view path) { return entry(path) != nullptr; }

const OptionDef* Options::Find(std::string_view path) {
    Entry* e = entry(path);
    return e ? &e->def : nullptr;
}

std::vector<const OptionDef*> Options::All() {
    std::vector<const OptionDef*> out;
    for (auto& e : S().entries) out.push_back(&e->def);
    return out;
}

double Options::Get(std::string_view path, double fallback) {
    // The table is reached through the Runtime, so this test must come before the lookup.
    if (!Runtime::Exists()) return fallback;
    Entry* e = entry(path);
    return e ? e->value : fallback;
}

bool Options::GetBool(std::string_view path, bool fallback) { return Get(path, fallback ? 1 : 0) != 0; }

int Options::GetChoice(std::string_view path, int fallback) { return int(Get(path, fallback)); }

std::string Options::GetChoiceName(std::string_view path) {
    Entry* e = Runtime::Exists() ? entry(path) : nullptr;
    if (!e || e->def.kind != OptionKind::Choice) return {};
    return e->def.choices[std::size_t(e->value)];
}

bool Options::Set(std::string_view path, double value) {
    Entry* e = entry(path);
    if (!e || !refuse(e->def, value).empty()) return false;
    // Rounds to what the store can hold, so this run and the next see the same number: 0.333 with
    // two decimals becomes 0.33.
    if (e->def.kind == OptionKind::Number) value = double(encode(e->def, value)) / scaleOf(e->def);
    // Written even when the value is already current, so that choosing what the file says is still
    // recorded as the player's choice.
    PrefsStore::Write(PrefsKey(path), encode(e->def, value));
    if (e->value == value) return true;
    e->value = value;
    changed(*e);
    return true;
}

// The value isn't rounded to the option's decimals, and it lasts only until the next Set, Reset or
// Define of the path.
bool Options::SetForRun(std::string_view path, double value) {
    Entry* e = entry(path);
    if (!e || !refuse(e->def, value).empty()) return false;
    if (e->value == value) return true;
    e->value = value;
    changed(*e);
    return true;
}

bool Options::SetChoice(std::string_view path, std::string_view name) {
    Entry* e = entry(path);
    if (!e || e->def.kind != OptionKind::Choice) return false;
    auto it = std::find(e->def.choices.begin(), e->def.choices.end(), name);
    // The name must match exactly; its position in the list becomes the value, and Set does the
    // storing and announcing.
    return it != e->def.choices.end() && Set(path, double(it - e->def.choices.begin()));
}

void Options::Reset(std::string_view path) {
    Entry* e = entry(path);
    if (!e) return;
    // The stored choice must go first, or resolve would find it and return it again.
    PrefsStore::Remove(PrefsKey(path));
    double v = resolve(e->def);
    if (v == e->value) return;
    e->value = v;
    changed(*e);
}

std::string Options::Parse(const OptionDef& def, const nlohmann::json& value, double& out) {
    double v = 0;
    switch (def.kind) {
        case OptionKind::Bool:
            if (!value.is_boolean()) return "expected true or false";
            v = value.get<bool>() ? 1 : 0;
            break;
        case OptionKind::Number:
            if (!value.is_number()) return "expected a number";
            v = value.get<double>();
            break;
        case OptionKind::Choice: {
            // A number is taken by its text, so "--set display.frameRateCap=60" names the choice "60".
            std::string name = value.is_string()   ? value.get<std::string>()
                               : value.is_number() ? fmtNumber(value.get<double>())
                                                   : std::string();
            auto it = std::find(def.choices.begin(), def.choices.end(), name);
            // JSON that is neither text nor a number leaves the name empty and is refused here,
            // even if a choice has an empty name.
            if (name.empty() || it == def.choices.end()) return "expected one of " + nlohmann::json(def.choices).dump();
            v = double(it - def.choices.begin());
            break;
        }
    }
    // The cases above check only the type or name; a Number's range is tested here, before `out`
    // is written.
    if (std::string why = refuse(def, v); !why.empty()) return why;
    out = v;
    return {};
}

nlohmann::json Options::ToJson(const OptionDef& def, double value) {
    switch (def.kind) {
        case OptionKind::Bool: return value != 0;
        case OptionKind::Choice:
            // An index outside the list is returned as a bare number instead of reading past the
            // end.
            return value >= 0 && value < double(def.choices.size()) ? nlohmann::json(def.choices[std::size_t(value)])
                                                                    : nlohmann::json(value);
        case OptionKind::Number: break;
    }
    return value;
}

std::string Options::PrefsKey(std::string_view path) { return "option." + std::string(path); }

int Options::AddListener(Listener listener) {
    auto& s = S();
    s.listeners.emplace_back(s.nextListener, std::move(listener));
    // Ids start at 1 and aren't reused within a run, so an old id can't remove a newer listener.
    return s.nextListener++;
}

void Options::RemoveListener(int id) {
    // Lets an owner that outlives the run unregister without harm; an unknown id removes nothing.
    if (!Runtime::Exists()) return;
    std::erase_if(S().listeners, [id](const auto& l) { return l.first == id; });
}

long Options::generation() { return Runtime::Exists() ? S().generation : 0; }

}  // namespace engine
