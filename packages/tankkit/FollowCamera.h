#pragma once
// The camera rig's follow motion: the rig keeps `Distance` behind its target and `Offset` above
// it, turns with the target (faster with `TurnSpeedMult`), lags by `Damping`, pulls in front of
// any wall between the target and itself, and adds the camera shake.

#include "engine/core/Behaviour.h"

namespace tankkit {

class FollowCamera : public engine::Behaviour {
    TRIAD_COMPONENT(FollowCamera, engine::Behaviour)

public:
    static void Describe(engine::Describer<FollowCamera>& d);

    engine::Ref<engine::SceneObject> Target;  ///< followed object; its forward is the view direction
    float TurnSpeedMult = 5;                  ///< how fast the rig turns after the target, per second
    engine::Vector3 Offset{0, 0.5f, 0};       ///< world offset of the point looked at above the target
    float Distance = 5;                       ///< metres behind that point
    float Damping = 0.5f;                     ///< seconds the position takes to close most of a gap; 0 follows rigidly
    bool useOcclusion = true;                 ///< pull in front of walls between the point and the rig
    int occlusionLayerMask = -1;              ///< layers that occlude (bit per layer; all by default)
    float MinPitch = -10;                     ///< degrees: the view never looks up more than this
    float MaxPitch = 35;                      ///< degrees: nor down more than this

    /// Where the rig wants to be for a target point and view rotation, before occlusion.
    engine::Vector3 DesiredPosition(const engine::Vector3& pivot, const engine::Quaternion& view) const;
    /// `wanted` pulled in front of the first occluder between `pivot` and it (the target's own
    /// colliders never occlude).
    engine::Vector3 Unoccluded(const engine::Vector3& pivot, const engine::Vector3& wanted) const;
    /// Moves the rig one frame of `dt` after its target (also called by OnLateFrame).
    void Follow(float dt);

    void OnLateFrame() override;

private:
    engine::Quaternion view_{1, 0, 0, 0};
    engine::Vector3 position_{0, 0, 0};  ///< followed position without the shake
    bool placed_ = false;
};

}  // namespace tankkit
