#pragma once
// A light that flares each time its object is switched on and fades out: the flash of a shot or
// a blast, or the dying glow of a fire. It starts over on every enabling, so pooled effects that
// are switched off and on again flash every time.

#include "engine/core/Behaviour.h"

namespace triad {

/// Sets its object's light to `Intensity` when enabled and lowers it evenly to nothing over
/// `FadeTime` seconds of game time, after `HoldTime` seconds at full strength.
class FlashLight : public engine::Behaviour {
    TRIAD_COMPONENT(FlashLight, engine::Behaviour)

public:
    static void Describe(engine::Describer<FlashLight>& d);

    float Intensity = 3;    ///< at the flash
    float HoldTime = 0;     ///< seconds at full strength
    float FadeTime = 0.1f;  ///< seconds from full strength to nothing

    void OnEnabled() override;
    void OnFrame() override;

private:
    float age_ = 0;
    bool done_ = false;
};

}  // namespace triad
