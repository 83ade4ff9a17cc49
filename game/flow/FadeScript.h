#pragma once
// The full-screen fade overlay of a scene. FadeOut takes the overlay from opaque to clear over
// 5 s (the scene fades in from black); FadeIn the other way. Both run on game time, so a fade
// stands still at time scale 0. Every scene that calls FadeOut holds one FadeScript.

#include "engine/core/Behaviour.h"
#include "engine/ui/Canvas.h"

namespace triad {

class FadeScript : public engine::Behaviour {
    TRIAD_COMPONENT(FadeScript, engine::Behaviour)

public:
    static void Describe(engine::Describer<FadeScript>& d);

    /// The canvas group of the full-screen fade image: its alpha is the overlay's opacity and
    /// its blocks-raycasts flag stops touches while set.
    engine::Ref<engine::CanvasGroup> fadeImg;

    /// The fade of the scene created last; set on creation, missing once that scene is gone.
    static engine::Ref<FadeScript> Static;

    /// Overlay from opaque to clear over 5 s: enables the fade image, sets alpha 1, then fades.
    /// Each call starts its own interpolation from black anew.
    void FadeOut();
    /// Overlay from clear to opaque over 5 s; blocks touches from the start.
    void FadeIn();
    /// Interpolates `cg`'s alpha linearly from `start` to `end` over `lerpTime` game seconds,
    /// one step a frame. At the end: a pending second fade (GameManager `Fade`) is scheduled
    /// 1.5 s later, else the overlay lets touches through again.
    engine::Routine FadeCanvasGroup(engine::Ref<engine::CanvasGroup> cg, float start, float end, float lerpTime = 1);

    void OnCreate() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
