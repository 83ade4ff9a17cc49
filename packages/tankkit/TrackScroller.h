#pragma once
// Scrolls the texture of a track belt so that the tracks seem to roll: the driver sets a speed,
// the scroller moves its renderer's own material offset by it every frame.

#include "engine/core/Behaviour.h"

namespace tankkit {

class TrackScroller : public engine::Behaviour {
    TRIAD_COMPONENT(TrackScroller, engine::Behaviour)

public:
    static void Describe(engine::Describer<TrackScroller>& d);

    engine::Vector2 Speed{0, 0};  ///< set by the driver: x along the belt (texture v), y across it (u); 1 at full drive
    float ScrollRate = 1.5f;      ///< texture turns per second at speed 1

    /// The speed the texture runs at from now on.
    void SetSpeed(const engine::Vector2& speed) { Speed = speed; }
    /// The texture offset reached so far (texture turns, wrapped into 0..1).
    engine::Vector2 offset() const { return offset_; }

    void OnFrame() override;

private:
    engine::Vector2 offset_{0, 0};
};

}  // namespace tankkit
