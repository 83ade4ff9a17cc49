#include "engine/ui/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using Box = UiCoverCache::Box;

bool Contains(const Box& outer, const Box& o) {
    return o.min.x >= outer.min.x && o.min.y >= outer.min.y && o.max.x <= outer.max.x && o.max.y <= outer.max.y;
}
float Area(const Box& b) { return std::max(0.f, b.max.x - b.min.x) * std::max(0.f, b.max.y - b.min.y); }

bool HasClip(const Vector4& clip) { return clip.z >= clip.x; }

/// Where an item can put pixels. A clip only shrinks that, so it is left out here: the
/// renderer rounds clips outwards to whole pixels.
Box Bounds(const DrawItem& i) {
    if (i.kind == DrawItem::Kind::Quad) return {glm::min(i.quad.min, i.quad.max), glm::max(i.quad.min, i.quad.max)};
    Box b{Vector2(1e30f), Vector2(-1e30f)};
    for (Vector2 p : i.fan.points) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

/// Smaller textured quads are never worth the look at their texels.
constexpr float kMinTexturedCover = 64 * 64;

}  // namespace

bool OpaqueRegion(const Texture2D& t, const Vector4& uv, UiCoverCache& cache) {
    if (t.width <= 0 || t.height <= 0 || t.pixels.size() < std::size_t(t.width) * t.height * 4) return false;
    for (const UiCoverCache::Entry& e : cache.entries)
        if (e.texture == &t && e.version == t.version && e.uv == uv) return e.opaque;
    // Linear filtering reads the texel pair around each sample: take one more on every side.
    auto texel = [](float u, int size, float side) {
        return std::clamp(int(std::floor(u * float(size) - 0.5f + side)), 0, size - 1);
    };
    const int x0 = texel(std::min(uv.x, uv.z), t.width, 0), x1 = texel(std::max(uv.x, uv.z), t.width, 1);
    const int y0 = texel(std::min(uv.y, uv.w), t.height, 0), y1 = texel(std::max(uv.y, uv.w), t.height, 1);
    bool opaque = true;
    for (int y = y0; y <= y1 && opaque; ++y)
        for (int x = x0; x <= x1; ++x)
            if (t.pixels[(std::size_t(y) * t.width + x) * 4 + 3] != 255) {
                opaque = false;
                break;
            }
    if (cache.entries.size() >= 256) cache.entries.clear();
    cache.entries.push_back({&t, t.version, uv, opaque});
    return opaque;
}

std::size_t FindHiddenItems(const DrawList& list, std::vector<uint8_t>& hidden, UiCoverCache& cache) {
    hidden.assign(list.items.size(), 0);
    std::vector<Box>& covers = cache.covers;
    covers.clear();
    std::size_t count = 0;
    // From the front back: an item is hidden when an opaque quad drawn after it spans it whole.
    for (std::size_t k = list.items.size(); k-- > 0;) {
        const DrawItem& item = list.items[k];
        const Box b = Bounds(item);
        bool covered = false;
        for (const Box& c : covers)
            if (Contains(c, b)) {
                covered = true;
                break;
            }
        if (covered) {
            hidden[k] = 1;
            ++count;
            continue;
        }
        if (item.kind != DrawItem::Kind::Quad) continue;
        const DrawQuad& q = item.quad;
        // Opaque: drawn at full alpha, so blending leaves nothing of what lay below; and over
        // everything (the scene in front may hide a depth-tested quad).
        if (!(q.color.a >= 1.f) || q.depth >= 0) continue;
        Box cover = b;
        if (HasClip(q.clip)) {
            cover.min = glm::max(cover.min, Vector2(q.clip.x, q.clip.y));
            cover.max = glm::min(cover.max, Vector2(q.clip.z, q.clip.w));
        }
        if (Area(cover) <= 0) continue;
        if (q.texture && (Area(cover) < kMinTexturedCover || !OpaqueRegion(*q.texture, q.uv, cache))) continue;
        covers.push_back(cover);
    }
    return count;
}

}  // namespace engine
