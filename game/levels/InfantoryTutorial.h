#pragma once
// The hint panel of infantry level 1: pops up once per run of the game, stays 6 s, shrinks away.
// The panel sits at zero scale until then.

#include "engine/core/Behaviour.h"

namespace triad {

class InfantoryTutorial : public engine::Behaviour {
    TRIAD_COMPONENT(InfantoryTutorial, engine::Behaviour)

public:
    static void Describe(engine::Describer<InfantoryTutorial>& d);
    void OnFrame() override;

private:
    void ScaleZero();
};

}  // namespace triad
