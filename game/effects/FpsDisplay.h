#pragma once
// The frame-rate readout: frames counted over an interval of game time, drawn as an
// immediate-mode label along the bottom of the screen.

#include <string>

#include "engine/core/Behaviour.h"

namespace triad {

/// Counts frames and, once `interval` seconds of game time have passed, sets `fps` to the
/// frames over the time they took (truncated) and starts counting again. Draws "FPS:{fps}".
class FpsDisplay : public engine::Behaviour {
    TRIAD_COMPONENT(FpsDisplay, engine::Behaviour)

public:
    static void Describe(engine::Describer<FpsDisplay>& d);

    float interval = 0.2f;  ///< seconds between refreshes
    float startTime = 0;    ///< game time the count began
    float dt = 0;           ///< seconds since startTime
    int flameCnt = 0;       ///< frames counted since startTime
    int fps = 0;            ///< the rate shown

    /// The text the label shows.
    std::string Label() const;
    /// The 3D view's resolution while it is drawn below the window's ("3D 70%"), else empty.
    static std::string ScaleLabel();

    void OnLateFrame() override;
    void OnLabels() override;
};

}  // namespace triad
