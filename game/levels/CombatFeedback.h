#pragma once
// What a fight tells the player on the HUD: a hit marker on the crosshair when the player's shot
// hits a live enemy (a stronger one for the head), and a hint at the screen edge pointing to
// whoever hurt the player. Both are HUD elements of the scene data; the game's rules call them.

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"

namespace shooter {
class Health;
}

namespace triad {

/// The crosshair's hit marker: `marker` shows for `showTime` game seconds after a body hit,
/// `headMarker` after a head hit; a new hit restarts the time.
class HitMarker : public engine::Behaviour {
    TRIAD_COMPONENT(HitMarker, engine::Behaviour)

public:
    static void Describe(engine::Describer<HitMarker>& d);
    static engine::Ref<HitMarker> Static;

    engine::Ref<engine::SceneObject> marker;
    engine::Ref<engine::SceneObject> headMarker;
    float showTime = 0.15f;

    /// A hit landed; `head` for a collider tagged "head".
    void Show(bool head);
    int hits = 0;      ///< hits shown since the scene started (read by scripts)
    int headHits = 0;  ///< of which on the head

    void OnCreate() override;
    void OnFrame() override;

private:
    float left_ = 0;
};

/// The damage hint: while the player is hurt, `pivot` (an element at the screen centre) turns so
/// that its child `arrow`, placed towards the pivot's top edge, points at where the damage came
/// from, seen from the camera's heading; it fades out over `showTime` game seconds.
class DamageIndicator : public engine::Behaviour {
    TRIAD_COMPONENT(DamageIndicator, engine::Behaviour)

public:
    static void Describe(engine::Describer<DamageIndicator>& d);

    engine::Ref<engine::UiRect> pivot;
    engine::Ref<engine::Image> arrow;
    float showTime = 1.2f;
    float alpha = 0.85f;  ///< the arrow's opacity right after a hit

    /// Damage reached the player from `source` (world position).
    void Hurt(const engine::Vector3& source);
    /// The hint's turn in degrees (0: ahead, clockwise), for `source` seen by a viewer at `from`
    /// looking along `forward`.
    static float ScreenAngle(const engine::Vector3& from, const engine::Vector3& forward,
                             const engine::Vector3& source);
    float angle = 0;  ///< the current turn (read by scripts)
    int hurts = 0;    ///< hits shown since the scene started

    void OnFrame() override;
    void OnRemoved() override;

private:
    void Listen();

    engine::Ref<shooter::Health> health_;
    int listener_ = 0;
    engine::Vector3 source_{0, 0, 0};
    float left_ = 0;
};

}  // namespace triad
