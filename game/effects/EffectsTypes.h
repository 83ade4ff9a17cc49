#pragma once
// Registration of the scene effects' component types with the type registry.

namespace triad {

/// Registers every scene-effect component by name (idempotent).
void RegisterEffectsTypes();

}  // namespace triad
