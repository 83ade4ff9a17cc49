#pragma once
// Which particles a camera draws and in what order (internal to the renderer; no GL here, so
// tests check the order headless).

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/render/Frustum.h"

namespace engine {

class ParticleSystem;

/// One particle as the sprite shader takes it: world position and size (metres across), colour.
struct ParticleSprite {
    Vector4 positionSize;
    Vector4 color;
};
static_assert(sizeof(ParticleSprite) == 32);

/// What a camera sees: its eye, its viewing direction (unit), its volume and its layer mask.
struct ParticleView {
    Vector3 eye{0};
    Vector3 forward{0, 0, 1};
    const Frustum* frustum = nullptr;  ///< nullptr: no culling
    int cullingMask = -1;
};

/// Appends to `out` the live particles of `systems` that `view` draws: only systems that are
/// active and enabled with their renderer (when they have one) enabled, on a layer in the
/// mask. Systems go in drawing order (rising `sortingOrder`, then the farthest first), and each
/// system's particles from far to near, so blending them in order is correct. `scratch` is
/// reused between calls to keep the steady state free of allocations. Returns the number added.
int GatherParticleSprites(const EnabledList<ParticleSystem>& systems, const ParticleView& view,
                          std::vector<ParticleSprite>& out, std::vector<std::pair<float, uint32_t>>& scratch);

}  // namespace engine
