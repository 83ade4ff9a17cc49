#pragma once
// Buttons: a click runs the bindings set in the scene data, then the listeners added in code. A
// button that is not interactable (itself, or through a canvas group above it) ignores the pointer
// but still stops it from reaching what lies under it.

#include <array>
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Colours a colour-tint transition multiplies into the target graphic, by state.
struct ButtonColors {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1;

    static void Describe(Describer<ButtonColors>& d) {
        d.Field("normalColor", &ButtonColors::normalColor)
            .Field("highlightedColor", &ButtonColors::highlightedColor)
            .Field("pressedColor", &ButtonColors::pressedColor)
            .Field("disabledColor", &ButtonColors::disabledColor)
            .Field("colorMultiplier", &ButtonColors::colorMultiplier, Range::AtLeast(0));
    }
};

/// Bindings from the scene data (called first, in order), then listeners added in code.
/// JSON: a list of bindings [{"target": "/Menu#MainMenu", "call": "BtnPlay"}, ...].
class ButtonBindings {
public:
    std::vector<Binding> bindings;

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    /// Number of bindings plus listeners.
    int count() const { return int(bindings.size() + listeners_.size()); }
    void Fire() const;

private:
    std::vector<std::function<void()>> listeners_;
};

template <>
struct FieldCodec<ButtonBindings> {
    static void Read(const nlohmann::json& j, ButtonBindings& v, LoadContext& ctx) {
        FieldCodec<std::vector<Binding>>::Read(j, v.bindings, ctx);
    }
    static nlohmann::json Write(const ButtonBindings& v) { return FieldCodec<std::vector<Binding>>::Write(v.bindings); }
    /// Listeners added in code stay with the original, as they hold its captures.
    static void Copy(const ButtonBindings& s, ButtonBindings& d, const CloneMap& map) {
        FieldCodec<std::vector<Binding>>::Copy(s.bindings, d.bindings, map);
    }
};

enum class Transition { None, ColorTint };
template <>
struct EnumNames<Transition> {
    static constexpr std::array<const char*, 2> values{"None", "ColorTint"};
};

/// Whether keyboard and gamepad focus can land on a button. None keeps it out of the focus order
/// (the gameplay HUD's buttons, whose keys mean moving and jumping while playing).
enum class NavigationMode { Automatic, None };
template <>
struct EnumNames<NavigationMode> {
    static constexpr std::array<const char*, 2> values{"Automatic", "None"};
};

class Button : public Behaviour,
               public PressTarget,
               public ReleaseTarget,
               public ClickTarget,
               public HoverBeginTarget,
               public HoverEndTarget {
    TRIAD_COMPONENT(Button, Behaviour)

public:
    static void Describe(Describer<Button>& d);

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ButtonColors colors;
    Ref<Graphic> targetGraphic;  ///< defaults to the graphic on the same object
    ButtonBindings onClick;
    NavigationMode navigation = NavigationMode::Automatic;
    /// Focused first when its screen, dialog or popup comes up under keyboard or gamepad use.
    bool defaultFocus = false;
    /// The dialog's cancel ("No", "Resume", "Back"): the pad's back button presses it while a
    /// pointer could press it (so only the top dialog's answers).
    bool cancel = false;

    /// Adds a listener to onClick.
    void AddListener(std::function<void()> listener) { onClick.AddListener(std::move(listener)); }
    /// Own flag and every enabled canvas group above (up to one that ignores its parents).
    bool IsInteractable() const;
    /// Runs onClick if the button is active and interactable (what a click does).
    void Press();
    /// The graphic the transition tints: targetGraphic, else the graphic on this object.
    Graphic* target() const;

    void OnPress(PointerEvent& e) override;
    void OnRelease(PointerEvent& e) override;
    void OnClick(PointerEvent& e) override;
    void OnHoverBegin(PointerEvent& e) override;
    void OnHoverEnd(PointerEvent& e) override;

    void OnLateFrame() override;
    void OnDisabled() override;

private:
    void ApplyTint();
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

}  // namespace engine
