#pragma once
// Puts the engine layers together for a run: their component types, their services, and the
// script verbs they answer.

#include <filesystem>

#include "app/Script.h"
#include "engine/core/Runtime.h"

namespace triad {

/// Registers every component type of every layer and the asset loaders over `content`
/// (idempotent).
void RegisterAllTypes(const std::filesystem::path& content);
/// Adds the services, in frame order, to a new runtime.
void InstallSubsystems(engine::Runtime& rt, bool headless, const std::filesystem::path& content);
/// Adds the verbs of the input, UI, ads and game layers.
void AddLayerVerbs(ScriptRunner& runner);

}  // namespace triad
