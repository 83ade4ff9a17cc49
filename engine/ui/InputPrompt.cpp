/*
 * Keeps the Text on the same object worded for the input device used last: Awake saves the scene's
 * words, OnEnable forces a write, and Update polls for a change.
 */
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

void InputPrompt::Awake() {
    if (pointer.empty())
        if (auto* text = GetComponent<Text>()) pointer = text->text;
}

void InputPrompt::OnEnable() {
    // Forgets the device shown, so Apply writes again even if it is unchanged.
    shown_ = -1;
    Apply();
}

void InputPrompt::Update() { Apply(); }

void InputPrompt::Apply() {
    const InputDevice device = Input::lastDevice();
    if (int(device) == shown_) return;
    auto* text = GetComponent<Text>();
    // shown_ is left alone, so the next Update tries again.
    if (!text) return;
    text->text = TextFor(device);
    shown_ = int(device);
}

}  // namespace engine
