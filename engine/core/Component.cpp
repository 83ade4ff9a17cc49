/*
 * Component answers for its transform, name, tag and messages by forwarding to its game object, so
 * those calls need gameObject_ to be set; its own state here is the enabled switch, which it
 * passes on to the Runtime.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

const TypeInfo& Component::GetType() const { return TypeOf<Component>(); }

void Component::Describe(Describer<Component>& d) {
    d.Property("enabled", &Component::enabled, &Component::SetEnabled);
}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
void Component::SetName(std::string name) { gameObject_->SetName(std::move(name)); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool on) {
    // Setting the value it already has stops here, so the Runtime hears of real changes alone.
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an owner or a Runtime just the flag is stored.
    if (gameObject_ && Runtime::Exists()) Runtime::Get().SetComponentEnabled(this, on);
}

void Component::SendMessage(std::string_view op, const std::any& arg, bool requireReceiver) const {
    gameObject_->SendMessage(op, arg, requireReceiver);
}

std::string Component::Path() const { return gameObject_->Path() + "#" + GetType().name; }

}  // namespace engine
