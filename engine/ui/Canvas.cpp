/*
 * Works out where UI elements land on the screen. CanvasFrame maps a root canvas from canvas units
 * to pixels, ChildFrame adds one object's anchors, offset and own transform, and ComputeFrame
 * chains the two from the root down to a given object. The UiRect queries run that chain again on
 * each call, so they follow the current Viewport size and keep no stored layout. ScreenCanvases
 * gives the back-to-front order in which the event system walks the canvases.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"

namespace engine {

namespace {

// Starts at 1, so an order_ of 0 marks a canvas whose OnCreate has not run.
struct CanvasCounter {
    uint64_t next = 1;
};

glm::mat3 Translate(Vector2 t) {
    glm::mat3 m(1);
    // glm indexes by column: the third column holds the translation, applied to points given as
    // (x, y, 1).
    m[2] = glm::vec3(t, 1);
    return m;
}

/// Translation, then rotation about Z, then scale: the object's own 2D transform.
glm::mat3 LocalMatrix(Vector2 position, const Transform& t) {
    glm::mat3 m = Translate(position);
    const Quaternion& q = t.localRotation();
    if (q != math::identity) {
        // Rotation of the x axis projected on the XY plane gives the Z angle.
        Vector3 x = q * Vector3(1, 0, 0);
        // A quarter turn about Z takes the x axis to (0, 1, 0): atan2(1, 0) is 90 degrees, so c =
        // 0 and s = 1. A turn about X leaves that axis alone and gives the angle 0.
        float a = std::atan2(x.y, x.x);
        float c = std::cos(a), s = std::sin(a);
        glm::mat3 r(1);
        r[0] = {c, s, 0};
        r[1] = {-s, c, 0};
        m = m * r;
    }
    const Vector3& sc = t.localScale();
    if (sc.x != 1 || sc.y != 1) {
        glm::mat3 s(1);
        s[0][0] = sc.x;
        s[1][1] = sc.y;
        m = m * s;
    }
    return m;
}

}  // namespace

// ---- Canvas ----

void Canvas::Describe(Describer<Canvas>& d) {
    d.Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("referenceResolution", &Canvas::referenceResolution, Range::Above(0).In("canvas units"))
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, Range::Between(0, 1))
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("keepClearOfTopInset", &Canvas::keepClearOfTopInset)
        .Field("worldCamera", &Canvas::worldCamera);
}

Vector2 Canvas::screenSize() const {
    // At least one pixel each way, so the logarithms and divisions in scaleFactor and size never
    // meet a zero. With the inset kept clear, a 720 high screen and an inset of 100 leave 620; an
    // inset of 500 is cut to 360.
    float w = float(std::max(Viewport::width, 1)), h = float(std::max(Viewport::height, 1));
    // Never more than half the screen: a broken overlay size must not squeeze the UI away.
    if (keepClearOfTopInset) h -= std::clamp(Viewport::topInset, 0.f, h * 0.5f);
    return {w, h};
}

float Canvas::scaleFactor() const {
    // Keeps a zero or negative reference from dividing by zero.
    Vector2 ref = glm::max(referenceResolution, Vector2(1));
    const Vector2 px = screenSize();
    float w = px.x, h = px.y;
    // 1280x720 on a 1024x768 screen: min(0.8, 1.07) = 0.8, and size() becomes 1280x960, taller
    // than the reference.
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(w / ref.x, h / ref.y);
    // Interpolating the logarithms keeps the scale fair between a wide and a tall screen.
    float logW = std::log2(w / ref.x), logH = std::log2(h / ref.y);
    // Twice the reference width and half its height at match 0.5: the logs 1 and -1 meet at 0, so
    // the scale is 1, where a plain average would give 1.25.
    return std::exp2(math::Lerp(logW, logH, math::Clamp01(matchWidthOrHeight)));
}

Vector2 Canvas::size() const { return screenSize() / scaleFactor(); }

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Goes on to the top of the hierarchy instead of stopping at the first hit, so the last canvas
    // found, the outermost, wins.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->sceneObject()->Get<Canvas>()) root = c;
    return root;
}

void Canvas::OnCreate() { order_ = Runtime::Get().State<CanvasCounter>().next++; }

std::vector<Canvas*> Canvas::ScreenCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Runtime::Enabled<Canvas>()) {
        // A nested canvas is left out because walking its root reaches it; listing it too would
        // visit its elements twice.
        if (c->renderMode == RenderMode::WorldSpace || !c->isRootCanvas()) continue;
        out.push_back(c);
    }
    // Equal sortingOrder falls back to order_, so canvases created later come out on top.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->order_ < b->order_;
    });
    return out;
}

// ---- frames ----

UiFrame CanvasFrame(const Canvas& canvas) {
    UiFrame f;
    f.canvas = const_cast<Canvas*>(&canvas);
    float s = canvas.scaleFactor();
    const Vector2 px = canvas.screenSize();
    float w = px.x, h = px.y;
    // Canvas origin at the centre of what it covers (the screen from its bottom edge up).
    f.toScreen = glm::mat3(1);
    f.toScreen[0] = {s, 0, 0};
    f.toScreen[1] = {0, s, 0};
    // With the top inset kept clear, h is the reduced height, so the centre moves down and the
    // canvas still starts at the bottom edge, y = 0.
    f.toScreen[2] = {w * 0.5f, h * 0.5f, 1};
    Vector2 size = Vector2(w, h) / s;
    f.rect = Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
    return f;
}

UiFrame ChildFrame(const UiFrame& parent, const SceneObject& child) {
    UiFrame f;
    f.canvas = parent.canvas;
    const Transform& t = *child.transform();
    Vector2 local(t.localPosition().x, t.localPosition().y);
    const Rect& p = parent.rect;
    if (const auto* rt = child.Get<UiRect>()) {
        // The size adds to the anchors' span: anchors 0 and 1 in a parent 200 wide with size.x =
        // -20 give 180. With both anchors equal the span is zero and size alone counts.
        Vector2 span = (rt->anchorMax - rt->anchorMin) * p.size();
        Vector2 size = span + rt->size;
        // The pivot also picks the point between the anchors that offset is measured from: with
        // anchors 0 and 1 and pivot 0.5 it is the middle of the parent.
        Vector2 anchorRef = p.min() + (rt->anchorMin + (rt->anchorMax - rt->anchorMin) * rt->pivot) * p.size();
        f.toScreen = parent.toScreen * LocalMatrix(anchorRef + rt->offset + local, t);
        // The matrix above puts the origin at the pivot, so the rectangle starts at minus pivot
        // times size; rotation and scale then turn about the pivot.
        f.rect = Rect(-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y);
    } else {
        // A plain object under a canvas fills its parent.
        f.toScreen = parent.toScreen * LocalMatrix(local, t);
        f.rect = p;
    }
    return f;
}

bool ComputeFrame(const SceneObject& go, UiFrame& out) {
    std::vector<const SceneObject*> chain;
    const Canvas* root = nullptr;
    std::size_t rootIndex = 0;
    for (const Transform* t = go.transform(); t; t = t->parent()) {
        // Filled from the object upwards; entries above the outermost canvas may follow and are
        // not used.
        chain.push_back(t->sceneObject());
        if (auto* c = t->sceneObject()->Get<Canvas>()) {
            root = c;
            rootIndex = chain.size() - 1;
        }
    }
    if (!root) return false;
    out = CanvasFrame(*root);
    // For the chain button, panel, canvas, rootIndex is 2: the panel is applied first, then the
    // button. The root itself takes no ChildFrame, so its own transform plays no part; a nested
    // canvas is placed like any other child.
    for (std::size_t i = rootIndex; i-- > 0;) out = ChildFrame(out, *chain[i]);
    return true;
}

// ---- UiRect ----

void UiRect::Describe(Describer<UiRect>& d) {
    d.Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("pivot", &UiRect::pivot)
        .Field("offset", &UiRect::offset)
        .Field("size", &UiRect::size);
}

Rect UiRect::rect() const {
    UiFrame f;
    return ComputeFrame(*sceneObject(), f) ? f.rect : Rect{};
}

std::array<Vector2, 4> UiRect::GetScreenCorners() const {
    UiFrame f;
    if (!ComputeFrame(*sceneObject(), f)) return {};
    auto at = [&](float x, float y) { return Vector2(f.toScreen * glm::vec3(x, y, 1)); };
    const Rect& r = f.rect;
    // The names of the corners follow the element's own axes: once it is rotated, the first need
    // not be the lowest on the screen.
    return {at(r.xMin(), r.yMin()), at(r.xMin(), r.yMax()), at(r.xMax(), r.yMax()), at(r.xMax(), r.yMin())};
}

Rect UiRect::GetScreenRect() const {
    auto c = GetScreenCorners();
    // Takes the extremes of all four corners, since rotation or a negative scale can make any of
    // them the outermost. A 100x100 square turned by 45 degrees gives bounds about 141 wide.
    Vector2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    Vector2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

Vector2 UiRect::GetScreenCenter() const {
    UiFrame f;
    if (!ComputeFrame(*sceneObject(), f)) return {};
    return Vector2(f.toScreen * glm::vec3(f.rect.center(), 1));
}

bool UiRect::ScreenPointToLocalPoint(const Vector2& screen, Vector2& local) const {
    UiFrame f;
    if (!ComputeFrame(*sceneObject(), f)) return false;
    // A scale of zero flattens the matrix, which then has no inverse.
    if (std::abs(glm::determinant(f.toScreen)) < 1e-12f) return false;
    local = Vector2(glm::inverse(f.toScreen) * glm::vec3(screen, 1));
    return true;
}

bool UiRect::ContainsScreenPoint(const Vector2& screen) const {
    Vector2 local;
    if (!ScreenPointToLocalPoint(screen, local)) return false;
    // Testing in the element's own space makes the check exact for rotated elements, where
    // GetScreenRect would also take in the empty corners. Points on the edge count as inside.
    Rect r = rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

// ---- CanvasGroup ----

void CanvasGroup::Describe(Describer<CanvasGroup>& d) {
    d.Field("alpha", &CanvasGroup::alpha, Range::Between(0, 1))
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine
