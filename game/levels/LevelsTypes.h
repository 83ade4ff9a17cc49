#pragma once
// Registration of the level set-up and infantry components, and installation of the game's rules
// into the shooter kit's hook points and the level hooks of game flow.

namespace triad {

/// Registers the component types and installs the hooks (idempotent).
void RegisterLevelsTypes();
/// Installs the game's rules into the shooter kit (kill counting, turret switching and aim,
/// headshot sound, input source, on-screen movement and look). Tests call it on its own.
void InstallShooterRules();

}  // namespace triad
