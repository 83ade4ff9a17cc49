#include "engine/ui/Focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

constexpr std::size_t kHistory = 16;
constexpr float kRowTolerance = 12;  // pixels: centres this close in height read as one row

bool Within(const SceneObject* go, const SceneObject* ancestor) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->sceneObject() == ancestor) return true;
    return false;
}

bool Eligible(const Button& b) {
    return b.activeAndEnabled() && b.navigation == NavigationMode::Automatic && b.IsInteractable();
}

/// Where on screen a pointer would press it, if a pointer at its centre reaches it.
bool Reachable(const SceneObject& go, const UiFrame& f, const EventSystem* events, Vector2& centre) {
    if (std::abs(glm::determinant(f.toScreen)) < 1e-12f || f.rect.width <= 0 || f.rect.height <= 0) return false;
    centre = Vector2(f.toScreen * glm::vec3(f.rect.center(), 1));
    if (centre.x < 0 || centre.y < 0 || centre.x >= float(Viewport::width) || centre.y >= float(Viewport::height))
        return false;
    if (!events) return true;
    UiHit hit = events->Raycast(centre);
    return hit.isValid() && Within(hit.sceneObject.get(), &go);
}

bool HasEntry(const std::vector<FocusNavigator::Entry>& now, const Button* b) {
    return b && std::any_of(now.begin(), now.end(), [&](const FocusNavigator::Entry& e) { return e.button == b; });
}

}  // namespace

FocusNavigator* FocusNavigator::current() {
    return Runtime::Exists() ? Runtime::Get().GetSubsystem<FocusNavigator>() : nullptr;
}

std::vector<FocusNavigator::Entry> FocusNavigator::Entries() const {
    const EventSystem* events = EventSystem::current();
    std::vector<Entry> all;
    for (Canvas* canvas : Canvas::ScreenCanvases())
        ui_detail::WalkCanvas(*canvas, [&](const ui_detail::UiNode& n) {
            if (!n.blocks) return;
            auto* b = n.go->Get<Button>();
            if (!b || !Eligible(*b)) return;
            Vector2 c;
            if (Reachable(*n.go, n.frame, events, c)) all.push_back({b, c});
        });
    // Reading order: rows from the top, each row left to right.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.centre.y > b.centre.y; });
    for (std::size_t row = 0; row < all.size();) {
        std::size_t end = row + 1;
        while (end < all.size() && all[row].centre.y - all[end].centre.y <= kRowTolerance) ++end;
        std::stable_sort(all.begin() + long(row), all.begin() + long(end),
                         [](const Entry& a, const Entry& b) { return a.centre.x < b.centre.x; });
        row = end;
    }
    return all;
}

std::vector<Button*> FocusNavigator::Focusable() const {
    std::vector<Button*> out;
    for (const Entry& e : Entries()) out.push_back(e.button);
    return out;
}

// Moves the old focus to the end of the history, removing its earlier place, so a button is listed
// at most once. Going from A to B and back to A leaves [A, B].
void FocusNavigator::Focus(Button* b) {
    Button* old = focus_.get();
    if (old == b) return;
    if (old) {
        std::erase_if(history_, [&](const Ref<Button>& r) { return !r || r.get() == old; });
        history_.emplace_back(old);
        if (history_.size() > kHistory) history_.erase(history_.begin());
    }
    focus_ = b;
}

Button* FocusNavigator::Resolve(const std::vector<Entry>& now) {
    for (const Entry& e : now)
        if (e.button == focus_.get()) {
            focusCentre_ = e.centre;
            return e.button;
        }
    Button* pick = nullptr;
    // A button switched off in place (a page arrow at the last page) hands on to its neighbour.
    if (Button* old = focus_.get(); old && old->activeAndEnabled() && !old->IsInteractable()) {
        float best = 0;
        for (const Entry& e : now)
            if (float d = glm::length(e.centre - focusCentre_); !pick || d < best) {
                pick = e.button;
                best = d;
            }
    }
    for (auto it = history_.rbegin(); it != history_.rend() && !pick; ++it)
        if (HasEntry(now, it->get())) pick = it->get();
    for (std::size_t i = 0; i < now.size() && !pick; ++i)
        if (now[i].button->defaultFocus) pick = now[i].button;
    if (!pick && !now.empty()) pick = now.front().button;
    if (pick) {
        Focus(pick);
        for (const Entry& e : now)
            if (e.button == pick) focusCentre_ = e.centre;
    }
    return pick;
}

