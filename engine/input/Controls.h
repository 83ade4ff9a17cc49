#pragma once
// Player input: keys, named buttons and axes, mouse, touches and gamepad, by name or by key.
// Two feeds fill it: SDL events in a window (HandleEvent) and the headless
// script (Script*). Both only record what happened; InputSystem::BeginFrame turns that into this
// frame's state, so a press seen by KeyPressed lasts exactly one frame.
//
// Screen positions are pixels with the origin at the bottom-left corner of the screen
// (mousePoint, Touch::position), y up.
//
// Named buttons and axes come from an input definition file (content/input/axes.json):
//   {"axes": [{"name": "Horizontal", "negative": ["A", "LeftArrow"], "positive": ["D", "RightArrow"],
//              "gamepadAxis": "LeftX", "gravity": 3, "sensitivity": 3, "dead": 0.19, "snap": true},
//             {"name": "Mouse X", "mouse": "X", "mouseSensitivity": 0.1, "gamepadAxis": "RightX"},
//             {"name": "Fire1", "positive": ["Mouse0", "LeftControl"], "gamepadPositive": ["RightTrigger"]}]}
// An entry's keys and gamepad buttons make it a button (held while any positive source is held)
// and a digital axis (-1, 0, 1, smoothed by gravity and sensitivity); "mouse" (X, Y, ScrollWheel)
// and "gamepadAxis" add analog values that Axis passes through unsmoothed. Of the digital and
// the analog value the one farther from zero wins.

#include <SDL2/SDL_events.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// The kind of device the player touched last: what the HUD names buttons after and whether
/// the menus show their focus.
enum class InputDevice { Pointer, Keyboard, Gamepad };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};       ///< pixels, origin bottom-left
    Vector2 deltaPosition{0, 0};  ///< pixels moved since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

class Controls {
public:
    // ---- definitions ----

    /// Replaces the named buttons and axes with those of `file`. Throws DataError naming the file
    /// and the JSON path of a bad entry; the definitions are then unchanged.
    static void LoadAxes(const std::filesystem::path& file);
    /// The same from JSON already read; `fileLabel` is the name errors give.
    static void LoadAxesJson(const nlohmann::json& root, const std::string& fileLabel);
    /// True if a button or axis of that name is defined.
    static bool HasAxis(std::string_view name);

    // ---- the player's tuning and bindings (kept over LoadAxes) ----

    /// How the look axes answer: each one's analog value (mouse, stick, script) and its keys' value
    /// are multiplied by LookFactor. `stickDeadZone` below 0 keeps each entry's own "dead".
    struct LookTuning {
        float sensitivityX = 1, sensitivityY = 1;  ///< factor on the horizontal / vertical look
        float zoomedSensitivity = 1;               ///< further factor while zoomed (scope, gunner view)
        bool invertX = false, invertY = false;
        float stickDeadZone = -1;  ///< gamepad stick values below it read 0
    };
    static void SetLookTuning(const LookTuning& tuning);
    static const LookTuning& lookTuning();
    /// The game's view is zoomed (a scope, a gunner's sight); false again at each scene change.
    static void SetLookZoomed(bool zoomed);
    static bool lookZoomed();
    /// What the look tuning multiplies the axis `name` by now (sign included); 1 for an axis that
    /// is no look axis or is not defined.
    static float LookFactor(std::string_view name);

    /// Replaces the keys (mouse buttons are keys: Mouse0..Mouse2) and gamepad buttons of the
    /// positive or negative side of a defined button or axis. False for an unknown name.
    static bool SetBinding(std::string_view name, bool positive, std::vector<KeyCode> keys,
                           std::vector<GamepadButton> pads);
    /// The keys and pad buttons of a side now; empty lists for an unknown name.
    static std::pair<std::vector<KeyCode>, std::vector<GamepadButton>> Binding(std::string_view name, bool positive);
    /// Makes KeyHeld*(action) read the physical key `physical` instead (a key the game reads
    /// directly, such as P for pause); `physical` None leaves the action on no key. Identity
    /// by default.
    static void RemapKey(KeyCode action, KeyCode physical);
    /// The same for a pad button the game reads directly; `physical` Count leaves it on none.
    static void RemapGamepadButton(GamepadButton action, GamepadButton physical);
    /// The file's bindings and no remaps again.
    static void ResetBindings();
    /// The first physical key (mouse buttons included) that went down this frame, whatever the
    /// bindings say, or None: what a rebinding screen listens for.
    static KeyCode PhysicalKeyDown();
    /// The same for pad buttons; Count when none went down.
    static GamepadButton PhysicalGamepadButtonDown();
    /// Whether the physical key / pad button went down this frame, whatever the bindings say and
    /// also while the run is interrupted (Runtime::interrupted): what an overlay over the game,
    /// a full-screen ad, listens to.
    static bool PhysicalKeyWentDown(KeyCode key);
    static bool PhysicalGamepadButtonWentDown(GamepadButton button);
    /// True when the last press of Escape came from the touch device's back key (SDL's AC_BACK),
    /// false for the keyboard's Escape: the game may tell the desktop's key from the device's.
    static bool EscapeIsBackKey();

