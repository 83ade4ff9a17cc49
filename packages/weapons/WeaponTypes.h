#pragma once
// Registers the weapon system's component types with the scene loader.

namespace weapons {

void RegisterWeaponTypes();

}  // namespace weapons