void FocusNavigator::Move(Vector2 dir) {
    auto now = Entries();
    Button* cur = Resolve(now);
    if (!cur || dir == Vector2(0, 0)) return;
    dir = glm::normalize(dir);
    Vector2 from{0, 0};
    for (const Entry& e : now)
        if (e.button == cur) from = e.centre;
    Button* best = nullptr;
    float bestScore = 0;
    for (const Entry& e : now) {
        if (e.button == cur) continue;
        Vector2 d = e.centre - from;
        float along = glm::dot(d, dir);
        // At least one pixel of progress is needed, which also rules out a button at the same
        // centre.
        if (along < 1) continue;  // not in that direction
        // Straight ahead beats off to the side; beyond 45 degrees only when nothing is nearer.
        float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Moving right, a button at (100, 10) scores 100 + 2 * 10 = 120 and beats a nearer one at
        // (60, 50) with 160. One at (50, 60) is past 45 degrees, so the million puts it behind
        // both.
        float score = along + 2 * across + (across > along ? 1e6f : 0.f);
        if (!best || score < bestScore) {
            best = e.button;
            bestScore = score;
        }
    }
    if (best) Focus(best);
}

void FocusNavigator::Step(int by) {
    auto now = Entries();
    Button* cur = Resolve(now);
    if (!cur) return;
    const long n = long(now.size());
    // The search needs no end test because Resolve returned `cur` from this same list.
    long i = 0;
    while (now[std::size_t(i)].button != cur) ++i;
    // The remainder of a negative number is negative in C++, hence the added n: from 0 by -1 among
    // 5 gives (-1 + 5) % 5 = 4.
    Focus(now[std::size_t(((i + by) % n + n) % n)].button);
}

void FocusNavigator::Submit() {
    if (Button* b = Resolve(Entries())) b->Press();
}

void FocusNavigator::ShowOn(Button* b) {
    if (!b) return;
    Focus(b);
    shown_ = true;
}

Button* FocusNavigator::CancelTarget() const {
    for (const Entry& e : Entries())
        if (e.button->cancel) return e.button;
    return nullptr;
}

bool FocusNavigator::Cancel() {
    Button* b = CancelTarget();
    if (!b) return false;
    b->Press();
    return true;
}

Button* FocusNavigator::focused() {
    if (!shown_) return nullptr;
    return Resolve(Entries());
}

void FocusNavigator::BeginFrame() {
    if (readInput) ReadInput();
}

