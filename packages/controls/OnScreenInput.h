#pragma once
// The on-screen controls facility: named axes and buttons that on-screen joysticks, touch pads
// and buttons drive, read by name the way the engine's input is read:
//     float h = controls::OnScreenInput::RawAxis("Horizontal");
//     if (controls::OnScreenInput::ButtonPressed("Fire1")) ...
// Each name also answers to the engine's input axis or button of the same name
// (content/input/axes.json: keys, mouse, gamepad), so the same names work on a desktop. Of the
// on-screen and the engine value the one farther from zero wins; a button is held while either
// holds it.
//
// Names the game's scenes use: "Horizontal", "Vertical" (soldier joystick), "THorizontal",
// "TVertical" (tank joystick), "Camera X", "Camera Y" (soldier look pad), "TCamera X",
// "TCamera Y" (tank turret pad), "Fire1", "Fire2", "Grenade", "SwitchWeapon".
//
// The state lives in the ControlsSystem service; without one (a test runtime that did not add
// it) only the engine's input answers.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

namespace engine {
class EventSystem;
}

namespace controls {

class ControlsSystem;

/// An on-screen control the service polls once a frame, after the UI events of that frame.
class VirtualControl {
public:
    virtual ~VirtualControl() = default;
    /// Reads the control's pointer and reports its axes, buttons and swipe to `sys`. `dt` is the
    /// real frame time (controls move while the game is paused).
    virtual void Poll(ControlsSystem& sys, engine::EventSystem* events, float dt) = 0;
    /// The pointer that holds the control, or -1 when none does.
    virtual int ownerPointer() const = 0;
    /// Whether the mouse pressed on this control is the control's alone (a joystick, a button).
    /// A look pad shares it: mouse look with the left button held fires as it turns.
    virtual bool claimsMouse() const { return true; }
};

/// The player's placement of one on-screen control, over the scene's: moved by `offset` canvas
/// units, scaled by `size`, its pictures' alpha multiplied by `opacity`.
struct ControlLayout {
    engine::Vector2 offset{0, 0};
    float size = 1;     ///< 0.5..2
    float opacity = 1;  ///< 0.1..1
    bool operator==(const ControlLayout&) const = default;
};

/// A HUD element the player's layout places (TouchLayout); the service tells it of its layout when
/// it registers and whenever the layout changes.
class LaidOut {
public:
    virtual ~LaidOut() = default;
    virtual const std::string& layoutId() const = 0;
    virtual void ApplyLayout(const ControlLayout& layout) = 0;
};

/// The reference screen HUDs are designed for (canvas units).
inline constexpr engine::Vector2 kReferenceScreen{1280, 720};

/// The offset that keeps an element whose centre is `centre` and whose size is `size` (canvas units
/// of the reference screen, at its scene size) wholly on the reference screen once `layout` moves
/// and sizes it; an element larger than the screen is centred on it.
engine::Vector2 KeepOnScreen(engine::Vector2 centre, engine::Vector2 size, const ControlLayout& layout);

/// Holds the on-screen axes and buttons. Add it after the engine's EventSystem, so a frame's
/// pointer events are in before the controls are read.
class ControlsSystem : public engine::Subsystem {
public:
    /// The running frame loop's controls service, or nullptr.
    static ControlsSystem* current();

    const char* name() const override { return "controls"; }
    void BeginFrame() override;
    void SceneUnloading(engine::Scene& scene) override;

    // ---- controls (components) ----
    void Register(VirtualControl* c);
    void Unregister(VirtualControl* c);
    /// During Poll: this frame's value of an axis (the value farthest from zero of all reports).
    void ReportAxis(const std::string& name, float value);
    /// During Poll: the button is held this frame.
    void ReportButton(const std::string& name);
    /// During Poll: a swipe moved by `delta` canvas units this frame.
    void ReportSwipe(const std::string& name, engine::Vector2 delta);

    // ---- code (game rules, tests): values held until changed ----
    void SetAxis(const std::string& name, float value);
    void SetButtonDown(const std::string& name);
    void SetButtonUp(const std::string& name);

    // ---- this frame's on-screen state ----
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    engine::Vector2 swipe(std::string_view name) const;
    /// True when `name` is an axis or button some control or code has reported.
    bool knows(std::string_view name) const;
    /// True while the first pointer (the mouse, or the first finger) is pressed on a UI element
    /// other than a look pad (the joystick, a button, the pause button): the mouse's own button
    /// and motion then belong to that element, not to the engine's input of the same names.
    bool pointerZeroOnControl() const { return pointerZeroOnControl_; }

    // ---- the player's tuning ----
    /// Every joystick's dead zone (fraction of its range); below 0 each keeps its own.
    void SetJoystickDeadZone(float fraction) { joystickDeadZone_ = fraction; }
    float joystickDeadZone() const { return joystickDeadZone_; }
    /// Placement of the HUD elements with layout id `id` ("sniper.zoom"); applied to them at once.
    void SetLayout(const std::string& id, const ControlLayout& layout);
    void RegisterLaidOut(LaidOut* element);
    void UnregisterLaidOut(LaidOut* element);
    ControlLayout layout(std::string_view id) const;
    /// Rises with every SetLayout, so the controls notice a change.
    long layoutGeneration() const { return layoutGeneration_; }

private:
    struct ButtonState {
        bool reported = false;     ///< by a control during this frame's poll
        bool codeHeld = false;     ///< SetButtonDown .. SetButtonUp
        bool codePressed = false;  ///< a code press since the last frame (kept for one frame)
        bool held = false, down = false, up = false;
    };
    std::vector<VirtualControl*> controls_;
    std::map<std::string, float, std::less<>> axes_;      ///< this frame's reports
    std::map<std::string, float, std::less<>> codeAxes_;  ///< SetAxis
    std::map<std::string, ButtonState, std::less<>> buttons_;
    std::map<std::string, engine::Vector2, std::less<>> swipes_;
    std::set<std::string, std::less<>> known_;
    bool pointerZeroOnControl_ = false;
    float joystickDeadZone_ = -1;
    std::map<std::string, ControlLayout, std::less<>> layouts_;
    std::vector<LaidOut*> laidOut_;
    long layoutGeneration_ = 0;
};

/// The facility the game reads. Every call answers 0/false for a name neither the controls nor
/// the engine's input definitions know (logged once).
class OnScreenInput {
public:
    /// -1..1 for joysticks and keys; look pads and the mouse give units per frame.
    static float Axis(std::string_view name);
    /// The same without the engine's key smoothing (keys give -1, 0 or 1).
    static float RawAxis(std::string_view name);
    /// Held this frame.
    static bool ButtonHeld(std::string_view name);
    /// Went down this frame (true for exactly one frame per press).
    static bool ButtonPressed(std::string_view name);
    /// Went up this frame.
    static bool ButtonReleased(std::string_view name);
    /// How far the touch pad whose swipeName is `name` was swiped this frame, in canvas units
    /// (the 1280x720 reference), y up. Zero while nobody touches it.
    static engine::Vector2 GetSwipeDelta(std::string_view name);

    /// Code feeds (held until changed); do nothing without a ControlsSystem.
    static void SetAxis(const std::string& name, float value);
    static void SetButtonDown(const std::string& name);
    static void SetButtonUp(const std::string& name);
};

}  // namespace controls
