#pragma once
// Blast damage: when its object wakes, every live health component within `radius` takes `damage`,
// falling off linearly to `minFraction` at the rim (each body once, however many colliders it
// has), and dynamic bodies are pushed away.

#include "engine/core/Behaviour.h"

namespace shooter {

class AreaDamage : public engine::Behaviour {
    TRIAD_COMPONENT(AreaDamage, engine::Behaviour)

public:
    static void Describe(engine::Describer<AreaDamage>& d);

    float radius = 5;          ///< m, > 0
    float damage = 100;        ///< hit points at the centre
    float minFraction = 0.2f;  ///< share of `damage` at the rim, 0..1
    float force = 8;           ///< m/s given to dynamic bodies at the centre

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace shooter
