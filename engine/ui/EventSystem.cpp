/*
 * Turns touches, mouse moves and scripted gestures into calls on the handler interfaces of UI
 * objects. The feeds append actions to queue_, and BeginFrame passes those that are due to Handle,
 * which updates the state kept per pointer id in pointers_. Each press or move casts a ray for the
 * topmost target, updates the hover and looks up the hierarchy for an object with a fitting
 * handler. A press fixes the objects that later moves and the release act on, so one pointer's
 * actions must stay in order.
 */
#include "engine/ui/EventSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

constexpr int kDragFrames = 5;  // a script drag's moves are spread over this many frames
constexpr float kDoubleClickTime = 0.3f;

// An object counts as its own descendant; a null `go` gives false.
bool SelfOrDescendant(const SceneObject* go, const SceneObject* ancestor) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->sceneObject() == ancestor) return true;
    return false;
}

/// The nearest object from `go` up whose active components implement I.
template <typename I>
SceneObject* FindHandler(SceneObject* go) {
    // Starts at the object itself, so a hit on a label inside a button finds the button when the
    // label has no handler of its own.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (auto& c : t->sceneObject()->components())
            if (c->activeAndEnabled() && dynamic_cast<I*>(c.get())) return t->sceneObject();
    return nullptr;
}

/// Calls `method` on every active component of `go` that implements I; a handler's error is
/// logged with its path and the rest still run.
template <typename I>
bool Execute(SceneObject* go, PointerEvent& data, void (I::*method)(PointerEvent&), const char* hook) {
    if (!go) return false;
    // Collected as Refs before the first call, because a handler may destroy components or change
    // the list being walked.
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components())
        if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
    bool any = false;
    for (const Ref<Component>& r : targets) {
        Component* c = r.get();
        // Checked again for each target: an earlier handler in this loop may have destroyed or
        // disabled it.
        if (!c || !c->activeAndEnabled()) continue;
        I* h = dynamic_cast<I*>(c);
        // Set before the call, so the result tells that a handler was run, even if it threw.
        any = true;
        if (Runtime::Exists()) {
            Runtime::Get().Guard(c, hook, [&] { (h->*method)(data); });
        } else {
            try {
                (h->*method)(data);
            } catch (const std::exception& e) {
                Log::Error("{} {}: {}", c->Path(), hook, e.what());
            }
        }
    }
    return any;
}

std::string Where(Vector2 p) { return fmt::format("({}, {})", std::lround(p.x), std::lround(p.y)); }

}  // namespace

EventSystem* EventSystem::current() { return Runtime::Exists() ? Runtime::Get().GetSubsystem<EventSystem>() : nullptr; }

// ---- ray casts ----

std::vector<UiHit> EventSystem::RaycastAll(Vector2 pos) const {
    std::vector<UiHit> hits;
    // The UI system keeps where its last layout put every target, valid while nothing changed.
    if (UiSystem* ui = UiSystem::current()) {
        const std::vector<UiRayTarget>& targets = ui->RayTargets();
        // Read from the back, so the topmost target comes first, the same order the walk below
        // gets by reversing its hits.
        for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
            if (!it->Contains(pos)) continue;
            UiHit r;
            r.sceneObject = it->go;
            r.graphic = it->graphic;
            r.screenPosition = pos;
            r.sortingOrder = it->sortingOrder;
            hits.push_back(r);
        }
        return hits;
    }
    // Without a UI system the canvases are walked afresh, back to front, with the same result
    // type.
    for (Canvas* canvas : Canvas::ScreenCanvases()) {
        int order = canvas->sortingOrder;
        ui_detail::WalkCanvas(*canvas, [&](const ui_detail::UiNode& n) {
            if (!n.blocks) return;
            for (auto& c : n.go->components()) {
                auto* g = ui_detail::As<Graphic>(c.get());
                if (!g || !g->raycastTarget || !g->activeAndEnabled()) continue;
                // The frame belongs to the object, so a second graphic on it would fail the same
                // test. The break further down likewise keeps it to one hit per object.
                if (!ui_detail::FrameContains(n.frame, pos)) break;
                UiHit r;
                r.sceneObject = n.go;
                r.graphic = g;
                r.screenPosition = pos;
                r.sortingOrder = order;
                hits.push_back(r);
                break;
            }
        });
    }
    std::reverse(hits.begin(), hits.end());
    return hits;
}

