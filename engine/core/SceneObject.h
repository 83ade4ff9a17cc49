#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class SceneObject final : public Object {
public:
    /// A new, active object at the root of the active scene (or under `parent`). The frame loop
    /// owns it; Destroy removes it.
    static SceneObject* Create(std::string name = "SceneObject", Transform* parent = nullptr);
    /// A new root object of `scene`, for loaders: it wakes when the scene becomes active.
    static SceneObject* CreateIn(Scene& scene, std::string name);
    /// A template object: never active, in no scene; lives until the frame loop ends.
    static SceneObject* CreateTemplate(std::string name);
    ~SceneObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const;

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool HasTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ownActive() const { return ownActive_; }
    /// Active itself and every parent, in a loaded scene.
    bool active() const { return active_; }
    /// Switches the object on or off; OnEnabled/OnDisabled (and OnCreate on first activation) run at once.
    void Activate(bool active);

    template <typename T>
    T* Add() {
        return static_cast<T*>(Add(std::unique_ptr<Component>(new T())));
    }
    /// Adds a component of a described type; nullptr for an abstract type.
    Component* Add(const TypeInfo& type);
    Component* Add(std::unique_ptr<Component> component);

    template <typename T>
    T* Get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    /// First component of `type` (or a type derived from it), or nullptr.
    Component* Get(const TypeInfo& type) const;
    /// This object first, then its children depth first; inactive ones only if asked.
    template <typename T>
    T* FindInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> AllInChildren(bool includeInactive = false) const;
    template <typename T>
    T* FindInParents() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls `op` on every component of this object that has it; logs an error when none has.
    void Send(std::string_view op, const std::any& arg = {}, bool requireReceiver = true) const;

    /// "/Root/Child" from the scene root.
    std::string Path() const;

    /// An active object by name, or by path when `name` starts with '/'; nullptr if none.
    static SceneObject* Find(std::string_view name);
    /// Any object (active or not) of a loaded scene by path "/Root/Child"; nullptr if none.
    static SceneObject* FindByPath(std::string_view path);
    /// The first active object with the tag; nullptr if none. Indexed, not a scan.
    static SceneObject* FindByTag(std::string_view tag);
    static std::vector<SceneObject*> AllWithTag(std::string_view tag);

    /// Copies a template or a live object (with its children) into the active scene. References
    /// inside the copied tree point into the copy. The copy is active if the original is.
    static SceneObject* Spawn(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                              Transform* parent = nullptr);
    static SceneObject* Spawn(const SceneObject* original, Transform* parent = nullptr);
    template <typename T>
    static T* Spawn(const T* component, const Vector3& position, const Quaternion& rotation) {
        SceneObject* copy = Spawn(component->sceneObject(), position, rotation);
        return copy ? copy->Get<T>() : nullptr;
    }

    bool isTemplate() const { return isTemplate_; }

    /// For loaders: copies `original` (with its children) without waking anything. The copy is
    /// a root of `scene` when given, a child of `parent` when given, and a template when
    /// `asTemplate`. Returns the copy, named as the original.
    static SceneObject* CopyTree(const SceneObject* original, Scene* scene, Transform* parent, bool asTemplate);

private:
    friend class Runtime;
    friend class Transform;
    friend class Scene;
    explicit SceneObject(std::string name);

    void updateActive(bool parentActive);
    void onParentChanged();

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool ownActive_ = true;
    bool active_ = false;
    bool isTemplate_ = false;
    bool destroying_ = false;
    bool everActive_ = false;
    Scene* scene_ = nullptr;  ///< for root objects; children use their root's
    int storeIndex_ = -1;     ///< slot in the frame loop's object store
    int rootSlot_ = -1;       ///< index in its scene's root list, while a root
    int tagSlot_ = -1;        ///< index in the runtime's list of its tag, while tagged
};

// ---- template definitions ----

template <typename T>
T* SceneObject::FindInChildren(bool includeInactive) const {
    if (!includeInactive && !active_ && !isTemplate_) return nullptr;
    if (auto* c = Get<T>()) return c;
    for (Transform* child : transform_->children()) {
        SceneObject* go = child->sceneObject();
        if (!includeInactive && !go->ownActive()) continue;
        if (auto* c = go->FindInChildren<T>(includeInactive)) return c;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::AllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ownActive_) return out;
    for (T* c : GetAll<T>()) out.push_back(c);
    for (Transform* child : transform_->children())
        for (T* c : child->sceneObject()->AllInChildren<T>(includeInactive)) out.push_back(c);
    return out;
}

template <typename T>
T* SceneObject::FindInParents() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->sceneObject()->Get<T>()) return c;
    return nullptr;
}

template <typename T>
T* Component::Get() const {
    return sceneObject_->Get<T>();
}
template <typename T>
T* Component::FindInChildren(bool includeInactive) const {
    return sceneObject_->FindInChildren<T>(includeInactive);
}
template <typename T>
T* Component::FindInParents() const {
    return sceneObject_->FindInParents<T>();
}
template <typename T>
std::vector<T*> Component::AllInChildren(bool includeInactive) const {
    return sceneObject_->AllInChildren<T>(includeInactive);
}

}  // namespace engine

// Field codecs need SceneObject complete; every Describe sees them through this header.
#include "engine/core/Codec.h"
// Every component header that sees scene objects sees the switchable base too.
#include "engine/core/Behaviour.h"
