#pragma once
// The on-screen controls: a movement joystick, a look (swipe) pad and named buttons. Each sits on
// a UI element of a screen canvas (a RectTransform with a raycast-target Graphic, so the element
// takes the pointer) and writes the named axes and buttons of CrossPlatformInputManager.
//
// A control belongs to the pointer that pressed it: a touch that began elsewhere never drives it,
// however it moves, and several controls are held at once by several fingers (move and look).

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MonoBehaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "packages/controls/CrossPlatformInput.h"

namespace controls {

enum class AxisOption { Both, OnlyHorizontal, OnlyVertical };

}  // namespace controls

template <>
struct engine::EnumNames<controls::AxisOption> {
    static constexpr std::array<const char*, 3> values{"Both", "OnlyHorizontal", "OnlyVertical"};
};

namespace controls {

/// Base of the controls: takes the press, follows its pointer, lets go when it ends.
class PointerControl : public engine::MonoBehaviour,
                       public VirtualControl,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IDragHandler {
    TRIAD_COMPONENT(PointerControl, MonoBehaviour)

public:
    ~PointerControl() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    /// Drags are taken so that no control or handler above this one steals the press.
    void OnDrag(engine::PointerEventData&) override {}

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdates() const override { return false; }

    int ownerPointer() const override { return owner_; }
    void Poll(ControlsSystem& sys, engine::EventSystem* events, float dt) override;

    /// The id the player's layout knows this control by; empty for one that is not laid out.
    virtual std::string layoutId() const { return {}; }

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
    /// Puts the control where the player's layout says, from its place in the scene.
    void ApplyLayout(const ControlsSystem& sys);
    struct Placed {
        bool known = false;
        engine::Vector2 position{0, 0};
        engine::Vector3 scale{1, 1, 1};
        std::vector<std::pair<engine::Ref<engine::Graphic>, float>> alphas;
    } scenePlace_;
    long layoutSeen_ = -1;

    int owner_ = -1;
    bool pressedSince_ = false;  ///< pressed since the last poll (a tap within one frame counts)
    bool releasedSince_ = false;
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
    float deadZone = 0.1f;    ///< fraction of movementRange, 0..0.99
    float returnSpeed = 2000;  ///< canvas units per second of the knob's spring back; 0 at once
    engine::Ref<engine::RectTransform> knob;  ///< the element that shows the stick

    void Awake() override;
    std::string layoutId() const override { return "joystick"; }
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
    std::string layoutId() const override { return Name; }

protected:
    void Held(ControlsSystem& sys, engine::Vector2, bool, float) override;
    void Idle(ControlsSystem&, bool, float) override {}
};

/// Registers the controls' component types (idempotent).
void RegisterControlsTypes();

}  // namespace controls
