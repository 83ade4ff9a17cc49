#pragma once
// Registers the tank kit's component types with the scene loader.

namespace tankkit {

void RegisterTankKitTypes();

}  // namespace tankkit
