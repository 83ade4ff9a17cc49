/*
 * Turns pointer presses into named axes, buttons and swipes, and puts HUD elements where the
 * player's layout wants them. Press and release callbacks only note which pointer owns a control;
 * the work happens when ControlsSystem::BeginFrame calls Poll, which picks Held or Idle, and these
 * report to the system. Reports are cleared at the start of every frame, so a held control must
 * report again on each poll. Layout elements are not polled: they register when enabled and are
 * placed then and on each change of their layout.
 */
#include "packages/controls/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"

namespace controls {

using engine::PointerEvent;
using engine::UiRect;
using engine::Vector2;

// ---------------------------------------------------------------- pointer control

void PointerControl::OnPress(PointerEvent& e) {
    if (owner_ >= 0 && owner_ != e.pointerId) return;  // held by another finger: that one keeps it
    owner_ = e.pointerId;
    pressedSince_ = true;
    lastScreen_ = e.position;
}

// Leaves pressedSince_ set, so that a tap which ends before the next poll still gets its one Held
// call.
void PointerControl::OnRelease(PointerEvent& e) {
    if (e.pointerId != owner_) return;
    lastScreen_ = e.position;
    owner_ = -1;
}

PointerControl::~PointerControl() {
    // Objects can go without OnDisabled when the frame loop ends; never leave a dangling entry.
    if (ControlsSystem* sys = ControlsSystem::current()) sys->Unregister(this);
}

void PointerControl::OnEnabled() {
    if (ControlsSystem* sys = ControlsSystem::current()) sys->Register(this);
}

// No Idle follows once the control is off the list, so the press is forgotten here and Reset puts
// the derived control to rest. This may run in the middle of BeginFrame, which looks each control
// up again before polling it.
void PointerControl::OnDisabled() {
    if (ControlsSystem* sys = ControlsSystem::current()) sys->Unregister(this);
    owner_ = -1;
    pressedSince_ = wasHeld_ = false;
    Reset();
}

void PointerControl::Poll(ControlsSystem& sys, engine::EventSystem* events, float dt) {
    bool held = false;
    if (owner_ >= 0) {
        const PointerEvent* p = events ? events->pointer(owner_) : nullptr;
        // The pointer may live on but press another object by now; comparing the pressed object
        // stops this control from following that press.
        if (p && p->pointerPress.get() == sceneObject()) {
            lastScreen_ = p->position;
            held = true;
        } else {
            owner_ = -1;  // the pointer went away without an up (scene change, cancelled touch)
        }
    }
    // Pressed and released between two polls: held for this one frame, where it went down.
    if (!held && pressedSince_) held = true;
    const bool justPressed = held && !wasHeld_;
    if (held) Held(sys, lastScreen_, justPressed, dt);
    else Idle(sys, wasHeld_, dt);
    wasHeld_ = held;
    pressedSince_ = false;
}

bool PointerControl::ToLocal(Vector2 screen, Vector2& local) const {
    auto* rect = Get<UiRect>();
    if (!rect || !rect->ScreenPointToLocalPoint(screen, local)) return false;
    // Measuring from the rectangle's centre makes the middle of the element (0, 0) wherever its
    // pivot is.
    local -= rect->rect().center();
    return true;
}

// ---------------------------------------------------------------- joystick

void Joystick::Describe(engine::Describer<Joystick>& d) {
    d.Field("movementRange", &Joystick::movementRange)
        .Field("axesToUse", &Joystick::axesToUse)
        .Field("horizontalAxisName", &Joystick::horizontalAxisName)
        .Field("verticalAxisName", &Joystick::verticalAxisName)
        .Field("deadZone", &Joystick::deadZone)
        .Field("returnSpeed", &Joystick::returnSpeed)
        .Field("knob", &Joystick::knob);
}

void Joystick::OnCreate() {
    if (UiRect* k = knob.get()) {
        knobRest_ = k->offset;
        restKnown_ = true;
    }
}

void Joystick::PlaceKnob(Vector2 offset) {
    knobOffset_ = offset;
    UiRect* k = knob.get();
    if (!k) return;
    // Covers a knob that was not set yet in OnCreate. The rest place must be read before the first
    // write below, or a displaced knob would count as at rest.
    if (!restKnown_) {
        knobRest_ = k->offset;
        restKnown_ = true;
    }
    k->offset = knobRest_ + offset;
}

void Joystick::Held(ControlsSystem& sys, Vector2 screen, bool, float) {
    Vector2 offset{0, 0};
    if (!ToLocal(screen, offset)) offset = {0, 0};
    if (axesToUse == AxisOption::OnlyHorizontal) offset.y = 0;
    if (axesToUse == AxisOption::OnlyVertical) offset.x = 0;
    // The lower bound keeps the divisions by range valid when movementRange is zero or negative.
    const float range = std::max(movementRange, 1e-3f);
    float len = glm::length(offset);
    if (len > range) {
        // Scales both parts alike, so the direction is kept: with range 100, (300, 400) has length
        // 500 and becomes (60, 80).
        offset *= range / len;
        len = range;
    }
    PlaceKnob(offset);

    // Radial dead zone, then the rest of the range rescaled to 0..1 so the stick starts smoothly.
    const float dead = std::clamp(sys.joystickDeadZone() >= 0 ? sys.joystickDeadZone() : deadZone, 0.f, 0.99f);
    const float m = std::min(len / range, 1.f);
    value_ = {0, 0};
    // With range 100 and dead zone 0.1, an offset of (55, 0) gives m = 0.55 and a value of (0.55 -
    // 0.1) / 0.9 = 0.5. Capping dead at 0.99 keeps the divisor above zero.
    if (m > dead && len > 0) value_ = offset / len * ((m - dead) / (1 - dead));
    value_.x = std::clamp(value_.x, -1.f, 1.f);
    value_.y = std::clamp(value_.y, -1.f, 1.f);
    if (axesToUse != AxisOption::OnlyVertical) sys.ReportAxis(horizontalAxisName, value_.x);
    if (axesToUse != AxisOption::OnlyHorizontal) sys.ReportAxis(verticalAxisName, value_.y);
}

// The axes drop to zero at once; only the picture of the knob takes time to return.
void Joystick::Idle(ControlsSystem& sys, bool, float dt) {
    value_ = {0, 0};
    if (axesToUse != AxisOption::OnlyVertical) sys.ReportAxis(horizontalAxisName, 0);
    if (axesToUse != AxisOption::OnlyHorizontal) sys.ReportAxis(verticalAxisName, 0);
    if (knobOffset_ == Vector2{0, 0}) return;
    const float len = glm::length(knobOffset_);
    // At speed 2000 and dt 0.02 the step is 40, so a knob at (60, 80), length 100, moves to 0.6 of
    // that, (36, 48). A step of the full length or more lands exactly on rest.
    const float step = returnSpeed > 0 ? returnSpeed * dt : len;
    PlaceKnob(step >= len ? Vector2{0, 0} : knobOffset_ * ((len - step) / len));
}

// Snaps the knob back without the spring, since a disabled control gets no more Idle calls to move
// it.
void Joystick::Reset() {
    value_ = {0, 0};
    PlaceKnob({0, 0});
}

// ---------------------------------------------------------------- touch pad

void TouchPad::Describe(engine::Describer<TouchPad>& d) {
    d.Field("axesToUse", &TouchPad::axesToUse)
        .Field("horizontalAxisName", &TouchPad::horizontalAxisName)
        .Field("verticalAxisName", &TouchPad::verticalAxisName)
        .Field("swipeName", &TouchPad::swipeName)
        .Field("xSensitivity", &TouchPad::xSensitivity)
        .Field("ySensitivity", &TouchPad::ySensitivity);
}

void TouchPad::Held(ControlsSystem& sys, Vector2 screen, bool justPressed, float) {
    Vector2 local{0, 0};
    if (!ToLocal(screen, local)) return;
    // The first frame of a press has no earlier point of its own; without this the view would jump
    // by the distance from where the last swipe ended.
    Vector2 delta = justPressed || !hasLast_ ? Vector2{0, 0} : local - last_;
    last_ = local;
    hasLast_ = true;
    if (axesToUse == AxisOption::OnlyHorizontal) delta.y = 0;
    if (axesToUse == AxisOption::OnlyVertical) delta.x = 0;
    // The swipe is reported after the axis filter but before sensitivity: 10 units across give a
    // swipe of 10 and, at 0.1, an axis of 1.
    sys.ReportSwipe(swipeName, delta);
    if (axesToUse != AxisOption::OnlyVertical) sys.ReportAxis(horizontalAxisName, delta.x * xSensitivity);
    if (axesToUse != AxisOption::OnlyHorizontal) sys.ReportAxis(verticalAxisName, delta.y * ySensitivity);
}

// ---------------------------------------------------------------- button

void ButtonHandler::Describe(engine::Describer<ButtonHandler>& d) { d.Field("Name", &ButtonHandler::Name); }

// Reports only that it is held; BeginFrame derives the down and up edges by comparing with the
// previous frame.
void ButtonHandler::Held(ControlsSystem& sys, Vector2, bool, float) { sys.ReportButton(Name); }

// ---------------------------------------------------------------- layout

void TouchLayout::Describe(engine::Describer<TouchLayout>& d) { d.Field("id", &TouchLayout::id); }

TouchLayout::~TouchLayout() {
    if (ControlsSystem* sys = ControlsSystem::current()) sys->UnregisterLaidOut(this);
}

// Registering also applies the current layout at once, so the element is placed as soon as it is
// enabled.
void TouchLayout::OnEnabled() {
    if (ControlsSystem* sys = ControlsSystem::current()) sys->RegisterLaidOut(this);
}

void TouchLayout::OnDisabled() {
    if (ControlsSystem* sys = ControlsSystem::current()) sys->UnregisterLaidOut(this);
}

void TouchLayout::ApplyLayout(const ControlLayout& l) {
    if (id.empty()) return;
    auto* rect = Get<UiRect>();
    if (!rect) {
        engine::Runtime::ErrorOnce("touch layout:" + Path(),
                                   fmt::format("{}: a laid-out element needs a UiRect", Path()));
        return;
    }
    // The scene's place is read once, before anything is changed. Every later call starts from it,
    // so repeated layouts replace each other instead of adding up.
    if (!scenePlace_.known) {
        scenePlace_.known = true;
        scenePlace_.position = rect->offset;
        scenePlace_.scale = transform()->localScale();
        if (auto* g = Get<engine::CanvasGroup>()) {
            group_ = g;
            scenePlace_.alpha = g->alpha;
        }
    }
    ControlLayout placed = l;
    placed.size = std::clamp(l.size, 0.25f, 4.f);
    // Only an element anchored at a point has a place of its own to move from.
    Vector2 offset = placed.offset;
    if (rect->anchorMin == rect->anchorMax) {
        // The element grows about its pivot, so its centre moves with the size.
        const Vector2 size = rect->size * Vector2{std::abs(scenePlace_.scale.x), std::abs(scenePlace_.scale.y)};
        // With pivot (0, 0), size 100 and layout size 2, the centre lies 100 units right of and
        // above the pivot.
        const Vector2 centre = rect->anchorMin * kReferenceScreen + scenePlace_.position +
                               (Vector2{0.5f, 0.5f} - rect->pivot) * size * placed.size;
        // KeepOnScreen multiplies by the layout's size itself, so it gets the unscaled size and
        // the clamped copy of the layout. On a 1280-wide reference, a centre at 1180 with width
        // 100 and offset 200 may reach 1230 at most, so the offset becomes 50.
        offset = KeepOnScreen(centre, size, placed);
    }
    // A stretched element arrives here with the layout's offset unchanged.
    rect->offset = scenePlace_.position + offset;
    transform()->SetLocalScale(scenePlace_.scale * placed.size);
    // A pulse on the element (a tutorial's) scales from its rest size: that is the player's now.
    if (auto* a = Get<engine::Animator>()) a->Rebind();
    const float opacity = std::clamp(l.opacity, 0.f, 1.f);
    if (!group_ && opacity >= 1) return;  // nothing to fade: no group needed
    if (!group_) group_ = sceneObject()->Add<engine::CanvasGroup>();
    // Opacity multiplies the scene's own alpha: 0.8 at opacity 0.5 gives 0.4. Once a group exists,
    // opacity 1 also comes through here, which restores the scene's alpha.
    if (engine::CanvasGroup* g = group_.get()) g->alpha = scenePlace_.alpha * opacity;
}

// ---------------------------------------------------------------- registration

void RegisterControlsTypes() {
    // PointerControl is left out because it is abstract and cannot be created by itself.
    engine::TypeRegistry::Add<Joystick>();
    engine::TypeRegistry::Add<TouchPad>();
    engine::TypeRegistry::Add<ButtonHandler>();
    engine::TypeRegistry::Add<TouchLayout>();
}

}  // namespace controls
