#pragma once
// The desktop side of the sniper HUD: the right mouse button (the "Fire2"
// button) presses the zoom button and the Q key the switch button, through
// their own click bindings, so a desktop zoom or switch runs the same steps as
// a touch; in the scope the right button leaves it again. A hidden or locked
// button ignores them, as it ignores a touch. The
// left mouse button already fires through the shooter input ("Fire1").

#include "engine/core/Behaviour.h"

namespace triad {

class SniperMouseInput : public engine::Behaviour {
    TRIAD_COMPONENT(SniperMouseInput, engine::Behaviour)

public:
    static void Describe(engine::Describer<SniperMouseInput>& d);

    engine::Ref<engine::SceneObject> zoomButton;    ///< pressed by the right mouse button
    engine::Ref<engine::SceneObject> switchButton;  ///< pressed by the Q key

    void OnFrame() override;
};

}  // namespace triad
