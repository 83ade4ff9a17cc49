#pragma once
// The tank's cameras: the rig (the kit's follow motion, its list of cameras cycled by "Fire2",
// the crosshair that goes with each view), the tank-mounted camera that trembles with the shake,
// and the zoom overlay of the gunner's view.

#include "engine/core/MonoBehaviour.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "packages/tankkit/FollowCamera.h"

namespace triad {

class TankCamera : public tankkit::FollowCamera {
    TRIAD_COMPONENT(TankCamera, tankkit::FollowCamera)

public:
    static void Describe(engine::Describer<TankCamera>& d);

    engine::Ref<engine::RectTransform> crosshair;  ///< the crosshair's screen element
    engine::Array<engine::Ref<engine::Camera>> Cameras;  ///< cycled views; the rig's own first

    /// Appends every camera in the hierarchy of `root`, in hierarchy order.
    void AddCameras(engine::GameObject* root);
    /// The next camera of the list: index 1 is the gunner's view (zoom overlay, big crosshair).
    void SwitchCameras();
    int selectedCamera() const { return indexCamera; }

    void Awake() override;
    void Update() override;

private:
    int indexCamera = 0;
};

class TankCameraFPS : public engine::MonoBehaviour {
    TRIAD_COMPONENT(TankCameraFPS, engine::MonoBehaviour)

public:
    void Start() override;
    void Update() override;

private:
    engine::Vector3 positionTemp{0, 0, 0};
};

class TankZoomEffect : public engine::MonoBehaviour {
    TRIAD_COMPONENT(TankZoomEffect, engine::MonoBehaviour)

public:
    static void Describe(engine::Describer<TankZoomEffect>& d);

    static inline engine::Ref<TankZoomEffect> Static;
    engine::Ref<engine::GameObject> effect;  ///< shown while the gunner camera is selected

    void Start() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
