/*
 * Activates or deactivates an object from a boolean setting, at creation and again when the
 * options' generation has moved, asking the player's options before the settings file.
 */
#include "engine/data/SettingSwitch.h"

#include "engine/core/Log.h"
#include "engine/core/Options.h"
#include "engine/core/Settings.h"

namespace engine {

void SettingSwitch::Describe(Describer<SettingSwitch>& d) {
    d.Field("setting", &SettingSwitch::setting)
        .Field("target", &SettingSwitch::target)
        .Field("fallback", &SettingSwitch::fallback);
}

void SettingSwitch::OnCreate() { Switch(); }

void SettingSwitch::OnFrame() {
    if (seen_ != Options::generation()) Switch();
}

void SettingSwitch::Switch() {
    seen_ = Options::generation();
    bool on = fallback;
    if (Options::Has(setting)) {
        on = Options::GetBool(setting, fallback);
    } else {
        // A DataError here is logged and leaves the fallback in place, so the object is still
        // switched.
        try {
            on = Settings::Get<bool>(setting, fallback);
        } catch (const DataError& e) {
            Log::Error("{}: {}", Path(), e.what());
        }
    }
    SceneObject* go = target.assigned() ? target.get() : sceneObject();
    if (go) go->Activate(on);
}

}  // namespace engine
