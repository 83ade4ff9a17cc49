#pragma once
// Registration of the sniper mode's component types, and of its level hooks.

namespace triad {

/// Registers every sniper component by name and fills the gameplay controller's hook for the
/// level-1 cut scene (idempotent).
void RegisterSniperTypes();
/// Installs the sniper rules into the character package's hooks: the zoom mirrored into the
/// shared state, the HUD's weapon switch, the aim lock, the locked shot and the impact.
void InstallSniperRules();

}  // namespace triad
