#include "packages/shooter/HitFlinch.h"

#include <numbers>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "packages/shooter/Health.h"

namespace shooter {

void HitFlinch::Describe(engine::Describer<HitFlinch>& d) {
    d.Field("bone", &HitFlinch::bone)
        .Field("angle", &HitFlinch::angle, engine::Range::Any().In("degrees"))
        .Field("duration", &HitFlinch::duration, engine::Range::Above(0).In("s"));
}

void HitFlinch::OnEnabled() {
    if (auto* health = Get<Health>())
        listener_ = health->AddDamageListener([this](Health& h, float, engine::Vector3 direction) {
            if (h.isDead() || h.currentHealth <= 0) return;  // the death fall takes over
            since_ = 0;
            from_ = direction;
        });
}

void HitFlinch::OnDisabled() {
    if (auto* health = Get<Health>(); health && listener_) health->RemoveListener(listener_);
    listener_ = 0;
}

void HitFlinch::OnIkPass(int) {
    if (since_ < 0) return;
    since_ += engine::Clock::frameTime();
    if (since_ >= duration) {
        since_ = -1;
        return;
    }
    if (engine::App::isHeadless()) return;
    // Out of view the figure is left unposed, and a lean would pile up on the unposed bone.
    if (auto* anim = Get<engine::Animator>(); anim && !anim->posed()) return;
    if (!bone_) bone_ = engine::FindBone(transform(), bone);
    engine::Transform* b = bone_.get();
    if (!b) return;
    // Lean along the shot (its direction flattened), or back when it came with none.
    engine::Vector3 along{from_.x, 0, from_.z};
    if (engine::math::Magnitude(along) < 1e-4f) along = transform()->rotation() * engine::Vector3(0, 0, -1);
    const engine::Vector3 axis =
        engine::math::Normalized(glm::cross(engine::Vector3(0, 1, 0), engine::math::Normalized(along)));
    const float lean = angle * std::sin(std::numbers::pi_v<float> * since_ / duration);
    b->SetRotation(engine::math::AngleAxis(lean, axis) * b->rotation());
}

}  // namespace shooter
