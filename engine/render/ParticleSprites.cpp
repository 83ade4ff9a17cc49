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
        drawn.push_back({ps, r ? r->sortingOrder : 0, glm::dot(at - view.eye, view.forward)});
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.depth > b.depth;
    });

    const std::size_t before = out.size();
    for (const Entry& e : drawn) {
        const ParticleSystem& ps = *e.system;
        const float size = std::max(0.f, ps.startSize);
        if (size <= 0 || ps.startColor.a <= 0) continue;
        const Vector4 color{ps.startColor.r, ps.startColor.g, ps.startColor.b, ps.startColor.a};
        const auto& particles = ps.particles();
        scratch.clear();
        for (uint32_t i = 0; i < uint32_t(particles.size()); ++i) {
            const Vector3& p = particles[i].position;
            if (view.frustum && !view.frustum->Visible(p, size * 0.5f)) continue;
            scratch.emplace_back(glm::dot(p - view.eye, view.forward), i);
        }
        // Far to near; equal depths keep emission order so a frame repeats exactly.
        std::stable_sort(scratch.begin(), scratch.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [_, i] : scratch) out.push_back({Vector4(particles[i].position, size), color});
    }
    return int(out.size() - before);
}

}  // namespace engine
