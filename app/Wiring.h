#pragma once
// Puts the engine layers together for a run: their component types, their services, and the
// script verbs they answer.

#include "app/Script.h"
#include "engine/core/Runtime.h"

namespace triad {

/// Registers every component type of every layer (idempotent).
void RegisterAllTypes();
/// Adds the services, in frame order, to a new runtime.
void InstallSubsystems(engine::Runtime& rt, bool headless);
/// Adds the verbs of the input, UI, ads and game layers.
void AddLayerVerbs(ScriptRunner& runner);

}  // namespace triad
