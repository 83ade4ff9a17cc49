#include "engine/input/Controls.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Codec.h"
#include "engine/core/DataReader.h"
#include "engine/core/Log.h"
#include "engine/core/Viewport.h"

namespace engine {

// ---------------------------------------------------------------- names

namespace {
constexpr std::string_view kKeyNames[] = {
#define TRIAD_KEY_NAME(k) #k,
    TRIAD_KEYCODES(TRIAD_KEY_NAME)
#undef TRIAD_KEY_NAME
};
static_assert(std::size(kKeyNames) == std::size_t(KeyCode::Count));

constexpr std::string_view kPadButtonNames[] = {"A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick",
                                                "RightStick", "LeftShoulder", "RightShoulder", "DPadUp",
                                                "DPadDown", "DPadLeft", "DPadRight", "LeftTrigger", "RightTrigger"};
static_assert(std::size(kPadButtonNames) == std::size_t(GamepadButton::Count));

constexpr std::string_view kPadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
static_assert(std::size(kPadAxisNames) == std::size_t(GamepadAxis::Count));

template <typename E, std::size_t N>
std::optional<E> lookup(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return E(int(i));
    return std::nullopt;
}
}  // namespace

// Names read by the axes file (the only data that names keys, buttons and axes).
template <>
struct EnumNames<KeyCode> {
    static constexpr auto values = std::to_array(kKeyNames);
    static constexpr const char* kind = "key";
};
template <>
struct EnumNames<GamepadButton> {
    static constexpr auto values = std::to_array(kPadButtonNames);
    static constexpr const char* kind = "gamepad button";
};
template <>
struct EnumNames<GamepadAxis> {
    static constexpr auto values = std::to_array(kPadAxisNames);
    static constexpr const char* kind = "gamepad axis";
};

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    auto k = lookup<KeyCode>(kKeyNames, name);
    if (k && *k == KeyCode::None) return std::nullopt;
    return k;
}
std::string_view KeyCodeName(KeyCode key) {
    int i = int(key);
    return i >= 0 && i < int(KeyCode::Count) ? kKeyNames[i] : kKeyNames[0];
}
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    return lookup<GamepadButton>(kPadButtonNames, name);
}
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    return lookup<GamepadAxis>(kPadAxisNames, name);
}

// ---------------------------------------------------------------- state

namespace {

/// One on/off source. Events set `live`; Step makes the frame's state. A press released again
/// before the frame still counts as held for one frame, so quick taps are never lost.
struct Latch {
    bool live = false;
    bool pressedSince = false;
    bool stale = false;  ///< held across a scene change: reads up until released
    bool held = false, down = false, up = false;

    void Set(bool on) {
        if (on && !live) pressedSince = true;
        live = on;
    }
    void Suppress() {
        if (!live && !pressedSince && !held) return;
        stale = true;
        held = down = up = false;
    }
    void Step() {
        bool now = live || pressedSince;
        if (!now) stale = false;
        now = now && !stale;
        down = now && !held;
        up = !now && held;
        held = now;
        pressedSince = false;
    }
};

enum class MouseAxis { None, X, Y, ScrollWheel };
enum class LookAxis { None, X, Y };

}  // namespace

template <>
struct EnumNames<MouseAxis> {
    static constexpr std::array<std::string_view, 4> values{"None", "X", "Y", "ScrollWheel"};
    static constexpr const char* kind = "mouse axis";
};
template <>
struct EnumNames<LookAxis> {
    static constexpr std::array<std::string_view, 3> values{"None", "X", "Y"};
    static constexpr const char* kind = "look axis";
};

namespace {

/// One entry of the axes file, and its state frame to frame.
struct AxisDef {
    std::string name;
    std::vector<KeyCode> positive, negative;
    std::vector<GamepadButton> padPositive, padNegative;
    MouseAxis mouse = MouseAxis::None;
    float mouseSensitivity = 0.1f;
    std::optional<GamepadAxis> padAxis;
    float padSensitivity = 1.f;
    bool invert = false;
    float gravity = 3.f;      ///< units per second back to 0 when nothing is held
    float sensitivity = 3.f;  ///< units per second towards the held direction
    float dead = 0.001f;      ///< analog values below this read 0
    bool snap = false;        ///< jump to 0 first when the opposite direction is pressed
    LookAxis look = LookAxis::None;  ///< a look axis: the player's look tuning applies

