#include "game/effects/Lifetime.h"

namespace triad {

void DestroyObject::Describe(engine::Describer<DestroyObject>& d) { d.Field("time", &DestroyObject::time); }

void DestroyObject::OnEnabled() { Destroy(sceneObject(), time); }

void DestroyObject::OnDisabled() { Destroy(sceneObject()); }

void DisableObject::Describe(engine::Describer<DisableObject>& d) {
    d.Field("time", &DisableObject::time).Op("Disable", &DisableObject::Disable);
}

void DisableObject::OnEnabled() {
    // Deferred calls outlive a deactivation: drop the one of the last enabling, so the countdown
    // starts over rather than ending early.
    CancelCalls("Disable");
    CallLater("Disable", time);
}

void DisableObject::Disable() { sceneObject()->Activate(false); }

void InvokeSoundController::Describe(engine::Describer<InvokeSoundController>& d) {
    d.Field("time", &InvokeSoundController::time)
        .Field("audio", &InvokeSoundController::audio)
        .Op("PlaySound", &InvokeSoundController::PlaySound);
}

void InvokeSoundController::OnFirstFrame() {
    audio = Get<engine::AudioSource>();
    CallEvery("PlaySound", time, time);
}

void InvokeSoundController::PlaySound() { audio->Play(); }

}  // namespace triad
