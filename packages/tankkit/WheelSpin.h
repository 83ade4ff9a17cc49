#pragma once
// Turns a row of road wheels with the track belt beside them: every child of this object spins
// about its own X axis as fast as the belt runs, so wheels, sprocket and idler roll together.

#include "engine/core/Behaviour.h"
#include "packages/tankkit/TrackScroller.h"

namespace tankkit {

class WheelSpin : public engine::Behaviour {
    TRIAD_COMPONENT(WheelSpin, engine::Behaviour)
public:
    static void Describe(engine::Describer<WheelSpin>& d);

    engine::Ref<TrackScroller> track;  ///< the belt whose speed the wheels follow
    float beltLength = 6;              ///< metres of belt in one texture turn
    float radius = 0.35f;              ///< of the wheels, in metres

    /// Degrees turned so far (wrapped into 0..360).
    float angle() const { return angle_; }
    void OnFrame() override;

private:
    float angle_ = 0;
};

}  // namespace tankkit
