#pragma once
// A text that names the player's controls in the words of the device used last: the pointer's
// (touch or mouse), the keyboard's, or the gamepad's buttons ("pull RT to shoot"). Put beside a
// Text; an empty keyboard text falls back to the pointer's, an empty pointer text keeps what the
// Text said in the scene data. In the keyboard's text `{NAME}` names the keys of the input
// definitions' button or axis NAME as the player has bound them ("{Fire1}", "{Camera Y+}" for the
// positive side, "{Camera Y-}" the negative), so a hint follows a rebinding.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/input/Controls.h"

namespace engine {

class InputPrompt : public Behaviour {
    TRIAD_COMPONENT(InputPrompt, Behaviour)

public:
    static void Describe(Describer<InputPrompt>& d);

    std::string pointer;   ///< touch and mouse; empty: the Text's own text
    std::string keyboard;  ///< empty: the pointer's
    std::string gamepad;   ///< empty: the pointer's

    /// The words for a device, keys named as bound now.
    std::string TextFor(InputDevice device) const;
    /// `text` with each `{NAME}`, `{NAME+}`, `{NAME-}` replaced by that side's keys ("I", "left
    /// mouse/LeftControl"; "-" when none is bound). An unknown name or an unclosed brace stays as
    /// written.
    static std::string NameKeys(const std::string& text);

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    void Apply();
    int shown_ = -1;       ///< the device whose words the Text shows
    std::string applied_;  ///< what it set the Text to
};

}  // namespace engine
