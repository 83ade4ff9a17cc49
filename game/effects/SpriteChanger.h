#pragma once
// A two-state button picture: each press swaps the image between two sprites.

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"

namespace triad {

/// Shows `sprites` entry 1 on `button` after an odd number of presses and entry 0 after an even
/// number (counted from its first frame).
class SpriteChanger : public engine::Behaviour {
    TRIAD_COMPONENT(SpriteChanger, engine::Behaviour)

public:
    static void Describe(engine::Describer<SpriteChanger>& d);

    engine::Ref<engine::Image> button;                   ///< the image that changes
    engine::Array<engine::Ref<engine::Sprite>> sprites;  ///< the two pictures: released, pressed
    bool clicked = false;                                ///< the pressed state

    /// A press (bound to the button): flips `clicked` and shows its sprite.
    void ChangeSprite();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
