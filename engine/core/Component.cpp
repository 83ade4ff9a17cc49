/*
 * Passes a component's name, tag, transform and message calls on to the scene object that owns it,
 * so those need an owner, while the enabled switch also works without one.
 */
#include "engine/core/Component.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

const TypeInfo& Component::GetType() const { return TypeOf<Component>(); }

void Component::Describe(Describer<Component>& d) {
    d.Property("enabled", &Component::enabled, &Component::SetEnabled);
}

Component::~Component() = default;

Transform* Component::transform() const { return sceneObject_->transform(); }
const std::string& Component::name() const { return sceneObject_->name(); }
void Component::SetName(std::string name) { sceneObject_->SetName(std::move(name)); }
const std::string& Component::tag() const { return sceneObject_->tag(); }
bool Component::HasTag(std::string_view tag) const { return sceneObject_->HasTag(tag); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an owner or a runtime only the flag changes; otherwise the runtime hears of each
    // real change once, after the flag is stored.
    if (sceneObject_ && Runtime::Exists()) Runtime::Get().SetComponentEnabled(this, on);
}

void Component::Send(std::string_view op, const std::any& arg, bool requireReceiver) const {
    sceneObject_->Send(op, arg, requireReceiver);
}

// GetType is virtual, so a derived type that overrides it shows its own name here.
std::string Component::Path() const { return sceneObject_->Path() + "#" + GetType().name; }

}  // namespace engine
