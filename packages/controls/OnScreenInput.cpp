#include "packages/controls/OnScreenInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/input/Controls.h"
#include "engine/ui/EventSystem.h"

namespace controls {

using engine::Controls;
using engine::Vector2;

namespace {
/// Of two values the one farther from zero (the first on a tie).
float farther(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }
}  // namespace

// ---------------------------------------------------------------- service

ControlsSystem* ControlsSystem::current() {
    return engine::Runtime::Exists() ? engine::Runtime::Get().GetSubsystem<ControlsSystem>() : nullptr;
}

void ControlsSystem::Register(VirtualControl* c) {
    if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) controls_.push_back(c);
}

void ControlsSystem::Unregister(VirtualControl* c) { std::erase(controls_, c); }

void ControlsSystem::ReportAxis(const std::string& name, float value) {
    known_.insert(name);
    auto [it, fresh] = axes_.emplace(name, value);
    if (!fresh) it->second = farther(it->second, value);
}

void ControlsSystem::ReportButton(const std::string& name) {
    known_.insert(name);
    buttons_[name].reported = true;
}

void ControlsSystem::ReportSwipe(const std::string& name, Vector2 delta) {
    known_.insert(name);
    swipes_[name] += delta;
}

void ControlsSystem::SetAxis(const std::string& name, float value) {
    known_.insert(name);
    codeAxes_[name] = value;
}

void ControlsSystem::SetButtonDown(const std::string& name) {
    known_.insert(name);
    ButtonState& b = buttons_[name];
    if (!b.codeHeld) b.codePressed = true;
    b.codeHeld = true;
}

void ControlsSystem::SetButtonUp(const std::string& name) {
    known_.insert(name);
    buttons_[name].codeHeld = false;
}

void ControlsSystem::BeginFrame() {
    axes_.clear();
    swipes_.clear();
    for (auto& [_, b] : buttons_) b.reported = false;
    pointerZeroOnControl_ = false;

    engine::EventSystem* events = engine::EventSystem::current();
    const float dt = engine::Clock::realFrameTime();
    // A copy: a control's poll may switch another one off.
    const std::vector<VirtualControl*> polled = controls_;
    bool sharedPress = false;
    for (VirtualControl* c : polled) {
        if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
        c->Poll(*this, events, dt);
        if (c->ownerPointer() == 0) (c->claimsMouse() ? pointerZeroOnControl_ : sharedPress) = true;
    }
    // The mouse comes to the UI as pointer 0; pressed on any element but a look pad, it is not
    // also the mouse button of "Fire1" (clicking pause must not shoot).
    if (const engine::PointerEvent* p0 = events ? events->pointer(0) : nullptr; p0 && p0->rawPointerPress)
        pointerZeroOnControl_ = pointerZeroOnControl_ || !sharedPress;

    for (auto& [_, b] : buttons_) {
        // A press released again before this frame still counts as held for one frame.
        bool now = b.reported || b.codeHeld || b.codePressed;
        b.down = now && !b.held;
        b.up = !now && b.held;
        b.held = now;
        b.codePressed = false;
    }
}

void ControlsSystem::SceneUnloading(engine::Scene&) {
    // Controls go with their scene; what code held is let go, so nothing stays pressed.
    codeAxes_.clear();
    for (auto& [_, b] : buttons_) b.codeHeld = b.codePressed = false;
}

float ControlsSystem::axis(std::string_view name) const {
    float v = 0;
    if (auto it = axes_.find(name); it != axes_.end()) v = it->second;
    if (auto it = codeAxes_.find(name); it != codeAxes_.end()) v = farther(v, it->second);
    return v;
}

bool ControlsSystem::button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}
bool ControlsSystem::buttonDown(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}
bool ControlsSystem::buttonUp(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}
Vector2 ControlsSystem::swipe(std::string_view name) const {
    auto it = swipes_.find(name);
    return it != swipes_.end() ? it->second : Vector2{0, 0};
}
bool ControlsSystem::knows(std::string_view name) const { return known_.count(name) > 0; }

void ControlsSystem::SetLayout(const std::string& id, const ControlLayout& layout) {
    ControlLayout& l = layouts_[id];
    if (l == layout) return;
    l = layout;
    ++layoutGeneration_;
    // A copy: applying may enable or disable elements.
    const std::vector<LaidOut*> elements = laidOut_;
    for (LaidOut* e : elements)
        if (std::find(laidOut_.begin(), laidOut_.end(), e) != laidOut_.end() && e->layoutId() == id)
            e->ApplyLayout(layout);
}

