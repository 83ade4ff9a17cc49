#pragma once
// Level-start reset: placed in every gameplay scene, it puts the per-level fields of the shared
// game state back to their start values when the scene is created, so every level (replay
// included) starts from the same state. The per-run fields are left alone.

#include "engine/core/Behaviour.h"

namespace triad {

class ResetVariables : public engine::Behaviour {
    TRIAD_COMPONENT(ResetVariables, engine::Behaviour)

public:
    /// No fields and no operations: its work is done on creation of its object.
    static void Describe(engine::Describer<ResetVariables>& d) {}

    /// Runs on creation, so before any first-frame hook of the scene: the level set-up's
    /// first-frame writes (TotalEnemy, Enemy) land after it.
    void OnCreate() override;
    bool WantsUpdates() const override { return false; }
};

/// Registers the component types of the shared-state part of game flow (idempotent).
void RegisterFlowStateTypes();

}  // namespace triad
