#pragma once
// Switches an object on or off from a boolean setting when the scene wakes, so options such as
// the frame-rate readout live in the settings file instead of in each scene. Where the setting
// is one of the player's options it follows that option's changes at once.

#include <string>

#include "engine/core/Behaviour.h"

namespace engine {

class SettingSwitch : public Behaviour {
    TRIAD_COMPONENT(SettingSwitch, Behaviour)

public:
    static void Describe(Describer<SettingSwitch>& d);
    void OnCreate() override;
    void OnFrame() override;

    std::string setting;      ///< dotted path of a bool in the settings ("display.showFps")
    Ref<SceneObject> target;  ///< the object switched; this object when unset
    bool fallback = false;    ///< when the setting is absent

private:
    void Switch();
    long seen_ = -1;  ///< the options' generation last applied
};

}  // namespace engine