UiHit EventSystem::Raycast(Vector2 pos) const {
    auto all = RaycastAll(pos);
    return all.empty() ? UiHit{} : all.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return false;
    // An entry can outlive its release with currentHit still set, so a lifted finger must not
    // count. The mouse hovers without being pressed and is exempt.
    if (pointerId != kMousePointer && !it->second.down) return false;
    return it->second.data.currentHit.isValid();
}

const PointerEvent* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // Points into pointers_: BeginFrame erases a script pointer's entry after its release, so the
    // result should not be kept across frames.
    return it == pointers_.end() ? nullptr : &it->second.data;
}

// ---- feeds ----

void EventSystem::PointerDown(int id, Vector2 pos) { queue_.push_back({Action::Down, id, pos}); }
void EventSystem::PointerMove(int id, Vector2 pos) { queue_.push_back({Action::Move, id, pos}); }
void EventSystem::PointerUp(int id, Vector2 pos) { queue_.push_back({Action::Up, id, pos}); }

UiResult EventSystem::ScriptTarget(std::string_view path, Vector2& centre) const {
    // Drops everything from the first '#': "Menu/Play#2" looks up "Menu/Play". Without a '#', find
    // gives npos and the whole path is kept.
    std::string p(path.substr(0, path.find('#')));
    if (Runtime::Exists() && Runtime::Get().interrupted())
        return UiResult::Fail(p + " cannot be reached: a full-screen view (an ad) covers the game");
    SceneObject* go = SceneObject::FindByPath(p);
    if (!go) return UiResult::Fail("no object at " + p);
    if (!go->active()) return UiResult::Fail(p + " is not active");
    UiFrame f;
    if (!ComputeFrame(*go, f)) return UiResult::Fail(p + " is not on a canvas");
    if (std::abs(glm::determinant(f.toScreen)) < 1e-12f || f.rect.width <= 0 || f.rect.height <= 0)
        return UiResult::Fail(p + " has no area on the screen");
    // Written before the remaining checks, so `centre` is meaningful to the caller only when the
    // result is a success.
    centre = Vector2(f.toScreen * glm::vec3(f.rect.center(), 1));
    // The far edges are outside: on a 1280 wide screen x = 1279.5 passes and 1280 fails.
    if (centre.x < 0 || centre.y < 0 || centre.x >= float(Viewport::width) || centre.y >= float(Viewport::height))
        return UiResult::Fail(p + " is off the screen at " + Where(centre));
    UiHit hit = Raycast(centre);
    if (!hit.isValid()) return UiResult::Fail("nothing takes the pointer at the centre of " + p + " " + Where(centre));
    // A hit on a child, such as a button's label, counts as reaching the button. A hit on its
    // parent or on a sibling means that something else would take the pointer.
    if (!SelfOrDescendant(hit.sceneObject.get(), go))
        return UiResult::Fail(p + " is covered by " + hit.sceneObject->Path() + " at " + Where(centre));
    return {};
}

UiResult EventSystem::ScriptClick(std::string_view path) {
    Vector2 c;
    UiResult r = ScriptTarget(path, c);
    if (!r) return r;
    int id = nextScriptPointer_++;
    // Both are due in the same frame and at the same point, so the release follows the press with
    // no move between them. Handle casts its own ray, so the press goes to whatever is there by
    // then.
    queue_.push_back({Action::Down, id, c, 0, true});
    queue_.push_back({Action::Up, id, c, 0, true});
    return r;
}

UiResult EventSystem::ScriptDown(std::string_view path) {
    if (held_.count(path)) return UiResult::Fail(std::string(path) + " is already pressed");
    Vector2 c;
    UiResult r = ScriptTarget(path, c);
    if (!r) return r;
    int id = nextScriptPointer_++;
    // Stored under the path text as given, so ScriptUp must pass the same text, '#' part included.
    // A failed target check returns before this and leaves the path free for another try.
    held_.emplace(std::string(path), id);
    queue_.push_back({Action::Down, id, c, 0, true});
    return r;
}

