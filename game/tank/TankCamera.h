#pragma once
// The tank's cameras: the rig (the kit's follow motion, its list of cameras cycled by "Fire2",
// the crosshair that goes with each view), the tank-mounted camera that trembles with the shake,
// and the zoom overlay of the gunner's view.

#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "packages/tankkit/FollowCamera.h"

namespace triad {

class TankCamera : public tankkit::FollowCamera {
    TRIAD_COMPONENT(TankCamera, tankkit::FollowCamera)

public:
    static void Describe(engine::Describer<TankCamera>& d);

    engine::Ref<engine::UiRect> crosshair;               ///< the crosshair's screen element
    engine::Array<engine::Ref<engine::Camera>> Cameras;  ///< cycled views; the rig's own first

    /// Appends every camera in the hierarchy of `root`, in hierarchy order.
    void AddCameras(engine::SceneObject* root);
    /// The next camera of the list: index 1 is the gunner's view (zoom overlay, big crosshair).
    void SwitchCameras();
    int selectedCamera() const { return indexCamera; }

    void OnCreate() override;
    void OnFrame() override;

private:
    int indexCamera = 0;
};

class TankCameraFPS : public engine::Behaviour {
    TRIAD_COMPONENT(TankCameraFPS, engine::Behaviour)

public:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Vector3 positionTemp{0, 0, 0};
};

class TankZoomEffect : public engine::Behaviour {
    TRIAD_COMPONENT(TankZoomEffect, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankZoomEffect>& d);

    static inline engine::Ref<TankZoomEffect> Static;
    engine::Ref<engine::SceneObject> effect;  ///< shown while the gunner camera is selected

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
