/*
 * Implements the frame loop and the lifecycle it drives: objects, components, routines, deferred
 * calls and scene loads. Hooks can change almost everything while it is being walked, so the code
 * marks entries dead, leaves null holes or queues ids, and tidies up at fixed points in the frame.
 * Update, tag and enabled lists hold raw pointers whose positions are stored back in the component
 * or object, so a list and its slot field must change together. Component hooks run through Guard,
 * which keeps their exceptions out of the loop. Scenes are built beside the active one and replace
 * it once complete.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/App.h"
#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/core/Viewport.h"

namespace engine {

namespace {
// Set at the start of a run and cleared at the very end of the destructor, so Get() still works
// while components and subsystems are being torn down.
Runtime* g_runtime = nullptr;
// Slack in seconds for comparing summed times with due times: a wait until 0.5 is met when the
// clock reads 0.49999999999.
constexpr double kEpsilon = 1e-9;
}  // namespace

namespace detail {
// Slots are numbered for the whole process, not per run. A later run may therefore have null gaps
// in states_, which State() fills on demand.
std::size_t NextStateSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}
}  // namespace detail

namespace {
// A function-local static is built on first use, so static initialisers in other source files can
// register resets whatever order they run in.
std::vector<void (*)()>& RunDefaults() {
    static std::vector<void (*)()> list;
    return list;
}

/// The engine's settable statics start every run at their defaults, whatever the last run in
/// this process left (tests run many).
void ResetRunDefaults(const RuntimeConfig& config) {
    // Registered resets go first, so where one touches a value set below, the value below wins.
    for (auto reset : RunDefaults()) reset();
    Clock::scale = 1.f;
    Clock::stepTime = 0.02f;
    Clock::maxFrameTime = 1.f / 3.f;
    App::ResetQuit();
    App::SetHeadless(config.headless);
    App::SetNetwork(NetworkState::Lan);
    App::frameRateTarget = -1;
    Viewport::width = 1280;
    Viewport::height = 720;
    Viewport::fullScreen = false;
    DebugDraw::enabled = false;
    DebugDraw::lines().clear();
}
}  // namespace

Runtime::Runtime(RuntimeConfig config) : config_(std::move(config)) {
    if (g_runtime) {
        std::fprintf(stderr, "fatal: a second Runtime was made while one exists (one run at a time)\n");
        std::abort();
    }
    g_runtime = this;
    ResetRunDefaults(config_);
    active_ = std::make_unique<Scene>();
    active_->name_ = "Untitled";
    active_->loaded_ = true;
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = "KeepAcrossScenes";
    persistent_->loaded_ = true;
    // Log lines written before the first frame carry frame 0 and time 0 instead of the last run's
    // clock.
    EventLog::SetClock(0, 0);
}

Runtime::~Runtime() {
    // Routine frames first (they point at components), then objects, then the services the
    // components' destructors may still talk to.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // This goes through destroyObjectTree, so it has to come while the object store and the
    // enabled lists are still intact.
    discardPendingLoad();
    // The lists go first: components leave without their OnDisabled while the run ends.
    enabled_.clear();
    // With the slot at -1, a later unlistEnabled returns at once and does not index the lists just
    // cleared.
    for (auto& o : objects_)
        for (auto& c : o->components_) c->enabledSlot_ = -1;
    objects_.clear();
    subsystems_.clear();
    states_.clear();
    g_runtime = nullptr;
    // Between runs nothing has a window.
    App::SetHeadless(true);
}

Runtime& Runtime::Get() {
    if (!g_runtime) {
        // Not an assert: release builds must not run on into a null run either.
        std::fprintf(stderr,
                     "fatal: Runtime::Get() called while no Runtime exists (engine state belongs to a run; "
                     "make a Runtime first, or check Runtime::Exists())\n");
        std::abort();
    }
    return *g_runtime;
}

bool Runtime::Exists() { return g_runtime != nullptr; }

bool Runtime::AddRunDefaults(void (*reset)()) {
    RunDefaults().push_back(reset);
    return true;
}

// emplace reports whether the key was inserted, so one lookup both tests and records it.
bool Runtime::FirstReport(std::string_view key) { return reported_.emplace(key).second; }

void Runtime::ErrorOnce(std::string_view key, std::string_view text) {
    if (Exists() && !Get().FirstReport(key)) return;
    Log::Error(text);
}

namespace {
// Null is a normal input: a routine that throws after its owner has gone is reported with a null
// component.
std::string WhereOf(Component* c) {
    return c && Object::Lookup(c->id()) ? c->Path() : std::string("(destroyed component)");
}
}  // namespace

void Runtime::reportOnce(Component* c, const char* hook, const char* what) {
    std::string where = WhereOf(c);
    // The message is part of the key, so a second, different fault in the same hook is still
    // logged. Components that share a path share their reports.
    std::string key = "guard|" + where + "|" + hook + "|" + what;
    if (!FirstReport(key)) return;
    Log::Error("{}: {} skipped: {}", where, hook, what);
}

void Runtime::reportBug(Component* c, const char* hook, const char* what) {
    const bool live = c && Object::Lookup(c->id());
    // Switching off is left out for a component that is gone, already being destroyed, already
    // disabled or without an object. The log line then omits the notice too.
    const bool disable = live && !c->destroying_ && c->enabled_ && c->sceneObject_;
    Log::Bug("{}: {} failed with an unexpected error: {} (a fault in the program, not in the data){}", WhereOf(c), hook,
             what, disable ? "; the component is disabled" : "");
    if (disable) c->SetEnabled(false);
}

// ---------------------------------------------------------------- lists of enabled components

void Runtime::listEnabled(Component* c) {
    // Types that are not listed carry typeid(void) here. A slot of 0 or more means the component
    // is already in its list, so a repeated call adds no duplicate.
    const std::type_index key = c->GetType().listedAs;
    if (key == typeid(void) || c->enabledSlot_ >= 0) return;
    auto& list = enabled_[key];
    c->enabledSlot_ = int(list.size());
    list.push_back(c);
}

void Runtime::unlistEnabled(Component* c) {
    if (c->enabledSlot_ < 0) return;
    auto& list = enabled_[c->GetType().listedAs];
    assert(std::size_t(c->enabledSlot_) < list.size() && list[std::size_t(c->enabledSlot_)] == c);
    // Swap-remove: pooled objects switch on and off often.
    const std::size_t slot = std::size_t(c->enabledSlot_);
    // The last entry fills the gap: removing A from [A, B, C] gives [C, B], and C's slot becomes
    // 0.
    list[slot] = list.back();
    list[slot]->enabledSlot_ = int(slot);
    list.pop_back();
    // This must come last. When c is itself the last entry, the swap above has just written its
    // old slot back into it.
    c->enabledSlot_ = -1;
}

// ---------------------------------------------------------------- objects

SceneObject* Runtime::NewObject(std::string name, Scene* scene, bool isTemplate) {
    auto go = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
    SceneObject* raw = go.get();
    raw->isTemplate_ = isTemplate;
    // The index is kept so freeObject can find the object without a search. A null scene leaves
    // the object out of every root list, for a caller that will parent it.
    raw->storeIndex_ = int(objects_.size());
    objects_.push_back(std::move(go));
    if (scene) AddRoot(raw, scene);
    return raw;
}

// Templates live in the object store but in no scene, so scene changes neither wake nor destroy
// them.
void Runtime::AddRoot(SceneObject* go, Scene* scene) {
    if (go->isTemplate_) return;
    go->scene_ = scene;
    scene->addRoot(go);
}

void Runtime::RemoveRoot(SceneObject* go) {
    if (!go->scene_) return;
    go->scene_->removeRoot(go);
    go->scene_ = nullptr;
}

// unloadActive destroys the roots of the active scene, so moving a root to the persistent scene is
// what lets it outlive a load.
void Runtime::MakePersistent(SceneObject* root) {
    if (root->scene_ == persistent_.get() || root->isTemplate_) return;
    RemoveRoot(root);
    AddRoot(root, persistent_.get());
}

// Expects go->tag_ to hold the new tag already. The old entry has to go first, because an object
// has a single tagSlot_ and the new listing overwrites it.
void Runtime::TagChanged(SceneObject* go, const std::string& oldTag) {
    // "Untagged" is the default of nearly every object and is not indexed.
    if (oldTag != "Untagged") untag(go, oldTag);
    if (go->tag_ != "Untagged" && !go->destroying_) {
        auto& list = tags_[go->tag_].objects;
        go->tagSlot_ = int(list.size());
        list.push_back(go);
    }
}

void Runtime::untag(SceneObject* go, const std::string& tag) {
    auto it = tags_.find(tag);
    int slot = go->tagSlot_;
    if (it == tags_.end() || slot < 0 || std::size_t(slot) >= it->second.objects.size() ||
        it->second.objects[slot] != go)
        return;
    // A null hole keeps the other objects' slots right and the tagging order intact. Tagged()
    // closes it on the next read.
    it->second.objects[slot] = nullptr;
    ++it->second.holes;
    go->tagSlot_ = -1;
}

// The result is a reference to a live list, not a copy. The "Untagged" list is one shared vector
// rebuilt by a scan of the whole store, so a second such call overwrites the first result.
const std::vector<SceneObject*>& Runtime::Tagged(std::string_view tag) const {
    static const std::vector<SceneObject*> none;
    static std::vector<SceneObject*> untagged;
    if (tag == "Untagged") {
        untagged.clear();
        for (auto& o : objects_)
            if (!o->isTemplate_ && o->tag_ == "Untagged") untagged.push_back(o.get());
        return untagged;
    }
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return none;
    TagList& t = it->second;
    // Closing up keeps the order and renumbers the slots: [A, null, C] becomes [A, C], with C's
    // slot going from 2 to 1.
    if (t.holes) {
        std::size_t out = 0;
        for (SceneObject* go : t.objects) {
            if (!go) continue;
            go->tagSlot_ = int(out);
            t.objects[out++] = go;
        }
        t.objects.resize(out);
        t.holes = 0;
    }
    return t.objects;
}

std::vector<Scene*> Runtime::LoadedScenes() const { return {active_.get(), persistent_.get()}; }

// ---------------------------------------------------------------- lifecycle

void Runtime::addToUpdateList(Component* c) {
    // The slot test prevents a double entry. Additions go at the end, so a walk in progress, which
    // fixed its length beforehand, does not reach them.
    if (c->updateSlot_ >= 0 || !c->WantsUpdates()) return;
    c->updateSlot_ = int(updateList_.size());
    updateList_.push_back(c);
}

void Runtime::removeFromUpdateList(Component* c) {
    if (c->updateSlot_ < 0) return;
    // Nulled rather than erased, so the indexes of a walk in progress stay valid.
    updateList_[c->updateSlot_] = nullptr;
    c->updateSlot_ = -1;
    updateListHoles_ = true;
}

void Runtime::compactUpdateList() {
    // Moving entries during a walk would make it skip or repeat components, so holes wait until
    // the outermost walk has ended.
    if (!updateListHoles_ || walkDepth_ > 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i];
        if (!c) continue;
        c->updateSlot_ = int(out);
        updateList_[out++] = c;
    }
    updateList_.resize(out);
    updateListHoles_ = false;
}

// Brings a component up in order: OnCreate once in its life, then OnEnabled, then a place in the
// start queue. OnCreate also runs for a component that is itself disabled; the later steps wait
// for enabled_.
void Runtime::activateComponent(Component* c) {
    if (c->destroying_) return;
    if (!c->created_) {
        // Set before the hook, so an activation from inside OnCreate does not run it again.
        c->created_ = true;
        Guard(c, "OnCreate", [&] { c->OnCreate(); });
    }
    // OnCreate may have switched the object or the component off.
    if (!c->enabled_ || !c->sceneObject_->active_ || c->activeAndEnabled_ || c->destroying_) return;
    // The flag and both lists are complete before OnEnabled runs, so a hook that disables its own
    // component finds state that deactivateComponent can fully undo.
    c->activeAndEnabled_ = true;
    addToUpdateList(c);
    listEnabled(c);
    Guard(c, "OnEnabled", [&] { c->OnEnabled(); });
    // OnEnabled may have switched the component off again, hence the repeated test. startQueued_
    // stops a component toggled several times before its first frame from being queued twice.
    if (!c->started_ && !c->startQueued_ && c->activeAndEnabled_) {
        c->startQueued_ = true;
        startQueue_.emplace_back(c);
    }
}

void Runtime::deactivateComponent(Component* c) {
    if (!c->activeAndEnabled_) return;
    // Cleared before the hook, so a nested deactivation returns at once and OnDisabled does not
    // run twice. Routines are left running here; ObjectDeactivated is what stops them.
    c->activeAndEnabled_ = false;
    removeFromUpdateList(c);
    unlistEnabled(c);
    Guard(c, "OnDisabled", [&] { c->OnDisabled(); });
}

void Runtime::ComponentAdded(Component* c) { activateComponent(c); }

void Runtime::SetComponentEnabled(Component* c, bool on) {
    // Under an inactive object nothing happens yet. ObjectActivated picks up enabled_ when the
    // object comes on.
    if (!c->sceneObject_->active_) return;
    if (on) activateComponent(c);
    else deactivateComponent(c);
}

void Runtime::ObjectActivated(SceneObject* go) {
    // By index: hooks may add components.
    for (std::size_t i = 0; i < go->components_.size() && go->active_; ++i) activateComponent(go->components_[i].get());
}

// Routines end with the object's activity, but deferred calls do not: runCalls asks only whether
// the owner still exists.
void Runtime::ObjectDeactivated(SceneObject* go) {
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        deactivateComponent(c);
        StopRoutines(c);
    }
}

// ---------------------------------------------------------------- destroy

void Runtime::QueueDestroy(Object* obj, float delay) {
    if (dynamic_cast<Transform*>(obj)) {
        Log::Error("Destroy: a Transform cannot be destroyed on its own ({}); destroy its object", obj->name());
        return;
    }
    // Ids are queued instead of pointers, so an object destroyed in the meantime simply fails its
    // lookup. The delay is in game time and stands still at time scale 0.
    if (delay > 0) delayedDestroys_.push_back({obj->id(), time_ + delay});
    else destroyQueue_.push_back(obj->id());
}

namespace {
// Parents come before their children in the output. destroyObjectTree relies on this when it frees
// in reverse.
void collectTree(SceneObject* go, std::vector<SceneObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) collectTree(c->sceneObject(), out);
}
}  // namespace

void Runtime::destroyObjectTree(SceneObject* go) {
    if (go->destroying_) return;
    std::vector<SceneObject*> tree;
    collectTree(go, tree);
    // The whole tree is marked before a hook runs, so a hook that destroys a member of it, or sets
    // a tag on one, starts no second teardown and no new tag entry.
    for (SceneObject* o : tree) o->destroying_ = true;
    // OnDisabled for what was running (the cascade sees destroying_ and switches everything off).
    if (go->active_) go->updateActive(false);
    // OnRemoved only for objects that were once active.
    for (SceneObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->created_ && !c->destroying_) Guard(c, "OnRemoved", [&] { c->OnRemoved(); });
        }
    for (SceneObject* o : tree)
        for (auto& c : o->components_) {
            // Done after the OnRemoved pass, so routines and calls started by those hooks are
            // ended here as well.
            c->destroying_ = true;
            StopRoutines(c.get());
            CancelCalls(c.get());
        }
    // Only the top of the tree is linked to anything outside it, through its parent or through a
    // scene's root list.
    Transform* t = go->transform_;
    if (t->parent_) t->detachFromParent();
    else RemoveRoot(go);
    for (SceneObject* o : tree)
        if (o->tag_ != "Untagged") untag(o, o->tag_);
    // Children first, so no freed transform is left in a live list.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) freeObject(*it);
}

void Runtime::freeObject(SceneObject* go) {
    go->transform_->children_.clear();
    go->transform_->parent_ = nullptr;
    int index = go->storeIndex_;
    assert(index >= 0 && objects_[index].get() == go);
    std::unique_ptr<SceneObject> doomed = std::move(objects_[index]);
    // The last object fills the gap so the store stays dense: freeing index 1 of 5 moves the
    // object at 4 to 1 and renumbers it.
    if (index != int(objects_.size()) - 1) {
        objects_[index] = std::move(objects_.back());
        objects_[index]->storeIndex_ = index;
    }
    objects_.pop_back();
    // These lists hold raw pointers, so the components must leave them before their memory goes.
    for (auto& c : doomed->components_) {
        removeFromUpdateList(c.get());
        unlistEnabled(c.get());
    }
    // Destructors run here, when the store and the lists no longer mention the object.
    doomed.reset();
}

void Runtime::destroyComponent(Component* c) {
    if (c->destroying_) return;
    SceneObject* go = c->sceneObject_;
    deactivateComponent(c);
    if (c->created_) Guard(c, "OnRemoved", [&] { c->OnRemoved(); });
    c->destroying_ = true;
    StopRoutines(c);
    CancelCalls(c);
    // Repeated because destroying_ was not yet set during OnRemoved, so that hook could have
    // enabled the component again.
    removeFromUpdateList(c);
    unlistEnabled(c);
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    // The list owns the component, so c is freed here and must not be used afterwards.
    if (it != list.end()) list.erase(it);
}

void Runtime::flushDestroys() {
    // Hooks run by a destroy may queue more destroys; they are handled in this same flush.
    while (!destroyQueue_.empty()) {
        // The batch is moved out first because those hooks append to destroyQueue_ while it is
        // being walked.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (ObjectId id : queue) {
            Object* o = Object::Lookup(id);
            // An id queued twice, or a child freed along with its parent, comes back null here.
            if (!o) continue;
            if (auto* go = dynamic_cast<SceneObject*>(o)) destroyObjectTree(go);
            else if (auto* c = dynamic_cast<Component*>(o)) destroyComponent(c);
        }
    }
    compactUpdateList();
    sweepRoutines();
}

// ---------------------------------------------------------------- routines and deferred calls

Runtime::RoutineEntry* Runtime::findRoutine(uint64_t id) {
    // Ids start at 1, so the "no parent" id 0 finds nothing. Dead entries are still found until
    // they are swept.
    for (auto& r : routines_)
        if (r.id == id) return &r;
    return nullptr;
}

// Runs the routine up to its first wait before returning, so it may already be finished when the
// caller gets the id. A nested routine without an owner takes its parent's and ends with it.
uint64_t Runtime::StartRoutine(Behaviour* owner, Routine::Handle h, uint64_t parent) {
    ObjectId ownerId;
    if (owner) {
        ownerId = owner->id();
    } else if (RoutineEntry* p = findRoutine(parent)) {
        ownerId = p->owner;
    }
    uint64_t id = nextRoutine_++;
    routines_.push_back({id, ownerId, h, parent, frame_, false});
    RoutineEntry& e = routines_.back();  // deque: stays valid while more are pushed
    resumeRoutine(e);
    return id;
}

bool Runtime::resumeRoutine(RoutineEntry& e) {
    // Resumes can nest. If routine 3 starts routine 4, the current id goes 3, 4, then back to 3; a
    // non-zero value tells sweepRoutines that a frame is on the stack.
    uint64_t saved = currentRoutine_;
    currentRoutine_ = e.id;
    e.resumedFrame = frame_;
    e.handle.resume();
    currentRoutine_ = saved;
    auto& promise = e.handle.promise();
    // The promise caught the exception inside the coroutine. Rethrowing it under Guard gives it
    // the same three-tier handling as a hook's, and the routine ends in each case.
    if (promise.error) {
        auto* owner = static_cast<Component*>(Object::Lookup(e.owner));
        std::exception_ptr err = std::exchange(promise.error, nullptr);
        Guard(owner, "routine", [&] { std::rethrow_exception(err); });
        e.dead = true;
    }
    if (e.handle.done()) e.dead = true;
    return !e.dead;
}

// Marks entries dead and frees nothing, so a routine can stop itself while it runs. The frames go
// in sweepRoutines.
void Runtime::StopRoutine(Behaviour* owner, uint64_t id) {
    for (auto& r : routines_)
        if (r.id == id && r.owner == owner->id()) {
            r.dead = true;
            // Its nested steps stop with it.
            for (auto& c : routines_)
                if (c.parent == id) StopRoutine(owner, c.id);
        }
}

void Runtime::StopRoutines(const Component* owner) {
    for (auto& r : routines_)
        if (r.owner == owner->id()) r.dead = true;
}

void Runtime::sweepRoutines() {
    if (currentRoutine_ != 0) return;  // never free a frame that is running
    bool any = false;
    for (auto& r : routines_)
        if (r.dead) {
            any = true;
            break;
        }
    if (!any) return;
    // The survivors are copied into a new deque, so pointers and references to entries do not
    // outlive a sweep.
    std::deque<RoutineEntry> keep;
    for (auto& r : routines_) {
        if (r.dead) r.handle.destroy();
        else keep.push_back(r);
    }
    routines_.swap(keep);
}

void Runtime::runRoutines(bool endOfFrame) {
    // Routines started during this pass have already run up to their first wait, so they are left
    // for the next pass.
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (e.dead) continue;
        if (!Object::Lookup(e.owner)) {
            e.dead = true;
            continue;
        }
        const RoutineWait& w = e.handle.promise().wait;
        // Keeps a routine from passing two waits in one frame: even a game-time wait of zero
        // seconds resumes in the next frame at the earliest.
        bool later = e.resumedFrame < frame_;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::NextFrame: ready = !endOfFrame && later; break;
            case RoutineWait::Kind::GameTime: ready = !endOfFrame && later && time_ + kEpsilon >= w.until; break;
            case RoutineWait::Kind::RealTime: ready = !endOfFrame && later && realTime_ + kEpsilon >= w.until; break;
            // Needs no later frame: a routine that begins this wait during OnFrame resumes at the
            // end of the same frame.
            case RoutineWait::Kind::EndOfFrame: ready = endOfFrame; break;
            case RoutineWait::Kind::Routine: {
                RoutineEntry* child = findRoutine(w.child);
                // A child missing from the table has been swept, so it counts as finished. A
                // parent that stands before its child in the table sees the end in the next
                // frame's pass.
                ready = !endOfFrame && (!child || child->dead);
                break;
            }
        }
        if (ready) resumeRoutine(routines_[i]);
    }
    sweepRoutines();
}

void Runtime::AddCall(Behaviour* owner, std::string op, double delay, double period) {
    // A negative delay counts as none. At time 10, a delay of 2 with period 0.5 falls due at 12,
    // 12.5, 13 and so on.
    calls_.push_back({owner->id(), std::move(op), time_ + std::max(0.0, delay), period});
}

void Runtime::CancelCalls(const Component* owner, std::string_view op) {
    // Only marked, because an operation may cancel calls while runCalls is walking the list. An
    // empty op matches all of the owner's calls.
    for (auto& e : calls_)
        if (e.owner == owner->id() && (op.empty() || e.op == op)) e.dead = true;
}

bool Runtime::HasCall(const Component* owner, std::string_view op) const {
    for (auto& e : calls_)
        if (!e.dead && e.owner == owner->id() && (op.empty() || e.op == op)) return true;
    return false;
}

void Runtime::runCalls() {
    // Calls added by an operation land beyond n and wait for the next frame, even with no delay.
    std::size_t n = calls_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (calls_[i].dead || calls_[i].due > time_ + kEpsilon) continue;
        auto* owner = static_cast<Component*>(Object::Lookup(calls_[i].owner));
        if (!owner) {
            calls_[i].dead = true;
            continue;
        }
        std::string op = calls_[i].op;  // copy: the call may add calls
        // Updated before the call, so an operation can cancel its own repeat. The next due time
        // follows from the last one and not from now, so lateness does not add up; after a long
        // frame a repeat catches up one period per frame.
        if (calls_[i].period < 0) calls_[i].dead = true;
        else calls_[i].due += calls_[i].period;
        const OperationInfo* info = owner->GetType().FindOperation(op);
        if (!info) {
            Log::Error("Fire: {} has no operation {}", owner->Path(), op);
            calls_[i].dead = true;
            continue;
        }
        Guard(owner, op.c_str(), [&] { info->call(*owner, {}); });
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const CallEntry& e) { return e.dead; }), calls_.end());
}

// ---------------------------------------------------------------- frame

template <typename F>
void Runtime::forEachUpdatable(const char* hook, F&& fn) {
    // While the depth is above zero compactUpdateList does nothing, which keeps the indexes below
    // valid. Guard contains what hooks throw, so the count comes back down.
    ++walkDepth_;
    std::size_t n = updateList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        // Besides holes, this skips components still waiting for OnFirstFrame, so that hook comes
        // before the other frame hooks.
        if (!c || !c->started_ || !c->activeAndEnabled_) continue;
        Guard(c, hook, [&] { fn(c); });
    }
    --walkDepth_;
    compactUpdateList();
}

void Runtime::runStarts() {
    // Components a first-frame hook switches on get theirs in a further pass, never in the middle
    // of the one that woke them, but still before this frame's physics steps: a trigger or contact
    // must never reach a component (or one it relies on) that has not had its first frame. A
    // chain longer than the cap (each waking the next) goes on next frame.
    constexpr int kMaxPasses = 16;
    for (int pass = 0; pass < kMaxPasses && !startQueue_.empty(); ++pass) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& ref : queue) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared even if the component is off by now, so switching it on later can queue it
            // again.
            c->startQueued_ = false;
            if (!c->activeAndEnabled_ || c->started_) continue;
            c->started_ = true;
            Guard(c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
        }
    }
}

void Runtime::runFixedSteps() {
    const double step = double(Clock::stepTime);
    // A step of zero or less would divide by zero below and never use up the accumulator.
    if (step <= 0) return;
    // Time left over carries into the next frame. With 1/60 s frames and 0.02 s steps the first
    // frame runs none and the next five run one each: 6/60 = 5 x 0.02.
    accumulator_ += frameTime_;
    // With the defaults this is ceil(0.3333 / 0.02) = 17. The time scale applies after the frame
    // cap, so a capped frame at scale 2 asks for about 33 steps, runs 17 and drops the rest.
    const int maxSteps = int(std::ceil(double(Clock::maxFrameTime) / step));
    int steps = 0;
    while (accumulator_ + kEpsilon >= step) {
        if (steps++ >= maxSteps) {
            accumulator_ = 0;  // too far behind: drop the rest rather than spiral
            break;
        }
        accumulator_ -= step;
        fixedTime_ += step;
        // While this is set, frameTime() returns the step length, so code shared by OnFrame and
        // OnPhysicsStep reads the right delta.
        inFixed_ = true;
        forEachUpdatable("OnPhysicsStep", [](Component* c) { c->OnPhysicsStep(); });
        for (auto& s : subsystems_) s->FixedStep(float(step));
        inFixed_ = false;
#ifndef NDEBUG
        checkTransformsFinite();
#endif
    }
}

void Runtime::checkTransformsFinite() {
    auto finite = [](const auto& v) {
        for (int i = 0; i < v.length(); ++i)
            if (!std::isfinite(v[i])) return false;
        return true;
    };
    // An explicit stack walks the hierarchy without recursion. Local values are tested, so a bad
    // parent does not make its children report as well.
    std::vector<Transform*> stack;
    for (Scene* scene : LoadedScenes())
        for (SceneObject* root : scene->roots()) stack.push_back(root->transform());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!finite(t->localPosition()) || !finite(t->localRotation()) || !finite(t->localScale())) {
            std::string path = t->sceneObject()->Path();
            if (FirstReport("transform not finite:" + path))
                Log::Error("transform of {} is not finite after the physics step: position ({}, {}, {})", path,
                           t->localPosition().x, t->localPosition().y, t->localPosition().z);
        }
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
}

void Runtime::Frame(double realDelta) {
    double unscaled = realDelta < 0 ? config_.fixedFrameTime : realDelta;
    ++frame_;
    // The deterministic clock counts frames instead of summing, so times read as written (0.5, not
    // 0.49999999999999994).
    if (realDelta < 0) {
        realTime_ = clockBase_ + double(++clockFrames_) * config_.fixedFrameTime;
    } else {
        realTime_ += unscaled;
        // Moves the base of the deterministic clock up to now, so frames with a given delta and
        // deterministic ones can be mixed without a jump in time.
        clockBase_ = realTime_;
        clockFrames_ = 0;
    }
    realFrameTime_ = float(unscaled);
    float scale = effectiveTimeScale();
    // The cap comes before the scale: a 2 s hitch at scale 0.5 with a cap of 1/3 s advances game
    // time by about 0.167 s. Real time still takes the full 2 s.
    frameTime_ = float(std::min(unscaled, double(Clock::maxFrameTime)) * scale);
    time_ += frameTime_;
    // A fifth of the way towards each new frame time: one long frame barely shows.
    smoothFrameTime_ = frame_ == 1 ? frameTime_ : smoothFrameTime_ + (frameTime_ - smoothFrameTime_) * 0.2f;
    EventLog::SetClock(frame_, realTime_);

    for (auto& s : subsystems_) s->BeginFrame();
    runStarts();
    runFixedSteps();
    forEachUpdatable("OnFrame", [](Component* c) { c->OnFrame(); });
    for (auto& s : subsystems_) s->Advance(frameTime_);
    runCalls();
    runRoutines(false);
    for (auto& [id, due] : delayedDestroys_)
        if (due <= time_ + kEpsilon) {
            // Joins the normal queue, so an object due now still gets this frame's OnLateFrame
            // before the flush below.
            destroyQueue_.push_back(id);
            // An empty id marks the entry for the erase after the loop.
            id = {};
        }
    std::erase_if(delayedDestroys_, [](auto& d) { return !d.first; });
    for (auto& s : subsystems_) s->Animate(frameTime_);
    forEachUpdatable("OnLateFrame", [](Component* c) { c->OnLateFrame(); });
    // Before Render, so what was destroyed this frame is not drawn.
    flushDestroys();
    for (auto& s : subsystems_) s->Render();
    forEachUpdatable("OnLabels", [](Component* c) { c->OnLabels(); });
    runRoutines(true);
    try {
        // Last in the frame, when no hook or routine is on the stack whose objects the scene
        // switch could free.
        processLoads(false);
    } catch (const DataError& e) {
        // The scene was dropped whole (processLoads); the active one plays on.
        if (!sceneLoadFailed_) throw;
        sceneLoadFailed_(lastLoadName_, e);
    }
}

void Runtime::RunFor(double seconds) {
    // Counts on the deterministic clock, so pauses and time scale do not stretch it. The slack
    // avoids an extra frame: 0.5 s at 1/60 is 30 frames.
    double end = realTime_ + seconds - kEpsilon;
    while (realTime_ < end) Frame();
}

void Runtime::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
}

void Runtime::Quit() {
    if (quitDone_) return;
    // Set before the hooks, so a Quit from inside OnQuit does nothing.
    quitDone_ = true;
    // A snapshot of Refs, because hooks may create or destroy objects during the walk. Disabled
    // components on active objects are included.
    std::vector<Ref<Component>> live;
    for (auto& o : objects_)
        if (o->active_)
            for (auto& c : o->components_) live.emplace_back(c.get());
    for (auto& ref : live)
        if (Component* c = ref.get()) Guard(c, "OnQuit", [&] { c->OnQuit(); });
}

// Frame reads this once, near its start, so a scale changed by a hook takes effect in the next
// frame.
float Runtime::effectiveTimeScale() const { return interrupted_ ? 0.f : std::max(0.f, Clock::scale); }

void Runtime::SetFocused(bool focused) {
    if (focused == focused_) return;
    // Updated before the hooks, so focused() agrees with the value they are given.
    focused_ = focused;
    std::vector<Ref<Component>> live;
    for (auto& o : objects_)
        if (o->active_)
            for (auto& c : o->components_) live.emplace_back(c.get());
    for (auto& ref : live)
        if (Component* c = ref.get()) Guard(c, "OnFocusChanged", [&] { c->OnFocusChanged(focused); });
}

// ---------------------------------------------------------------- scenes

std::string Runtime::SceneNameForIndex(int index) const {
    if (index < 0 || index >= int(config_.buildList.size())) return {};
    return config_.buildList[index];
}

void Runtime::RequestLoad(const std::string& nameOrPath, std::shared_ptr<SceneLoad> async) {
    if (!source_) {
        Log::Error("LoadScene {}: no scene source is set", nameOrPath);
        return;
    }
    // The latest request wins; an async one already building is abandoned.
    discardPendingLoad();
    // Only the request is stored. The source is opened in processLoads, so a hook that asks for a
    // load finishes its frame in the old scene.
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->name = nameOrPath;
    pendingLoad_->async = std::move(async);
}

void Runtime::discardPendingLoad() {
    if (!pendingLoad_) return;
    if (pendingLoad_->scene) {
        // A copy, since destroying a root edits the scene's own list. The objects belong to the
        // runtime's store, so dropping the Scene alone would leave them behind.
        auto roots = pendingLoad_->scene->roots();
        for (SceneObject* r : roots)
            if (Object::Lookup(r->id())) destroyObjectTree(r);
    }
    pendingLoad_.reset();
}

void Runtime::LoadSceneNow(const std::string& nameOrPath) {
    RequestLoad(nameOrPath, nullptr);
    // Builds to the end within this call, so an error reaches the caller instead of the failure
    // handler used by Frame.
    processLoads(true);
}

Scene& Runtime::NewEmptyScene(const std::string& name) {
    // Subsystems hear that the old scene is unloading but get no SceneReady or SceneActivated for
    // the empty one. Persistent objects stay.
    unloadActive();
    active_ = std::make_unique<Scene>();
    active_->name_ = name;
    active_->loaded_ = true;
    return *active_;
}

void Runtime::processLoads(bool allAtOnce) {
    if (!pendingLoad_) return;
    PendingLoad& load = *pendingLoad_;
    // Copied because a failure destroys the pending load before Frame passes the name to the
    // handler.
    lastLoadName_ = load.name;
    float done = 0;
    try {
        if (!load.builder) {
            if (!source_) throw std::runtime_error("no scene source to load \"" + load.name + "\" from");
            load.scene = std::make_unique<Scene>();
            load.builder = source_->Open(load.name, *load.scene);
        }
        // An async load takes one builder step per frame; other loads run through to the end here.
        bool sliced = load.async && !allAtOnce;
        done = load.builder->Step();
        while (!sliced && done < 1.f) done = load.builder->Step();
    } catch (...) {
        // A scene that cannot be built is dropped whole; the active scene stays.
        discardPendingLoad();
        throw;
    }
    // Building fills the first 0.9 and switchTo sets 1, so half built reads 0.45 and a full 1
    // means the scene is live.
    if (load.async) load.async->progress_ = 0.9f * std::min(done, 1.f);
    if (done < 1.f) return;
    // Taken out of pendingLoad_ before the switch, so a load requested by a waking hook becomes a
    // new request and does not discard this one.
    std::unique_ptr<PendingLoad> finished = std::move(pendingLoad_);
    switchTo(*finished);
}

void Runtime::unloadActive() {
    if (!active_) return;
    // Told first, while the scene's objects still exist.
    for (auto& s : subsystems_) s->SceneUnloading(*active_);
    auto roots = active_->roots();
    for (SceneObject* r : roots)
        if (Object::Lookup(r->id())) destroyObjectTree(r);
    // Teardown hooks may have queued further destroys; they take effect before the next scene
    // comes in.
    flushDestroys();
    // Drops entries whose component has gone. Persistent components still waiting for OnFirstFrame
    // keep their place.
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), [](auto& r) { return !r; }),
                      startQueue_.end());
}

void Runtime::switchTo(PendingLoad& load) {
    unloadActive();
    active_ = std::move(load.scene);
    active_->loaded_ = true;
    auto& list = config_.buildList;
    auto it = std::find(list.begin(), list.end(), active_->name_);
    // The position in the build list, or -1 for a scene outside it: "SniperMode" gets 3 with the
    // default list.
    active_->buildIndex_ = it == list.end() ? -1 : int(it - list.begin());
    for (auto& s : subsystems_) s->SceneReady(*active_);
    // Copied because waking hooks may add or destroy roots; the lookup below skips those already
    // gone.
    auto roots = active_->roots();
    for (SceneObject* r : roots)
        if (Object::Lookup(r->id())) r->updateActive(true);
    EventLog::Emit("scene", {{"name", active_->name_}});
    for (auto& s : subsystems_) s->SceneActivated(*active_);
    if (load.async) {
        // Reported last, so code polling the load sees it done once the objects are awake and the
        // subsystems have been told.
        load.async->progress_ = 1.f;
        load.async->done_ = true;
    }
}

}  // namespace engine
