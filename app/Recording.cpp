/*
 * Turns live SDL events into script lines, and those lines back into events. While recording,
 * Recorder holds what comes in until OnFrame knows the frame's start time, then writes it ahead of
 * the frame's own line. For a replay, ReadRecordingHeader collects the run lines into a
 * RecordingHeader, and the verbs from AddRecordingVerbs decode the remaining lines and hand them
 * to the window hooks and the input layer. The word order written by OnEvent and the order read by
 * Decode are one format, so a change to either needs the same change in the other.
 */
#include "app/Recording.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "engine/core/Codec.h"
#include "engine/core/Options.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"

namespace triad {

namespace {

// Shortest text that reads back as the same double (fmt's default form).
std::string Exact(double v) { return fmt::format("{}", v); }

// The whole word has to be the number: "12x" fails because parsing stops before the x, and a value
// too large for T fails through the error code. `out` may already have been changed when this
// returns false, as "12x" stores 12 first. For floating types "inf" and "nan" parse but are then
// refused.
template <typename T>
bool Number(const std::string& word, T& out) {
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    if (ec != std::errc() || ptr != word.data() + word.size()) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

// Leaves `down` as it was when the word is neither of the two.
bool UpDown(const std::string& word, bool& down) {
    if (word == "down") down = true;
    else if (word == "up") down = false;
    else return false;
    return true;
}

// One recorded window event back into the event SDL gave. `size` is set for a size change,
// `focus` for a focus change (they are the window's, not the input layer's).
std::string Decode(const ScriptAction& a, SDL_Event& e, std::optional<std::pair<int, int>>& size,
                   std::optional<bool>& focus) {
    // Returns an empty string on success and a usage or error message otherwise. It touches
    // nothing but its output parameters, which is why the `input` verb can use it both to check a
    // line before the run and to replay it. After a failure the event may be partly filled and
    // must not be used.
    const auto& w = a.args;
    e = SDL_Event{};
    const std::string kind = w.empty() ? "" : w[0];
    // Counts the words after the kind, so `key` with need(5) wants six words in all. It stands
    // first in the numeric conditions below, and the short circuit then keeps the w[1], w[2] and
    // later reads within the vector.
    auto need = [&](std::size_t n) { return w.size() == n + 1; };
    bool down = false;
    if (kind == "key") {
        // The scan code must be below SDL_NUM_SCANCODES, the length of SDL's keyboard state array,
        // so that it can serve as an index there.
        int scancode = 0, sym = 0, mod = 0, repeat = 0;
        if (!need(5) || !UpDown(w[1], down) || !Number(w[2], scancode) || !Number(w[3], sym) || !Number(w[4], mod) ||
            !Number(w[5], repeat) || scancode < 0 || scancode >= SDL_NUM_SCANCODES)
            return "usage: input key down|up SCANCODE SYM MOD REPEAT";
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = Uint8(repeat);
        e.key.keysym.scancode = SDL_Scancode(scancode);
        e.key.keysym.sym = SDL_Keycode(sym);
        e.key.keysym.mod = Uint16(mod);
    } else if (kind == "motion") {
        int x = 0, y = 0, xrel = 0, yrel = 0;
        unsigned which = 0, state = 0;
        if (!need(6) || !Number(w[1], x) || !Number(w[2], y) || !Number(w[3], xrel) || !Number(w[4], yrel) ||
            !Number(w[5], which) || !Number(w[6], state))
            return "usage: input motion X Y XREL YREL WHICH STATE";
        e.type = SDL_MOUSEMOTION;
        // The initialiser follows SDL's field order, which is not the order of the script's words:
        // WHICH and STATE come last in the line but ahead of the position here. "motion 10 20 1 -1
        // 0 1" gives which 0, state 1, x 10, y 20, xrel 1, yrel -1.
        e.motion = {SDL_MOUSEMOTION, 0, 0, which, state, x, y, xrel, yrel};
    } else if (kind == "button") {
        int button = 0, x = 0, y = 0, clicks = 0;
        unsigned which = 0;
        if (!need(6) || !UpDown(w[1], down) || !Number(w[2], button) || !Number(w[3], x) || !Number(w[4], y) ||
            !Number(w[5], which) || !Number(w[6], clicks))
            return "usage: input button down|up BUTTON X Y WHICH CLICKS";
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = Uint8(button);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = Uint8(clicks);
        e.button.x = x;
        e.button.y = y;
    } else if (kind == "wheel") {
        int x = 0, y = 0;
        unsigned direction = 0, which = 0;
        if (!need(4) || !Number(w[1], x) || !Number(w[2], y) || !Number(w[3], direction) || !Number(w[4], which))
            return "usage: input wheel X Y DIRECTION WHICH";
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        e.wheel.which = which;
    } else if (kind == "finger") {
        long long touch = 0, finger = 0;
        float x = 0, y = 0, dx = 0, dy = 0, pressure = 0;
        // A finger has a third state that UpDown does not know, so it is tested separately. The
        // size test is needed because need() has not run yet at this point.
        const bool motion = w.size() > 1 && w[1] == "motion";
        if (!need(8) || (!motion && !UpDown(w[1], down)) || !Number(w[2], touch) || !Number(w[3], finger) ||
            !Number(w[4], x) || !Number(w[5], y) || !Number(w[6], dx) || !Number(w[7], dy) || !Number(w[8], pressure))
            return "usage: input finger down|up|motion TOUCH FINGER X Y DX DY PRESSURE";
        e.type = motion ? SDL_FINGERMOTION : down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.dx = dx;
        e.tfinger.dy = dy;
        e.tfinger.pressure = pressure;
    } else if (kind == "pad-button") {
        int which = 0, button = 0;
        // The range check also turns away -1, SDL's value for an invalid button, which the cast to
        // Uint8 below would turn into 255.
        if (!need(3) || !UpDown(w[1], down) || !Number(w[2], which) || !Number(w[3], button) || button < 0 ||
            button >= SDL_CONTROLLER_BUTTON_MAX)
            return "usage: input pad-button down|up WHICH BUTTON";
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = which;
        e.cbutton.button = Uint8(button);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    } else if (kind == "pad-axis") {
        int which = 0, axis = 0, value = 0;
        // The value's limits are those of Sint16, so the cast below cannot wrap: 32767 passes,
        // while 32768 is refused instead of becoming -32768.
        if (!need(3) || !Number(w[1], which) || !Number(w[2], axis) || !Number(w[3], value) || axis < 0 ||
            axis >= SDL_CONTROLLER_AXIS_MAX || value < -32768 || value > 32767)
            return "usage: input pad-axis WHICH AXIS VALUE";
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = which;
        e.caxis.axis = Uint8(axis);
        e.caxis.value = Sint16(value);
    } else if (kind == "window") {
        e.type = SDL_WINDOWEVENT;
        const std::string what = w.size() > 1 ? w[1] : "";
        int width = 0, height = 0;
        if (what == "focus-lost" && need(1)) {
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            focus = false;
        } else if (what == "minimized" && need(1)) {
            // Minimising reports a loss of focus just as focus-lost does, so on replay the focus
            // hook hears false for both.
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            focus = false;
        } else if (what == "focus-gained" && need(1)) {
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            focus = true;
        } else if (what == "size" && need(3) && Number(w[2], width) && Number(w[3], height) && width > 0 &&
                   height > 0) {
            // The event itself is given no numbers. The new size travels in `size`, and the caller
            // applies it to the viewport.
            e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
            size = std::pair{width, height};
        } else {
            return "usage: input window focus-lost|focus-gained|minimized|size W H";
        }
    } else {
        return "unknown input \"" + kind + "\" (key, motion, button, wheel, finger, pad-button, pad-axis, window)";
    }
    return {};
}

// Takes just the two exact words, so "1" or "True" is refused and `out` keeps its value.
bool Bool(const std::string& word, bool& out) {
    if (word == "true") out = true;
    else if (word == "false") out = false;
    else return false;
    return true;
}

}  // namespace

// Goes through the whole script and passes over any verb other than `run`. A repeated seed,
// window, scene or settings line replaces the one before it, while set and store lines add up in
// file order. With no run line at all the defaults come back: `present` false, seed 1 and a size
// of 0 by 0.
RecordingHeader ReadRecordingHeader(const std::vector<ScriptAction>& actions, const std::string& file) {
    RecordingHeader h;
    for (const ScriptAction& a : actions) {
        if (a.verb != "run") continue;
        auto fail = [&](const std::string& why) {
            throw engine::DataError(file, "line " + std::to_string(a.line), a.text + ": " + why);
        };
        if (a.at != 0) fail("a recording's run lines come at 0");
        h.present = true;
        const auto& w = a.args;
        const std::string what = w.empty() ? "" : w[0];
        if (what == "seed" && w.size() == 2) {
            if (!Number(w[1], h.seed)) fail("bad seed \"" + w[1] + "\"");
        } else if (what == "window" && w.size() == 3) {
            if (!Number(w[1], h.width) || !Number(w[2], h.height) || h.width < 1 || h.height < 1)
                fail("usage: run window WIDTH HEIGHT");
        } else if (what == "scene" && w.size() == 2) {
            h.scene = w[1];
        } else if (what == "settings" && w.size() >= 2) {
            // Uses `words`, not `args`, because stripping the outer quotes from a word such as "a"
            // would break the JSON. words[0] is "settings" itself, so the text starts at words[1],
            // and the pieces that were split at blanks are joined again with one space.
            std::string text = a.words[1];
            for (std::size_t i = 2; i < a.words.size(); ++i) text += " " + a.words[i];
            // With exceptions turned off a syntax error yields a discarded value, so it can be
            // reported through `fail` with the file and line.
            nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
            if (j.is_discarded() || !j.is_object()) fail("run settings takes the settings as one JSON object");
            h.settings = std::move(j);
        } else if (what == "set" && w.size() == 2) {
            h.sets.push_back(w[1]);
        } else if (what == "store" && w.size() == 3) {
            int v = 0;
            if (!Number(w[2], v)) fail("bad stored value \"" + w[2] + "\"");
            h.store.emplace_back(w[1], v);
        } else {
            fail("usage: run seed N | window W H | scene NAME | settings {...} | set PATH=VALUE | store KEY VALUE");
        }
    }
    return h;
}

// The stream reports failure as text, and an empty string means the file is open. That text
// becomes the reason in the exception.
void Recorder::Open(const std::filesystem::path& path) {
    if (std::string why = out_.Open(path); !why.empty())
        throw engine::DataError(path.string(), "", "cannot write the recording: " + why);
}

void Recorder::Line(const std::string& text) { out_.Write(text + '\n'); }

namespace {
// Keeps a value in one piece when SplitWords reads it back: my level is written as "my level", a
// leading # does not start a comment, and an empty value becomes "" instead of vanishing from the
// line.
std::string Quoted(const std::string& word) {
    if (word.find_first_of(" \t#\"") == std::string::npos && !word.empty()) return word;
    return "\"" + word + "\"";
}
}  // namespace

// Has to come after Open and before the first frame that starts later than 0, because ParseScript
// refuses a line whose time is earlier than the one above it.
void Recorder::WriteHeader(const RecordingHeader& h) {
    Line("# A recorded Triad Ops run. Replay it with:");
    Line("#   triad --headless --script THIS_FILE --data-dir NEW_EMPTY_FOLDER [--events OUT.jsonl]");
    Line("at 0 run seed " + std::to_string(h.seed));
    Line(fmt::format("at 0 run window {} {}", h.width, h.height));
    Line("at 0 run scene " + Quoted(h.scene));
    // An indent of -1 keeps the JSON on one line, as a script action cannot span two. The replace
    // handler substitutes invalid UTF-8 in a string, where the default handler would throw and end
    // the recording.
    if (h.settings)
        Line("at 0 run settings " + h.settings->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    for (const std::string& s : h.sets) Line("at 0 run set " + Quoted(s));
    for (const auto& [key, value] : h.store) Line(fmt::format("at 0 run store {} {}", Quoted(key), value));
}

// Builds one line per event and leaves it empty for kinds that are not replayed, which are then
// dropped. The line carries no time yet; OnFrame adds it.
void Recorder::OnEvent(const SDL_Event& e) {
    std::string line;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Pressing W without modifiers gives "key down 26 119 0 0": scan code, key symbol,
            // modifiers and repeat flag.
            line = fmt::format("key {} {} {} {} {}", e.type == SDL_KEYDOWN ? "down" : "up", int(e.key.keysym.scancode),
                               int(e.key.keysym.sym), int(e.key.keysym.mod), int(e.key.repeat));
            break;
        case SDL_MOUSEMOTION:
            line = fmt::format("motion {} {} {} {} {} {}", e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel,
                               e.motion.which, e.motion.state);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            line = fmt::format("button {} {} {} {} {} {}", e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up",
                               int(e.button.button), e.button.x, e.button.y, e.button.which, int(e.button.clicks));
            break;
        case SDL_MOUSEWHEEL:
            line = fmt::format("wheel {} {} {} {}", e.wheel.x, e.wheel.y, e.wheel.direction, e.wheel.which);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            // The default float format is the shortest text that reads back as the same float, so
            // 0.1f is written as 0.1 and the replayed finger has exactly the recorded position.
            line = fmt::format("finger {} {} {} {} {} {} {} {}",
                               e.type == SDL_FINGERDOWN ? "down"
                               : e.type == SDL_FINGERUP ? "up"
                                                        : "motion",
                               (long long)e.tfinger.touchId, (long long)e.tfinger.fingerId, e.tfinger.x, e.tfinger.y,
                               e.tfinger.dx, e.tfinger.dy, e.tfinger.pressure);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            line = fmt::format("pad-button {} {} {}", e.type == SDL_CONTROLLERBUTTONDOWN ? "down" : "up",
                               e.cbutton.which, int(e.cbutton.button));
            break;
        case SDL_CONTROLLERAXISMOTION:
            line = fmt::format("pad-axis {} {} {}", e.caxis.which, int(e.caxis.axis), e.caxis.value);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: line = "window focus-lost"; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: line = "window focus-gained"; break;
                case SDL_WINDOWEVENT_MINIMIZED: line = "window minimized"; break;
                // The size the window took, as the game sees it (the drawable's pixels).
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                // Both events take the size from the viewport instead of from the event, so the
                // viewport must already hold the new size when OnEvent is called. If SDL sends
                // both for one resize, the replay sets the same size twice.
                case SDL_WINDOWEVENT_RESIZED:
                    line = fmt::format("window size {} {}", engine::Viewport::width, engine::Viewport::height);
                    break;
                default: break;
            }
            break;
        default: break;
    }
    if (!line.empty()) pending_.push_back("input " + line);
}

// Shares the queue with the events, so a switch to full screen keeps its place among the inputs
// around it.
void Recorder::OnFullscreen(bool on) { pending_.push_back(on ? "fullscreen true" : "fullscreen false"); }

void Recorder::OnFrame(double realTime, double delta) {
    const std::string at = "at " + Exact(realTime) + " ";
    for (const std::string& p : pending_) Line(at + p);
    pending_.clear();
    Line(at + "frame " + Exact(delta));
}

// Events that came in after the last OnFrame belong to no frame and are not written.
std::string Recorder::Commit() { return out_.Commit(); }

// The verbs keep a reference to `hooks`, so it must live as long as the runner may call them.
// Apart from `run`, each verb comes with a second function that tests the arguments without acting
// on them, for ScriptRunner::CheckAll.
void AddRecordingVerbs(ScriptRunner& runner, ReplayHooks& hooks) {
    // The header is read before the run starts; at its time the lines have nothing left to do.
    runner.AddVerb("run", [](const ScriptAction&) { return std::string(); });
    // Shared by the verb and its check, so both accept the same range. Number has already refused
    // nan, which would slip through the two comparisons.
    auto frame = [](const ScriptAction& a, double& seconds) -> std::string {
        if (a.args.size() != 1 || !Number(a.args[0], seconds) || seconds < 0 || seconds > 3600)
            return "usage: frame SECONDS (0 to 3600)";
        return {};
    };
    runner.AddVerb(
        "frame",
        [frame, &hooks](const ScriptAction& a) {
            double seconds = 0;
            std::string e = frame(a, seconds);
            // Set only from a valid line. If two frame lines fall into one tick, the later one
            // replaces the earlier.
            if (e.empty()) hooks.nextFrame = seconds;
            return e;
        },
        [frame](const ScriptAction& a) {
            double seconds = 0;
            return frame(a, seconds);
        });
    runner.AddVerb(
        "fullscreen",
        [](const ScriptAction& a) -> std::string {
            bool on = false;
            if (a.args.size() != 1 || !Bool(a.args[0], on)) return "usage: fullscreen true|false";
            engine::Viewport::fullScreen = on;
            // The option is updated along with the viewport, but only where that key exists among
            // the options.
            if (engine::Options::Has("display.fullscreen")) engine::Options::Set("display.fullscreen", on);
            return {};
        },
        [](const ScriptAction& a) -> std::string {
            bool on = false;
            return a.args.size() == 1 && Bool(a.args[0], on) ? "" : "usage: fullscreen true|false";
        });
    runner.AddVerb(
        "input",
        [&hooks](const ScriptAction& a) -> std::string {
            SDL_Event e;
            std::optional<std::pair<int, int>> size;
            std::optional<bool> focus;
            // Decoding finishes before anything is applied, so a bad line changes neither the
            // viewport nor the focus.
            if (std::string why = Decode(a, e, size, focus); !why.empty()) return why;
            // The window's part first, then the input layer's, in the window's order.
            if (size) {
                engine::Viewport::width = size->first;
                engine::Viewport::height = size->second;
            }
            // The hook may be left empty, and calling an empty std::function would throw.
            if (focus && hooks.focus) hooks.focus(*focus);
            // A pad plugged in during the run is not here to open; its buttons and sticks still are.
            if (e.type != SDL_CONTROLLERDEVICEADDED && e.type != SDL_CONTROLLERDEVICEREMOVED)
                engine::Controls::HandleEvent(e);
            return {};
        },
        [](const ScriptAction& a) {
            SDL_Event e;
            std::optional<std::pair<int, int>> size;
            std::optional<bool> focus;
            return Decode(a, e, size, focus);
        });
}

}  // namespace triad
