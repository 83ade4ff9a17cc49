#pragma once
// Draws the Terrain on the same object, its ground painted from four layer materials blended by
// height, slope and patches: the ground cover, patches through it (dirt, mud), the high ground and
// the steep faces (rock). Each layer shows its material's colour times its texture's, with the
// texture's grain; all tile at the ground material's scale (repeats per 10 m). A missing layer
// falls back to the ground's.
//   {"type": "TerrainView", "ground": "village_grass", "patches": "village_dirt",
//    "high": "village_grass", "steep": "village_rock", "highFrom": 12, "steepFrom": 0.25}

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/Terrain.h"
#include "engine/render/Material.h"

namespace engine {

class TerrainView : public Behaviour {
    TRIAD_COMPONENT(TerrainView, Behaviour)

public:
    static constexpr bool ListedWhileEnabled = true;
    static void Describe(Describer<TerrainView>& d);

    Ref<Material> ground;        ///< the cover of low, gentle land
    Ref<Material> patches;       ///< blotches through the ground cover; none: no patches
    Ref<Material> high;          ///< land above `highFrom`
    Ref<Material> steep;         ///< faces steeper than `steepFrom`
    float patchSize = 14;        ///< m, about the width of a patch [> 0]
    float patchAmount = 0.3f;    ///< share of the low land under patches [0, 1]
    float highFrom = 10;         ///< m above the flat zones where the high layer begins [>= 0]
    float highBlend = 6;         ///< m over which it takes over [> 0]
    float steepFrom = 0.2f;      ///< slope (1 - the normal's up) where the steep layer begins [0, 1]
    float steepBlend = 0.12f;    ///< slope over which it takes over [> 0]
    bool receiveShadows = true;  ///< the sun's shadows fall on it

    /// The Terrain drawn, or nullptr (logged once).
    const Terrain* terrain() const;
    /// Per grid point the weights of the ground, patch, high and steep layers (summing to 1),
    /// in the terrain's grid order.
    void LayerWeights(std::vector<Vector4>& out) const;
    /// Changes with the terrain's shape and every field that moves the blend.
    uint64_t meshKey() const;

    static EnabledList<TerrainView> activeViews();
    bool WantsUpdates() const override { return false; }

private:
    mutable bool reported_ = false;
};

}  // namespace engine
