#pragma once
// Game objects: a name, a tag, a layer, an active flag, a transform and components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    /// A new, active object at the root of the active scene (or under `parent`). The frame loop
    /// owns it; Destroy removes it.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    /// A new root object of `scene`, for loaders: it wakes when the scene becomes active.
    static GameObject* CreateIn(Scene& scene, std::string name);
    /// A template object: never active, in no scene; lives until the frame loop ends.
    static GameObject* CreateTemplate(std::string name);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const;

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent, in a loaded scene.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object on or off; OnEnable/OnDisable (and Awake on first activation) run at once.
    void SetActive(bool active);

    template <typename T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T())));
    }
    /// Adds a component of a described type; nullptr for an abstract type.
    Component* AddComponent(const TypeInfo& type);
    Component* AddComponent(std::unique_ptr<Component> component);

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    /// First component of `type` (or a type derived from it), or nullptr.
    Component* GetComponent(const TypeInfo& type) const;
    /// This object first, then its children depth first; inactive ones only if asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls `op` on every component of this object that has it; logs an error when none has.
    void SendMessage(std::string_view op, const std::any& arg = {}, bool requireReceiver = true) const;

    /// "/Root/Child" from the scene root.
    std::string Path() const;

    /// An active object by name, or by path when `name` starts with '/'; nullptr if none.
    static GameObject* Find(std::string_view name);
    /// Any object (active or not) of a loaded scene by path "/Root/Child"; nullptr if none.
    static GameObject* FindByPath(std::string_view path);
    /// The first active object with the tag; nullptr if none. Indexed, not a scan.
    static GameObject* FindWithTag(std::string_view tag);
    static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    /// Copies a template or a live object (with its children) into the active scene. References
    /// inside the copied tree point into the copy. The copy is active if the original is.
    static GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                                   Transform* parent = nullptr);
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    template <typename T>
    static T* Instantiate(const T* component, const Vector3& position, const Quaternion& rotation) {
        GameObject* copy = Instantiate(component->gameObject(), position, rotation);
        return copy ? copy->GetComponent<T>() : nullptr;
    }

    bool isTemplate() const { return isTemplate_; }

    /// For loaders: copies `original` (with its children) without waking anything. The copy is
    /// a root of `scene` when given, a child of `parent` when given, and a template when
    /// `asTemplate`. Returns the copy, named as the original.
    static GameObject* CopyTree(const GameObject* original, Scene* scene, Transform* parent, bool asTemplate);

private:
    friend class Runtime;
    friend class Transform;
    friend class Scene;
    explicit GameObject(std::string name);

    void updateActiveInHierarchy(bool parentActive);
    void onParentChanged();

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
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
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (auto* c = GetComponent<T>()) return c;
    for (Transform* child : transform_->children()) {
        GameObject* go = child->gameObject();
        if (!includeInactive && !go->activeSelf()) continue;
        if (auto* c = go->GetComponentInChildren<T>(includeInactive)) return c;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeSelf_) return out;
    for (T* c : GetComponents<T>()) out.push_back(c);
    for (Transform* child : transform_->children())
        for (T* c : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine

// Field codecs need GameObject complete; every Describe sees them through this header.
#include "engine/core/Codec.h"
