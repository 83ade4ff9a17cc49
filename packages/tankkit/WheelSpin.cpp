#include "packages/tankkit/WheelSpin.h"

#include <numbers>

#include "engine/core/Clock.h"

namespace tankkit {

void WheelSpin::Describe(engine::Describer<WheelSpin>& d) {
    d.Field("track", &WheelSpin::track)
        .Field("beltLength", &WheelSpin::beltLength, engine::Range::Above(0).In("m"))
        .Field("radius", &WheelSpin::radius, engine::Range::Above(0).In("m"));
}

void WheelSpin::OnFrame() {
    const TrackScroller* belt = track.get();
    if (!belt || belt->Speed.x == 0) return;
    // The belt's surface speed in metres a second, and the wheel turn that rolls along it.
    const float metres = belt->Speed.x * belt->ScrollRate * beltLength * engine::Clock::frameTime();
    angle_ = engine::math::Repeat(angle_ + metres / radius * 180.f / std::numbers::pi_v<float>, 360);
    for (engine::Transform* wheel : transform()->children())
        wheel->SetLocalRotation(engine::math::Euler({angle_, 0, 90}));
}

}  // namespace tankkit
