// The two feeds: the headless script's and the window's (SDL events, gamepads as they connect).
#include "engine/input/ControlsState.h"

#include <cmath>

#include "engine/core/App.h"

namespace engine {

using namespace controls_state;

// An unknown name returns false before any state changes. A known key goes through the same latch
// HandleEvent uses, so scripted and real presses read alike.
bool Controls::ScriptKey(std::string_view keyName, bool down) {
    auto k = KeyCodeFromName(keyName);
    if (!k) return false;
    keyLatch(*k).Set(down);
    // Escape from a script counts as the real key, never as the back key that HandleEvent may have
    // noted. Only a press decides this; a release leaves the flag alone.
    if (*k == KeyCode::Escape && down) S().escapeIsBackKey = false;
    // Relies on the enum order: codes from Mouse0 upward count as pointer input, lower ones as
    // keyboard.
    if (down) S().lastDevice = *k >= KeyCode::Mouse0 ? InputDevice::Pointer : InputDevice::Keyboard;
    return true;
}

// The name must be in axisIndex, otherwise nothing is stored and the result is false. The latch is
// made on the first call for a name and reused afterwards.
bool Controls::ScriptButton(std::string_view name, bool down) {
    auto& s = S();
    if (!s.axisIndex.count(name)) return false;
    auto it = s.scriptButtons.find(name);
    // The lookup works on the view; an owning string is built only for the first insertion.
    if (it == s.scriptButtons.end()) it = s.scriptButtons.emplace(std::string(name), Latch{}).first;
    it->second.Set(down);
    return true;
}

// The value is stored as given, without clamping, and stays until a later write replaces it. Names
// missing from axisIndex are refused.
bool Controls::ScriptAxis(std::string_view name, float value) {
    auto& s = S();
    if (!s.axisIndex.count(name)) return false;
    s.scriptAxes[std::string(name)] = value;
    return true;
}

void Controls::ScriptPointer(int id, Vector2 pos, bool down) {
    Pointer& p = S().scriptPointers[id];
    if (down && !p.live) {
        // Set only on the change from up to down, so repeating down for a held pointer is not a
        // new press. The release below does not clear it, so a quick tap still leaves its mark.
        p.pressedSince = true;
        // A fresh contact starts with no movement: without this the first delta would span from
        // wherever the pointer was last.
        if (!p.wasHeld) p.prevPos = pos;
    }
    p.live = down;
    p.canceled = false;
    p.pos = pos;
    if (down) S().lastDevice = InputDevice::Pointer;
}

namespace {

// Must run after each change to s.pads. The hook captures nothing and reads the pad list when
// called, so it follows pads that come and go; with no rumbling pad it is null.
void updateRumbleHook() {
    auto& s = S();
    bool any =
        std::any_of(s.pads.begin(), s.pads.end(), [](SDL_GameController* p) { return SDL_GameControllerHasRumble(p); });
    if (!any) {
        Device::rumbleHook = nullptr;
        return;
    }
    Device::rumbleHook = [] {
        // The hook is static and may outlive a run, so it checks for one before it touches S().
        if (!Runtime::Exists()) return;
        // Both motors run at 0xC000 of 0xFFFF, three quarters of full strength, for 400 ms.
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
    // Compared by instance id, which stays with a pad while it is connected; device indices shift
    // as pads come and go.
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
            // Close needs the handle, so it comes before the erase. The erase invalidates the
            // iterator, hence the break.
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

// May be called repeatedly: a running subsystem returns true at once. Failure is logged as
// information only, since play can go on without gamepads.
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
        // Handles are closed while the subsystem still runs, and the list is emptied so no later
        // call meets a closed pad.
        for (SDL_GameController* p : s.pads) SDL_GameControllerClose(p);
        s.pads.clear();
        for (auto& b : s.padButtons) b.Set(false);
        s.padAxes.fill(0);
    }
    Device::rumbleHook = nullptr;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int Controls::gamepadCount() { return int(S().pads.size()); }

// The filter sees each event first, and one it accepts goes no further. The rest only change
// latches, accumulators and pointers.
void Controls::HandleEvent(const SDL_Event& e) {
    if (eventFilter && eventFilter(e)) return;
    auto& s = S();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so holding a key makes a single press.
            if (e.key.repeat) break;
            if (auto k = fromScancode(e.key.keysym.scancode)) {
                keyLatch(*k).Set(e.type == SDL_KEYDOWN);
                if (e.type == SDL_KEYDOWN) s.lastDevice = InputDevice::Keyboard;
                // More than one scancode can give Escape; the flag records whether the latest
                // press was the system's back key.
                if (*k == KeyCode::Escape && e.type == SDL_KEYDOWN)
                    s.escapeIsBackKey = e.key.keysym.scancode == SDL_SCANCODE_AC_BACK;
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as finger events
            s.mousePos = toScreen(e.motion.x, e.motion.y);
            // Summed, as several motions may arrive between two reads. SDL's y grows downward, so
            // xrel 3 and yrel 5 add (3, -5).
            s.mouseDeltaAccum += Vector2{float(e.motion.xrel), float(-e.motion.yrel)};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            if (b < 0) break;
            s.mousePos = toScreen(e.button.x, e.button.y);
            // Relies on the mouse codes being consecutive: right is Mouse0 + 1, middle Mouse0 + 2.
            keyLatch(KeyCode(int(KeyCode::Mouse0) + b)).Set(e.type == SDL_MOUSEBUTTONDOWN);
            if (e.type == SDL_MOUSEBUTTONDOWN) s.lastDevice = InputDevice::Pointer;
            break;
        }
        case SDL_MOUSEWHEEL: {
            // SDL reports reversed values when the system flips scrolling; the sign undoes that.
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            s.scrollAccum += Vector2{float(e.wheel.x), float(e.wheel.y)} * dir;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives fingers as fractions of the window, y downward. At a height of 800, y 0.25
            // becomes 600.
            Vector2 pos{e.tfinger.x * float(Viewport::width), (1.f - e.tfinger.y) * float(Viewport::height)};
            auto known = s.fingerIds.find(e.tfinger.fingerId);
            int id;
            if (known != s.fingerIds.end()) {
                id = known->second;
            } else {
                // A motion or lift of a finger not seen going down has no pointer to change and is
                // dropped.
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
                // The entry and its id stay here after the lift, so the last position and a short
                // tap can still be read.
                p.live = false;
            }
            p.pos = pos;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: closePad(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // SDL's button order matches GamepadButton up to DPadRight.
            if (e.cbutton.button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
                s.padButtons[e.cbutton.button].Set(e.type == SDL_CONTROLLERBUTTONDOWN);
            if (e.type == SDL_CONTROLLERBUTTONDOWN) s.lastDevice = InputDevice::Gamepad;
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) break;
            // The raw range is lopsided: -32768 / 32767 falls just below -1 and is clamped.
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

}  // namespace engine
