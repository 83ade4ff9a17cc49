#pragma once
// Registers the tank mode's component types and fills the tank's level hooks and the reload display's observer.

namespace triad {

void RegisterTankTypes();
/// Fills the tank's level hooks and the weapons' reload observer (tests call it after clearing
/// the hooks).
void InstallTankHooks();

}  // namespace triad
