/*
 * Drives a light's intensity from the time since its object was enabled: enabling resets the age,
 * and each frame recomputes the level from it.
 */
#include "game/effects/Flash.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/render/Light.h"

namespace triad {

void FlashLight::Describe(engine::Describer<FlashLight>& d) {
    d.Field("Intensity", &FlashLight::Intensity, engine::Range::AtLeast(0))
        .Field("HoldTime", &FlashLight::HoldTime, engine::Range::AtLeast(0).In("s"))
        .Field("FadeTime", &FlashLight::FadeTime, engine::Range::Above(0).In("s"));
}

void FlashLight::OnEnabled() {
    age_ = 0;
    done_ = false;
    if (auto* light = Get<engine::Light>()) light->intensity = Intensity;
}

void FlashLight::OnFrame() {
    if (done_) return;
    auto* light = Get<engine::Light>();
    if (!light) return;
    age_ += engine::Clock::frameTime();
    // With Intensity 3, HoldTime 0 and FadeTime 0.1, an age of 0.05 gives fade 0.5 and intensity
    // 1.5.
    const float fade = std::max(0.f, age_ - HoldTime) / FadeTime;
    light->intensity = Intensity * std::max(0.f, 1 - fade);
    done_ = fade >= 1;
}

}  // namespace triad
