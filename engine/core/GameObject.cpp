/*
 * Creates, activates, searches and copies trees of game objects. An object's effective active flag
 * is derived from its own flag and its parent's state, or its scene's for a root;
 * updateActiveInHierarchy recomputes it down the tree and tells Runtime of each flip. New objects
 * come from Runtime::NewObject, and searches use the loaded scenes' roots or Runtime's tag lists.
 * Copying takes two passes: the whole tree is built first, then component fields are copied
 * through a map from originals to copies.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// The transform is made here as the first component. The vector owns it, and transform_ is a plain
// pointer to the same object.
GameObject::GameObject(std::string name) {
    name_ = std::move(name);
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// Popping from the back destroys components in reverse order of adding, so the transform, added
// first, goes last.
GameObject::~GameObject() {
    // Components go before the object so their handles die while the object is still whole.
    while (!components_.empty()) components_.pop_back();
}

// With a parent, no scene is passed, because a child takes its scene from its root. The active
// state is worked out last, so under an inactive parent the new object stays inactive.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    Runtime& rt = Runtime::Get();
    GameObject* go = rt.NewObject(std::move(name), parent ? nullptr : &rt.activeScene(), false);
    if (parent) go->transform_->SetParent(parent, false);
    go->updateActiveInHierarchy(parent ? parent->gameObject()->activeInHierarchy_ : rt.activeScene().isLoaded());
    return go;
}

GameObject* GameObject::CreateIn(Scene& scene, std::string name) {
    return Runtime::Get().NewObject(std::move(name), &scene, false);
}

GameObject* GameObject::CreateTemplate(std::string name) { return Runtime::Get().NewObject(std::move(name), nullptr, true); }

Scene* GameObject::scene() const {
    const GameObject* root = transform_->root()->gameObject();
    return root->scene_;
}

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    // tag_ already holds the new tag here, so the old one is passed along for Runtime to find the
    // previous list. Templates are not reported.
    if (!isTemplate_ && Runtime::Exists()) Runtime::Get().TagChanged(this, old);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    bool parentActive;
    if (p)
        parentActive = p->gameObject()->activeInHierarchy_;
    else
        parentActive = scene_ && scene_->isLoaded();
    // Under an inactive parent this changes nothing: only activeSelf_ was flipped, the computed
    // state stays false and no hook runs.
    updateActiveInHierarchy(parentActive);
}

void GameObject::updateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !isTemplate_ && !destroying_;
    // Children depend on this object only through this flag, so when it is unchanged the whole
    // subtree can be skipped.
    if (now == activeInHierarchy_) return;
    // Set before Runtime is told, so that code run by the notification reads the new state.
    activeInHierarchy_ = now;
    Runtime& rt = Runtime::Get();
    if (now) {
        everActive_ = true;
        rt.ObjectActivated(this);
    } else {
        rt.ObjectDeactivated(this);
    }
    // Copy: hooks may re-parent children.
    auto children = transform_->children();
    // If a hook switches this object off during activation, the nested call has already stored
    // false and walked the children; this loop then passes false too and changes nothing.
    for (Transform* c : children) {
        // A hook above may have changed the state again; children follow the current one.
        c->gameObject()->updateActiveInHierarchy(activeInHierarchy_);
    }
}

void GameObject::onParentChanged() {
    Transform* p = transform_->parent();
    bool parentActive = p ? p->gameObject()->activeInHierarchy_ : (scene_ && scene_->isLoaded());
    if (!p) {
        // A root keeps its scene; a new root takes the one AddRoot gave it.
        parentActive = scene_ && scene_->isLoaded();
    }
    updateActiveInHierarchy(parentActive);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("AddComponent: {} is abstract and cannot be added to {}", type.name, Path());
        return nullptr;
    }
    return AddComponent(type.create());
}

// Takes ownership; the returned pointer is borrowed. Runtime hears of the component only if the
// object is already active, which is what lets cloneTree fill a tree without waking it.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_) Runtime::Get().ComponentAdded(c);
    return c;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->destroying_ && c->GetType().IsA(type)) return c.get();
    return nullptr;
}

void GameObject::SendMessage(std::string_view op, const std::any& arg, bool requireReceiver) const {
    // Set once an operation is found, before it is called, so a receiver that fails still counts
    // as one.
    bool received = false;
    // By index: a receiver may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        const OperationInfo* info = c->GetType().FindOperation(op);
        if (!info) continue;
        received = true;
        // Watches whether the component outlives its own call. If it does not, the list may have
        // shifted or this object may be gone, so the loop stops; received is true by then, so the
        // check below does not reach Path().
        Ref<Component> keep(c);
        Runtime::Get().Guard(c, std::string(op).c_str(), [&] { info->call(*c, arg); });
        if (!keep) break;
    }
    if (!received && requireReceiver) Log::Error("SendMessage {} has no receiver on {}", op, Path());
}

std::string GameObject::Path() const {
    std::string path;
    // Climbs to the root, putting each name in front: "/Child" first, then "/Root/Child".
    for (const Transform* t = transform_; t; t = t->parent()) path = "/" + t->gameObject()->name() + path;
    return path;
}

namespace {
GameObject* findInTree(GameObject* go, std::string_view path, bool activeOnly) {
    // `path` is relative to `go`'s children.
    Transform* t = go->transform()->Find(path);
    if (!t) return nullptr;
    GameObject* found = t->gameObject();
    // Testing the found object is enough, since it can be active in the hierarchy only if its
    // parents are.
    return !activeOnly || found->activeInHierarchy() ? found : nullptr;
}

// "/Root/A/B" splits into root name "Root" and rest "A/B". Several roots may share a name, so each
// match is tried until one contains the rest. A path without the leading slash finds nothing.
GameObject* findPath(std::string_view path, bool activeOnly) {
    if (path.empty() || path[0] != '/') return nullptr;
    path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (Scene* s : Runtime::Get().LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects()) {
            if (root->name() != rootName) continue;
            if (activeOnly && !root->activeInHierarchy()) continue;
            if (GameObject* found = findInTree(root, rest, activeOnly)) return found;
        }
    return nullptr;
}

GameObject* findByName(GameObject* go, std::string_view name) {
    // Nothing below an inactive object can be active, so its subtree is skipped.
    if (!go->activeInHierarchy()) return nullptr;
    if (go->name() == name) return go;
    for (Transform* c : go->transform()->children())
        if (GameObject* found = findByName(c->gameObject(), name)) return found;
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    if (!name.empty() && name[0] == '/') return findPath(name, true);
    if (name.find('/') != std::string_view::npos) {
        // "Parent/Child" without a leading slash: any root named Parent.
        return findPath("/" + std::string(name), true);
    }
    for (Scene* s : Runtime::Get().LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects())
            if (GameObject* found = findByName(root, name)) return found;
    return nullptr;
}

GameObject* GameObject::FindByPath(std::string_view path) { return findPath(path, false); }

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* go : Runtime::Get().Tagged(tag))
        if (go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : Runtime::Get().Tagged(tag))
        if (go->activeInHierarchy()) out.push_back(go);
    return out;
}

namespace {
// A component and its copy, remembered so that fields can be filled in after the whole tree
// exists.
struct ClonePair {
    const Component* src;
    Component* dst;
};

// Builds the objects and empty components, recording each in the map. The root's own active flag
// is not copied here; the callers do that.
GameObject* cloneTree(const GameObject* src, CloneMap& map, std::vector<ClonePair>& pairs, bool asTemplate) {
    Runtime& rt = Runtime::Get();
    GameObject* dst = rt.NewObject(src->name(), nullptr, asTemplate);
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
        // The new object already has a transform, whose local values were copied above; adding
        // another would give it two.
        if (c.get() == st) continue;
        const TypeInfo& type = c->GetType();
        // A type that cannot be created is left out of the copy and of the map.
        if (!type.create) continue;
        std::unique_ptr<Component> copy = type.create();
        Component* raw = copy.get();
        // Not active yet: no hooks run while the tree is assembled.
        dst->AddComponent(std::move(copy));
        map[c.get()] = raw;
        pairs.push_back({c.get(), raw});
    }
    for (Transform* child : st->children()) {
        GameObject* cc = cloneTree(child->gameObject(), map, pairs, asTemplate);
        cc->transform()->SetParent(dt, false);
        if (!child->gameObject()->activeSelf()) cc->SetActive(false);
    }
    return dst;
}
GameObject* copyTree(const GameObject* original, bool asTemplate) {
    CloneMap map;
    std::vector<ClonePair> pairs;
    GameObject* copy = cloneTree(original, map, pairs, asTemplate);
    // Runs only when the map is complete, so a field on the root can refer to a copied grandchild.
    // Following base also copies the fields described by parent types.
    for (auto& [src, dst] : pairs)
        for (const TypeInfo* t = &src->GetType(); t; t = t->base)
            for (auto& f : t->fields) f.copy(*src, *dst, map);
    return copy;
}
}  // namespace

// A parent takes precedence over a scene; with neither, the copy stays detached. activeSelf_ is
// written directly, which skips the update SetActive would make.
GameObject* GameObject::CopyTree(const GameObject* original, Scene* scene, Transform* parent, bool asTemplate) {
    GameObject* copy = copyTree(original, asTemplate);
    if (!original->activeSelf()) copy->activeSelf_ = false;
    if (parent) copy->transform_->SetParent(parent, false);
    else if (scene) Runtime::Get().AddRoot(copy, scene);
    return copy;
}

GameObject* GameObject::Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                                    Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: the object to copy is missing");
        return nullptr;
    }
    GameObject* copy = copyTree(original, false);
    copy->SetName(original->name() + "(Clone)");
    Runtime& rt = Runtime::Get();
    if (!original->activeSelf()) copy->activeSelf_ = false;
    if (parent) {
        copy->transform_->SetParent(parent, false);
    } else {
        rt.AddRoot(copy, &rt.activeScene());
    }
    // These are world values, so they are set once the copy has its parent.
    copy->transform_->SetPosition(position);
    copy->transform_->SetRotation(rotation);
    // Derives the active state from the final parent or scene; if it is already right, this
    // returns at once.
    copy->onParentChanged();
    return copy;
}

// Converts the original's local pose to the world pose the other overload takes. With local
// position (1,0,0) and an unrotated, unscaled parent at (10,0,0), the copy goes to (11,0,0).
// Without a parent the local pose is used as the world pose, so offsets from the original's own
// parents are not included.
GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: the object to copy is missing");
        return nullptr;
    }
    Vector3 pos = original->transform()->localPosition();
    Quaternion rot = original->transform()->localRotation();
    if (parent) {
        pos = parent->TransformPoint(pos);
        rot = parent->rotation() * rot;
    }
    return Instantiate(original, pos, rot, parent);
}

}  // namespace engine
