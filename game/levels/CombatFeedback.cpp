/*
 * Gives the player two kinds of timed feedback: a marker for hits landed and an arrow towards the
 * source of damage taken. HitMarker is driven from outside through Show, while DamageIndicator
 * subscribes to the player's Health and turns each report into a world position. Both keep a
 * `left_` countdown that a new event resets to `showTime` and OnFrame runs down.
 */
#include "game/levels/CombatFeedback.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "game/levels/LevelSupport.h"
#include "packages/shooter/Health.h"

namespace triad {

engine::Ref<HitMarker> HitMarker::Static;

void HitMarker::Describe(engine::Describer<HitMarker>& d) {
    d.Field("marker", &HitMarker::marker)
        .Field("headMarker", &HitMarker::headMarker)
        .Field("showTime", &HitMarker::showTime)
        .Field("hits", &HitMarker::hits)
        .Field("headHits", &HitMarker::headHits);
}

void HitMarker::OnCreate() {
    Static = this;
    if (engine::SceneObject* m = marker.get()) m->Activate(false);
    if (engine::SceneObject* m = headMarker.get()) m->Activate(false);
}

// A head hit raises both counters, so `hits` is the total. One marker is switched on as the other
// goes off, so a body hit straight after a head hit replaces its marker and restarts the time.
void HitMarker::Show(bool head) {
    ++hits;
    if (head) ++headHits;
    left_ = showTime;
    if (engine::SceneObject* m = marker.get()) m->Activate(!head);
    if (engine::SceneObject* m = headMarker.get()) m->Activate(head);
}

void HitMarker::OnFrame() {
    if (left_ <= 0) return;
    left_ -= engine::Clock::frameTime();
    // The markers are hidden just on the frame the time runs out; later frames leave at the first
    // test.
    if (left_ > 0) return;
    if (engine::SceneObject* m = marker.get()) m->Activate(false);
    if (engine::SceneObject* m = headMarker.get()) m->Activate(false);
}

void DamageIndicator::Describe(engine::Describer<DamageIndicator>& d) {
    d.Field("pivot", &DamageIndicator::pivot)
        .Field("arrow", &DamageIndicator::arrow)
        .Field("showTime", &DamageIndicator::showTime)
        .Field("alpha", &DamageIndicator::alpha)
        .Field("angle", &DamageIndicator::angle)
        .Field("hurts", &DamageIndicator::hurts);
}

// Works on the ground plane, ignoring height. The result is in degrees, clockwise from ahead:
// facing +Z, a source at +X gives 90, one at -X gives -90. A source on the spot or a vertical view
// has no bearing and yields 0, which also avoids normalizing a zero vector.
float DamageIndicator::ScreenAngle(const engine::Vector3& from, const engine::Vector3& forward,
                                   const engine::Vector3& source) {
    engine::Vector2 to{source.x - from.x, source.z - from.z};
    engine::Vector2 fwd{forward.x, forward.z};
    if (glm::length(to) < 1e-4f || glm::length(fwd) < 1e-4f) return 0;
    fwd = glm::normalize(fwd);
    const engine::Vector2 right{fwd.y, -fwd.x};  // +X when looking along +Z
    return glm::degrees(std::atan2(glm::dot(to, right), glm::dot(to, fwd)));
}

// Called every frame so the subscription follows the player if its Health component changes. An
// unchanged Health returns early, which prevents adding a second listener.
void DamageIndicator::Listen() {
    engine::SceneObject* player = LevelPlayer();
    auto* h = player ? player->Get<shooter::Health>() : nullptr;
    if (!h || h == health_.get()) return;
    if (shooter::Health* old = health_.get(); old && listener_) old->RemoveListener(listener_);
    health_ = h;
    listener_ = h->AddDamageListener([this](shooter::Health& hurt, float, engine::Vector3 direction) {
        // The way this hit travelled, else whoever last hurt the player.
        const engine::Vector3 at = hurt.transform()->position();
        // Steps 10 units back against the direction of travel: a shot moving along -Z at a player
        // at the origin is placed at (0, 0, 10). Without a direction, damage the player did to
        // itself shows no arrow.
        if (glm::length(direction) > 1e-4f) Hurt(at - glm::normalize(direction) * 10.f);
        else if (engine::SceneObject* by = hurt.lastInstigator(); by && by != hurt.sceneObject())
            Hurt(by->transform()->position());
    });
}

void DamageIndicator::Hurt(const engine::Vector3& source) {
    source_ = source;
    left_ = showTime;
    ++hurts;
}

void DamageIndicator::OnFrame() {
    Listen();
    engine::Image* img = arrow.get();
    if (left_ <= 0) {
        if (img && img->color.a != 0) img->color.a = 0;
        return;
    }
    left_ -= engine::Clock::frameTime();
    engine::SceneObject* player = LevelPlayer();
    engine::SceneObject* view = LevelMainCamera();
    if (!view) view = player;
    // Recomputed while the arrow is visible, so it swings round as the view turns although
    // `source_` stays fixed. Position comes from the player, heading from the camera.
    if (view && player) angle = ScreenAngle(player->transform()->position(), view->transform()->forward(), source_);
    // UI turns count anticlockwise; the angle runs clockwise from ahead.
    if (engine::UiRect* p = pivot.get()) p->transform()->SetLocalEulerAngles({0, 0, -angle});
    // Fades linearly: with half of `showTime` left, the arrow has half of `alpha`. The lower bound
    // on the divisor guards against a `showTime` of 0.
    if (img) img->color.a = alpha * std::max(0.f, left_) / std::max(showTime, 1e-3f);
}

// The listener captures `this`, so it must be taken off before this component goes away.
void DamageIndicator::OnRemoved() {
    if (shooter::Health* h = health_.get(); h && listener_) h->RemoveListener(listener_);
    listener_ = 0;
}

}  // namespace triad
