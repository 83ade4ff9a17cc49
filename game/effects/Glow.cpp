/*
 * Runs timed visual changes in two ways. Glowing and blinking are endless sequences that switch
 * something, wait and switch back, so those components need no frame updates. The scrolling
 * background instead works out its texture offset every frame from the game clock, and restores
 * the saved one when disabled.
 */
#include "game/effects/Glow.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/render/ParticleSystem.h"

namespace triad {

// The delays and the renderer reference are passed by value, so changing a component's fields
// later does not affect a loop already running.
engine::Routine GlowLoop(engine::Ref<engine::MeshView> renderer, float firstDelay, float secondDelay) {
    while (true) {
        renderer->GetMaterial()->EnableKeyword("_EMISSION");
        co_await engine::Wait{firstDelay};
        renderer->GetMaterial()->DisableKeyword("_EMISSION");
        co_await engine::Wait{secondDelay};
    }
}

// ---------------------------------------------------------------- GlowObject, EmissionM

void GlowObject::Describe(engine::Describer<GlowObject>& d) {
    d.Field("firstDelay", &GlowObject::firstDelay).Field("secondDelay", &GlowObject::secondDelay);
}

void GlowObject::OnFirstFrame() { StartSequence(GlowLoop(Get<engine::MeshView>(), firstDelay, secondDelay)); }

void EmissionM::Describe(engine::Describer<EmissionM>& d) {
    d.Field("firstDelay", &EmissionM::firstDelay)
        .Field("secondDelay", &EmissionM::secondDelay)
        .Field("skin", &EmissionM::skin);
}

void EmissionM::OnEnabled() {
    skin = Get<engine::MeshView>();
    StartSequence(GlowLoop(skin, firstDelay, secondDelay));
}

// ---------------------------------------------------------------- BlinkEffect

void BlinkEffect::Describe(engine::Describer<BlinkEffect>& d) {
    d.Field("lightObject", &BlinkEffect::lightObject).Field("time", &BlinkEffect::time);
}

void BlinkEffect::OnFirstFrame() { StartSequence(Blink()); }

// Reads `lightObject` anew at each switch, so a reference replaced while blinking takes effect at
// the next step.
engine::Routine BlinkEffect::Blink() {
    while (true) {
        lightObject->Activate(true);
        co_await engine::Wait{0.5};
        lightObject->Activate(false);
        co_await engine::Wait{0.5};
    }
}

// ---------------------------------------------------------------- bgScrollling

void bgScrollling::Describe(engine::Describer<bgScrollling>& d) {
    d.Field("speed", &bgScrollling::speed).Field("savedOffset", &bgScrollling::savedOffset);
}

// Throws instead of returning null, which lets the callers use the result unchecked.
engine::Material* bgScrollling::material() const {
    engine::Ref<engine::MeshView> renderer = Get<engine::MeshView>();
    engine::Material* m = renderer->sharedMaterial();
    if (!m) throw engine::MissingReference("its renderer has no material");
    return m;
}

void bgScrollling::OnFirstFrame() {
    // Saved before the lookups below, which can throw, and before OnFrame first overwrites the
    // offset.
    savedOffset = material()->GetTextureOffset("_MainTex");
    // The names are handled in order: if "partical1" is missing, "collision" is already playing
    // when the exception is thrown.
    for (const char* name : {"collision", "partical1"}) {
        engine::SceneObject* go = engine::SceneObject::Find(name);
        if (!go) throw engine::MissingReference(std::string("no active object named \"") + name + "\"");
        engine::Ref<engine::ParticleSystem> particles = go->Get<engine::ParticleSystem>();
        engine::Ref<engine::ParticleLook> drawn = particles->renderer();
        drawn->sortingOrder = 50;
        particles->Play();
    }
}

void bgScrollling::OnFrame() {
    // Computed from total game time rather than added up, so no error accumulates. At speed 0.25
    // and 10 s the product 2.5 wraps to an offset of 0.5.
    material()->SetTextureOffset("_MainTex", {engine::math::Repeat(engine::Clock::gameTime() * speed, 1), 0});
}

// The material is shared, so without this the scrolled offset would remain for whatever else uses
// it.
void bgScrollling::OnDisabled() { material()->SetTextureOffset("_MainTex", savedOffset); }

}  // namespace triad
