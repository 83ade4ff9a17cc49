#pragma once
// Internal: the walk over a canvas's elements in draw order (parents before children, siblings
// in order), carrying canvas-group alpha and ray-cast blocking. Drawing and ray casts share it, so
// what is hit is what is seen on top.

#include "engine/ui/Canvas.h"

namespace engine::ui_detail {

/// `c` as a T, or nullptr: by the registered type's base chain, which the per-frame walks can
/// afford on every component (a dynamic_cast there costs more than the drawing).
template <typename T>
T* As(Component* c) {
    return c && c->GetType().IsA(TypeOf<T>()) ? static_cast<T*>(c) : nullptr;
}

struct UiNode {
    SceneObject* go;
    const UiFrame& frame;
    float alpha;  ///< product of the canvas groups above and on the object
    bool blocks;  ///< false inside a group that lets the pointer through
};

template <typename F>
void WalkObject(SceneObject* go, const UiFrame& frame, float alpha, bool blocks, F& visit) {
    for (auto& c : go->components()) {
        auto* g = As<CanvasGroup>(c.get());
        if (!g || !g->enabled()) continue;
        if (g->ignoreParentGroups) {
            alpha = g->alpha;
            blocks = g->blocksRaycasts;
        } else {
            alpha *= g->alpha;
            blocks = blocks && g->blocksRaycasts;
        }
    }
    visit(UiNode{go, frame, alpha, blocks});
    for (Transform* t : go->transform()->children()) {
        SceneObject* child = t->sceneObject();
        if (!child->active()) continue;
        // A switched-off nested canvas hides its subtree.
        Canvas* nested = nullptr;
        for (auto& c : child->components())
            if ((nested = As<Canvas>(c.get()))) break;
        if (nested && !nested->enabled()) continue;
        UiFrame f = ChildFrame(frame, *child);
        WalkObject(child, f, alpha, blocks, visit);
    }
}

/// Visits every active element of `canvas` (a root screen canvas) in draw order.
template <typename F>
void WalkCanvas(Canvas& canvas, F&& visit) {
    if (!canvas.activeAndEnabled()) return;
    UiFrame f = CanvasFrame(canvas);
    WalkObject(canvas.sceneObject(), f, 1.f, true, visit);
}

/// True if `p` (screen pixels) lies in the frame's rectangle.
inline bool FrameContains(const UiFrame& f, Vector2 p) {
    if (std::abs(glm::determinant(f.toScreen)) < 1e-12f) return false;
    Vector2 l = Vector2(glm::inverse(f.toScreen) * glm::vec3(p, 1));
    const Rect& r = f.rect;
    return l.x >= r.xMin() && l.x <= r.xMax() && l.y >= r.yMin() && l.y <= r.yMax();
}

}  // namespace engine::ui_detail
