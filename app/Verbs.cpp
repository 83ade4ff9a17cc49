/*
 * Adds to a ScriptRunner the verbs that read or set engine state: scenes, objects, fields, prefs,
 * focus, time scale, audio, damage and network. Each verb is registered as two functions, a
 * handler run when the action is due and a check that can refuse its words before the run starts.
 * Both report by the string they return, empty for success. Handlers test the words again before
 * indexing them, so they do not rely on the check having run. Field reads go through
 * ReadFieldPath, which turns a live field into JSON, and MatchesExpected then compares such values
 * with the script's words.
 */
#include "app/Verbs.h"

#include <any>
#include <charconv>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"

namespace triad {

using engine::SceneObject;

// Strips one pair of quotes at most. The size test keeps a lone quote character from counting as
// both ends; two quotes with nothing between give an empty string.
std::string Unquote(const std::string& word) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
    return word;
}

// Decides by the JSON types of both sides, so a bare 1 matches the number 1 but not the string
// "1". Arrays are compared element by element; any other pair, objects included, must be exactly
// equal.
bool MatchesExpected(const nlohmann::json& value, const std::string& expected) {
    // The false turns parse exceptions off: text that is not JSON, such as a bare name, comes back
    // discarded and is then taken as a string. A bare true parses as a boolean, so the string
    // needs quotes in the script.
    nlohmann::json want = nlohmann::json::parse(expected, nullptr, false);
    if (want.is_discarded()) want = expected;
    // A float field set to 0.3 reads back as about 0.3000000119 in double, which exact equality
    // would refuse. A NaN matches nothing, as the comparison is then false.
    if (value.is_number() && want.is_number()) return std::fabs(value.get<double>() - want.get<double>()) <= 1e-4;
    if (value.is_array() && want.is_array()) {
        if (value.size() != want.size()) return false;
        // Dumping the wanted element back to text lets the recursion apply the number tolerance at
        // every array depth. A string is dumped with its quotes, so it stays a string when parsed
        // again.
        for (std::size_t i = 0; i < value.size(); ++i)
            if (!MatchesExpected(value[i], want[i].dump())) return false;
        return true;
    }
    return value == want;
}

// Splits at the first # and at the first dot after it, so dots in the object path do no harm. For
// /Player#Health.target.value the # is at 7 and the dot at 14: the object is /Player, the type is
// the 6 characters from 8, Health, and target.value is left to walk. On failure `out` is left as
// it was.
std::string ReadFieldPath(const std::string& path, nlohmann::json& out) {
    auto hash = path.find('#');
    if (hash == std::string::npos) return "expected /Path#Type.field";
    auto dot = path.find('.', hash);
    if (dot == std::string::npos) return "expected /Path#Type.field";
    std::string objPath = path.substr(0, hash);
    std::string typeName = path.substr(hash + 1, dot - hash - 1);
    SceneObject* go = SceneObject::FindByPath(objPath);
    if (!go) return "no object at " + objPath;
    const engine::TypeInfo* type = engine::TypeRegistry::Find(typeName);
    if (!type) return "unknown component type " + typeName;
    engine::Component* c = typeName == "Transform" ? go->transform() : go->Get(*type);
    if (!c) return "no " + typeName + " on " + objPath;
    std::string rest = path.substr(dot + 1);
    // Each pass takes one field name off `rest`. The last is written to `out`; an earlier one must
    // be a reference to a component, which becomes the one the next pass reads from. The text
    // shrinks each time, so references that form a circle cannot keep the loop going.
    while (true) {
        auto next = rest.find('.');
        std::string field = rest.substr(0, next);
        const engine::FieldInfo* f = c->GetType().FindField(field);
        // Names the type of the component reached so far, which after a reference need not be the
        // type written in the path.
        if (!f) return c->GetType().name + " has no field \"" + field + "\"";
        if (next == std::string::npos) {
            out = f->write(*c);
            return {};
        }
        if (!f->deref) return "field \"" + field + "\" is not a reference";
        engine::Object* o = f->deref(*c);
        if (!o) return "field \"" + field + "\" is missing (not set or destroyed)";
        // A reference may point at an engine object that is not a component, and only a component
        // is followed further here.
        auto* nextComp = dynamic_cast<engine::Component*>(o);
        if (!nextComp) return "field \"" + field + "\" does not name a component";
        c = nextComp;
        rest = rest.substr(next + 1);
    }
}

