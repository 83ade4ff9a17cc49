#pragma once
// The camera shake: hits and blasts add a push that is strongest near the camera and fades to
// nothing at `MaxDistance`; the push decays over time and shows as a trembling offset that the
// camera rig and the tank cameras add to their position.

#include "engine/core/Behaviour.h"

namespace tankkit {

class CameraShake : public engine::Behaviour {
    TRIAD_COMPONENT(CameraShake, engine::Behaviour)

public:
    static void Describe(engine::Describer<CameraShake>& d);

    float MaxDistance = 60;  ///< metres from the camera at which a shake fades to nothing
    float Decay = 4;         ///< per second: the push falls by e^-Decay each second
    float Frequency = 22;    ///< trembles per second
    float Scale = 0.25f;     ///< metres of offset per unit of push

    /// The shake of the running scene (the one created last), or nullptr.
    static CameraShake* Get();
    /// Adds a push of `power` (per axis) coming from `position`: full at the camera, falling
    /// linearly to 0 at MaxDistance. Without a shake in the scene it does nothing.
    static void Shake(const engine::Vector3& power, const engine::Vector3& position);

    /// The push a shake of `power` from `position` adds for a camera at `camera`.
    engine::Vector3 PushFor(const engine::Vector3& power, const engine::Vector3& position,
                            const engine::Vector3& camera) const;
    /// The current push per axis (decaying).
    const engine::Vector3& push() const { return push_; }
    /// This frame's offset, metres: the push trembling.
    const engine::Vector3& ShakeOffset() const { return offset_; }

    void OnCreate() override;
    void OnRemoved() override;
    void OnFrame() override;

private:
    void Add(const engine::Vector3& power, const engine::Vector3& position);
    engine::Vector3 push_{0, 0, 0};
    engine::Vector3 offset_{0, 0, 0};
    float phase_ = 0;
};

/// Shakes the camera once each time its object is switched on (explosions, shots).
class ShakeOnEnable : public engine::Behaviour {
    TRIAD_COMPONENT(ShakeOnEnable, engine::Behaviour)

public:
    static void Describe(engine::Describer<ShakeOnEnable>& d);

    engine::Vector3 Power{0.5f, 1, 0.5f};  ///< push at the camera

    void OnEnabled() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace tankkit
