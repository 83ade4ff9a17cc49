#pragma once
// Registration of the sniper mode's component types, and of its level hooks.

namespace triad {

/// Registers every sniper component by name and fills the gameplay controller's hook for the
/// level-1 cut scene (idempotent).
void RegisterSniperTypes();

}  // namespace triad