namespace {
// The count must match exactly. For an "expect" verb the sub-verb is itself the first argument, so
// "expect scene NAME" needs 2.
std::string needArgs(const ScriptAction& a, std::size_t n, const char* usage) {
    return a.args.size() == n ? std::string() : std::string("usage: ") + usage;
}
}  // namespace

// The runner keeps these functions after this call returns, so lambdas that use a local helper
// capture it by value.
void AddCoreVerbs(ScriptRunner& runner) {
    runner.AddVerb(
        "expect scene",
        [](const ScriptAction& a) -> std::string {
            if (auto e = needArgs(a, 2, "expect scene NAME"); !e.empty()) return e;
            const std::string& now = engine::Scenes::Active().name();
            return now == Unquote(a.args[1]) ? "" : "the scene is " + now;
        },
        [](const ScriptAction& a) { return needArgs(a, 2, "expect scene NAME"); });
    runner.AddVerb(
        "expect active",
        [](const ScriptAction& a) -> std::string {
            if (auto e = needArgs(a, 3, "expect active /PATH true|false"); !e.empty()) return e;
            bool want = a.args[2] == "true";
            // Any word but the two is refused; otherwise a misspelt "true" would quietly be taken
            // as false.
            if (!want && a.args[2] != "false") return "usage: expect active /PATH true|false";
            SceneObject* go = SceneObject::FindByPath(a.args[1]);
            if (!go) return want ? "no object at " + a.args[1] : "";  // a missing object is not active
            // Compares the object's ownActive(), whereas "note active" reports active().
            return go->ownActive() == want ? "" : std::string("it is ") + (go->ownActive() ? "active" : "inactive");
        },
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() != 3 || (a.args[2] != "true" && a.args[2] != "false"))
                return "usage: expect active /PATH true|false";
            return {};
        });
    runner.AddVerb(
        "expect field",
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() < 3) return "usage: expect field /PATH#Type.field VALUE";
            // A value such as [1, 2, 3] spans several words; quotes stay ("1" is a string, 1 a number).
            std::string expected = a.words[2];
            // words[0] is "field" and words[1] the path, so the value starts at 2. The words
            // "[1,", "2," and "3]" join to "[1, 2, 3]"; a run of spaces between words becomes one.
            for (std::size_t i = 3; i < a.words.size(); ++i) expected += " " + a.words[i];
            nlohmann::json value;
            if (auto e = ReadFieldPath(a.args[1], value); !e.empty()) return e;
            return MatchesExpected(value, expected) ? "" : "the value is " + value.dump();
        },
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() < 3) return "usage: expect field /PATH#Type.field VALUE";
            const std::string& path = a.args[1];
            // Only the shape of the path is tested here: which objects and components exist
            // depends on the scene at the action's time.
            auto hash = path.find('#');
            if (hash == std::string::npos || path.find('.', hash) == std::string::npos)
                return "expected /Path#Type.field";
            return {};
        });
    runner.AddVerb(
        "expect pref",
        [](const ScriptAction& a) -> std::string {
            if (auto e = needArgs(a, 3, "expect pref KEY VALUE"); !e.empty()) return e;
            std::string key = Unquote(a.args[1]);
            // With no value stored only "none" passes. Once one is stored, "none" is compared as a
            // string with a number and fails.
            if (!engine::PrefsStore::Has(key)) return a.args[2] == "none" ? "" : "no value is stored";
            int v = engine::PrefsStore::Read(key);
            // Uses the word as written, so a quoted "5" is a string and does not match a stored 5.
            return MatchesExpected(v, a.words[2]) ? "" : "the value is " + std::to_string(v);
        },
        [](const ScriptAction& a) { return needArgs(a, 3, "expect pref KEY VALUE"); });
    // Stores a value as the game would (one committed write): sets up a run's saved state, and
    // gives the kill test a steady stream of writes.
    auto prefValue = [](const ScriptAction& a, int& v) -> std::string {
        if (auto e = needArgs(a, 2, "pref KEY VALUE"); !e.empty()) return e;
        const std::string& word = a.args[1];
        // from_chars stops at the first character it cannot use, hence the test that it reached
        // the end: "12x" leaves the x and is refused. 2147483648 is out of range, and a leading
        // plus sign or space is not accepted.
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc() || ptr != word.data() + word.size())
            return "bad value \"" + word + "\" (a whole number that fits in 32 bits)";
        return {};
    };
    runner.AddVerb(
        "pref",
        [prefValue](const ScriptAction& a) -> std::string {
            int v = 0;
            if (auto e = prefValue(a, v); !e.empty()) return e;
            engine::PrefsStore::Write(Unquote(a.args[0]), v);
            return {};
        },
        [prefValue](const ScriptAction& a) {
            int v = 0;
            // Parses for the error alone; the number is dropped and nothing is stored before the
            // action is due.
            return prefValue(a, v);
        });
    // The button keyboard and pad focus is on ("none" while the focus is hidden or has nowhere to go).
    runner.AddVerb(
        "expect focus",
        [](const ScriptAction& a) -> std::string {
            if (auto e = needArgs(a, 2, "expect focus /PATH|none"); !e.empty()) return e;
            engine::FocusNavigator* nav = engine::FocusNavigator::current();
            // Having no navigator and having nothing focused both read as "none".
            engine::Button* b = nav ? nav->focused() : nullptr;
            std::string now = b ? b->sceneObject()->Path() : "none";
            return now == a.args[1] ? "" : "the focus is on " + now;
        },
        [](const ScriptAction& a) { return needArgs(a, 2, "expect focus /PATH|none"); });
    runner.AddVerb(
        "expect timescale",
        [](const ScriptAction& a) -> std::string {
            if (auto e = needArgs(a, 2, "expect timescale VALUE"); !e.empty()) return e;
            // What the clock runs at: 0 while a full-screen ad interrupts the game.
            nlohmann::json v = engine::Runtime::Get().effectiveTimeScale();
            // Takes the argument without its quotes, so a quoted number still compares as a number
            // here.
            return MatchesExpected(v, a.args[1]) ? "" : "the time scale is " + v.dump();
        },
        [](const ScriptAction& a) { return needArgs(a, 2, "expect timescale VALUE"); });
    // Writes a value to the events stream ({"kind": "note", "name", "value"}), for a driver
    // outside the game (real window input) to follow the game over time: a field, whether an
    // object is active, where an element is drawn (so the driver clicks it where a person would),
    // the clock's time scale or whether the pointer is captured.
    runner.AddVerb(
        "note",
        [](const ScriptAction& a) -> std::string {
            const char* usage = "usage: note NAME /PATH#Type.field | active /PATH | at /PATH | timescale | cursor";
            if (a.args.size() < 2) return usage;
            nlohmann::json value;
            const std::string& what = a.args[1];
            // The keyword forms are told apart by word and count together; two arguments that fit
            // none of them are read as a field path.
            if (what == "timescale" && a.args.size() == 2) {
                value = engine::Runtime::Get().effectiveTimeScale();
            } else if (what == "cursor" && a.args.size() == 2) {
                value = engine::Cursor::lock() == engine::PointerLock::Locked ? "captured" : "free";
            } else if (what == "active" && a.args.size() == 3) {
                SceneObject* go = SceneObject::FindByPath(a.args[2]);
                // An object that does not exist is noted as false, not null.
                value = go && go->active();
            } else if (what == "at" && a.args.size() == 3) {
                // The centre in window pixels from the top-left, as a pointer gives them; null while
                // the element is not shown.
                SceneObject* go = SceneObject::FindByPath(a.args[2]);
                auto* rect = go && go->active() ? go->Get<engine::UiRect>() : nullptr;
                if (rect) {
                    // The centre is measured from the bottom, so y is flipped: with a height of
                    // 720, a centre at y 500 is noted as 220. The pair becomes a two-element JSON
                    // array of whole pixels.
                    engine::Vector2 c = rect->GetScreenCenter();
                    value = {std::lround(c.x), std::lround(engine::Viewport::height - c.y)};
                }
            } else if (a.args.size() == 2) {
                // A field not there (yet) is noted as null, with why: the driver waits for it.
                if (auto e = ReadFieldPath(what, value); !e.empty()) value = nullptr;
            } else {
                return usage;
            }
            engine::EventLog::Emit("note", {{"name", Unquote(a.args[0])}, {"value", value}});
            return {};
        },
        [](const ScriptAction& a) -> std::string {
            // Only too few words are refused before the run; an unknown form with three arguments
            // is refused by the handler when it is due.
            return a.args.size() < 2
                       ? "usage: note NAME /PATH#Type.field | active /PATH | at /PATH | timescale | cursor"
                       : "";
        });
    // The global audio pause as the player hears it (an interruption holds every sound).
    runner.AddVerb(
        "expect audio",
        [](const ScriptAction& a) -> std::string {
            const char* usage = "usage: expect audio paused|playing";
            if (auto e = needArgs(a, 2, usage); !e.empty()) return e;
            // Without this test any other word would count as "playing" in the comparison below.
            if (a.args[1] != "paused" && a.args[1] != "playing") return usage;
            const bool paused = engine::AudioListener::pause || engine::Runtime::Get().interrupted();
            // Both sides are booleans. During an interruption with the pause flag off, `paused` is
            // true, so "expect audio playing" fails with "the audio is paused".
            return paused == (a.args[1] == "paused") ? ""
                                                     : std::string("the audio is ") + (paused ? "paused" : "playing");
        },
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() != 2 || (a.args[1] != "paused" && a.args[1] != "playing"))
                return "usage: expect audio paused|playing";
            return "";
        });
    // Damage through the object's own "ApplyDamage" receivers (health components), so a script
    // kills by the game's real damage and death path.
    auto damageAmount = [](const ScriptAction& a, float& amount) -> std::string {
        if (auto e = needArgs(a, 2, "damage /PATH AMOUNT"); !e.empty()) return e;
        if (!ParseFinite(a.args[1], amount) || amount < 0)
            return "bad damage amount \"" + a.args[1] + "\" (a finite number, 0 or more)";
        return {};
    };
    runner.AddVerb(
        "damage",
        [damageAmount](const ScriptAction& a) -> std::string {
            float amount = 0;
            if (auto e = damageAmount(a, amount); !e.empty()) return e;
            SceneObject* go = SceneObject::FindByPath(a.args[0]);
            if (!go) return "no object at " + a.args[0];
            bool takes = false;
            // Looks for a receiver before sending, so damage aimed at an object that cannot take
            // it fails the action with a message.
            for (const auto& c : go->components()) takes = takes || c->GetType().FindOperation("ApplyDamage");
            if (!takes) return "nothing on " + a.args[0] + " takes damage (no component has \"ApplyDamage\")";
            // The amount travels as a float, and std::any gives a value back only as its exact
            // type, so a receiver has to take out a float.
            go->Send("ApplyDamage", std::any(amount));
            return {};
        },
        [damageAmount](const ScriptAction& a) {
            float amount = 0;
            return damageAmount(a, amount);
        });
    runner.AddVerb(
        "network",
        [](const ScriptAction& a) -> std::string {
            if (auto e = needArgs(a, 1, "network none|carrier|lan"); !e.empty()) return e;
            engine::NetworkState r;
            if (!engine::App::ParseNetwork(a.args[0], r)) return "usage: network none|carrier|lan";
            engine::App::SetNetwork(r);
            return {};
        },
        [](const ScriptAction& a) -> std::string {
            engine::NetworkState r;
            // The count is tested first, so args[0] exists when it is parsed. The parsed state is
            // discarded; only the handler sets the network.
            if (a.args.size() != 1 || !engine::App::ParseNetwork(a.args[0], r))
                return "usage: network none|carrier|lan";
            return {};
        });
}

}  // namespace triad