UiResult EventSystem::ScriptUp(std::string_view path) {
    auto it = held_.find(path);
    if (it == held_.end()) return UiResult::Fail("nothing is pressed on " + std::string(path));
    // The position is left empty because inPlace makes Handle use the pointer's last one; the
    // release then involves no move and no new ray.
    Action up{Action::Up, it->second, {}, 0, true};
    up.inPlace = true;
    queue_.push_back(up);
    // Forgotten as soon as the release is queued, so the same path can be pressed again at once,
    // under a new pointer id.
    held_.erase(it);
    return {};
}

UiResult EventSystem::ScriptDrag(std::string_view path, float dx, float dy) {
    Vector2 c;
    UiResult r = ScriptTarget(path, c);
    if (!r) return r;
    int id = nextScriptPointer_++;
    Vector2 d(dx, dy);
    queue_.push_back({Action::Down, id, c, 0, true});
    // With dx = 100 the moves stand at 20, 40, 60, 80 and 100 from the centre, due one to five
    // frames after the press. The release has the delay of the last move and is queued behind it,
    // so it comes in the same frame, at the same place.
    for (int k = 1; k <= kDragFrames; ++k)
        queue_.push_back({Action::Move, id, c + d * (float(k) / kDragFrames), k, true});
    queue_.push_back({Action::Up, id, c + d, kDragFrames, true});
    return r;
}

// ---- the frame step ----

void EventSystem::BeginFrame() {
    if (Runtime::Exists() && Runtime::Get().interrupted()) {
        // Another view covers the game: a press it held is let go off the screen, so it clicks
        // nothing, and nothing reaches it until the game is back.
        queue_.clear();
        for (auto& [id, p] : pointers_)
            if (p.down) Handle({Action::Up, id, {-1, -1}});
        // Forgetting the touches makes ReadInput take a finger still down afterwards as a new
        // press.
        inputTouches_.clear();
        inputMouseDown_ = false;
        return;
    }
    // With readInput off, the queued feeds and script gestures are still handled.
    if (readInput) ReadInput();
    // Actions due this frame run in the order queued; the others wait a frame less.
    std::deque<Action> later;
    while (!queue_.empty()) {
        Action a = queue_.front();
        queue_.pop_front();
        if (a.delayFrames > 0) {
            // Counted down once per frame: a move queued with delay 1 is put back now with 0 and
            // handled by the next BeginFrame. Putting back in the order met keeps each gesture in
            // sequence.
            --a.delayFrames;
            later.push_back(a);
            continue;
        }
        Handle(a);
        // Script pointers live for one gesture.
        if (a.kind == Action::Up && a.pointerId >= kFirstScriptPointer)
            if (auto it = pointers_.find(a.pointerId); it != pointers_.end() && !it->second.down) pointers_.erase(it);
    }
    // Handlers may have queued more (a click that starts a script step): keep them after.
    for (auto& a : queue_) later.push_back(a);
    queue_ = std::move(later);
}

void EventSystem::ReadInput() {
    std::vector<int> seen;
    for (int i = 0, n = Controls::touchCount(); i < n; ++i) {
        Touch t = Controls::TouchAt(i);
        bool known = std::find(inputTouches_.begin(), inputTouches_.end(), t.fingerId) != inputTouches_.end();
        switch (t.phase) {
            case TouchPhase::Began:
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // The phase need not be Began: an unknown finger that is moving or resting is also
                // a press, as after an interruption has cleared inputTouches_.
                if (!known) {
                    PointerDown(t.fingerId, t.position);
                    inputTouches_.push_back(t.fingerId);
                } else if (t.phase == TouchPhase::Moved) {
                    PointerMove(t.fingerId, t.position);
                }
                seen.push_back(t.fingerId);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (!known && t.phase == TouchPhase::Ended)
                    PointerDown(t.fingerId, t.position);  // a tap within a frame
                // A cancelled touch that was known is released like an ended one; an unknown one
                // is dropped, since no press was made for it.
                if (known || t.phase == TouchPhase::Ended) PointerUp(t.fingerId, t.position);
                break;
        }
    }
    // A touch that vanished without an end is released where it was last seen.
    for (int id : inputTouches_)
        if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
            bool ended = false;
            // A finger that ended above is also missing from `seen`, but its release is already
            // queued; this look keeps it from being released twice.
            for (const Action& a : queue_) ended = ended || (a.pointerId == id && a.kind == Action::Up);
            if (!ended) {
                Action up{Action::Up, id, {}};
                up.inPlace = true;
                queue_.push_back(up);
            }
        }
    // Holds just the fingers still down, which are the known ones in the next call.
    inputTouches_ = std::move(seen);
    // The mouse hovers (highlights buttons) while no touch is down; presses come as touch 0.
    if (inputTouches_.empty() && Cursor::lock() != PointerLock::Locked) {
        Vector3 m = Controls::mousePoint();
        Vector2 pos(m.x, m.y);
        // While inputMousePos_ is (-1, -1) the reading is stored without a move, so taking up the
        // mouse is not reported as a jump.
        if (pos != inputMousePos_ && inputMousePos_ != Vector2(-1, -1)) PointerMove(kMousePointer, pos);
        inputMousePos_ = pos;
    }
}

