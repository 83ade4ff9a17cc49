#include "app/Wiring.h"

#include "engine/core/Transform.h"

namespace triad {

void RegisterAllTypes() {
    engine::TypeRegistry::Add<engine::Transform>();
}

void InstallSubsystems(engine::Runtime& rt, bool headless) {}

void AddLayerVerbs(ScriptRunner& runner) {}

}  // namespace triad
