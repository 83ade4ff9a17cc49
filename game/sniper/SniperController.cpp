/*
 * Swaps the zoom and fire buttons and drives the scope overlay as weapons are switched and zoom is
 * pressed. ChangeWeapon flips a parity flag, locks the buttons and queues EnableSwitch to unlock
 * them. StartZoom changes only the HUD, while LeaveScope and the switch back to the first weapon
 * also turn the camera handler's view back. OnFirstFrame has to run before others reach the
 * controller through `Static`.
 */
#include "game/sniper/SniperController.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/sniper/SniperLinks.h"
#include "packages/shooter/Character.h"

namespace triad {

namespace {
constexpr float kSwitchLockSeconds = 1;

// Sets both the image's touch target and the button's own flag, skipping whichever is absent. The
// object stays active, so a locked button does not disappear.
void SetUsable(engine::SceneObject& button, bool usable) {
    if (auto* image = button.Get<engine::Image>()) image->raycastTarget = usable;
    if (auto* b = button.Get<engine::Button>()) b->interactable = usable;
}
}  // namespace

engine::Ref<SniperController> SniperController::Static;

void SniperController::Describe(engine::Describer<SniperController>& d) {
    d.Field("zoomButton", &SniperController::zoomButton)
        .Field("shootButton", &SniperController::shootButton)
        .Field("switchButton", &SniperController::switchButton)
        .Field("canvas", &SniperController::canvas);
    d.Op("ChangeWeapon", &SniperController::ChangeWeapon)
        .Op("EnableSwitch", &SniperController::EnableSwitch)
        .Op("StartZoom", &SniperController::StartZoom);
}

void SniperController::OnFirstFrame() {
    Static = this;
    clicked = false;
    isZoom = false;
}

void SniperController::SetButtonsUsable(bool usable) {
    Step("switching the switch button", [&] { SetUsable(*switchButton, usable); });
    Step("switching the fire button", [&] { SetUsable(*shootButton, usable); });
    Step("switching the zoom button", [&] { SetUsable(*zoomButton, usable); });
}

// Knows nothing of the weapon actually held and only alternates: the first call shows the zoom
// button, the second the fire button. It must be called exactly once per switch, or the HUD shows
// the buttons of the other weapon from then on.
void SniperController::ChangeWeapon() {
    if (!clicked) {
        clicked = true;
        SetButtonsUsable(false);
        Step("hiding the fire button", [&] { shootButton->Activate(false); });
        Step("showing the zoom button", [&] { zoomButton->Activate(true); });
    } else {
        clicked = false;
        SetButtonsUsable(false);
        Step("hiding the zoom button", [&] { zoomButton->Activate(false); });
        Step("showing the fire button", [&] { shootButton->Activate(true); });
        // Zoom out even when the view is not zoomed: the handler's toggle from true leaves it
        // false, and the shared flag with it.
        Step("zooming the view out", [&] {
            engine::SceneObject& rig = MainCameraRig();
            auto* handler = rig.Get<shooter::CameraHandler>();
            if (!handler) throw engine::MissingReference("the main camera rig " + rig.Path() + " has no CameraHandler");
            handler->isZoom = true;
            handler->Zoom();
        });
        Step("hiding the scope overlay", [&] { canvas->SetEnabled(false); });
        // Cleared directly instead of through StartZoom, which would hide the fire button just
        // shown and bring the zoom button back.
        isZoom = false;
    }
    // The call is made by name, so the string must follow any renaming of EnableSwitch. Calls
    // overlap: with a second switch 0.4 s after the first, the first call unlocks the buttons 0.6
    // s after the second switch.
    CallLater("EnableSwitch", kSwitchLockSeconds);
}

void SniperController::EnableSwitch() { SetButtonsUsable(true); }

// Tests everything before changing anything, so a false return means the HUD and view are
// untouched. The fire button's flag stands for the whole lock, since SetButtonsUsable changes the
// three buttons together.
bool SniperController::LeaveScope() {
    if (!isZoom || !zoomButton || !shootButton || !canvas) return false;
    auto* fire = shootButton->Get<engine::Button>();
    if (!fire || !fire->interactable) return false;
    StartZoom();
    Step("zooming the view out", [&] {
        engine::SceneObject& rig = MainCameraRig();
        auto* handler = rig.Get<shooter::CameraHandler>();
        if (!handler) throw engine::MissingReference("the main camera rig " + rig.Path() + " has no CameraHandler");
        // Zoom() is a toggle: calling it on a view that is already zoomed out would zoom it in.
        if (handler->isZoom) handler->Zoom();
    });
    Step("hiding the scope overlay", [&] { canvas->SetEnabled(false); });
    return true;
}

// Flips `isZoom` first and then brings the buttons in line with it. The view itself is not
// touched, so the caller has to see to the camera.
void SniperController::StartZoom() {
    if (isZoom) {
        isZoom = false;
        Step("hiding the fire button", [&] { shootButton->Activate(false); });
        Step("showing the zoom button", [&] { zoomButton->Activate(true); });
    } else {
        isZoom = true;
        Step("hiding the zoom button", [&] { zoomButton->Activate(false); });
        Step("showing the fire button", [&] { shootButton->Activate(true); });
        Step("showing the scope overlay", [&] { canvas->SetEnabled(true); });
    }
}

}  // namespace triad
