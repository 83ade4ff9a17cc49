/*
 * Creates, copies and looks up scene objects, and keeps each one's cached active flag in step with
 * its parents. Changes to an object's own switch or its parent end in updateActive, which notifies
 * the Runtime and then carries the result down to the children. Copying runs in two passes: the
 * whole tree is built while inactive, then component fields are copied with the help of a map from
 * originals to copies. Lookups by name, path or tag start from the Runtime's loaded scenes or its
 * tag lists.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

SceneObject::SceneObject(std::string name) {
    name_ = std::move(name);
    // The Transform is pushed first, so the destructor, which pops from the back, destroys it
    // last. transform_ is a plain pointer to it; components_ holds the ownership.
    auto t = std::make_unique<Transform>();
    t->sceneObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Components go before the object so their handles die while the object is still whole.
    while (!components_.empty()) components_.pop_back();
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    Runtime& rt = Runtime::Get();
    SceneObject* go = rt.NewObject(std::move(name), parent ? nullptr : &rt.activeScene(), false);
    if (parent) go->transform_->SetParent(parent, false);
    // The parent's flag already sums up its whole chain, so one level is enough here. A root
    // depends on whether the active scene is loaded.
    go->updateActive(parent ? parent->sceneObject()->active_ : rt.activeScene().isLoaded());
    return go;
}

SceneObject* SceneObject::CreateIn(Scene& scene, std::string name) {
    return Runtime::Get().NewObject(std::move(name), &scene, false);
}

SceneObject* SceneObject::CreateTemplate(std::string name) {
    return Runtime::Get().NewObject(std::move(name), nullptr, true);
}

Scene* SceneObject::scene() const {
    const SceneObject* root = transform_->root()->sceneObject();
    return root->scene_;
}

void SceneObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    // tag_ already holds the new value, so the old one is passed along for the Runtime to update
    // its tag lists. Templates are not reported.
    if (!isTemplate_ && Runtime::Exists()) Runtime::Get().TagChanged(this, old);
}

// Under an inactive parent this only records the switch: Activate(true) leaves active_ false and
// runs no hooks. When the parent becomes active, updateActive reaches this object and wakes it
// then.
void SceneObject::Activate(bool active) {
    if (ownActive_ == active) return;
    ownActive_ = active;
    Transform* p = transform_->parent();
    bool parentActive;
    if (p) parentActive = p->sceneObject()->active_;
    else parentActive = scene_ && scene_->isLoaded();
    updateActive(parentActive);
}

void SceneObject::updateActive(bool parentActive) {
    bool now = parentActive && ownActive_ && !isTemplate_ && !destroying_;
    // Stopping here also skips the subtree, which is right because children depend only on this
    // flag and their own state.
    if (now == active_) return;
    // Set before the Runtime is told, so a hook that calls Activate compares against the new
    // state. If it switches the object off again, the nested call updates the children first and
    // the outer loop then finds nothing to change.
    active_ = now;
    Runtime& rt = Runtime::Get();
    if (now) {
        everActive_ = true;
        rt.ObjectActivated(this);
    } else {
        rt.ObjectDeactivated(this);
    }
    // Copy: hooks may re-parent children.
    auto children = transform_->children();
    for (Transform* c : children) {
        // A hook above may have changed the state again; children follow the current one.
        c->sceneObject()->updateActive(active_);
    }
}

// Moving an active object under an inactive parent switches it and its subtree off; the reverse
// wakes those whose own switch is on.
void SceneObject::onParentChanged() {
    Transform* p = transform_->parent();
    bool parentActive = p ? p->sceneObject()->active_ : (scene_ && scene_->isLoaded());
    if (!p) {
        // A root keeps its scene; a new root takes the one AddRoot gave it.
        parentActive = scene_ && scene_->isLoaded();
    }
    updateActive(parentActive);
}

Component* SceneObject::Add(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("Add: {} is abstract and cannot be added to {}", type.name, Path());
        return nullptr;
    }
    return Add(type.create());
}

// The owner is set before the Runtime hears of the component, so hooks can reach their object. On
// an inactive object nothing is announced here, which cloneTree relies on to fill in fields before
// any hook runs.
Component* SceneObject::Add(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->sceneObject_ = this;
    components_.push_back(std::move(component));
    if (active_) Runtime::Get().ComponentAdded(c);
    return c;
}

// Components marked for destruction stay in the list for a while, so they are skipped here.
Component* SceneObject::Get(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->destroying_ && c->GetType().IsA(type)) return c.get();
    return nullptr;
}

void SceneObject::Send(std::string_view op, const std::any& arg, bool requireReceiver) const {
    bool received = false;
    // By index: a receiver may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        const OperationInfo* info = c->GetType().FindOperation(op);
        if (!info) continue;
        // Set before the call, so a receiver that fails still counts as one.
        received = true;
        Ref<Component> keep(c);
        // The string_view may lack a terminator, hence the temporary string; it lives until Guard
        // returns.
        Runtime::Get().Guard(c, std::string(op).c_str(), [&] { info->call(*c, arg); });
        // An empty handle means the receiver was destroyed during the call, perhaps along with
        // this object, so components_ must not be read again.
        if (!keep) break;
    }
    if (!received && requireReceiver) Log::Error("Send {} has no receiver on {}", op, Path());
}

// Names are gathered from leaf to root and joined in reverse: Gun, Arm, Player gives
// "/Player/Arm/Gun".
std::string SceneObject::Path() const {
    std::vector<const std::string*> names;
    for (const Transform* t = transform_; t; t = t->parent()) names.push_back(&t->sceneObject()->name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path.append("/").append(**it);
    return path;
}

namespace {
SceneObject* findInTree(SceneObject* go, std::string_view path, bool activeOnly) {
    // `path` is relative to `go`'s children.
    Transform* t = go->transform()->Find(path);
    if (!t) return nullptr;
    SceneObject* found = t->sceneObject();
    // Checking the found object alone is enough, since active() already covers its parents.
    return !activeOnly || found->active() ? found : nullptr;
}

// "/Player/Arm/Gun" splits into the root name "Player" and the rest "Arm/Gun". Several roots may
// share a name, so the search moves on to the next one when the rest is not found under the first.
SceneObject* findPath(std::string_view path, bool activeOnly) {
    if (path.empty() || path[0] != '/') return nullptr;
    path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (Scene* s : Runtime::Get().LoadedScenes())
        for (SceneObject* root : s->roots()) {
            if (root->name() != rootName) continue;
            if (activeOnly && !root->active()) continue;
            if (SceneObject* found = findInTree(root, rest, activeOnly)) return found;
        }
    return nullptr;
}

SceneObject* findByName(SceneObject* go, std::string_view name) {
    // Nothing below an inactive object can be active, so the whole branch is dropped.
    if (!go->active()) return nullptr;
    if (go->name() == name) return go;
    for (Transform* c : go->transform()->children())
        if (SceneObject* found = findByName(c->sceneObject(), name)) return found;
    return nullptr;
}
}  // namespace

SceneObject* SceneObject::Find(std::string_view name) {
    if (!name.empty() && name[0] == '/') return findPath(name, true);
    // A name that itself contains a slash is therefore treated as a path and never matched as a
    // plain name.
    if (name.find('/') != std::string_view::npos) {
        // "Parent/Child" without a leading slash: any root named Parent.
        return findPath("/" + std::string(name), true);
    }
    for (Scene* s : Runtime::Get().LoadedScenes())
        for (SceneObject* root : s->roots())
            if (SceneObject* found = findByName(root, name)) return found;
    return nullptr;
}

SceneObject* SceneObject::FindByPath(std::string_view path) { return findPath(path, false); }

SceneObject* SceneObject::FindByTag(std::string_view tag) {
    for (SceneObject* go : Runtime::Get().Tagged(tag))
        if (go->active()) return go;
    return nullptr;
}

std::vector<SceneObject*> SceneObject::AllWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    for (SceneObject* go : Runtime::Get().Tagged(tag))
        if (go->active()) out.push_back(go);
    return out;
}

namespace {
// Remembers which component was copied from which until the whole tree exists and fields can be
// copied.
struct ClonePair {
    const Component* src;
    Component* dst;
};

// Builds the copy's structure and records each object, transform and component in the map, but
// leaves component fields to copyTree. The top object's own switch is not carried over here;
// CopyTree and Spawn do that.
SceneObject* cloneTree(const SceneObject* src, CloneMap& map, std::vector<ClonePair>& pairs, bool asTemplate) {
    Runtime& rt = Runtime::Get();
    SceneObject* dst = rt.NewObject(src->name(), nullptr, asTemplate);
    dst->SetTag(src->tag());
    dst->SetLayer(src->layer());
    Transform* st = src->transform();
    Transform* dt = dst->transform();
    dt->SetLocalPosition(st->localPosition());
    dt->SetLocalRotation(st->localRotation());
    dt->SetLocalScale(st->localScale());
    map[src] = dst;
    map[st] = dt;
    for (auto& c : src->components()) {
        // NewObject has already given the copy a Transform, and its values were set above.
        if (c.get() == st) continue;
        const TypeInfo& type = c->GetType();
        // Types that cannot be created are left out of the copy and get no map entry.
        if (!type.create) continue;
        std::unique_ptr<Component> copy = type.create();
        Component* raw = copy.get();
        // Not active yet: no hooks run while the tree is assembled.
        dst->Add(std::move(copy));
        map[c.get()] = raw;
        pairs.push_back({c.get(), raw});
    }
    for (Transform* child : st->children()) {
        SceneObject* cc = cloneTree(child->sceneObject(), map, pairs, asTemplate);
        cc->transform()->SetParent(dt, false);
        if (!child->sceneObject()->ownActive()) cc->Activate(false);
    }
    return dst;
}
SceneObject* copyTree(const SceneObject* original, bool asTemplate) {
    CloneMap map;
    std::vector<ClonePair> pairs;
    SceneObject* copy = cloneTree(original, map, pairs, asTemplate);
    // This must wait for the full map: a component on the root may refer to one in a child, whose
    // copy is made later. Walking the base chain brings inherited fields along too.
    for (auto& [src, dst] : pairs)
        for (const TypeInfo* t = &src->GetType(); t; t = t->base)
            for (auto& f : t->fields) f.copy(*src, *dst, map);
    return copy;
}
}  // namespace

SceneObject* SceneObject::CopyTree(const SceneObject* original, Scene* scene, Transform* parent, bool asTemplate) {
    SceneObject* copy = copyTree(original, asTemplate);
    // The flag is written directly rather than through Activate, so no state update runs at this
    // point.
    if (!original->ownActive()) copy->ownActive_ = false;
    // A parent takes precedence over a scene when both are given; with neither, the copy is left
    // unattached.
    if (parent) copy->transform_->SetParent(parent, false);
    else if (scene) Runtime::Get().AddRoot(copy, scene);
    return copy;
}

SceneObject* SceneObject::Spawn(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    if (!original) {
        Log::Error("Spawn: the object to copy is missing");
        return nullptr;
    }
    SceneObject* copy = copyTree(original, false);
    // The suffix is added on each copy, so spawning from "Bullet(Clone)" gives
    // "Bullet(Clone)(Clone)".
    copy->SetName(original->name() + "(Clone)");
    Runtime& rt = Runtime::Get();
    if (!original->ownActive()) copy->ownActive_ = false;
    if (parent) {
        copy->transform_->SetParent(parent, false);
    } else {
        rt.AddRoot(copy, &rt.activeScene());
    }
    // The pose is in world space, so it is applied after parenting; set earlier, it would be taken
    // relative to no parent.
    copy->transform_->SetPosition(position);
    copy->transform_->SetRotation(rotation);
    // Brings the active state up to date once the pose is in place; it returns early if nothing
    // changed.
    copy->onParentChanged();
    return copy;
}

SceneObject* SceneObject::Spawn(const SceneObject* original, Transform* parent) {
    if (!original) {
        Log::Error("Spawn: the object to copy is missing");
        return nullptr;
    }
    Vector3 pos = original->transform()->localPosition();
    Quaternion rot = original->transform()->localRotation();
    // The other overload expects a world pose, so the original's local pose is converted through
    // the new parent. With an unrotated, unscaled parent at (10,0,0), local (1,2,0) becomes world
    // (11,2,0) and ends up as local (1,2,0) again. Without a parent, the local values are used as
    // the world pose.
    if (parent) {
        pos = parent->TransformPoint(pos);
        rot = parent->rotation() * rot;
    }
    return Spawn(original, pos, rot, parent);
}

}  // namespace engine
