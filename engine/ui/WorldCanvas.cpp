/*
 * Draws root canvases that stand in the world as upright panels, adding their pieces with a depth
 * to the caller's list. BuildWorldCanvases gets each canvas's screen place from project, sorts the
 * canvases far to near, then walks each one and passes its pieces to EmitFacing. The list is
 * appended to, not cleared, and its screenHeight must be set beforehand because every y is flipped
 * with it.
 */
#include "engine/ui/WorldCanvas.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

/// A piece of an element in the draw list's pixels (top-left origin). The panel never turns, so
/// a quad stays a quad; anything else is a fan.
void EmitFacing(DrawList& list, const UiPrimitive& prim, const glm::mat3& toScreen, const Color& color, float depth) {
    const float h = float(list.screenHeight);
    std::vector<Vector2> pts;
    pts.reserve(prim.points.size());
    for (Vector2 p : prim.points) {
        Vector2 s = Vector2(toScreen * glm::vec3(p, 1));
        pts.push_back({s.x, h - s.y});
    }
    const Color c = Mul(prim.color, color);
    if (!prim.fan && pts.size() == 4 && prim.uvs.size() == 4) {
        // Corners bottom-left, top-left, top-right, bottom-right.
        DrawQuad q;
        q.min = glm::min(pts[1], pts[3]);
        q.max = glm::max(pts[1], pts[3]);
        // Quads thinner than a thousandth of a pixel are dropped, which also covers a canvas whose
        // y scale is 0.
        if (q.max.x - q.min.x < 1e-3f || q.max.y - q.min.y < 1e-3f) return;
        q.uv = {prim.uvs[1].x, prim.uvs[1].y, prim.uvs[3].x, prim.uvs[3].y};
        q.color = c;
        q.texture = prim.texture;
        q.depth = depth;
        list.AddQuad(q);
        return;
    }
    DrawFan f;
    f.points = std::move(pts);
    f.uvs.assign(prim.uvs.begin(), prim.uvs.end());
    f.color = c;
    f.texture = prim.texture;
    f.depth = depth;
    list.AddFan(std::move(f));
}

}  // namespace

void BuildWorldCanvases(DrawList& out, const WorldToScreen& project) {
    struct Placed {
        Canvas* canvas;
        UiFrame frame;
        float pixelsPerUnit;
        float size;  ///< pixels a metre spans: smaller is farther
        float depth;
    };
    std::vector<Placed> placed;
    for (Canvas* c : Runtime::Enabled<Canvas>()) {
        if (c->renderMode != RenderMode::WorldSpace || !c->isRootCanvas() || !c->activeAndEnabled()) continue;
        Transform* t = c->transform();
        WorldCanvasPlace place;
        // A canvas that project turns down, or gives no positive scale, is left out of this frame.
        if (!project(*t, place) || place.pixelsPerMetre <= 0) continue;
        const Vector2 at = place.screen;
        const float ppm = place.pixelsPerMetre;
        const Vector3 scale = t->lossyScale();
        // At 100 pixels per metre, a canvas scaled to 0.01 gets 1 pixel per unit. The absolute
        // value keeps a negative scale from mirroring the panel.
        const float ppu = ppm * std::abs(scale.x);
        if (ppu <= 0) continue;
        // The canvas's own rectangle, around its pivot.
        Vector2 size{100, 100}, pivot{0.5f, 0.5f};
        // Without a UiRect the canvas counts as 100 by 100 units around its centre.
        if (auto* rt = c->sceneObject()->Get<UiRect>()) {
            size = rt->size;
            pivot = rt->pivot;
        }
        UiFrame f;
        f.canvas = c;
        f.toScreen = glm::mat3(1);
        // glm matrices are indexed by column: the first two scale, the third moves the pivot to
        // the projected point. With ppu 1 and at (400, 300), the unit point (50, 0) lands on (450,
        // 300).
        f.toScreen[0] = {ppu, 0, 0};
        f.toScreen[1] = {0, ppm * std::abs(scale.y), 0};
        f.toScreen[2] = {at.x, at.y, 1};
        f.rect = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
        placed.push_back({c, f, ppu, ppm, place.depth});
    }
    // Fewer pixels per metre means farther away, so nearer panels are added later and cover those
    // behind. Equal sizes keep the order they were found in; sortingOrder is not consulted.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.size < b.size; });
    std::vector<UiPrimitive> prims;
    for (Placed& p : placed) {
        // Kept as a named variable because WalkObject takes its visitor by non-const reference,
        // which a temporary cannot bind to.
        auto visit = [&](const ui_detail::UiNode& n) {
            for (auto& comp : n.go->components()) {
                auto* g = dynamic_cast<Graphic*>(comp.get());
                if (!g || !g->activeAndEnabled()) continue;
                Color base = Mul(g->color, g->tint());
                base.a *= n.alpha;
                if (base.a <= 0) continue;
                prims.clear();
                g->Populate(n.frame.rect, p.pixelsPerUnit, prims);
                for (const UiPrimitive& prim : prims) EmitFacing(out, prim, n.frame.toScreen, base, p.depth);
            }
        };
        // Starts at WalkObject because WalkCanvas would compute its own frame through CanvasFrame.
        // Blocking is passed as false, and the visitor does not read it.
        ui_detail::WalkObject(p.canvas->sceneObject(), p.frame, 1.f, false, visit);
    }
}

}  // namespace engine
