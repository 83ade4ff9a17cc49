#pragma once
// Components the scene data carries whose hooks do nothing: kept so that data naming them loads.

#include "engine/core/MonoBehaviour.h"

namespace triad {

/// Does nothing in any hook.
class CollisionScript : public engine::MonoBehaviour {
    TRIAD_COMPONENT(CollisionScript, engine::MonoBehaviour)

public:
    bool WantsUpdates() const override { return false; }
};

/// Does nothing in any hook.
class ObjectSpawner : public engine::MonoBehaviour {
    TRIAD_COMPONENT(ObjectSpawner, engine::MonoBehaviour)

public:
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
