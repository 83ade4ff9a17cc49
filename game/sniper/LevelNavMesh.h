#pragma once
// The navmesh is baked when the scene becomes ready, while every level's content is still
// switched off; the level set-up switches the chosen level on in its first frame. This bakes the
// mesh once more after that, so the level's buildings, walls and cover are in the way of the
// soldiers' paths (and of anyone planning a route) instead of being walked through.

#include "engine/core/MonoBehaviour.h"

namespace triad {

class LevelNavMesh : public engine::MonoBehaviour {
    TRIAD_COMPONENT(LevelNavMesh, engine::MonoBehaviour)

public:
    static void Describe(engine::Describer<LevelNavMesh>& d) {}

    /// Bakes on the first frame's update, after every first-frame step (the level set-up's) ran,
    /// then switches itself off.
    void Update() override;
};

}  // namespace triad
