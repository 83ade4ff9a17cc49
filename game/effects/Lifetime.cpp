#include "game/effects/Lifetime.h"

namespace triad {

void DestroyObject::Describe(engine::Describer<DestroyObject>& d) { d.Field("time", &DestroyObject::time); }

void DestroyObject::OnEnable() { Destroy(gameObject(), time); }

void DestroyObject::OnDisable() { Destroy(gameObject()); }

void DisableObject::Describe(engine::Describer<DisableObject>& d) {
    d.Field("time", &DisableObject::time).Op("Disable", &DisableObject::Disable);
}

void DisableObject::OnEnable() {
    // Deferred calls outlive a deactivation: drop the one of the last enabling, so the countdown
    // starts over rather than ending early.
    CancelInvoke("Disable");
    Invoke("Disable", time);
}

void DisableObject::Disable() { gameObject()->SetActive(false); }

void InvokeSoundController::Describe(engine::Describer<InvokeSoundController>& d) {
    d.Field("time", &InvokeSoundController::time)
        .Field("audio", &InvokeSoundController::audio)
        .Op("PlaySound", &InvokeSoundController::PlaySound);
}

void InvokeSoundController::Start() {
    audio = GetComponent<engine::AudioSource>();
    InvokeRepeating("PlaySound", time, time);
}

void InvokeSoundController::PlaySound() { audio->Play(); }

}  // namespace triad
