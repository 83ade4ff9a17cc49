#pragma once
// Components the scene data carries whose hooks do nothing: kept so that data naming them loads.

#include "engine/core/Behaviour.h"

namespace triad {

/// Does nothing in any hook.
class CollisionScript : public engine::Behaviour {
    TRIAD_COMPONENT(CollisionScript, engine::Behaviour)

public:
    bool WantsUpdates() const override { return false; }
};

/// Does nothing in any hook.
class ObjectSpawner : public engine::Behaviour {
    TRIAD_COMPONENT(ObjectSpawner, engine::Behaviour)

public:
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
