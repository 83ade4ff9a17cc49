#pragma once
// The radar: enemies around the player's tank as blips on a round HUD display, the player's
// heading up.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"

namespace tankkit {

/// The HUD element the radar draws on: a disc, the player at its centre, one dot per blip.
class RadarDisplay : public engine::Graphic {
    TRIAD_COMPONENT(RadarDisplay, engine::Graphic)

public:
    static void Describe(engine::Describer<RadarDisplay>& d);

    engine::Color BlipColor{1, 0.2f, 0.15f, 1};
    engine::Color PlayerColor{0.3f, 1, 0.4f, 1};
    engine::Color RingColor{0.3f, 1, 0.4f, 0.5f};
    float BlipSize = 8;  ///< canvas units across a dot

    /// Blips in the unit disc: x right of the player, y ahead of it. Written by the radar.
    std::vector<engine::Vector2> blips;

    void Populate(const engine::Rect& rect, float pixelsPerUnit, std::vector<engine::UiPrimitive>& out) const override;
    void AppendDrawState(engine::UiState& s) const override;
};

class Radar : public engine::Behaviour {
    TRIAD_COMPONENT(Radar, engine::Behaviour)

public:
    static void Describe(engine::Describer<Radar>& d);
    Radar();

    engine::Ref<engine::SceneObject> Player;  ///< the tracked tank (the centre of the display)
    engine::Array<std::string> EnemyTag;      ///< tags shown as blips
    float Range = 80;                         ///< metres from the centre to the display's edge
    engine::Ref<RadarDisplay> Display;        ///< where the blips are drawn

    /// Blips for the scene as it stands (see RadarDisplay::blips); empty without a player.
    std::vector<engine::Vector2> Scan() const;

    void OnFrame() override;
};

}  // namespace tankkit
