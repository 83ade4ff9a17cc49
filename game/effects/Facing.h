#pragma once
// Objects that turn to face something: a camera (health bars), a target they circle, or the
// marker tagged "point".

#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"

namespace triad {

/// Keeps a world-space bar parallel to the view of `m_Camera`. When that camera is missing or
/// its object is off, it takes the main camera instead (and gives it to the canvas on this object)
/// and turns from the next frame on.
class BillboardBar : public engine::Behaviour {
    TRIAD_COMPONENT(BillboardBar, engine::Behaviour)

public:
    static void Describe(engine::Describer<BillboardBar>& d);

    engine::Ref<engine::Camera> m_Camera;  ///< the camera the bar faces

    void OnFrame() override;
};

/// Circles `target`: slides sideways along its own right axis at `speed` units a second (on the
/// smoothed frame time), then turns to look at the target.
class Look_At : public engine::Behaviour {
    TRIAD_COMPONENT(Look_At, engine::Behaviour)

public:
    static void Describe(engine::Describer<Look_At>& d);

    engine::Ref<engine::Transform> target;  ///< what it faces
    float speed = 0;                        ///< sideways units per second

    void OnFrame() override;
};

/// Turns to look at the first active object tagged "point"; keeps its orientation while there is
/// none.
class ArrowLookAt : public engine::Behaviour {
    TRIAD_COMPONENT(ArrowLookAt, engine::Behaviour)

public:
    void OnFrame() override;
};

/// The same as ArrowLookAt, under the name other scene data uses.
class TargetLookat : public engine::Behaviour {
    TRIAD_COMPONENT(TargetLookat, engine::Behaviour)

public:
    void OnFrame() override;
};

}  // namespace triad