    // ---- keys ----

    /// Held this frame.
    static bool KeyHeld(KeyCode key);
    /// Went down this frame (true for exactly one frame per press).
    static bool KeyPressed(KeyCode key);
    /// Went up this frame.
    static bool KeyReleased(KeyCode key);
    /// A gamepad button (any open pad) held / pressed this frame.
    static bool PadHeld(GamepadButton button);
    static bool PadPressed(GamepadButton button);
    /// A gamepad stick or trigger (any open pad), unfiltered: sticks -1..1, right and up positive.
    static float PadAxis(GamepadAxis axis);
    /// The device the player used last: a key press, a mouse press or touch, or a pad button or a
    /// stick pushed past half way. Starts as Pointer.
    static InputDevice lastDevice();
    static bool anyHeld();
    static bool anyPressed();

    // ---- named buttons and axes ----

    /// A named button held / pressed this frame / released this frame. An unknown name is
    /// logged once as an error and reads false.
    static bool ButtonHeld(std::string_view name);
    static bool ButtonPressed(std::string_view name);
    static bool ButtonReleased(std::string_view name);
    /// The axis value, -1..1 for keys and sticks (smoothed), mouse axes in scaled pixels per
    /// frame. Unknown names are logged once and read 0.
    static float Axis(std::string_view name);
    /// The same without smoothing: keys give -1, 0 or 1.
    static float RawAxis(std::string_view name);

    // ---- mouse and touches ----
    // The mouse's motion feeds the "mouse" axes only while the cursor is locked (captured); its
    // buttons stand in for touch 0 only while it is free.

    /// Pointer position in pixels, origin bottom-left. Follows the first touch when only touches
    /// move it.
    static Vector3 mousePoint();
    /// Mouse button 0 (left), 1 (right), 2 (middle). Button 0 also follows the first touch.
    static bool MouseHeld(int button);
    static bool MousePressed(int button);
    static bool MouseReleased(int button);
    /// Pixels scrolled this frame (y up).
    static Vector2 scroll();
    /// Touches of this frame; when there is no real or scripted touch, a held (or just released)
    /// left mouse button counts as touch 0.
    static int touchCount();
    /// The touch at `index` (0..touchCount-1); throws MissingReference out of range.
    static Touch TouchAt(int index);

    // ---- feeds ----

    /// Records a window event (keys, mouse, fingers, gamepads).
    static void HandleEvent(const SDL_Event& e);
    /// Starts SDL's game-controller subsystem so pads are opened as they connect (and closed as
    /// they go) through HandleEvent, mapped by SDL's controller database. A machine without
    /// pads or without the subsystem still runs: this logs why and returns false.
    static bool StartGamepads();
    /// Closes every open pad and stops the subsystem.
    static void StopGamepads();
    /// Pads open now.
    static int gamepadCount();
    /// Sees every window event before HandleEvent records it; returning true keeps the event from
    /// the game, because an overlay drawn over the game took it (a full-screen ad, say). Unset:
    /// every event reaches the game. Whoever sets it resets it before going away.
    static inline std::function<bool(const SDL_Event&)> eventFilter;
    /// Script feed: a key by its KeyCode name. Returns false for an unknown name.
    static bool ScriptKey(std::string_view keyName, bool down);
    /// Script feed: a named button held or released. Returns false for an unknown name.
    static bool ScriptButton(std::string_view name, bool down);
    /// Script feed: an axis value held until set again (an analog source, like a stick).
    /// Returns false for an unknown name.
    static bool ScriptAxis(std::string_view name, float value);
    /// Script feed: pointer `id` pressed (or moved while pressed) at `pos`, or released there.
    /// Pixels, origin bottom-left.
    static void ScriptPointer(int id, Vector2 pos, bool down);

    /// Keys and pad buttons held now read as up until they are released and pressed again
    /// (InputSystem calls it when a scene becomes active).
    static void IgnoreHeld();
    /// Advances to the next frame's state (InputSystem calls it; tests may call it directly).
    /// `dt` is the real frame time, used for axis smoothing.
    static void NextFrame(float dt);
};

/// Locks and hides the mouse pointer. Headless runs only keep the values; in a window a locked
/// cursor uses SDL's relative mouse mode.
enum class PointerLock { None, Locked, Confined };
class Cursor {
public:
    static PointerLock lock();
    static void SetLock(PointerLock mode);
    static bool visible();
    static void SetVisible(bool visible);
};

/// Runs the input's frame step first thing in every frame (phase 1). Add it before any service
/// that reads input in its own BeginFrame (the UI event system).
class InputSystem : public Subsystem {
public:
    /// Loads the definitions from `axesFile` when given (throws DataError on a bad file).
    explicit InputSystem(const std::filesystem::path& axesFile = {});
    ~InputSystem() override;
    const char* name() const override { return "input"; }
    void BeginFrame() override;
    void SceneActivated(Scene& scene) override;
};

}  // namespace engine