    static void Describe(Describer<AxisDef>& d) {
        const Range rate = Range::AtLeast(0).In("units per second");
        d.Field("name", &AxisDef::name)
            .Required()
            .Field("positive", &AxisDef::positive)
            .Field("negative", &AxisDef::negative)
            .Field("gamepadPositive", &AxisDef::padPositive)
            .Field("gamepadNegative", &AxisDef::padNegative)
            .Field("mouse", &AxisDef::mouse)
            .Field("mouseSensitivity", &AxisDef::mouseSensitivity)
            .Field("gamepadAxis", &AxisDef::padAxis)
            .Field("gamepadSensitivity", &AxisDef::padSensitivity)
            .Field("invert", &AxisDef::invert)
            .Field("gravity", &AxisDef::gravity, rate)
            .Field("sensitivity", &AxisDef::sensitivity, rate)
            .Field("dead", &AxisDef::dead, Range::AtLeast(0))
            .Field("snap", &AxisDef::snap)
            .Field("look", &AxisDef::look);
    }

    // Frame state.
    bool held = false, down = false, up = false;
    float digital = 0;  ///< smoothed
    float rawDigital = 0;
    float analog = 0;
};

struct Pointer {
    Vector2 pos{0, 0};
    Vector2 prevPos{0, 0};
    bool live = false;
    bool pressedSince = false;
    bool wasHeld = false;
    bool canceled = false;
};

/// Everything input knows, owned by the run: a new run starts with no key held and no axes.
struct InputState {
    std::vector<AxisDef> axes;
    std::map<std::string, std::size_t, std::less<>> axisIndex;

    std::array<Latch, std::size_t(KeyCode::Count)> keys;
    std::array<Latch, std::size_t(GamepadButton::Count)> padButtons;
    std::array<float, std::size_t(GamepadAxis::Count)> padAxes{};
    std::map<std::string, Latch, std::less<>> scriptButtons;
    std::map<std::string, float, std::less<>> scriptAxes;

    Vector2 mousePos{0, 0};
    Vector2 mouseDeltaAccum{0, 0}, mouseDelta{0, 0};
    Vector2 scrollAccum{0, 0}, scroll{0, 0};

    std::map<int, Pointer> fingers;        // real touches, by our small id
    std::map<SDL_FingerID, int> fingerIds;  // SDL's id -> ours
    std::map<int, Pointer> scriptPointers;  // ids offset so they never meet real fingers
    std::vector<Touch> touches;             // this frame's
    Latch touchMouse;                       // mouse button 0 as the first touch
    bool touchesFromMouse = false;

    Controls::LookTuning look;
    bool zoomed = false;
    /// The player's bindings by name, over the file's: [0] negative side, [1] positive.
    struct Side {
        bool set = false;
        std::vector<KeyCode> keys;
        std::vector<GamepadButton> pads;
    };
    std::map<std::string, std::array<Side, 2>, std::less<>> bindings;
    std::array<KeyCode, std::size_t(KeyCode::Count)> keyRemap{};
    std::array<GamepadButton, std::size_t(GamepadButton::Count)> padRemap{};
    /// The file's lists, for a reset: by name, [0] negative, [1] positive.
    std::map<std::string, std::array<Side, 2>, std::less<>> fileBindings;

    InputState() { clearRemaps(); }
    void clearRemaps() {
        for (std::size_t i = 0; i < keyRemap.size(); ++i) keyRemap[i] = KeyCode(int(i));
        for (std::size_t i = 0; i < padRemap.size(); ++i) padRemap[i] = GamepadButton(int(i));
    }

