#pragma once
// The models that dress the levels (internal to the renderer): buildings with doors, window
// frames, roofs and damage, walls, and the scattered props (rocks, bushes, sandbags, crates,
// wrecks, fences, poles...). Each stands on the ground at its pivot, faces +Z and keeps within
// the collider box its template gives it, apart from roofs, sills and rubble.

#include <vector>

#include "engine/render/Meshes.h"

namespace engine {

/// Appends the level models to the catalogue.
void LevelModels(std::vector<Model>& out);

}  // namespace engine
