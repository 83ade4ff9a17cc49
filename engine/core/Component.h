#pragma once
// Components: the behaviour attached to game objects, with the lifecycle hooks the frame
// loop calls (see Engine.h for the order).

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Type.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Collision;

class Component : public Object {
public:
    using Base = void;
    static constexpr std::string_view TypeName = "Component";
    /// The description of this component's concrete type.
    virtual const TypeInfo& GetType() const;
    static void Describe(Describer<Component>& d);

    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    /// The component's own switch; hooks run only while it and its object are active.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    /// True while the object is active in the hierarchy and the component enabled.
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    /// Calls the operation `op` on every component of this object that has it; logs an error
    /// when none has.
    void SendMessage(std::string_view op, const std::any& arg = {}, bool requireReceiver = true) const;

    /// "/Root/Child#Type", for messages.
    std::string Path() const;

    // Lifecycle hooks, called by the frame loop. Never call them directly.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    /// The window gained (true) or lost (false) the focus; losing it includes being minimised.
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(Collision& collision) {}
    virtual void OnAnimatorIK(int layerIndex) {}

    /// True if the type overrides any of the per-frame hooks (kept on the update list).
    virtual bool WantsUpdates() const { return true; }

private:
    friend class GameObject;
    friend class Runtime;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    int updateSlot_ = -1;   ///< index in the runtime's update list, -1 when not on it
    int enabledSlot_ = -1;  ///< index in the runtime's list of enabled components of its type
};

/// A component that can be switched on and off (cameras, audio sources, scripts).
class Behaviour : public Component {
    TRIAD_COMPONENT(Behaviour, Component)
};

}  // namespace engine
