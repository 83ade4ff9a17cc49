#include "game/sniper/SniperMouseInput.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "game/sniper/SniperController.h"

namespace triad {

namespace {
// The click a pointer would make: only on a shown button that takes touches.
void Press(engine::SceneObject* go) {
    if (!go || !go->active()) return;
    auto* button = go->Get<engine::Button>();
    if (button && button->interactable && button->enabled()) button->onClick.Fire();
}
}  // namespace

void SniperMouseInput::Describe(engine::Describer<SniperMouseInput>& d) {
    d.Field("zoomButton", &SniperMouseInput::zoomButton).Field("switchButton", &SniperMouseInput::switchButton);
}

void SniperMouseInput::OnFrame() {
    if (engine::Controls::ButtonPressed("Fire2")) {
        // The button that entered the scope leaves it too, also after a kill's
        // bullet camera brought the scope back (the zoom button is hidden then).
        SniperController* sniper = SniperController::Static.get();
        if (!(sniper && sniper->zoomedIn() && sniper->LeaveScope())) Press(zoomButton.get());
    }
    // Q on the keyboard; the input definitions' weapon switch (the pad's LB) too.
    if (engine::Controls::KeyPressed(engine::KeyCode::Q) ||
        (engine::Controls::HasAxis("SwitchWeapon") && engine::Controls::ButtonPressed("SwitchWeapon")))
        Press(switchButton.get());
}

}  // namespace triad