void FocusNavigator::ReadInput() {
    // A pointer press hands the screen back to the pointer.
    if (Controls::MousePressed(0) || Controls::MousePressed(1)) {
        shown_ = false;
        seen_ = nullptr;
        heldDir_ = {0, 0};
        return;
    }
    // The pad's back button answers the dialog; what it pressed must not act again under it.
    if (Controls::HasAxis("Cancel")) {
        bool back = false;
        for (GamepadButton b : Controls::Binding("Cancel", true).second) back = back || Controls::PadPressed(b);
        if (back && Cancel()) {
            Controls::IgnoreHeld();
            heldDir_ = {0, 0};
            return;
        }
    }
    auto key = [](KeyCode k) { return Controls::KeyHeld(k); };
    auto pad = [](GamepadButton b) { return Controls::PadHeld(b); };
    const float lx = Controls::PadAxis(GamepadAxis::LeftX), ly = Controls::PadAxis(GamepadAxis::LeftY);
    Vector2 dir{0, 0};
    if (key(KeyCode::UpArrow) || pad(GamepadButton::DPadUp) || ly > 0.5f) dir = {0, 1};
    else if (key(KeyCode::DownArrow) || pad(GamepadButton::DPadDown) || ly < -0.5f) dir = {0, -1};
    else if (key(KeyCode::LeftArrow) || pad(GamepadButton::DPadLeft) || lx < -0.5f) dir = {-1, 0};
    else if (key(KeyCode::RightArrow) || pad(GamepadButton::DPadRight) || lx > 0.5f) dir = {1, 0};

    const float t = Clock::realTime();
    bool move = false;
    if (dir != heldDir_) {
        heldDir_ = dir;
        move = dir != Vector2(0, 0);
        nextRepeat_ = t + repeatDelay;
    } else if (dir != Vector2(0, 0) && t >= nextRepeat_) {
        move = true;
        nextRepeat_ = t + repeatInterval;
    }
    const bool tab = Controls::KeyPressed(KeyCode::Tab);
    // Return and the pad's A are the keys of a screen's main action: they press what has the
    // focus (a screen's or dialog's defaultFocus at first) at once. Space and the other Submit
    // buttons (the pad's Start, which also pauses) press only a focus the player has seen.
    const bool confirm = Controls::KeyPressed(KeyCode::Return) || Controls::PadPressed(GamepadButton::A);
    const bool submit = confirm || Controls::KeyPressed(KeyCode::Space) ||
                        (Controls::HasAxis("Submit") && Controls::ButtonPressed("Submit"));
    if (!move && !tab && !submit) return;

    const auto now = Entries();
    if (now.empty()) {
        // Nothing to focus (play, a cut scene): a direction held for walking must not repeat into
        // the dialog that opens later and carry the focus off its main action.
        nextRepeat_ = std::numeric_limits<float>::infinity();
        return;
    }
    // A key acts on the focus the player could see; the first one only shows it.
    Button* cur = Resolve(now);
    const bool visible = shown_ && cur && cur == seen_.get();
    shown_ = true;
    if (visible) {
        if (move) Move(dir);
        if (tab) Step(key(KeyCode::LeftShift) || key(KeyCode::RightShift) ? -1 : 1);
    }
    if (submit && (visible || confirm)) Submit();
    seen_ = focus_;
}

void FocusNavigator::Render() {
    if (shown_) seen_ = Resolve(Entries());
}

void FocusNavigator::SceneUnloading(Scene&) {
    // The buttons go with the scene; whether keys lead carries over to the next one.
    focus_ = seen_ = nullptr;
    history_.clear();
    // A direction still held then counts as newly pressed and waits the full repeatDelay before
    // repeating.
    heldDir_ = {0, 0};
}

void FocusNavigator::AppendHighlight(const Canvas& canvas, DrawList& list) {
    Button* b = shown_ ? seen_.get() : nullptr;
    if (!b || !b->activeAndEnabled()) return;
    UiFrame f;
    if (!ComputeFrame(*b->sceneObject(), f) || f.canvas != &canvas) return;
    // The button's bounds on screen, in the draw list's top-left pixels, and a ring around them.
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    const Rect& r = f.rect;
    for (Vector2 p : {Vector2(r.xMin(), r.yMin()), Vector2(r.xMin(), r.yMax()), Vector2(r.xMax(), r.yMin()),
                      Vector2(r.xMax(), r.yMax())}) {
        Vector2 s = Vector2(f.toScreen * glm::vec3(p, 1));
        s.y = float(list.screenHeight) - s.y;
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    const float w = std::max(2.f, std::round(4 * canvas.scaleFactor()));
    lo -= Vector2(w, w);
    hi += Vector2(w, w);
    auto bar = [&](Vector2 from, Vector2 to) {
        DrawQuad q;
        q.min = from;
        q.max = to;
        q.color = ringColor;
        list.AddQuad(q);
    };
    bar(lo, {hi.x, lo.y + w});
    bar({lo.x, hi.y - w}, hi);
    bar({lo.x, lo.y + w}, {lo.x + w, hi.y - w});
    bar({hi.x - w, lo.y + w}, {hi.x, hi.y - w});
}

}  // namespace engine
