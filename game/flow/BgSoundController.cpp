#include "game/flow/BgSoundController.h"

namespace triad {

engine::Ref<BgSoundController> BgSoundController::instance;

void BgSoundController::OnCreate() {
    BgSoundController* kept = instance.get();
    if (kept && kept != this) {
        // The copy goes at the end of the frame; switched off now, it neither plays over the kept
        // music nor answers the menus' lookup of "AudioSource" during its last frame.
        sceneObject()->Activate(false);
        Destroy(sceneObject());
        return;
    }
    instance = this;
    KeepAcrossScenes(sceneObject());
}

}  // namespace triad
