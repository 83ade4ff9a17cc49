#pragma once
// Switches an object on or off from a boolean setting when the scene wakes, so options such as
// the frame-rate readout live in the settings file instead of in each scene.

#include <string>

#include "engine/core/MonoBehaviour.h"

namespace engine {

class SettingSwitch : public MonoBehaviour {
    TRIAD_COMPONENT(SettingSwitch, MonoBehaviour)

public:
    static void Describe(Describer<SettingSwitch>& d);
    void Awake() override;

    std::string setting;      ///< dotted path of a bool in the settings ("display.showFps")
    Ref<GameObject> target;   ///< the object switched; this object when unset
    bool fallback = false;    ///< when the setting is absent
};

}  // namespace engine
