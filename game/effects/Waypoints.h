#pragma once
// The markers of a waypoint route, invisible in play, and the list of them gathered on the
// first frame.

#include "engine/core/Behaviour.h"

namespace triad {

/// A route marker: hides its renderer on its first frame.
class Waypoint : public engine::Behaviour {
    TRIAD_COMPONENT(Waypoint, engine::Behaviour)

public:
    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// Gathers every Waypoint on an active object of the loaded scenes on its first frame.
class WaypointManagerWS : public engine::Behaviour {
    TRIAD_COMPONENT(WaypointManagerWS, engine::Behaviour)

public:
    static void Describe(engine::Describer<WaypointManagerWS>& d);

    engine::Array<engine::Ref<Waypoint>> Waypoints;  ///< in scene order (set on the first frame)

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