void ControlsSystem::RegisterLaidOut(LaidOut* element) {
    if (std::find(laidOut_.begin(), laidOut_.end(), element) == laidOut_.end()) laidOut_.push_back(element);
    element->ApplyLayout(layout(element->layoutId()));
}

void ControlsSystem::UnregisterLaidOut(LaidOut* element) { std::erase(laidOut_, element); }

engine::Vector2 KeepOnScreen(engine::Vector2 centre, engine::Vector2 size, const ControlLayout& layout) {
    Vector2 offset = layout.offset;
    const Vector2 half = size * (std::max(layout.size, 0.f) * 0.5f);
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = half[axis], hi = kReferenceScreen[axis] - half[axis];
        const float at = lo > hi ? kReferenceScreen[axis] * 0.5f : std::clamp(centre[axis] + offset[axis], lo, hi);
        offset[axis] = at - centre[axis];
    }
    return offset;
}

ControlLayout ControlsSystem::layout(std::string_view id) const {
    auto it = layouts_.find(id);
    return it == layouts_.end() ? ControlLayout{} : it->second;
}

// ---------------------------------------------------------------- facility

namespace {

/// Whether the engine's input of that name is read too: not while the first pointer holds an
/// on-screen control (dragging the joystick with the mouse must not fire or turn the camera),
/// and not for a name only the controls know (the engine would log it as undefined).
bool readEngine(const ControlsSystem* sys, std::string_view name) {
    if (!sys) return true;
    if (sys->pointerZeroOnControl()) return false;
    return Controls::HasAxis(name) || !sys->knows(name);
}

template <typename OnScreen, typename Engine>
float axisOf(std::string_view name, OnScreen onScreen, Engine fromEngine) {
    const ControlsSystem* sys = ControlsSystem::current();
    // The player's look tuning applies to a look pad as it does to the mouse and the stick.
    float v = sys ? onScreen(*sys) * Controls::LookFactor(name) : 0.f;
    if (readEngine(sys, name)) v = farther(v, fromEngine());
    return v;
}

template <typename OnScreen, typename Engine>
bool buttonOf(std::string_view name, OnScreen onScreen, Engine fromEngine) {
    const ControlsSystem* sys = ControlsSystem::current();
    if (sys && onScreen(*sys)) return true;
    return readEngine(sys, name) && fromEngine();
}

}  // namespace

float OnScreenInput::Axis(std::string_view name) {
    return axisOf(
        name, [&](const ControlsSystem& s) { return s.axis(name); }, [&] { return Controls::Axis(name); });
}
float OnScreenInput::RawAxis(std::string_view name) {
    return axisOf(
        name, [&](const ControlsSystem& s) { return s.axis(name); }, [&] { return Controls::RawAxis(name); });
}
bool OnScreenInput::ButtonHeld(std::string_view name) {
    return buttonOf(
        name, [&](const ControlsSystem& s) { return s.button(name); }, [&] { return Controls::ButtonHeld(name); });
}
bool OnScreenInput::ButtonPressed(std::string_view name) {
    // A press that the other source already holds is no new press.
    const ControlsSystem* sys = ControlsSystem::current();
    bool screenDown = sys && sys->buttonDown(name);
    bool screenHeldBefore = sys && sys->button(name) && !sys->buttonDown(name);
    bool engine = readEngine(sys, name);
    bool engineDown = engine && Controls::ButtonPressed(name);
    bool engineHeldBefore = engine && Controls::ButtonHeld(name) && !Controls::ButtonPressed(name);
    return (screenDown && !engineHeldBefore) || (engineDown && !screenHeldBefore);
}
bool OnScreenInput::ButtonReleased(std::string_view name) {
    // Up when the last of the two sources lets go.
    const ControlsSystem* sys = ControlsSystem::current();
    bool engine = readEngine(sys, name);
    bool held = ButtonHeld(name);
    bool screenUp = sys && sys->buttonUp(name);
    bool engineUp = engine && Controls::ButtonReleased(name);
    return !held && (screenUp || engineUp);
}
Vector2 OnScreenInput::GetSwipeDelta(std::string_view name) {
    const ControlsSystem* sys = ControlsSystem::current();
    return sys ? sys->swipe(name) : Vector2{0, 0};
}

void OnScreenInput::SetAxis(const std::string& name, float value) {
    if (ControlsSystem* sys = ControlsSystem::current()) sys->SetAxis(name, value);
}
void OnScreenInput::SetButtonDown(const std::string& name) {
    if (ControlsSystem* sys = ControlsSystem::current()) sys->SetButtonDown(name);
}
void OnScreenInput::SetButtonUp(const std::string& name) {
    if (ControlsSystem* sys = ControlsSystem::current()) sys->SetButtonUp(name);
}

}  // namespace controls
