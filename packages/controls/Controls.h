#pragma once
// The on-screen controls: a movement joystick, a look (swipe) pad and named buttons. Each sits on
// a UI element of a screen canvas (a UiRect with a raycast-target Graphic, so the element
// takes the pointer) and writes the named axes and buttons of OnScreenInput.
//
// A control belongs to the pointer that pressed it: a touch that began elsewhere never drives it,
// however it moves, and several controls are held at once by several fingers (move and look).

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "packages/controls/OnScreenInput.h"

namespace controls {

enum class AxisOption { Both, OnlyHorizontal, OnlyVertical };

}  // namespace controls

template <>
struct engine::EnumNames<controls::AxisOption> {
    static constexpr std::array<const char*, 3> values{"Both", "OnlyHorizontal", "OnlyVertical"};
};

namespace controls {

/// Base of the controls: takes the press, follows its pointer, lets go when it ends.
class PointerControl : public engine::Behaviour,
                       public VirtualControl,
                       public engine::PressTarget,
                       public engine::ReleaseTarget,
                       public engine::DragTarget {
    TRIAD_COMPONENT(PointerControl, Behaviour)

public:
    ~PointerControl() override;
    void OnPress(engine::PointerEvent& e) override;
    void OnRelease(engine::PointerEvent& e) override;
    /// Drags are taken so that no control or handler above this one steals the press.
    void OnDrag(engine::PointerEvent&) override {}

    void OnEnabled() override;
    void OnDisabled() override;
    bool WantsUpdates() const override { return false; }

    int ownerPointer() const override { return owner_; }
    void Poll(ControlsSystem& sys, engine::EventSystem* events, float dt) override;

protected:
    /// The pointer that holds the control moved to `screen` (pixels, bottom-left origin).
    virtual void Held(ControlsSystem& sys, engine::Vector2 screen, bool justPressed, float dt) = 0;
    /// Nobody holds the control this frame (`justReleased` on the first such frame).
    virtual void Idle(ControlsSystem& sys, bool justReleased, float dt) = 0;
    /// Forgets the press at once (switched off, scene gone).
    virtual void Reset() {}

    /// A screen point in this element's own space (canvas units, y up, from its rectangle's
    /// centre); false when the element is not on a canvas.
    bool ToLocal(engine::Vector2 screen, engine::Vector2& local) const;

private:
    int owner_ = -1;
    bool pressedSince_ = false;  ///< pressed since the last poll (a tap within one frame counts)
    engine::Vector2 lastScreen_{0, 0};
    bool wasHeld_ = false;
};

/// A thumb stick: the knob (a child element) follows the finger, clamped to movementRange, and
/// springs back to its rest place when let go. Axes run -1..1 across the range; inside deadZone
/// (a fraction of the range) they read 0, beyond it they rise from 0 to 1 at the rim.
class Joystick : public PointerControl {
    TRIAD_COMPONENT(Joystick, PointerControl)

public:
    static void Describe(engine::Describer<Joystick>& d);

    float movementRange = 100;  ///< canvas units from the centre to the rim (> 0)
    AxisOption axesToUse = AxisOption::Both;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    float deadZone = 0.1f;             ///< fraction of movementRange, 0..0.99
    float returnSpeed = 2000;          ///< canvas units per second of the knob's spring back; 0 at once
    engine::Ref<engine::UiRect> knob;  ///< the element that shows the stick

    void OnCreate() override;
    /// The axes this frame, -1..1 each.
    engine::Vector2 value() const { return value_; }

protected:
    void Held(ControlsSystem& sys, engine::Vector2 screen, bool justPressed, float dt) override;
    void Idle(ControlsSystem& sys, bool justReleased, float dt) override;
    void Reset() override;

private:
    void PlaceKnob(engine::Vector2 offset);
    engine::Vector2 knobRest_{0, 0};
    engine::Vector2 knobOffset_{0, 0};
    engine::Vector2 value_{0, 0};
    bool restKnown_ = false;
};

/// A look pad: while a finger swipes over it, its axes give the movement of this frame times
/// sensitivity (canvas units of the 1280x720 reference, so the feel does not change with the
/// window), and GetSwipeDelta(swipeName) the movement itself. The finger may leave the pad and
/// keep turning until it lifts.
class TouchPad : public PointerControl {
    TRIAD_COMPONENT(TouchPad, PointerControl)

public:
    static void Describe(engine::Describer<TouchPad>& d);

    AxisOption axesToUse = AxisOption::Both;
    std::string horizontalAxisName = "Camera X";
    std::string verticalAxisName = "Camera Y";
    std::string swipeName = "Camera";
    float xSensitivity = 0.1f;  ///< axis units per canvas unit swiped
    float ySensitivity = 0.1f;

    bool claimsMouse() const override { return false; }

protected:
    void Held(ControlsSystem& sys, engine::Vector2 screen, bool justPressed, float dt) override;
    void Idle(ControlsSystem&, bool, float) override {}
    void Reset() override { hasLast_ = false; }

private:
    engine::Vector2 last_{0, 0};
    bool hasLast_ = false;
};

/// A named button: held while a finger is down on it (even if it slides off, until it lifts).
class ButtonHandler : public PointerControl {
    TRIAD_COMPONENT(ButtonHandler, PointerControl)

public:
    static void Describe(engine::Describer<ButtonHandler>& d);

    std::string Name = "Fire1";  ///< the button name the game reads

protected:
    void Held(ControlsSystem& sys, engine::Vector2, bool, float) override;
    void Idle(ControlsSystem&, bool, float) override {}
};

/// The player's placement of a HUD element: any element a touch player presses in play (an
/// on-screen control, a mode's own button) carries one, and is moved, sized and faded by the
/// layout the ControlsSystem holds under `id`, from its place in the scene. The element stays
/// wholly on the reference screen whatever the layout says, so with a canvas that expands to the
/// window's shape it stays on screen at any shape (its parents fill the canvas, as a HUD's do).
/// The fade goes through a CanvasGroup on the element, so scripts that tint its pictures keep
/// doing so.
class TouchLayout : public engine::Behaviour, public LaidOut {
    TRIAD_COMPONENT(TouchLayout, engine::Behaviour)

public:
    static void Describe(engine::Describer<TouchLayout>& d);
    ~TouchLayout() override;

    std::string id;  ///< the layout's id ("sniper.zoom"); empty: the element keeps its place

    void OnEnabled() override;
    void OnDisabled() override;
    bool WantsUpdates() const override { return false; }

    const std::string& layoutId() const override { return id; }
    void ApplyLayout(const ControlLayout& layout) override;

private:
    struct Placed {
        bool known = false;
        engine::Vector2 position{0, 0};
        engine::Vector3 scale{1, 1, 1};
        float alpha = 1;
    } scenePlace_;
    engine::Ref<engine::CanvasGroup> group_;
};

/// Registers the controls' component types (idempotent).
void RegisterControlsTypes();

}  // namespace controls
