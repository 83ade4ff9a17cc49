#pragma once
// The input's state and the helpers its parts share: the latches, the axes file's entries, the
// pointers and everything a run's input knows. Internal to engine/input (not for other layers).

#include <SDL2/SDL.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/input/KeyNames.h"

namespace engine {

namespace controls_state {

/// One on/off source. Events set `live`; Step makes the frame's state. A press released again
/// before the frame still counts as held for one frame, so quick taps are never lost.
struct Latch {
    bool live = false;
    bool pressedSince = false;   ///< went down since the last step
    bool releasedSince = false;  ///< went up since the last step
    bool stale = false;          ///< held across a scene change or an interruption: reads up until released
    bool held = false, down = false, up = false;

    void Set(bool on) {
        if (on && !live) pressedSince = true;
        if (!on && live) releasedSince = true;
        live = on;
    }
    void Suppress() {
        if (!live && !pressedSince && !held) return;
        // Only a key still down stays stale; one already let go (a tap within the frame) is free
        // for its next press.
        stale = live;
        held = down = up = false;
    }
    void Step() {
        bool now = live || pressedSince;
        // Let go since (if only for a moment between two events of one frame), a stale key is
        // fresh again.
        if (!now || releasedSince) stale = false;
        now = now && !stale;
        // A press since the last step while held means it was let go in between: a second tap
        // within one frame is a press of its own, and ends the first.
        const bool again = now && held && pressedSince;
        down = now && (!held || again);
        up = held && (!now || again);
        held = now;
        pressedSince = releasedSince = false;
    }
};

enum class MouseAxis { None, X, Y, ScrollWheel };
enum class LookAxis { None, X, Y };

}  // namespace controls_state

template <>
struct EnumNames<controls_state::MouseAxis> {
    static constexpr std::array<std::string_view, 4> values{"None", "X", "Y", "ScrollWheel"};
    static constexpr const char* kind = "mouse axis";
};
template <>
struct EnumNames<controls_state::LookAxis> {
    static constexpr std::array<std::string_view, 3> values{"None", "X", "Y"};
    static constexpr const char* kind = "look axis";
};

namespace controls_state {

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
    float gravity = 3.f;             ///< units per second back to 0 when nothing is held
    float sensitivity = 3.f;         ///< units per second towards the held direction
    float dead = 0.001f;             ///< analog values below this read 0
    bool snap = false;               ///< jump to 0 first when the opposite direction is pressed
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

    std::map<int, Pointer> fingers;         // real touches, by our small id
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

inline InputState& S() { return Runtime::Get().State<InputState>(); }

inline void reportUnknown(std::string_view what, std::string_view name) {
    Runtime::ErrorOnce(fmt::format("Input:{}:{}", what, name),
                       fmt::format("Input: {} \"{}\" is not defined in the input definitions", what, name));
}

inline AxisDef* findAxis(std::string_view name, std::string_view what) {
    auto& s = S();
    auto it = s.axisIndex.find(name);
    if (it == s.axisIndex.end()) {
        reportUnknown(what, name);
        return nullptr;
    }
    return &s.axes[it->second];
}

inline Latch& keyLatch(KeyCode k) { return S().keys[std::size_t(k)]; }
/// The latch a game's read of `k` looks at: the physical key the player put that action on.
inline const Latch* actionLatch(KeyCode k) {
    if (int(k) <= 0 || k >= KeyCode::Count) return nullptr;
    KeyCode physical = S().keyRemap[std::size_t(k)];
    if (physical == KeyCode::None) return nullptr;
    return &keyLatch(physical);
}
inline const Latch* actionPadLatch(GamepadButton b) {
    if (int(b) < 0 || b >= GamepadButton::Count) return nullptr;
    GamepadButton physical = S().padRemap[std::size_t(b)];
    if (physical == GamepadButton::Count) return nullptr;
    return &S().padButtons[std::size_t(physical)];
}

inline void applyBindings(InputState& s, AxisDef& a) {
    auto it = s.bindings.find(a.name);
    if (it == s.bindings.end()) return;
    for (int side = 0; side < 2; ++side) {
        const auto& b = it->second[std::size_t(side)];
        if (!b.set) continue;
        (side ? a.positive : a.negative) = b.keys;
        (side ? a.padPositive : a.padNegative) = b.pads;
    }
}

inline float lookFactor(const InputState& s, const AxisDef& a) {
    if (a.look == LookAxis::None) return 1;
    const Controls::LookTuning& t = s.look;
    float f = a.look == LookAxis::X ? t.sensitivityX : t.sensitivityY;
    if (s.zoomed) f *= t.zoomedSensitivity;
    if (a.look == LookAxis::X ? t.invertX : t.invertY) f = -f;
    return f;
}

inline bool isStick(GamepadAxis axis) { return axis != GamepadAxis::LeftTrigger && axis != GamepadAxis::RightTrigger; }

inline std::optional<KeyCode> fromScancode(SDL_Scancode sc) {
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

inline Vector2 toScreen(int x, int y) { return {float(x), float(Viewport::height - y)}; }

inline void releaseAll() {
    auto& s = S();
    for (auto& k : s.keys) k.Set(false);
    for (auto& b : s.padButtons) b.Set(false);
    s.padAxes.fill(0);
}

/// Advances one pointer; adds its touch to `out` while it is held or in its frame of release.
/// Returns false when the pointer is finished and can be forgotten.
inline bool stepPointer(int id, Pointer& p, std::vector<Touch>& out) {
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

}  // namespace controls_state

}  // namespace engine