    PointerLock lock = PointerLock::None;
    bool cursorVisible = true;
    /// What went down this frame before an interruption hid it from the game, by KeyCode / pad button.
    std::array<bool, std::size_t(KeyCode::Count)> physicalDown{};
    std::array<bool, std::size_t(GamepadButton::Count)> physicalPadDown{};
    bool escapeIsBackKey = false;  ///< the Escape latch was last pressed by the device's back key
    InputDevice lastDevice = InputDevice::Pointer;
    std::vector<SDL_GameController*> pads;
};

InputState& S() { return Runtime::Get().State<InputState>(); }

void reportUnknown(std::string_view what, std::string_view name) {
    Runtime::ErrorOnce(fmt::format("Input:{}:{}", what, name),
                       fmt::format("Input: {} \"{}\" is not defined in the input definitions", what, name));
}

AxisDef* findAxis(std::string_view name, std::string_view what) {
    auto& s = S();
    auto it = s.axisIndex.find(name);
    if (it == s.axisIndex.end()) {
        reportUnknown(what, name);
        return nullptr;
    }
    return &s.axes[it->second];
}

Latch& keyLatch(KeyCode k) { return S().keys[std::size_t(k)]; }
/// The latch a game's read of `k` looks at: the physical key the player put that action on.
const Latch* actionLatch(KeyCode k) {
    if (int(k) <= 0 || k >= KeyCode::Count) return nullptr;
    KeyCode physical = S().keyRemap[std::size_t(k)];
    if (physical == KeyCode::None) return nullptr;
    return &keyLatch(physical);
}
const Latch* actionPadLatch(GamepadButton b) {
    if (int(b) < 0 || b >= GamepadButton::Count) return nullptr;
    GamepadButton physical = S().padRemap[std::size_t(b)];
    if (physical == GamepadButton::Count) return nullptr;
    return &S().padButtons[std::size_t(physical)];
}

void applyBindings(InputState& s, AxisDef& a) {
    auto it = s.bindings.find(a.name);
    if (it == s.bindings.end()) return;
    for (int side = 0; side < 2; ++side) {
        const auto& b = it->second[std::size_t(side)];
        if (!b.set) continue;
        (side ? a.positive : a.negative) = b.keys;
        (side ? a.padPositive : a.padNegative) = b.pads;
    }
}

float lookFactor(const InputState& s, const AxisDef& a) {
    if (a.look == LookAxis::None) return 1;
    const Controls::LookTuning& t = s.look;
    float f = a.look == LookAxis::X ? t.sensitivityX : t.sensitivityY;
    if (s.zoomed) f *= t.zoomedSensitivity;
    if (a.look == LookAxis::X ? t.invertX : t.invertY) f = -f;
    return f;
}

bool isStick(GamepadAxis axis) { return axis != GamepadAxis::LeftTrigger && axis != GamepadAxis::RightTrigger; }

std::optional<KeyCode> fromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return KeyCode(int(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return KeyCode(int(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return KeyCode(int(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // the device's back key (see escapeIsBackKey)
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        default: return std::nullopt;
    }
}

Vector2 toScreen(int x, int y) { return {float(x), float(Viewport::height - y)}; }

void releaseAll() {
    auto& s = S();
    for (auto& k : s.keys) k.Set(false);
    for (auto& b : s.padButtons) b.Set(false);
    s.padAxes.fill(0);
}

/// Advances one pointer; adds its touch to `out` while it is held or in its frame of release.
/// Returns false when the pointer is finished and can be forgotten.
bool stepPointer(int id, Pointer& p, std::vector<Touch>& out) {
    bool now = (p.live || p.pressedSince) && !p.canceled;
    p.pressedSince = false;
    Touch t;
    t.fingerId = id;
    t.position = p.pos;
    if (now) {
        t.phase = p.wasHeld ? TouchPhase::Moved : TouchPhase::Began;
        t.deltaPosition = p.wasHeld ? p.pos - p.prevPos : Vector2{0, 0};
        if (p.wasHeld && t.deltaPosition == Vector2{0, 0}) t.phase = TouchPhase::Stationary;
    } else if (p.wasHeld) {
        t.phase = p.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        t.deltaPosition = p.pos - p.prevPos;
    } else {
        return false;
    }
    out.push_back(t);
    p.prevPos = p.pos;
    p.wasHeld = now;
    return true;  // an ended pointer is dropped on the next frame unless pressed again
}

// ---------------------------------------------------------------- definitions

/// The axes file: {"axes": [AXIS, ...]}.
struct AxesFile {
    std::vector<AxisDef> axes;
    static void Describe(Describer<AxesFile>& d) { d.Field("axes", &AxesFile::axes).Required(); }
};

std::vector<AxisDef> ReadAxes(const nlohmann::json& root, const std::string& file) {
    DataReader r(file);
    AxesFile f;
    r.Read(root, f);
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < f.axes.size(); ++i) {
        const std::string at = "axes[" + std::to_string(i) + "].name";
        const std::string& name = f.axes[i].name;
        if (name.empty()) r.FailAt(at, "expected the button or axis name");
        if (auto dup = seen.find(name); dup != seen.end())
            r.FailAt(at, "\"" + name + "\" is already defined at axes[" + std::to_string(dup->second) + "]");
        seen[name] = i;
    }
    return std::move(f.axes);
}

}  // namespace

void Controls::LoadAxesJson(const nlohmann::json& root, const std::string& fileLabel) {
    std::vector<AxisDef> defs = ReadAxes(root, fileLabel);
    auto& s = S();
    s.axes = std::move(defs);
    s.axisIndex.clear();
    s.fileBindings.clear();
    for (std::size_t i = 0; i < s.axes.size(); ++i) {
        AxisDef& a = s.axes[i];
        s.axisIndex[a.name] = i;
        s.fileBindings[a.name] = {InputState::Side{true, a.negative, a.padNegative},
                                  InputState::Side{true, a.positive, a.padPositive}};
        applyBindings(s, a);
    }
    s.scriptButtons.clear();
    s.scriptAxes.clear();
}

void Controls::LoadAxes(const std::filesystem::path& file) { LoadAxesJson(ReadJsonFile(file), file.string()); }

bool Controls::HasAxis(std::string_view name) { return S().axisIndex.count(name) > 0; }

// ---------------------------------------------------------------- tuning and bindings

void Controls::SetLookTuning(const LookTuning& tuning) { S().look = tuning; }
const Controls::LookTuning& Controls::lookTuning() { return S().look; }
void Controls::SetLookZoomed(bool zoomed) { S().zoomed = zoomed; }
bool Controls::lookZoomed() { return S().zoomed; }

float Controls::LookFactor(std::string_view name) {
    auto& s = S();
    auto it = s.axisIndex.find(name);
    return it == s.axisIndex.end() ? 1.f : lookFactor(s, s.axes[it->second]);
}

bool Controls::SetBinding(std::string_view name, bool positive, std::vector<KeyCode> keys, std::vector<GamepadButton> pads) {
    auto& s = S();
    auto it = s.axisIndex.find(name);
    if (it == s.axisIndex.end()) return false;
    std::erase(keys, KeyCode::None);
    auto& side = s.bindings[std::string(name)][positive ? 1 : 0];
    side = {true, std::move(keys), std::move(pads)};
    applyBindings(s, s.axes[it->second]);
    return true;
}

std::pair<std::vector<KeyCode>, std::vector<GamepadButton>> Controls::Binding(std::string_view name, bool positive) {
    auto& s = S();
    auto it = s.axisIndex.find(name);
    if (it == s.axisIndex.end()) return {};
    const AxisDef& a = s.axes[it->second];
    return positive ? std::pair{a.positive, a.padPositive} : std::pair{a.negative, a.padNegative};
}

void Controls::RemapKey(KeyCode action, KeyCode physical) {
    if (int(action) <= 0 || action >= KeyCode::Count || int(physical) < 0 || physical >= KeyCode::Count) return;
    S().keyRemap[std::size_t(action)] = physical;
}

void Controls::RemapGamepadButton(GamepadButton action, GamepadButton physical) {
    if (int(action) < 0 || action >= GamepadButton::Count || int(physical) < 0 || physical > GamepadButton::Count)
        return;
    S().padRemap[std::size_t(action)] = physical;
}

KeyCode Controls::PhysicalKeyDown() {
    auto& s = S();
    for (std::size_t k = 1; k < s.keys.size(); ++k)
        if (s.keys[k].down) return KeyCode(int(k));
    return KeyCode::None;
}

GamepadButton Controls::PhysicalGamepadButtonDown() {
    auto& s = S();
    for (std::size_t b = 0; b < s.padButtons.size(); ++b)
        if (s.padButtons[b].down) return GamepadButton(int(b));
    return GamepadButton::Count;
}

void Controls::ResetBindings() {
    auto& s = S();
    s.bindings.clear();
    s.clearRemaps();
    for (AxisDef& a : s.axes) {
        auto it = s.fileBindings.find(a.name);
        if (it == s.fileBindings.end()) continue;
        a.negative = it->second[0].keys;
        a.padNegative = it->second[0].pads;
        a.positive = it->second[1].keys;
        a.padPositive = it->second[1].pads;
    }
}

// ---------------------------------------------------------------- frame step

void Controls::NextFrame(float dt) {
    auto& s = S();
    for (auto& k : s.keys) k.Step();
    s.padButtons[std::size_t(GamepadButton::LeftTrigger)].Set(s.padAxes[std::size_t(GamepadAxis::LeftTrigger)] > 0.5f);
    s.padButtons[std::size_t(GamepadButton::RightTrigger)].Set(s.padAxes[std::size_t(GamepadAxis::RightTrigger)] > 0.5f);
    for (auto& b : s.padButtons) b.Step();
    for (auto& [_, b] : s.scriptButtons) b.Step();
    for (std::size_t k = 0; k < s.keys.size(); ++k) s.physicalDown[k] = s.keys[k].down;
    for (std::size_t b = 0; b < s.padButtons.size(); ++b) s.physicalPadDown[b] = s.padButtons[b].down;
    // Mouse motion looks only while the pointer is captured: a free pointer is on its way to a
    // button (or out of the window), not turning the view.
    s.mouseDelta = s.lock == PointerLock::Locked ? s.mouseDeltaAccum : Vector2{0, 0};
    s.mouseDeltaAccum = {0, 0};
    s.scroll = s.scrollAccum;
    s.scrollAccum = {0, 0};

    // Touches: real fingers, then scripted pointers; the mouse stands in when there are none.
    s.touches.clear();
    for (auto it = s.fingers.begin(); it != s.fingers.end();) {
        if (!stepPointer(it->first, it->second, s.touches)) {
            for (auto f = s.fingerIds.begin(); f != s.fingerIds.end(); ++f)
                if (f->second == it->first) {
                    s.fingerIds.erase(f);
                    break;
                }
            it = s.fingers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = s.scriptPointers.begin(); it != s.scriptPointers.end();)
        it = stepPointer(it->first, it->second, s.touches) ? std::next(it) : s.scriptPointers.erase(it);
    s.touchesFromMouse = s.touches.empty();
    // A captured pointer aims: its buttons are fire and aim, never a touch on the UI.
    const bool captured = s.lock == PointerLock::Locked;
    if (!s.touches.empty()) {
        const Touch& first = s.touches.front();
        s.mousePos = first.position;
        s.touchMouse.Set(first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled);
    } else {
        s.touchMouse.Set(false);
        const Latch& m = keyLatch(KeyCode::Mouse0);
        if (!captured && (m.held || m.up)) {
            Touch t;
            t.fingerId = 0;
            t.position = s.mousePos;
            t.deltaPosition = m.down ? Vector2{0, 0} : s.mouseDelta;
            t.phase = m.down                            ? TouchPhase::Began
                      : m.up                            ? TouchPhase::Ended
                      : t.deltaPosition != Vector2{0, 0} ? TouchPhase::Moved
                                                         : TouchPhase::Stationary;
            s.touches.push_back(t);
        }
    }
    s.touchMouse.Step();

    for (AxisDef& a : s.axes) {
        auto anyHeld = [&](const std::vector<KeyCode>& ks) {
            return std::any_of(ks.begin(), ks.end(), [&](KeyCode k) { return keyLatch(k).held; });
        };
        auto anyPad = [&](const std::vector<GamepadButton>& bs) {
            return std::any_of(bs.begin(), bs.end(), [&](GamepadButton b) { return s.padButtons[std::size_t(b)].held; });
        };
        bool pos = anyHeld(a.positive) || anyPad(a.padPositive);
        bool neg = anyHeld(a.negative) || anyPad(a.padNegative);
        if (auto sb = s.scriptButtons.find(a.name); sb != s.scriptButtons.end() && sb->second.held) pos = true;
        bool held = pos || neg;
        a.down = held && !a.held;
        a.up = !held && a.held;
        a.held = held;

        float raw = float(pos) - float(neg);
        if (a.invert) raw = -raw;
        a.rawDigital = raw;
        if (raw != 0) {
            if (a.snap && a.digital * raw < 0) a.digital = 0;
            a.digital = math::MoveTowards(a.digital, raw, a.sensitivity * dt);
        } else {
            a.digital = math::MoveTowards(a.digital, 0, a.gravity * dt);
        }

        float analog = 0;
        const float sign = a.invert ? -1.f : 1.f;
        auto take = [&analog](float v) {
            if (std::fabs(v) > std::fabs(analog)) analog = v;
        };
        switch (a.mouse) {
            case MouseAxis::X: take(sign * s.mouseDelta.x * a.mouseSensitivity); break;
            case MouseAxis::Y: take(sign * s.mouseDelta.y * a.mouseSensitivity); break;
            case MouseAxis::ScrollWheel: take(sign * s.scroll.y * a.mouseSensitivity); break;
            case MouseAxis::None: break;
        }
        if (a.padAxis) {
            float v = s.padAxes[std::size_t(*a.padAxis)];
            const float dead = isStick(*a.padAxis) && s.look.stickDeadZone >= 0 ? s.look.stickDeadZone : a.dead;
            if (std::fabs(v) < dead) v = 0;
            take(sign * v * a.padSensitivity);
        }
        if (auto sa = s.scriptAxes.find(a.name); sa != s.scriptAxes.end()) take(sa->second);
        a.analog = analog * lookFactor(s, a);
    }

    // Under an interruption (a full-screen ad) the game reads nothing, and what was held reads up
    // until it is let go and pressed again, so the key that closed the ad does not act after it.
    if (Runtime::Get().interrupted()) {
        for (auto& k : s.keys) k.Suppress();
        for (auto& b : s.padButtons) b.Suppress();
        for (auto& [_, b] : s.scriptButtons) b.Suppress();
        s.touchMouse.Suppress();
        s.touches.clear();
        s.mouseDelta = s.scroll = {0, 0};
        for (AxisDef& a : s.axes) {
            a.held = a.down = a.up = false;
            a.digital = a.rawDigital = a.analog = 0;
        }
    }
}

bool Controls::PhysicalKeyWentDown(KeyCode key) {
    return int(key) > 0 && key < KeyCode::Count && S().physicalDown[std::size_t(key)];
}

bool Controls::PhysicalGamepadButtonWentDown(GamepadButton button) {
    return int(button) >= 0 && button < GamepadButton::Count && S().physicalPadDown[std::size_t(button)];
}

bool Controls::EscapeIsBackKey() { return S().escapeIsBackKey; }

void Controls::IgnoreHeld() {
    auto& s = S();
    for (auto& k : s.keys) k.Suppress();
    for (auto& b : s.padButtons) b.Suppress();
    s.touchMouse.Suppress();
    for (auto& a : s.axes) {
        a.held = a.down = a.up = false;
        a.digital = a.rawDigital = 0;
    }
}

// ---------------------------------------------------------------- queries

bool Controls::KeyHeld(KeyCode key) {
    if (key == KeyCode::Mouse0 && S().keyRemap[std::size_t(key)] == key) return MouseHeld(0);
    const Latch* l = actionLatch(key);
    return l && l->held;
}
bool Controls::KeyPressed(KeyCode key) {
    if (key == KeyCode::Mouse0 && S().keyRemap[std::size_t(key)] == key) return MousePressed(0);
    const Latch* l = actionLatch(key);
    return l && l->down;
}
bool Controls::KeyReleased(KeyCode key) {
    if (key == KeyCode::Mouse0 && S().keyRemap[std::size_t(key)] == key) return MouseReleased(0);
    const Latch* l = actionLatch(key);
    return l && l->up;
}
bool Controls::PadHeld(GamepadButton button) {
    const Latch* l = actionPadLatch(button);
    return l && l->held;
}
bool Controls::PadPressed(GamepadButton button) {
    const Latch* l = actionPadLatch(button);
    return l && l->down;
}
float Controls::PadAxis(GamepadAxis axis) {
    return int(axis) >= 0 && axis < GamepadAxis::Count ? S().padAxes[std::size_t(axis)] : 0.f;
}
InputDevice Controls::lastDevice() { return S().lastDevice; }
bool Controls::anyHeld() {
    return std::any_of(S().keys.begin(), S().keys.end(), [](const Latch& l) { return l.held; }) ||
           S().touchMouse.held;
}
bool Controls::anyPressed() {
    return std::any_of(S().keys.begin(), S().keys.end(), [](const Latch& l) { return l.down; }) ||
           S().touchMouse.down;
}

bool Controls::ButtonHeld(std::string_view name) {
    AxisDef* a = findAxis(name, "button");
    return a && a->held;
}
bool Controls::ButtonPressed(std::string_view name) {
    AxisDef* a = findAxis(name, "button");
    return a && a->down;
}
bool Controls::ButtonReleased(std::string_view name) {
    AxisDef* a = findAxis(name, "button");
    return a && a->up;
}
float Controls::Axis(std::string_view name) {
    AxisDef* a = findAxis(name, "axis");
    if (!a) return 0;
    // Look keys answer to the player's look tuning as the mouse and the stick do.
    const float digital = a->digital * lookFactor(S(), *a);
    return std::fabs(a->analog) > std::fabs(digital) ? a->analog : digital;
}
float Controls::RawAxis(std::string_view name) {
    AxisDef* a = findAxis(name, "axis");
    if (!a) return 0;
    const float digital = a->rawDigital * lookFactor(S(), *a);
    return std::fabs(a->analog) > std::fabs(digital) ? a->analog : digital;
}

Vector3 Controls::mousePoint() { return {S().mousePos.x, S().mousePos.y, 0}; }

namespace {
const Latch* mouseLatch(int button) {
    if (button < 0 || button > 2) return nullptr;
    return &keyLatch(KeyCode(int(KeyCode::Mouse0) + button));
}
}  // namespace

bool Controls::MouseHeld(int button) {
    const Latch* l = mouseLatch(button);
    return l && (l->held || (button == 0 && S().touchMouse.held));
}
bool Controls::MousePressed(int button) {
    const Latch* l = mouseLatch(button);
    return l && (l->down || (button == 0 && S().touchMouse.down));
}
bool Controls::MouseReleased(int button) {
    const Latch* l = mouseLatch(button);
    return l && (l->up || (button == 0 && S().touchMouse.up));
}
Vector2 Controls::scroll() { return S().scroll; }

int Controls::touchCount() { return int(S().touches.size()); }
Touch Controls::TouchAt(int index) {
    auto& t = S().touches;
    if (index < 0 || std::size_t(index) >= t.size())
        throw MissingReference("touch " + std::to_string(index) + " does not exist (" + std::to_string(t.size()) +
                               " touches)");
    return t[std::size_t(index)];
}

// ---------------------------------------------------------------- feeds

bool Controls::ScriptKey(std::string_view keyName, bool down) {
    auto k = KeyCodeFromName(keyName);
    if (!k) return false;
    keyLatch(*k).Set(down);
    if (*k == KeyCode::Escape && down) S().escapeIsBackKey = false;
    if (down) S().lastDevice = *k >= KeyCode::Mouse0 ? InputDevice::Pointer : InputDevice::Keyboard;
    return true;
}

bool Controls::ScriptButton(std::string_view name, bool down) {
    auto& s = S();
    if (!s.axisIndex.count(name)) return false;
    auto it = s.scriptButtons.find(name);
    if (it == s.scriptButtons.end()) it = s.scriptButtons.emplace(std::string(name), Latch{}).first;
    it->second.Set(down);
    return true;
}

bool Controls::ScriptAxis(std::string_view name, float value) {
    auto& s = S();
    if (!s.axisIndex.count(name)) return false;
    s.scriptAxes[std::string(name)] = value;
    return true;
}

void Controls::ScriptPointer(int id, Vector2 pos, bool down) {
    Pointer& p = S().scriptPointers[id];
    if (down && !p.live) {
        p.pressedSince = true;
        if (!p.wasHeld) p.prevPos = pos;
    }
    p.live = down;
    p.canceled = false;
    p.pos = pos;
    if (down) S().lastDevice = InputDevice::Pointer;
}

namespace {

void updateRumbleHook() {
    auto& s = S();
    bool any = std::any_of(s.pads.begin(), s.pads.end(), [](SDL_GameController* p) { return SDL_GameControllerHasRumble(p); });
    if (!any) {
        Device::rumbleHook = nullptr;
        return;
    }
    Device::rumbleHook = [] {
        if (!Runtime::Exists()) return;
        for (SDL_GameController* p : S().pads)
            if (SDL_GameControllerHasRumble(p)) SDL_GameControllerRumble(p, 0xC000, 0xC000, 400);
    };
}

// `device` is SDL's device index, as SDL_CONTROLLERDEVICEADDED gives it.
void openPad(int device) {
    auto& s = S();
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(device)) return;
    // SDL announces pads present at start-up as added; a pad is opened once.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    for (SDL_GameController* p : s.pads)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id) return;
    SDL_GameController* pad = SDL_GameControllerOpen(device);
    if (!pad) {
        Log::Error("Input: cannot open gamepad {}: {}", device, SDL_GetError());
        return;
    }
    s.pads.push_back(pad);
    const char* name = SDL_GameControllerName(pad);
    Log::Info("Input: gamepad connected: {}", name ? name : "unnamed");
    updateRumbleHook();
}

// `id` is the joystick instance id, as SDL_CONTROLLERDEVICEREMOVED gives it.
void closePad(SDL_JoystickID id) {
    auto& s = S();
    for (auto it = s.pads.begin(); it != s.pads.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
            SDL_GameControllerClose(*it);
            s.pads.erase(it);
            Log::Info("Input: gamepad disconnected");
            break;
        }
    // What the pad held lets go with it.
    for (auto& b : s.padButtons) b.Set(false);
    s.padAxes.fill(0);
    updateRumbleHook();
}

}  // namespace

bool Controls::StartGamepads() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Info("Input: no gamepads: {}", SDL_GetError());
        return false;
    }
    // Pads already plugged in arrive as SDL_CONTROLLERDEVICEADDED events.
    return true;
}

void Controls::StopGamepads() {
    // The window may close after its run is gone; stopping the subsystem closes what is left.
    if (Runtime::Exists()) {
        auto& s = S();
        for (SDL_GameController* p : s.pads) SDL_GameControllerClose(p);
        s.pads.clear();
        for (auto& b : s.padButtons) b.Set(false);
        s.padAxes.fill(0);
    }
    Device::rumbleHook = nullptr;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int Controls::gamepadCount() { return int(S().pads.size()); }

void Controls::HandleEvent(const SDL_Event& e) {
    if (eventFilter && eventFilter(e)) return;
    auto& s = S();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            if (auto k = fromScancode(e.key.keysym.scancode)) {
                keyLatch(*k).Set(e.type == SDL_KEYDOWN);
                if (e.type == SDL_KEYDOWN) s.lastDevice = InputDevice::Keyboard;
                if (*k == KeyCode::Escape && e.type == SDL_KEYDOWN)
                    s.escapeIsBackKey = e.key.keysym.scancode == SDL_SCANCODE_AC_BACK;
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as finger events
            s.mousePos = toScreen(e.motion.x, e.motion.y);
            s.mouseDeltaAccum += Vector2{float(e.motion.xrel), float(-e.motion.yrel)};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE                                        ? 2
                                                                                                  : -1;
            if (b < 0) break;
            s.mousePos = toScreen(e.button.x, e.button.y);
            keyLatch(KeyCode(int(KeyCode::Mouse0) + b)).Set(e.type == SDL_MOUSEBUTTONDOWN);
            if (e.type == SDL_MOUSEBUTTONDOWN) s.lastDevice = InputDevice::Pointer;
            break;
        }
        case SDL_MOUSEWHEEL: {
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            s.scrollAccum += Vector2{float(e.wheel.x), float(e.wheel.y)} * dir;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Vector2 pos{e.tfinger.x * float(Viewport::width), (1.f - e.tfinger.y) * float(Viewport::height)};
            auto known = s.fingerIds.find(e.tfinger.fingerId);
            int id;
            if (known != s.fingerIds.end()) {
                id = known->second;
            } else {
                if (e.type != SDL_FINGERDOWN) break;
                id = 0;  // the lowest free id, as touch screens number fingers
                while (s.fingers.count(id)) ++id;
                s.fingerIds[e.tfinger.fingerId] = id;
            }
            Pointer& p = s.fingers[id];
            if (e.type == SDL_FINGERDOWN) {
                s.lastDevice = InputDevice::Pointer;
                if (!p.live) p.pressedSince = true;
                if (!p.wasHeld) p.prevPos = pos;
                p.live = true;
            } else if (e.type == SDL_FINGERUP) {
                p.live = false;
            }
            p.pos = pos;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            openPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // SDL's button order matches GamepadButton up to DPadRight.
            if (e.cbutton.button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
                s.padButtons[e.cbutton.button].Set(e.type == SDL_CONTROLLERBUTTONDOWN);
            if (e.type == SDL_CONTROLLERBUTTONDOWN) s.lastDevice = InputDevice::Gamepad;
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) break;
            float v = std::clamp(float(e.caxis.value) / 32767.f, -1.f, 1.f);
            // SDL's sticks grow downwards; ours grow upwards.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
            s.padAxes[e.caxis.axis] = v;
            if (std::fabs(v) > 0.5f) s.lastDevice = InputDevice::Gamepad;  // not a resting stick's drift
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys released while another window has focus never arrive: let go of everything.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- cursor

PointerLock Cursor::lock() { return S().lock; }
void Cursor::SetLock(PointerLock mode) {
    S().lock = mode;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(mode == PointerLock::Locked ? SDL_TRUE : SDL_FALSE);
}
bool Cursor::visible() { return S().cursorVisible; }
void Cursor::SetVisible(bool visible) {
    S().cursorVisible = visible;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// ---------------------------------------------------------------- subsystem

InputSystem::InputSystem(const std::filesystem::path& axesFile) {
    if (!axesFile.empty()) Controls::LoadAxes(axesFile);
}

InputSystem::~InputSystem() = default;

void InputSystem::BeginFrame() { Controls::NextFrame(Clock::realFrameTime()); }

// A key that acted in the scene before (the back key that left it) must not act again here.
void InputSystem::SceneActivated(Scene&) {
    Controls::IgnoreHeld();
    // A zoomed view belongs to its scene.
    Controls::SetLookZoomed(false);
}

}  // namespace engine
