#include "game/sniper/SniperMouseInput.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace triad {

namespace {
// The click a pointer would make: only on a shown button that takes touches.
void Press(engine::GameObject *go) {
  if (!go || !go->activeInHierarchy())
    return;
  auto *button = go->GetComponent<engine::Button>();
  if (button && button->interactable && button->enabled())
    button->onClick.Invoke();
}
} // namespace

void SniperMouseInput::Describe(engine::Describer<SniperMouseInput> &d) {
  d.Field("zoomButton", &SniperMouseInput::zoomButton)
      .Field("switchButton", &SniperMouseInput::switchButton);
}

void SniperMouseInput::Update() {
  if (engine::Input::GetButtonDown("Fire2"))
    Press(zoomButton.get());
  // Q on the keyboard; the input definitions' weapon switch (the pad's LB) too.
  if (engine::Input::GetKeyDown(engine::KeyCode::Q) ||
      (engine::Input::HasAxis("SwitchWeapon") && engine::Input::GetButtonDown("SwitchWeapon")))
    Press(switchButton.get());
}

} // namespace triad
