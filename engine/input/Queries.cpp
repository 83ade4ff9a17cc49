// What the game asks of the input: keys, named buttons and axes, mouse buttons, touches.
#include "engine/input/ControlsState.h"

namespace engine {

using namespace controls_state;

// Mouse0 in its default place goes through the mouse query, so a touch counts as well. Once the
// player remaps it, only the latch of the new key is read.
bool Controls::KeyHeld(KeyCode key) {
    if (key == KeyCode::Mouse0 && S().keyRemap[std::size_t(key)] == key) return MouseHeld(0);
    // Null for None, an out-of-range key or an action remapped to None; each of these reads as not
    // held.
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
// Goes through the player's pad remap, where Count marks a button with nothing behind it and reads
// false.
bool Controls::PadHeld(GamepadButton button) {
    const Latch* l = actionPadLatch(button);
    return l && l->held;
}
bool Controls::PadPressed(GamepadButton button) {
    const Latch* l = actionPadLatch(button);
    return l && l->down;
}
// The stored value without dead zone, sensitivity or invert; those belong to the named axes. Out
// of range reads 0.
float Controls::PadAxis(GamepadAxis axis) {
    return int(axis) >= 0 && axis < GamepadAxis::Count ? S().padAxes[std::size_t(axis)] : 0.f;
}
InputDevice Controls::lastDevice() { return S().lastDevice; }
// Mouse buttons are key codes too, so they count here, and `touchMouse` adds the first touch.
// Gamepad buttons do not count.
bool Controls::anyHeld() {
    return std::any_of(S().keys.begin(), S().keys.end(), [](const Latch& l) { return l.held; }) || S().touchMouse.held;
}
bool Controls::anyPressed() {
    return std::any_of(S().keys.begin(), S().keys.end(), [](const Latch& l) { return l.down; }) || S().touchMouse.down;
}

// A named button is an axis entry read as on or off, so a key of either direction holds it. An
// unknown name is reported and reads false.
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
// Like Axis, but from the unsmoothed key state, so before the look factor the digital part is
// exactly -1, 0 or 1.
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
    // Relies on Mouse0 to Mouse2 being consecutive in KeyCode: button 1 gives Mouse1. The player's
    // remaps are not consulted.
    return &keyLatch(KeyCode(int(KeyCode::Mouse0) + button));
}
}  // namespace

bool Controls::MouseHeld(int button) {
    const Latch* l = mouseLatch(button);
    // Button 0 is also held by the first touch, so code written for the mouse works with a finger.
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

// Includes the single touch the mouse stands in with when there are no others.
int Controls::touchCount() { return int(S().touches.size()); }
Touch Controls::TouchAt(int index) {
    auto& t = S().touches;
    // Valid indices run from 0 to touchCount() - 1 and hold for this frame only, as the list is
    // rebuilt each step. The negative check comes first because the cast would turn -1 into a huge
    // number.
    if (index < 0 || std::size_t(index) >= t.size())
        throw MissingReference("touch " + std::to_string(index) + " does not exist (" + std::to_string(t.size()) +
                               " touches)");
    return t[std::size_t(index)];
}

}  // namespace engine
