/*
 * Drives glows and blinks with endless coroutines and scrolls a background from Update. GlowObject
 * and EmissionM both run GlowLoop, the first from Start and the second from each OnEnable. The
 * glow changes the renderer's own material, while bgScrollling writes to the shared one, so it
 * saves the offset in Start and restores it in OnDisable.
 */
#include "game/effects/Glow.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

namespace triad {

// The delays are passed by value, so changing a component's fields later does not alter a loop
// already running.
engine::Routine GlowLoop(engine::Ref<engine::MeshRenderer> renderer, float firstDelay, float secondDelay) {
    while (true) {
        renderer->GetMaterial()->EnableKeyword("_EMISSION");
        co_await engine::WaitForSeconds{firstDelay};
        renderer->GetMaterial()->DisableKeyword("_EMISSION");
        co_await engine::WaitForSeconds{secondDelay};
    }
}

// ---------------------------------------------------------------- GlowObject, EmissionM

void GlowObject::Describe(engine::Describer<GlowObject>& d) {
    d.Field("firstDelay", &GlowObject::firstDelay).Field("secondDelay", &GlowObject::secondDelay);
}

void GlowObject::Start() { StartCoroutine(GlowLoop(GetComponent<engine::MeshRenderer>(), firstDelay, secondDelay)); }

void EmissionM::Describe(engine::Describer<EmissionM>& d) {
    d.Field("firstDelay", &EmissionM::firstDelay)
        .Field("secondDelay", &EmissionM::secondDelay)
        .Field("skin", &EmissionM::skin);
}

void EmissionM::OnEnable() {
    // Must be set before the next line, which passes it to the loop.
    skin = GetComponent<engine::MeshRenderer>();
    StartCoroutine(GlowLoop(skin, firstDelay, secondDelay));
}

// ---------------------------------------------------------------- BlinkEffect

void BlinkEffect::Describe(engine::Describer<BlinkEffect>& d) {
    d.Field("lightObject", &BlinkEffect::lightObject).Field("time", &BlinkEffect::time);
}

void BlinkEffect::Start() { StartCoroutine(Blink()); }

engine::Routine BlinkEffect::Blink() {
    while (true) {
        lightObject->SetActive(true);
        co_await engine::WaitForSeconds{0.5};
        lightObject->SetActive(false);
        co_await engine::WaitForSeconds{0.5};
    }
}

// ---------------------------------------------------------------- bgScrollling

void bgScrollling::Describe(engine::Describer<bgScrollling>& d) {
    d.Field("speed", &bgScrollling::speed).Field("savedOffset", &bgScrollling::savedOffset);
}

// Looks the material up on each call and throws rather than return null, so callers can use the
// result unchecked.
engine::Material* bgScrollling::material() const {
    engine::Ref<engine::MeshRenderer> renderer = GetComponent<engine::MeshRenderer>();
    engine::Material* m = renderer->sharedMaterial();
    if (!m) throw engine::MissingReference("its renderer has no material");
    return m;
}

void bgScrollling::Start() {
    // Read before the first scroll step overwrites it; OnDisable needs the original value.
    savedOffset = material()->GetTextureOffset("_MainTex");
    for (const char* name : {"collision", "partical1"}) {
        engine::GameObject* go = engine::GameObject::Find(name);
        // Throwing here ends Start, so if "collision" is not found, "partical1" is not started
        // either.
        if (!go) throw engine::MissingReference(std::string("no active object named \"") + name + "\"");
        engine::Ref<engine::ParticleSystem> particles = go->GetComponent<engine::ParticleSystem>();
        engine::Ref<engine::ParticleSystemRenderer> drawn = particles->renderer();
        drawn->sortingOrder = 50;
        particles->Play();
    }
}

void bgScrollling::Update() {
    // The offset comes from total game time, not from the previous offset, so no error builds up.
    // Repeat keeps it within one texture turn: at speed 0.1 after 25 s, 2.5 becomes 0.5. The y
    // offset is set to 0 while scrolling.
    material()->SetTextureOffset("_MainTex", {engine::math::Repeat(engine::Time::time() * speed, 1), 0});
}

void bgScrollling::OnDisable() { material()->SetTextureOffset("_MainTex", savedOffset); }

}  // namespace triad
