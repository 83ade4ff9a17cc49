#pragma once
// Things that glow, blink or scroll: emission switched on and off on a material, a light object
// blinking, and a background texture scrolling sideways.

#include "engine/core/Behaviour.h"
#include "engine/render/MeshView.h"

namespace triad {

/// From its first frame: the "_EMISSION" keyword of its renderer's own material on for
/// `firstDelay` seconds, off for `secondDelay` seconds, over and over (game time).
class GlowObject : public engine::Behaviour {
    TRIAD_COMPONENT(GlowObject, engine::Behaviour)

public:
    static void Describe(engine::Describer<GlowObject>& d);

    float firstDelay = 1;   ///< seconds lit
    float secondDelay = 1;  ///< seconds dark

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// The same glow as GlowObject, started each time it is enabled, on the renderer it stores in
/// `skin`.
class EmissionM : public engine::Behaviour {
    TRIAD_COMPONENT(EmissionM, engine::Behaviour)

public:
    static void Describe(engine::Describer<EmissionM>& d);

    float firstDelay = 1;                ///< seconds lit
    float secondDelay = 1;               ///< seconds dark
    engine::Ref<engine::MeshView> skin;  ///< its own renderer (set when enabled)

    void OnEnabled() override;
    bool WantsUpdates() const override { return false; }
};

/// From its first frame: `lightObject` on for 0.5 s, off for 0.5 s, over and over (game time).
class BlinkEffect : public engine::Behaviour {
    TRIAD_COMPONENT(BlinkEffect, engine::Behaviour)

public:
    static void Describe(engine::Describer<BlinkEffect>& d);

    engine::Ref<engine::SceneObject> lightObject;  ///< the object that blinks
    float time = 0;                                ///< not used

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }

private:
    engine::Routine Blink();
};

/// A background whose shared material's "_MainTex" offset scrolls sideways, `speed` texture
/// turns a second; the offset it had is put back when the component is disabled. On its first
/// frame it also starts the particle systems of the objects named "collision" and "partical1",
/// drawn over the background (sorting order 50).
class bgScrollling : public engine::Behaviour {
    TRIAD_COMPONENT(bgScrollling, engine::Behaviour)

public:
    static void Describe(engine::Describer<bgScrollling>& d);

    float speed = 0;                    ///< texture turns per second
    engine::Vector2 savedOffset{0, 0};  ///< the offset before scrolling (set on the first frame)

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    engine::Material* material() const;
};

/// The emission loop of GlowObject and EmissionM, on the own material of `renderer`. A missing
/// renderer ends the loop with a logged missing reference.
engine::Routine GlowLoop(engine::Ref<engine::MeshView> renderer, float firstDelay, float secondDelay);

}  // namespace triad