void EventSystem::SceneUnloading(Scene&) {
    // Pressed objects go with the scene; pointers start afresh in the next one.
    for (auto& [id, p] : pointers_) {
        // No release, drag end or hover end is sent. The entry stays with `down` false, so when a
        // finger held across the change lifts, Handle treats it as a plain move and clicks nothing
        // in the new scene.
        p.down = false;
        p.data = PointerEvent{};
        p.data.pointerId = id;
    }
}

void EventSystem::Handle(const Action& a) {
    // The first action of an id creates its entry here.
    Pointer& p = pointers_[a.pointerId];
    PointerEvent& d = p.data;
    d.pointerId = a.pointerId;
    Vector2 pos = a.inPlace ? d.position : a.pos;

    if (a.kind == Action::Move) {
        HandleMove(p, pos);
        return;
    }
    if (a.kind == Action::Down) {
        if (p.down) {  // pressed again without a release: release first
            // The copy carries the new press's position, so the old press ends there, with its
            // move, release and possible click, before the new one starts.
            Action up = a;
            up.kind = Action::Up;
            Handle(up);
        }
        d.delta = {0, 0};
        d.position = d.pressPosition = pos;
        d.used = false;
        UiHit hit = Raycast(pos);
        d.currentHit = d.pressHit = hit;
        // Hover is brought up to date before OnPress, so an object has been entered by the time it
        // is pressed.
        UpdateHover(p, hit.sceneObject.get());
        d.eligibleForClick = true;
        d.dragging = false;
        // A script's drag starts with its first move, however short: 10 pixels in five steps are
        // just 2 each, which a threshold could swallow.
        d.useDragThreshold = !a.script;
        SceneObject* go = hit.sceneObject.get();
        // An object that takes OnPress is preferred. If there is none up the hierarchy, the
        // nearest click handler is remembered instead, so that the release can compare against it.
        SceneObject* pressed = FindHandler<PressTarget>(go);
        if (pressed) Execute<PressTarget>(pressed, d, &PressTarget::OnPress, "OnPress");
        else pressed = FindHandler<ClickTarget>(go);
        float now = Runtime::Exists() ? Clock::realTime() : 0.f;
        d.clickCount =
            pressed && pressed == d.pointerPress.get() && now - d.clickTime < kDoubleClickTime ? d.clickCount + 1 : 1;
        d.clickTime = now;
        d.pointerPress = pressed;
        d.rawPointerPress = go;
        // Looked up apart from the press, so the two can differ: a button inside a draggable list
        // takes the press while the list takes the drag.
        d.pointerDrag = FindHandler<DragTarget>(go);
        p.down = true;
        return;
    }

    // Up
    if (!p.down) {
        HandleMove(p, pos);
        return;
    }
    // A release somewhere new counts as a move first, so the hit, the hover and the drag are up to
    // date before the click is decided.
    if (pos != d.position) HandleMove(p, pos);
    SceneObject* over = d.currentHit.sceneObject.get();
    SceneObject* press = d.pointerPress.get();
    Execute<ReleaseTarget>(press, d, &ReleaseTarget::OnRelease, "OnRelease");
    // The pointer may have moved in between, as long as the nearest click handler above what it is
    // over now is the object pressed. If the press went to an object that takes OnPress but no
    // click, its parent is not clicked in its place.
    if (press && d.eligibleForClick && press == FindHandler<ClickTarget>(over))
        Execute<ClickTarget>(press, d, &ClickTarget::OnClick, "OnClick");
    // Comes after release and click, and `dragging` is still true while it runs, so those handlers
    // can tell that a drag took place.
    if (d.dragging) Execute<DragEndTarget>(d.pointerDrag.get(), d, &DragEndTarget::OnDragEnd, "OnDragEnd");
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress = d.rawPointerPress = d.pointerDrag = nullptr;
    p.down = false;
    // The mouse stays over its object after a release, so its hover is kept.
    if (a.pointerId != kMousePointer) {
        // A lifted finger no longer hovers anything.
        UpdateHover(p, nullptr);
    }
}

