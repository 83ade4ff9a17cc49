/*
 * Turns pointer events into two flags, and clicks into a run of onClick. The hover, press and
 * release handlers record their flag and call ApplyTint, which works out the colour afresh from
 * the flags and IsInteractable. Press checks that the button is usable before firing, since
 * ButtonBindings::Fire has no such check.
 */
#include "engine/ui/Button.h"

#include "engine/core/Log.h"

namespace engine {

void ButtonBindings::Fire() const {
    // Copies: a call may change the lists (a listener that removes listeners).
    auto bindingsNow = bindings;
    auto listenersNow = listeners_;
    for (const Binding& b : bindingsNow) b.Fire();
    // Calling an empty std::function throws, so empty listeners are skipped.
    for (const auto& fn : listenersNow)
        if (fn) fn();
}

void Button::Describe(Describer<Button>& d) {
    d.Field("interactable", &Button::interactable)
        .Field("transition", &Button::transition)
        .Field("colors", &Button::colors)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("onClick", &Button::onClick)
        .Field("navigation", &Button::navigation)
        .Field("defaultFocus", &Button::defaultFocus)
        .Field("cancel", &Button::cancel)
        .Op("Press", &Button::Press);
}

Graphic* Button::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return Get<Graphic>();
}

bool Button::IsInteractable() const {
    if (!interactable) return false;
    // The walk starts at the button's own object, so a group there counts too.
    for (const Transform* t = transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->sceneObject()->GetAll<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            // Breaking only after the inner loop lets every enabled group on this object still
            // veto, whatever their order.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return true;
}

void Button::Press() {
    if (!activeAndEnabled() || !IsInteractable()) return;
    onClick.Fire();
}

void Button::OnPress(PointerEvent&) {
    pointerDown_ = true;
    ApplyTint();
}
void Button::OnRelease(PointerEvent&) {
    pointerDown_ = false;
    ApplyTint();
}
void Button::OnClick(PointerEvent&) { Press(); }
void Button::OnHoverBegin(PointerEvent&) {
    pointerInside_ = true;
    ApplyTint();
}
void Button::OnHoverEnd(PointerEvent&) {
    pointerInside_ = false;
    ApplyTint();
}

// Interactable flags are plain fields the game sets at will, so the tint follows them each frame.
void Button::OnLateFrame() { ApplyTint(); }

void Button::OnDisabled() {
    // Without this reset, a button disabled while held would come back in its pressed colour.
    pointerDown_ = pointerInside_ = false;
    if (transition == Transition::ColorTint)
        if (Graphic* g = target()) g->CrossFadeColor(colors.normalColor);
}

void Button::ApplyTint() {
    if (transition != Transition::ColorTint) return;
    Graphic* g = target();
    if (!g) return;
    // The first match wins: a held button whose pointer has left shows normalColor.
    const Color& c = !IsInteractable()                ? colors.disabledColor
                     : pointerDown_ && pointerInside_ ? colors.pressedColor
                     : pointerInside_                 ? colors.highlightedColor
                                                      : colors.normalColor;
    // Alpha is scaled too: a multiplier of 0.5 takes a disabled alpha of 0.5 to 0.25.
    float m = colors.colorMultiplier;
    g->CrossFadeColor(Color(c.r * m, c.g * m, c.b * m, c.a * m));
}

}  // namespace engine
