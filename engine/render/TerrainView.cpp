/*
 * Works out how strongly the ground, patch, high and steep layers show at each point of a
 * terrain's grid. LayerWeights takes heights and normals from the Terrain on the same object and
 * noise from the helpers above it, and meshKey hashes the inputs of that blend. Both reach the
 * Terrain through terrain(), which reports a missing one.
 */
#include "engine/render/TerrainView.h"

#include <cmath>

#include "engine/core/DiskCache.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

float Smooth(float t) {
    t = math::Clamp01(t);
    return t * t * (3 - 2 * t);
}

// Hashes a grid corner to a fixed value in 0..1. Neighbouring cells get the same value for a
// corner they share, so the noise runs on without seams.
float Lattice(int x, int z) {
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(z) * 2246822519u;
    h = (h ^ (h >> 15)) * 2246822519u;
    return float((h ^ (h >> 13)) & 0xffff) / 65535.f;
}

// Two octaves of value noise, 0..1, for where the patches lie.
float PatchNoise(float x, float z) {
    // The amplitudes 0.65 and 0.35 add up to 1, which keeps the sum in 0..1.
    float sum = 0, amp = 0.65f;
    for (int o = 0; o < 2; ++o) {
        const float fx = std::floor(x), fz = std::floor(z);
        float tx = x - fx, tz = z - fz;
        tx = tx * tx * (3 - 2 * tx);
        tz = tz * tz * (3 - 2 * tz);
        // The offset gives the second octave other corners, so the two do not line up around the
        // origin.
        const int x0 = int(fx) + o * 37, z0 = int(fz) - o * 53;
        sum += amp * math::Lerp(math::Lerp(Lattice(x0, z0), Lattice(x0 + 1, z0), tx),
                                math::Lerp(Lattice(x0, z0 + 1), Lattice(x0 + 1, z0 + 1), tx), tz);
        x *= 2.1f;
        z *= 2.1f;
        amp = 0.35f;
    }
    return sum;
}

}  // namespace

void TerrainView::Describe(Describer<TerrainView>& d) {
    d.Field("ground", &TerrainView::ground)
        .Field("patches", &TerrainView::patches)
        .Field("high", &TerrainView::high)
        .Field("steep", &TerrainView::steep)
        .Field("patchSize", &TerrainView::patchSize, Range::Above(0).In("m"))
        .Field("patchAmount", &TerrainView::patchAmount, Range::Between(0, 1))
        .Field("highFrom", &TerrainView::highFrom, Range::AtLeast(0).In("m"))
        .Field("highBlend", &TerrainView::highBlend, Range::Above(0).In("m"))
        .Field("steepFrom", &TerrainView::steepFrom, Range::Between(0, 1))
        .Field("steepBlend", &TerrainView::steepBlend, Range::Above(0))
        .Field("receiveShadows", &TerrainView::receiveShadows);
}

const Terrain* TerrainView::terrain() const {
    const Terrain* t = sceneObject()->Get<Terrain>();
    if (!t && !reported_) {
        Log::Error("{}: a TerrainView needs a Terrain on its object; nothing is drawn", Path());
        reported_ = true;
    }
    return t;
}

uint64_t TerrainView::meshKey() const {
    const Terrain* t = terrain();
    return DiskCache::Hasher()
        .Add(t ? t->shapeKey() : 0)
        .Add(patches ? 1 : 0)
        .Add(patchSize)
        .Add(patchAmount)
        .Add(highFrom)
        .Add(highBlend)
        .Add(steepFrom)
        .Add(steepBlend)
        .value();
}

void TerrainView::LayerWeights(std::vector<Vector4>& out) const {
    out.clear();
    const Terrain* t = terrain();
    if (!t) return;
    const int n = std::max(t->resolution, 2);
    out.reserve(std::size_t(n) * std::size_t(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const Vector3 p = t->PointAt(i, j);
            const float slope = 1 - t->NormalAt(i, j).y;
            const float steepW = Smooth((slope - steepFrom) / steepBlend);
            // Steep wins over high, and both win over patches: a fully steep point gets neither of
            // the others.
            const float highW = Smooth((p.y - highFrom) / highBlend) * (1 - steepW);
            float patchW = 0;
            if (patches && patchAmount > 0) {
                const float noise = PatchNoise(p.x / patchSize, p.z / patchSize);
                // With patchAmount 0.3 a patch begins where the noise passes 0.7 and is full at
                // 0.82.
                patchW = Smooth((noise - (1 - patchAmount)) / 0.12f) * (1 - steepW) * (1 - highW);
            }
            out.emplace_back(std::max(0.f, 1 - steepW - highW - patchW), patchW, highW, steepW);
        }
}

EnabledList<TerrainView> TerrainView::activeViews() { return Runtime::Enabled<TerrainView>(); }

}  // namespace engine
