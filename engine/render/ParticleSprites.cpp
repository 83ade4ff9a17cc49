/*
 * Flattens the live particles of the enabled systems into one sprite list, ordered for blending
 * from back to front. Systems are filtered and sorted first, by sorting order and then far to
 * near; each system's particles are then culled, sorted by depth and appended. Particles are never
 * sorted across systems, so two overlapping systems do not interleave. Sprites are added after
 * whatever `out` already holds, and the return value counts only the new ones.
 */
#include "engine/render/ParticleSprites.h"

#include <algorithm>

#include "engine/render/ParticleSystem.h"

namespace engine {

int GatherParticleSprites(const EnabledList<ParticleSystem>& systems, const ParticleView& view,
                          std::vector<ParticleSprite>& out, std::vector<std::pair<float, uint32_t>>& scratch) {
    struct Entry {
        const ParticleSystem* system;
        int order;
        float depth;
    };
    static std::vector<Entry> drawn;  // the renderer runs on the main thread only
    drawn.clear();
    for (const ParticleSystem* ps : systems) {
        if (!ps || !ps->activeAndEnabled() || ps->particleCount() == 0) continue;
        const ParticleLook* r = ps->renderer();
        if (r && !r->enabled()) continue;
        if (!(view.cullingMask & (1 << (ps->sceneObject()->layer() & 31)))) continue;
        const Vector3 at = ps->transform()->position();
        // Depth is measured along the view direction, not as distance from the eye.
        drawn.push_back({ps, r ? r->sortingOrder : 0, glm::dot(at - view.eye, view.forward)});
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.depth > b.depth;
    });

    const std::size_t before = out.size();
    for (const Entry& e : drawn) {
        const ParticleSystem& ps = *e.system;
        const float largest = std::max(ps.SizeAt(0), ps.SizeAt(1));
        if (largest <= 0 || (ps.startColor.a <= 0 && (!ps.colorOverLifetime || ps.endColor.a <= 0))) continue;
        const auto& particles = ps.particles();
        scratch.clear();
        for (uint32_t i = 0; i < uint32_t(particles.size()); ++i) {
            const Vector3& p = particles[i].position;
            if (view.frustum && !view.frustum->Visible(p, largest * 0.5f)) continue;
            // Pairs of depth and index are sorted, so the particles themselves stay in place.
            scratch.emplace_back(glm::dot(p - view.eye, view.forward), i);
        }
        // Far to near; equal depths keep emission order so a frame repeats exactly.
        std::stable_sort(scratch.begin(), scratch.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [_, i] : scratch) {
            const Particle& p = particles[i];
            // A zero lifetime counts as fully aged, which avoids dividing by zero.
            const float life = p.lifetime > 0 ? p.age / p.lifetime : 1;
            const Color c = ps.ColorAt(life);
            out.push_back({Vector4(p.position, ps.SizeAt(life)), Vector4(c.r, c.g, c.b, c.a)});
        }
    }
    return int(out.size() - before);
}

}  // namespace engine
