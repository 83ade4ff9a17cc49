#pragma once
// A game pad plugged in for a test through SDL's virtual joystick, typed as a game controller so
// the input layer maps it through the controller database like a real pad. Events are pumped
// into the input layer, then `frame` runs, after every change.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <utility>

#include "engine/input/Controls.h"

namespace test_support {

class VirtualPad {
public:
    /// `frame` runs one game frame after SDL's queued events reached the input layer.
    explicit VirtualPad(std::function<void()> frame, const char* name = "test pad", SDL_VirtualJoystickDesc desc = {})
        : frame_(std::move(frame)) {
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        if (device_ < 0) ADD_FAILURE() << "no virtual pad: " << SDL_GetError();
        pump();
        joystick_ = device_ < 0 ? nullptr : SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
        if (device_ >= 0 && !joystick_) ADD_FAILURE() << "the virtual pad was not opened";
    }
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged() const { return joystick_ != nullptr; }
    /// Holds (or lets go of) an SDL_CONTROLLER_BUTTON_*, then pumps.
    void Hold(int button, bool down) {
        if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
        pump();
    }
    /// A press and a release, a frame each.
    void Press(int button) { Hold(button, true), Hold(button, false); }
    /// Sets an SDL_CONTROLLER_AXIS_* (-32768..32767), then pumps.
    void Axis(int axis, Sint16 value) {
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, axis, value);
        pump();
    }
    /// Pulls the pad out, then pumps.
    void Unplug() {
        if (device_ < 0) return;
        EXPECT_EQ(SDL_JoystickDetachVirtual(device_), 0) << SDL_GetError();
        device_ = -1;
        joystick_ = nullptr;
        pump();
    }
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) engine::Controls::HandleEvent(e);
        frame_();
    }

private:
    std::function<void()> frame_;
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace test_support
