#pragma once
// Objects that remove or hide themselves after a delay, and a sound repeated on a period.

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"

namespace triad {

/// Destroys its object `time` seconds after being enabled, or at once when disabled first.
class DestroyObject : public engine::Behaviour {
    TRIAD_COMPONENT(DestroyObject, engine::Behaviour)

public:
    static void Describe(engine::Describer<DestroyObject>& d);

    float time = 1;  ///< seconds

    void OnEnabled() override;
    void OnDisabled() override;
    bool WantsUpdates() const override { return false; }
};

/// Deactivates its object `time` seconds after each enabling.
class DisableObject : public engine::Behaviour {
    TRIAD_COMPONENT(DisableObject, engine::Behaviour)

public:
    static void Describe(engine::Describer<DisableObject>& d);

    float time = 1;  ///< seconds

    /// Deactivates its object (the deferred call).
    void Disable();

    void OnEnabled() override;
    bool WantsUpdates() const override { return false; }
};

/// Plays its object's audio source from the start every `time` seconds, from its first frame.
class InvokeSoundController : public engine::Behaviour {
    TRIAD_COMPONENT(InvokeSoundController, engine::Behaviour)

public:
    static void Describe(engine::Describer<InvokeSoundController>& d);

    float time = 3;                          ///< seconds to the first play and between plays
    engine::Ref<engine::AudioSource> audio;  ///< its own audio source (set on the first frame)

    /// Plays `audio` from the start (the repeating deferred call).
    void PlaySound();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
