// The input's frame step: what the feeds recorded becomes this frame's state.
#include "engine/input/ControlsState.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace controls_state;

// Order matters here: latches step first, then pointers, then the axes that read both, and an
// interruption wipes the results last. Call it once per frame with the frame's seconds in `dt`,
// since each call consumes the presses and motion gathered since the previous one.
void Controls::NextFrame(float dt) {
    auto& s = S();
    for (auto& k : s.keys) k.Step();
    // The triggers have to be set before the pad latches step, so that a pull past half way is a
    // press in this same frame: 0.6 sets the latch, exactly 0.5 does not.
    s.padButtons[std::size_t(GamepadButton::LeftTrigger)].Set(s.padAxes[std::size_t(GamepadAxis::LeftTrigger)] > 0.5f);
    s.padButtons[std::size_t(GamepadButton::RightTrigger)].Set(s.padAxes[std::size_t(GamepadAxis::RightTrigger)] >
                                                               0.5f);
    for (auto& b : s.padButtons) b.Step();
    for (auto& [_, b] : s.scriptButtons) b.Step();
    // Copied before the interruption block below clears `down`, so the Physical queries still see
    // a press that the game itself never reads.
    for (std::size_t k = 0; k < s.keys.size(); ++k) s.physicalDown[k] = s.keys[k].down;
    for (std::size_t b = 0; b < s.padButtons.size(); ++b) s.physicalPadDown[b] = s.padButtons[b].down;
    // Mouse motion looks only while the pointer is captured: a free pointer is on its way to a
    // button (or out of the window), not turning the view.
    s.mouseDelta = s.lock == PointerLock::Locked ? s.mouseDeltaAccum : Vector2{0, 0};
    // Emptied even when the pointer is free; otherwise motion gathered before a capture would
    // swing the view in the first locked frame.
    s.mouseDeltaAccum = {0, 0};
    s.scroll = s.scrollAccum;
    s.scrollAccum = {0, 0};

    // Touches: real fingers, then scripted pointers; the mouse stands in when there are none.
    s.touches.clear();
    for (auto it = s.fingers.begin(); it != s.fingers.end();) {
        if (!stepPointer(it->first, it->second, s.touches)) {
            // `fingerIds` is keyed by SDL's id, so our id has to be searched for by value. Both
            // entries go together, or SDL's id would keep pointing at a finger that no longer
            // exists.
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
    // The first touch moves the mouse position and acts as mouse button 0. Fingers come before
    // scripted pointers, and each group is in ascending id order because the maps are sorted.
    if (!s.touches.empty()) {
        const Touch& first = s.touches.front();
        s.mousePos = first.position;
        // An ended or canceled touch is still in the list for its last frame, so the phase
        // decides: the latch is let go now and reads `up` after the Step below.
        s.touchMouse.Set(first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled);
    } else {
        s.touchMouse.Set(false);
        const Latch& m = keyLatch(KeyCode::Mouse0);
        if (!captured && (m.held || m.up)) {
            Touch t;
            t.fingerId = 0;
            t.position = s.mousePos;
            t.deltaPosition = m.down ? Vector2{0, 0} : s.mouseDelta;
            t.phase = m.down                             ? TouchPhase::Began
                      : m.up                             ? TouchPhase::Ended
                      : t.deltaPosition != Vector2{0, 0} ? TouchPhase::Moved
                                                         : TouchPhase::Stationary;
            s.touches.push_back(t);
        }
    }
    // Stepped apart from the other latches because its input is this frame's touch list, which did
    // not exist when those stepped.
    s.touchMouse.Step();

    for (AxisDef& a : s.axes) {
        auto anyHeld = [&](const std::vector<KeyCode>& ks) {
            return std::any_of(ks.begin(), ks.end(), [&](KeyCode k) { return keyLatch(k).held; });
        };
        auto anyPad = [&](const std::vector<GamepadButton>& bs) {
            return std::any_of(bs.begin(), bs.end(),
                               [&](GamepadButton b) { return s.padButtons[std::size_t(b)].held; });
        };
        // These lists name physical keys and buttons and read their latches directly, so the
        // remaps used by the key queries play no part here.
        bool pos = anyHeld(a.positive) || anyPad(a.padPositive);
        bool neg = anyHeld(a.negative) || anyPad(a.padNegative);
        if (auto sb = s.scriptButtons.find(a.name); sb != s.scriptButtons.end() && sb->second.held) pos = true;
        bool held = pos || neg;
        // The edges come from both directions combined: pressing a second key of the axis while
        // another is held is no new press, and `up` waits for the last one to be let go.
        a.down = held && !a.held;
        a.up = !held && a.held;
        a.held = held;

        // Opposite directions cancel: with both held `raw` is 0 and the value falls back by
        // gravity, though the axis still counts as held.
        float raw = float(pos) - float(neg);
        if (a.invert) raw = -raw;
        a.rawDigital = raw;
        if (raw != 0) {
            // A negative product means the value still leans the other way. At 0.6 with `raw` -1,
            // sensitivity 3 and `dt` 0.02, snap gives 0 and then -0.06; without it the value only
            // comes down to 0.54.
            if (a.snap && a.digital * raw < 0) a.digital = 0;
            a.digital = math::MoveTowards(a.digital, raw, a.sensitivity * dt);
        } else {
            a.digital = math::MoveTowards(a.digital, 0, a.gravity * dt);
        }

        float analog = 0;
        const float sign = a.invert ? -1.f : 1.f;
        // Sources compete rather than add up: the largest magnitude wins with its sign kept, so
        // 0.3 from the mouse and -0.5 from the stick give -0.5. On a tie the earlier source stays.
        auto take = [&analog](float v) {
            if (std::fabs(v) > std::fabs(analog)) analog = v;
        };
        switch (a.mouse) {
            // Mouse motion is already an amount per frame, so it is not scaled by `dt` and not
            // clamped: 20 units at sensitivity 0.1 read 2.
            case MouseAxis::X: take(sign * s.mouseDelta.x * a.mouseSensitivity); break;
            case MouseAxis::Y: take(sign * s.mouseDelta.y * a.mouseSensitivity); break;
            case MouseAxis::ScrollWheel: take(sign * s.scroll.y * a.mouseSensitivity); break;
            case MouseAxis::None: break;
        }
        if (a.padAxis) {
            float v = s.padAxes[std::size_t(*a.padAxis)];
            // A stick takes the player's dead zone unless that is negative, which means none is
            // set; triggers keep the axis's own `dead`. Values past the zone are not rescaled.
            const float dead = isStick(*a.padAxis) && s.look.stickDeadZone >= 0 ? s.look.stickDeadZone : a.dead;
            if (std::fabs(v) < dead) v = 0;
            take(sign * v * a.padSensitivity);
        }
        // A scripted value enters as given, without the axis's invert or sensitivity, but the look
        // factor below still applies to it.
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
            // Axes hold their own copy of the state, so suppressing the latches is not enough.
            // Clearing `held` also keeps the next frame from reporting a release.
            a.held = a.down = a.up = false;
            a.digital = a.rawDigital = a.analog = 0;
        }
    }
}

// Takes the physical key, ignoring the player's remaps; None and out-of-range values read false.
bool Controls::PhysicalKeyWentDown(KeyCode key) {
    return int(key) > 0 && key < KeyCode::Count && S().physicalDown[std::size_t(key)];
}

// Zero is accepted here, unlike for keys, because the first pad button is a real one (A).
bool Controls::PhysicalGamepadButtonWentDown(GamepadButton button) {
    return int(button) >= 0 && button < GamepadButton::Count && S().physicalPadDown[std::size_t(button)];
}

// Both the Escape key and the device's back key land in the same Escape latch, so only this flag
// tells them apart.
bool Controls::EscapeIsBackKey() { return S().escapeIsBackKey; }

// Makes what is held now read as up until it is pressed anew. Scripted buttons, analog values and
// the touch list are left as they are.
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

}  // namespace engine
