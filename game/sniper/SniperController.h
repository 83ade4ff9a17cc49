#pragma once
// The sniper HUD: the zoom, fire and switch-weapon buttons and the scope overlay, kept in step
// with the weapon switches (the second weapon is the scoped rifle) and the zoom presses.
//
// Three zoom flags stay apart on purpose: this controller's own `isZoom` (what the HUD shows),
// the camera handler's `isZoom` (what the view does) and the shared GameManager `isZoom` (what
// the bullet camera restores). Only the camera handler's Zoom() keeps the last two equal; the
// switch back to the first weapon clears all three.

#include "engine/core/Behaviour.h"
#include "engine/ui/Canvas.h"

namespace triad {

class SniperController : public engine::Behaviour {
    TRIAD_COMPONENT(SniperController, engine::Behaviour)

public:
    static void Describe(engine::Describer<SniperController>& d);

    engine::Ref<engine::SceneObject> zoomButton;    ///< the zoom button (a Button with an Image)
    engine::Ref<engine::SceneObject> shootButton;   ///< the fire button (a Button with an Image)
    engine::Ref<engine::SceneObject> switchButton;  ///< the switch-weapon button (a Button with an Image)
    engine::Ref<engine::Canvas> canvas;             ///< the scope overlay

    /// The live instance; set on its first frame, never cleared.
    static engine::Ref<SniperController> Static;

    /// The weapon switch (the inventory calls it before a sniper switches weapons): the first
    /// switch offers the zoom button, the next one the fire button with the view zoomed out and
    /// the overlay off, and so on. The three buttons stop reacting until EnableSwitch, 1 s of
    /// game time later (a new call is queued by every switch; none is cancelled).
    void ChangeWeapon();
    /// Makes the switch, fire and zoom buttons react again; their active flags stay as they are.
    void EnableSwitch();
    /// The HUD side of a zoom press: zoomed in, the fire button and the overlay show; zoomed
    /// out, the zoom button comes back and the overlay is left as it is.
    void StartZoom();
    /// The desktop's way out of the scope (the right button that entered it): the HUD and the
    /// view zoom out as a zoom press would take them, and the overlay goes. Only while zoomed and
    /// while the buttons take touches (not in the lock after a switch); returns whether it did.
    bool LeaveScope();
    bool zoomedIn() const { return isZoom; }

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }

private:
    /// Switches whether the three buttons take touches, in the order switch, fire, zoom.
    void SetButtonsUsable(bool usable);

    bool clicked = false;  ///< switch parity: true while the second weapon is chosen
    bool isZoom = false;   ///< the HUD's zoom state
};

}  // namespace triad
