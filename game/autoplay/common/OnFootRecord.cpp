/*
 * Adds up the player's lost health frame by frame and re-sums the shot and hit counters of the
 * weapons found under the player.
 */
#include "game/autoplay/common/OnFootRecord.h"

#include "game/autoplay/common/Eyes.h"
#include "packages/shooter/Health.h"
#include "packages/shooter/Weapons.h"

namespace autoplay {

void OnFootRecord::Watch() {
    engine::SceneObject* p = Eyes::Player();
    if (!p) return;
    if (auto* hp = p->Get<shooter::Health>()) {
        // Only drops count: 80 to 65 adds 15, healing adds nothing.
        if (lastHp_ >= 0 && hp->currentHealth < lastHp_) damage_ += lastHp_ - hp->currentHealth;
        lastHp_ = hp->currentHealth;
    }
    int shots = 0, hits = 0;
    for (auto* w : p->AllInChildren<shooter::Weapon>(true)) {
        shots += w->shotsFired;
        hits += w->hitsLanded;
    }
    shots_ = shots;
    hits_ = hits;
}

}  // namespace autoplay
