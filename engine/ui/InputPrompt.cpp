#include "engine/ui/InputPrompt.h"

#include "engine/ui/Graphic.h"

namespace engine {

void InputPrompt::Describe(Describer<InputPrompt>& d) {
    d.Field("pointer", &InputPrompt::pointer).Field("keyboard", &InputPrompt::keyboard).Field("gamepad", &InputPrompt::gamepad);
}

const std::string& InputPrompt::TextFor(InputDevice device) const {
    if (device == InputDevice::Gamepad && !gamepad.empty()) return gamepad;
    if (device == InputDevice::Keyboard && !keyboard.empty()) return keyboard;
    return pointer;
}

void InputPrompt::OnCreate() {
    if (pointer.empty())
        if (auto* text = Get<Text>()) pointer = text->text;
}

void InputPrompt::OnEnabled() {
    shown_ = -1;
    Apply();
}

void InputPrompt::OnFrame() { Apply(); }

void InputPrompt::Apply() {
    const InputDevice device = Controls::lastDevice();
    if (int(device) == shown_) return;
    auto* text = Get<Text>();
    if (!text) return;
    text->text = TextFor(device);
    shown_ = int(device);
}

}  // namespace engine
