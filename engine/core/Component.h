#pragma once
// Components: what is attached to scene objects, with the lifecycle hooks the frame loop calls
// (Runtime.h lists their order within a frame; ARCHITECTURE.md explains it).

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Type.h"

namespace engine {

class SceneObject;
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

    SceneObject* sceneObject() const { return sceneObject_; }
    Transform* transform() const;
    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool HasTag(std::string_view tag) const;

    /// The component's own switch; hooks run only while it and its object are active.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    /// True while the object is active in the hierarchy and the component enabled.
    bool activeAndEnabled() const { return activeAndEnabled_; }

    template <typename T>
    T* Get() const;
    template <typename T>
    T* FindInChildren(bool includeInactive = false) const;
    template <typename T>
    T* FindInParents() const;
    template <typename T>
    std::vector<T*> AllInChildren(bool includeInactive = false) const;

    /// Calls the operation `op` on every component of this object that has it; logs an error
    /// when none has.
    void Send(std::string_view op, const std::any& arg = {}, bool requireReceiver = true) const;

    /// "/Root/Child#Type", for messages.
    std::string Path() const;

    // Lifecycle hooks, called by the frame loop. Never call them directly.
    virtual void OnCreate() {}
    virtual void OnEnabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnLabels() {}
    virtual void OnDisabled() {}
    virtual void OnRemoved() {}
    virtual void OnQuit() {}
    /// The window gained (true) or lost (false) the focus; losing it includes being minimised.
    virtual void OnFocusChanged(bool focused) {}
    virtual void OnTriggerBegin(Collider& other) {}
    virtual void OnTriggerEnd(Collider& other) {}
    virtual void OnContactBegin(Collision& collision) {}
    virtual void OnIkPass(int layerIndex) {}

    /// True if the type overrides any of the per-frame hooks (kept on the update list).
    virtual bool WantsUpdates() const { return true; }

private:
    friend class SceneObject;
    friend class Runtime;

    SceneObject* sceneObject_ = nullptr;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    int updateSlot_ = -1;   ///< index in the runtime's update list, -1 when not on it
    int enabledSlot_ = -1;  ///< index in the runtime's list of enabled components of its type
};

}  // namespace engine
