/*
 * Takes damage and carries out death. Messages are converted to a number and join ApplyDamage,
 * which lowers the health, notifies the damage listeners and goes on to Die at zero. Kill goes to
 * Die directly, past invincibility and the damage listeners. Once dead_ is set, both entry points
 * return early, and nothing here clears it.
 */
#include "packages/shooter/Health.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "packages/shooter/Character.h"
#include "packages/shooter/ShooterHooks.h"
#include "packages/shooter/Turret.h"

namespace shooter {

using namespace engine;

void Health::Describe(Describer<Health>& d) {
    d.Field("currentHealth", &Health::currentHealth, Range::AtLeast(0))
        .Field("maxHealth", &Health::maxHealth, Range::Above(0))
        .Field("invincible", &Health::invincible)
        .Field("deathAnimation", &Health::deathAnimation)
        .Field("destroyOnDeath", &Health::destroyOnDeath)
        .Field("removeDelay", &Health::removeDelay)
        .Op("ApplyDamage", &Health::ApplyDamageMessage)
        .Op("Kill", &Health::Kill);
}

void Health::ApplyDamage(float amount, SceneObject* instigator, Vector3 direction) {
    // Written as !(amount > 0) so that NaN is rejected too; amount <= 0 would let it through.
    if (dead_ || invincible || !(amount > 0)) return;
    // A hit without an instigator keeps the earlier one: after a hit by A and then an anonymous
    // one, lastInstigator() still gives A.
    if (instigator) lastInstigator_ = instigator;
    // With 30 points left, a hit of 50 leaves 0, yet listeners receive the full 50.
    currentHealth = std::max(0.f, currentHealth - amount);
    // Health is already lowered here but dead_ is not yet set, so a listener that must spot a
    // fatal hit has to test currentHealth as well, as HitFlinch does.
    auto listeners = damageListeners_;  // a listener may remove itself
    for (auto& [id, l] : listeners) l(*this, amount, direction);
    if (currentHealth <= 0) Die();
}

void Health::ApplyDamageMessage(const std::any& arg) {
    float amount = 0;
    try {
        amount = AnyToFloat(arg);
    } catch (const std::bad_any_cast&) {
        Log::Error("{}: ApplyDamage takes a number of points", Path());
        return;
    }
    ApplyDamage(amount);
}

void Health::Kill() {
    if (dead_) return;
    currentHealth = 0;
    Die();
}

// Ids start at 1, which lets callers keep 0 for "no listener".
int Health::AddDamageListener(DamageListener l) {
    damageListeners_.emplace_back(nextId_, std::move(l));
    return nextId_++;
}

int Health::AddDeathListener(DeathListener l) {
    deathListeners_.emplace_back(nextId_, std::move(l));
    return nextId_++;
}

// Both lists draw ids from one counter, so an id matches at most one entry; an unknown id does
// nothing.
void Health::RemoveListener(int id) {
    std::erase_if(damageListeners_, [id](auto& p) { return p.first == id; });
    std::erase_if(deathListeners_, [id](auto& p) { return p.first == id; });
}

void Health::Die() {
    // Set before any listener or hook runs, so damage they deal back to this object is ignored.
    dead_ = true;
    SceneObject* go = sceneObject();
    // A corpse stops acting and stops being hit, but keeps its triggers for whoever else needs them.
    if (auto* anim = go->FindInChildren<Animator>()) {
        if (!deathAnimation.empty() && anim->controller && anim->controller->FindState(deathAnimation) >= 0)
            anim->Play(deathAnimation);
    }
    for (auto* c : go->AllInChildren<Collider>())
        if (!c->isTrigger) c->SetEnabled(false);
    for (auto* t : go->AllInChildren<Turret>()) t->SetEnabled(false);
    for (auto* a : go->AllInChildren<NavAgent>()) a->SetEnabled(false);
    for (auto* m : go->AllInChildren<CharacterMovement>()) m->SetEnabled(false);

    auto listeners = deathListeners_;
    for (auto& [id, l] : listeners) l(*this);
    if (destroyOnDeath) Destroy(go, removeDelay);
    if (auto& hook = Hooks().onDeath) hook(*this);
}

}  // namespace shooter
