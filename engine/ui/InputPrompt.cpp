/*
 * Keeps a Text worded for the input device used last. OnFrame runs Apply, which asks Controls for
 * that device, gets its words from TextFor and writes them to the Text on the same object. What
 * was last written is remembered, so the Text is set again only when the device or the words
 * change.
 */
#include "engine/ui/InputPrompt.h"

#include <algorithm>

#include "engine/ui/Graphic.h"

namespace engine {

void InputPrompt::Describe(Describer<InputPrompt>& d) {
    d.Field("pointer", &InputPrompt::pointer)
        .Field("keyboard", &InputPrompt::keyboard)
        .Field("gamepad", &InputPrompt::gamepad);
}

namespace {

std::string KeyWord(KeyCode k) {
    switch (k) {
        case KeyCode::Mouse0: return "left mouse";
        case KeyCode::Mouse1: return "right mouse";
        case KeyCode::Mouse2: return "middle mouse";
        default: return std::string(KeyCodeName(k));
    }
}

}  // namespace

std::string InputPrompt::NameKeys(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        // With no '{' left, close becomes npos too, so the one test below ends the loop for a
        // missing and for an unclosed brace; the return then copies the tail.
        const std::size_t open = text.find('{', at), close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos) break;
        std::string name = text.substr(open + 1, close - open - 1);
        bool positive = true;
        // The sign picks the side and is cut off before the lookup: "Camera Y-" becomes "Camera Y"
        // with positive false. No sign means the positive side.
        if (!name.empty() && (name.back() == '+' || name.back() == '-')) {
            positive = name.back() == '+';
            name.pop_back();
        }
        out += text.substr(at, open - at);
        if (!Controls::HasAxis(name)) {
            out += text.substr(open, close - open + 1);
        } else {
            std::string keys;
            for (KeyCode k : Controls::Binding(name, positive).first) keys += (keys.empty() ? "" : "/") + KeyWord(k);
            out += keys.empty() ? "-" : keys;
        }
        at = close + 1;
    }
    return out + text.substr(std::min(at, text.size()));
}

std::string InputPrompt::TextFor(InputDevice device) const {
    if (device == InputDevice::Gamepad && !gamepad.empty()) return gamepad;
    if (device == InputDevice::Keyboard && !keyboard.empty()) return NameKeys(keyboard);
    return pointer;
}

void InputPrompt::OnCreate() {
    if (pointer.empty())
        if (auto* text = Get<Text>()) pointer = text->text;
}

void InputPrompt::OnEnabled() {
    // Forgetting the device makes Apply write the Text again even when the device has not changed.
    shown_ = -1;
    Apply();
}

void InputPrompt::OnFrame() { Apply(); }

void InputPrompt::Apply() {
    const InputDevice device = Controls::lastDevice();
    // The keyboard's words name keys the player may rebind at any time (the pause's settings).
    const bool named = device == InputDevice::Keyboard && keyboard.find('{') != std::string::npos;
    // Words with braces are rebuilt on each call even for the same device, since the bindings may
    // have changed meanwhile.
    if (int(device) == shown_ && !named) return;
    auto* text = Get<Text>();
    if (!text) return;
    std::string now = TextFor(device);
    if (int(device) != shown_ || now != applied_) text->text = applied_ = std::move(now);
    shown_ = int(device);
}

}  // namespace engine
