#pragma once
// Keeps one background-music object alive across scene loads. The first one created stores
// itself in `instance` and survives loads; a copy made by a later visit to a menu removes its own
// object. The menus and the gameplay controller reach the music through the audio source of the
// object named "AudioSource", not through this component.

#include "engine/core/Behaviour.h"

namespace triad {

class BgSoundController : public engine::Behaviour {
    TRIAD_COMPONENT(BgSoundController, engine::Behaviour)

public:
    /// The kept instance; reads as missing once its object is gone.
    static engine::Ref<BgSoundController> instance;
    /// The kept instance, or nullptr.
    static BgSoundController* Instance() { return instance.get(); }

    void OnCreate() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
