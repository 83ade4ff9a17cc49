#pragma once
// Keyboard and gamepad focus over the canvas UI, for every screen without any code of its own:
// arrows, Tab (Shift+Tab back), the D-pad or the left stick move the focus between the buttons a
// pointer could press now; Return or Space and the "Submit" button of the input definitions (pad
// A) press the focused one.
//
// Focusable: an active, interactable Button whose navigation is Automatic, on screen, that a
// pointer at its centre would reach. So a dialog's backdrop keeps the screen under it out of
// reach, and its own buttons are the only ones to move between.
//
// The focus is shown (a ring drawn over the focused button) once the keyboard or a pad moves or
// presses, and hidden again by a pointer press. The first key only shows where the focus is,
// except Return and the pad's A, which press the focused button (the screen's or dialog's
// defaultFocus, its main action, until the focus moves) on the first press. A direction held
// while nothing can take the focus (walking in play) does not move it once a dialog opens. When
// the focused button stops being focusable (a dialog opened over it, it went away), the focus goes
// to the nearest button when it was only made not interactable (a page arrow at the last page),
// else to the one focused most recently that is focusable again (back where it was when a dialog
// closes), else to a button marked defaultFocus, else to the first in reading order.
//
// The pad's back buttons (the pad side of "Cancel" in the input definitions: B, Back) press the
// focusable button marked `cancel`, focus shown or not: a dialog's No, the pause popup's Resume,
// the settings' Back. A screen with none (the privacy panel) ignores them here, and the menus'
// own back-key rules still read them; the keyboard's Escape is left to those rules alone.

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawList.h"

namespace engine {

class Canvas;

class FocusNavigator : public Subsystem {
public:
    /// The running frame loop's navigator, or nullptr.
    static FocusNavigator* current();

    const char* name() const override { return "ui-focus"; }
    /// Reads the keys and pads (after the input and the pointer events of the frame).
    void BeginFrame() override;
    /// Settles where the focus is after the frame's scripts ran (a dialog they opened), before
    /// the UI is drawn.
    void Render() override;
    void SceneUnloading(Scene& scene) override;

    /// Whether BeginFrame reads engine::Controls (tests drive the steps directly).
    bool readInput = true;
    /// Seconds a direction must be held before it repeats, and between repeats.
    float repeatDelay = 0.4f;
    float repeatInterval = 0.12f;
    Color ringColor{0.35f, 0.85f, 1.f, 1.f};

    // ---- steps (what the keys do) ----
    /// Moves the focus to the nearest focusable button in that screen direction (x right, y up).
    void Move(Vector2 direction);
    /// Steps through the focusable buttons in reading order, wrapping round (-1: backwards).
    void Step(int by);
    /// Presses the focused button.
    void Submit();
    /// Presses the focusable button marked cancel; false when there is none.
    bool Cancel();
    /// The focusable button marked cancel, the one Cancel would press; nullptr when none.
    Button* CancelTarget() const;

    // ---- state ----
    /// The focused button, when the focus is shown and it is focusable; else nullptr.
    Button* focused();
    bool shown() const { return shown_; }
    /// Hides the focus (a pointer press does it).
    void Hide() { shown_ = false; }
    /// Puts the focus on `b` and shows it (the one thing a screen offers, as a film's Skip).
    void ShowOn(Button* b);
    /// What can take the focus now, in reading order (top row first, then left to right).
    std::vector<Button*> Focusable() const;
    /// Adds the focus ring to `list` when the focused button is on `canvas` (UiSystem calls it
    /// after each canvas, so later canvases draw over the ring as they draw over the button).
    void AppendHighlight(const Canvas& canvas, DrawList& list);

    struct Entry {
        Button* button;
        Vector2 centre;  ///< screen pixels, bottom-left origin
    };

private:
    std::vector<Entry> Entries() const;
    Button* Resolve(const std::vector<Entry>& now);
    void Focus(Button* b);
    void ReadInput();

    Ref<Button> focus_;
    Ref<Button> seen_;                  ///< where the ring was drawn last: keys act only on a focus the player saw
    std::vector<Ref<Button>> history_;  ///< earlier focus, most recent last
    bool shown_ = false;
    Vector2 focusCentre_{0, 0};  ///< where the focused button was last seen
    Vector2 heldDir_{0, 0};
    float nextRepeat_ = 0;
};

}  // namespace engine