void EventSystem::HandleMove(Pointer& p, Vector2 pos) {
    PointerEvent& d = p.data;
    d.delta = pos - d.position;
    d.position = pos;
    UiHit hit = Raycast(pos);
    d.currentHit = hit;
    UpdateHover(p, hit.sceneObject.get());
    SceneObject* drag = d.pointerDrag.get();
    // A pointer that is up, or pressed where nothing takes a drag, is done once the hover is
    // updated.
    if (!p.down || !drag) return;
    bool began = false;
    if (!d.dragging) {
        // Measured from the press point, not from the last event, so slow movement adds up. The
        // first delta a drag handler sees is still just the last step; the full way is position
        // minus pressPosition.
        if (d.useDragThreshold && glm::length(pos - d.pressPosition) < pixelDragThreshold) return;
        // `dragging` is still false inside OnDragBegin.
        Execute<DragBeginTarget>(drag, d, &DragBeginTarget::OnDragBegin, "OnDragBegin");
        d.dragging = true;
        began = true;
    }
    // Dragging something other than what was pressed releases the press, without a click.
    if (SceneObject* press = d.pointerPress.get(); press != drag) {
        // Later moves of the drag come here with a null press, on which Execute does nothing. An
        // object that takes both press and drag skips this block, so it stays eligible for a click
        // when the drag ends over it.
        Execute<ReleaseTarget>(press, d, &ReleaseTarget::OnRelease, "OnRelease");
        d.eligibleForClick = false;
        d.pointerPress = d.rawPointerPress = nullptr;
    }
    // The move that begins a drag also sends OnDrag, even with no delta; after that a move without
    // change sends nothing. The target is read again because OnDragBegin may have destroyed it.
    if (began || d.delta != Vector2(0, 0)) Execute<DragTarget>(d.pointerDrag.get(), d, &DragTarget::OnDrag, "OnDrag");
}

void EventSystem::UpdateHover(Pointer& p, SceneObject* over) {
    PointerEvent& d = p.data;
    SceneObject* old = d.pointerEnter.get();
    if (old == over) return;
    // Objects above both the old and the new one stay entered.
    SceneObject* common = nullptr;
    if (old && over)
        for (Transform* t = over->transform(); t && !common; t = t->parent())
            if (SelfOrDescendant(old, t->sceneObject())) common = t->sceneObject();
    // Both lists run from the innermost object upwards and stop below `common`. From button A to
    // button B in one panel, A is left and B entered while the panel hears nothing; with no common
    // ancestor they run to the top. They are complete before the first call, since handlers may
    // move or destroy objects.
    std::vector<Ref<SceneObject>> exits, enters;
    for (Transform* t = old ? old->transform() : nullptr; t && t->sceneObject() != common; t = t->parent())
        exits.emplace_back(t->sceneObject());
    for (Transform* t = over ? over->transform() : nullptr; t && t->sceneObject() != common; t = t->parent())
        enters.emplace_back(t->sceneObject());
    // Set before the handlers run, so both the hover end and the hover begin calls see the new
    // object in pointerEnter.
    d.pointerEnter = over;
    for (auto& g : exits) Execute<HoverEndTarget>(g.get(), d, &HoverEndTarget::OnHoverEnd, "OnHoverEnd");
    for (auto& g : enters) Execute<HoverBeginTarget>(g.get(), d, &HoverBeginTarget::OnHoverBegin, "OnHoverBegin");
}

}  // namespace engine
