/*
 * Turns the enabled screen canvases into one draw list and a list of ray-cast targets, rebuilding
 * them when their inputs changed. Refresh writes the inputs of now into a byte record and compares
 * it with the record of the last layout; on a difference Build walks the elements, copying the
 * items of those that stayed the same and emitting the rest. Labels queue in labels_, Render moves
 * them to shown_, and Build appends them last. Record and Build have to read the same inputs: a
 * value that Build draws from but Record leaves out would keep a stale picture on screen.
 */
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <cstring>
#include <set>

#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Viewport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputPrompt.h"
#include "engine/ui/PortraitScale.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

/// Maps a piece from the element's space to the draw list's pixels (top-left origin). Quads that
/// stay axis-aligned become DrawQuads; turned ones become fans.
void Emit(DrawList& list, const UiPrimitive& prim, const glm::mat3& toScreen, Vector2 offset, const Color& color) {
    // The matrix gives pixels with y up and the list wants y down, so each y is taken from the
    // height: in a list 1080 high, y 1000 becomes 80. The offset is added before the matrix, so a
    // shadow's distance scales and turns with its element.
    const float h = float(list.screenHeight);
    UiPoints pts;
    for (Vector2 p : prim.points) {
        Vector2 s = Vector2(toScreen * glm::vec3(p + offset, 1));
        pts.push_back({s.x, h - s.y});
    }
    Color c = Mul(prim.color, color);
    if (!prim.fan && pts.size() == 4) {
        // Corners come in the order bottom-left, top-left, top-right, bottom-right.
        const Vector2 &bl = pts[0], &tl = pts[1], &tr = pts[2], &br = pts[3];
        constexpr float eps = 1e-3f;
        // A mirrored or half-turned quad passes, since its edges stay level and upright. A quarter
        // turn fails, because the edge from tl to tr is then vertical, and the piece goes out as a
        // fan.
        bool aligned = std::abs(tl.y - tr.y) < eps && std::abs(bl.y - br.y) < eps && std::abs(tl.x - bl.x) < eps &&
                       std::abs(tr.x - br.x) < eps;
        if (aligned) {
            if (std::abs(tr.x - tl.x) < eps || std::abs(bl.y - tl.y) < eps) return;  // no area
            const Vector2 &uvTL = prim.uvs[1], &uvTR = prim.uvs[2], &uvBL = prim.uvs[0];
            DrawQuad q;
            q.min = glm::min(tl, br);
            q.max = glm::max(tl, br);
            // min and max lose which corner was which, so the texture edges are chosen again here.
            // With tl.x at 50 and tr.x at 10 the quad is mirrored: its left edge is at 10 and must
            // take uvTR.x, or the image would show unmirrored.
            bool leftToRight = tl.x <= tr.x, topDown = tl.y <= bl.y;
            q.uv = {leftToRight ? uvTL.x : uvTR.x, topDown ? uvTL.y : uvBL.y, leftToRight ? uvTR.x : uvTL.x,
                    topDown ? uvBL.y : uvTL.y};
            q.color = c;
            q.texture = prim.texture;
            list.AddQuad(q);
            return;
        }
    }
    DrawFan f;
    f.points.assign(pts.begin(), pts.end());
    f.uvs.assign(prim.uvs.begin(), prim.uvs.end());
    f.color = c;
    f.texture = prim.texture;
    list.AddFan(std::move(f));
}

}  // namespace

void RegisterUiTypes() {
    TypeRegistry::Add<Canvas>();
    TypeRegistry::Add<UiRect>();
    TypeRegistry::Add<CanvasGroup>();
    TypeRegistry::Add<Image>();
    TypeRegistry::Add<Text>();
    TypeRegistry::Add<Button>();
    TypeRegistry::Add<Shadow>();
    TypeRegistry::Add<Outline>();
    TypeRegistry::Add<InputPrompt>();
    TypeRegistry::Add<PortraitScale>();
}

void InitUiAssets() {
    Assets::AddLoader<Sprite>("sprite",
                              [](const std::string& name) -> std::unique_ptr<Object> { return GeneratedSprite(name); });
    Assets::AddLoader<Font>("font", [](const std::string& name) -> std::unique_ptr<Object> {
        std::string error;
        std::unique_ptr<Font> f = Font::Load(Font::folder + "/" + name + ".ttf", &error);
        if (!f) Runtime::ErrorOnce("font:" + name, fmt::format("font \"{}\": {}", name, error));
        return f;
    });
    // Sprites are made when a scene first asks for one (read from the cache once painted), in a
    // window as headless: the scene's own are there before its first frame.
    Font::Default(FontStyle::Normal);
    Font::Default(FontStyle::Bold);
}

UiSystem* UiSystem::current() { return Runtime::Exists() ? Runtime::Get().GetSubsystem<UiSystem>() : nullptr; }

// The labels are handed over before Refresh because Record reads shown_; the other way round they
// would appear a frame later still. This happens on demand too, so a later Refresh finds the
// labels of the latest pass. The clear leaves labels_ surely empty, which a moved-from vector need
// not be.
void UiSystem::Render() {
    shown_ = std::move(labels_);
    labels_.clear();
    if (!onDemand_) Refresh();
}

void UiSystem::AddLabel(std::vector<DrawItem> items) {
    for (auto& i : items) labels_.push_back(std::move(i));
}

namespace {

// Fields are added one by one because a fan's points lie in vectors outside the item. Each count
// goes before its points, so that two lists of different lengths cannot run together into the same
// bytes.
void RecordItem(UiState& s, const DrawItem& i) {
    s.Add(i.kind);
    if (i.kind == DrawItem::Kind::Quad) {
        const DrawQuad& q = i.quad;
        s.Add(q.min);
        s.Add(q.max);
        s.Add(q.uv);
        s.Add(q.color);
        s.Add(q.texture);
        s.Add(q.clip);
        s.Add(q.depth);
        return;
    }
    s.Add(i.fan.depth);
    s.Add(i.fan.color);
    s.Add(i.fan.texture);
    s.Add(i.fan.points.size());
    for (Vector2 p : i.fan.points) s.Add(p);
    s.Add(i.fan.uvs.size());
    for (Vector2 p : i.fan.uvs) s.Add(p);
}

enum class UiKind : uint8_t { Other, Graphic, Rect, Group, Shadow, Canvas };

/// What part `c` plays in the picture, by its registered type (a handful of types, remembered:
/// the walks ask for every component every frame).
UiKind KindOf(const Component* c) {
    const TypeInfo* type = &c->GetType();
    // One table per thread needs no lock. Types that play no part are remembered as Other, so they
    // too go through the IsA chain just once per thread.
    static thread_local std::vector<std::pair<const TypeInfo*, UiKind>> known;
    for (const auto& [t, k] : known)
        if (t == type) return k;
    // The first match wins, and IsA accepts derived types, so a component type built on Graphic or
    // Shadow is treated as its base.
    UiKind k = type->IsA(TypeOf<Graphic>())       ? UiKind::Graphic
               : type->IsA(TypeOf<UiRect>())      ? UiKind::Rect
               : type->IsA(TypeOf<CanvasGroup>()) ? UiKind::Group
               : type->IsA(TypeOf<Shadow>())      ? UiKind::Shadow
               : type->IsA(TypeOf<Canvas>())      ? UiKind::Canvas
                                                  : UiKind::Other;
    known.push_back({type, k});
    return k;
}

/// Records `c` when it is a graphic or an effect: what its own pieces are made from, besides
/// where the element lies. False for other components.
bool RecordDrawn(UiState& s, const Component* c, UiKind kind) {
    if (kind == UiKind::Graphic) {
        auto* g = static_cast<const Graphic*>(c);
        // The address stands for the component's identity: swapping one graphic for another with
        // equal fields still changes the record.
        s.Add(c);
        s.Add(g->enabled());
        s.Add(g->activeAndEnabled());
        s.Add(g->color);
        s.Add(g->tint());
        // This does not alter the picture, but Build makes the ray targets from it in the same
        // pass.
        s.Add(g->raycastTarget);
        // Here the concrete graphic adds what its own pieces depend on. It can also mark the
        // record volatile, which rules out reuse of this element's items.
        g->AppendDrawState(s);
        return true;
    }
    if (kind == UiKind::Shadow) {
        auto* sh = static_cast<const Shadow*>(c);
        s.Add(c);
        // The type is recorded as well, since types derived from Shadow share these fields yet may
        // return different Offsets.
        s.Add(&c->GetType());
        s.Add(sh->activeAndEnabled());
        s.Add(sh->effectColor);
        s.Add(sh->effectDistance);
        s.Add(sh->useGraphicAlpha);
        return true;
    }
    return false;
}

/// Everything of `go` and its drawn subtree that the draw list and the ray cast are made from,
/// walked by the same rules as ui_detail::WalkObject.
void RecordObject(UiState& s, const SceneObject* go, int depth) {
    s.Add(go);
    s.Add(depth);
    const Transform& t = *go->transform();
    s.Add(t.localPosition());
    s.Add(t.localRotation());
    s.Add(t.localScale());
    for (auto& comp : go->components()) {
        const Component* c = comp.get();
        const UiKind kind = KindOf(c);
        if (RecordDrawn(s, c, kind)) continue;
        if (kind == UiKind::Rect) {
            auto* rt = static_cast<const UiRect*>(c);
            s.Add(c);
            s.Add(rt->anchorMin);
            s.Add(rt->anchorMax);
            s.Add(rt->pivot);
            s.Add(rt->offset);
            s.Add(rt->size);
        } else if (kind == UiKind::Group) {
            auto* cg = static_cast<const CanvasGroup*>(c);
            s.Add(c);
            // Tests enabled() alone, as WalkObject does for groups; the two have to agree on which
            // groups count.
            s.Add(cg->enabled());
            s.Add(cg->alpha);
            s.Add(cg->interactable);
            s.Add(cg->blocksRaycasts);
            s.Add(cg->ignoreParentGroups);
        } else if (kind == UiKind::Canvas) {
            s.Add(c);
            s.Add(static_cast<const Canvas*>(c)->enabled());
        }
    }
    for (Transform* ct : t.children()) {
        const SceneObject* child = ct->sceneObject();
        // What the walk passes over is left out of the record as well. Edits inside a hidden
        // branch therefore cause no rebuild, while showing or hiding the branch changes the
        // record.
        if (!child->active()) continue;
        const Canvas* nested = nullptr;
        for (auto& c : child->components())
            if (KindOf(c.get()) == UiKind::Canvas) {
                nested = static_cast<const Canvas*>(c.get());
                break;
            }
        if (nested && !nested->enabled()) continue;
        RecordObject(s, child, depth + 1);
    }
    s.Add(-1);  // the end of the children
}

}  // namespace

void UiSystem::Record(UiState& s) {
    s.Clear();
    s.Add(Viewport::width);
    s.Add(Viewport::height);
    s.Add(Viewport::topInset);
    FocusNavigator* focus = FocusNavigator::current();
    for (Canvas* canvas : Canvas::ScreenCanvases()) {
        // Canvases are recorded in the order they will be drawn, so a mere change of order counts
        // as a difference.
        s.Add(canvas);
        s.Add(canvas->activeAndEnabled());
        s.Add(canvas->renderMode);
        s.Add(canvas->sortingOrder);
        s.Add(canvas->referenceResolution);
        s.Add(canvas->matchWidthOrHeight);
        s.Add(canvas->screenMatchMode);
        s.Add(canvas->keepClearOfTopInset);
        // An inactive canvas adds its settings but none of its elements, matching WalkCanvas,
        // which returns at once for it.
        if (canvas->activeAndEnabled()) RecordObject(s, canvas->sceneObject(), 0);
        if (focus) {
            // The ring is a few quads when shown: record what it would draw.
            ring_.Clear();
            focus->AppendHighlight(*canvas, ring_);
            s.Add(ring_.items.size());
            for (const DrawItem& i : ring_.items) RecordItem(s, i);
        }
    }
    // A label whose text changes every frame makes every Refresh build again, though the unchanged
    // canvas elements are then copied rather than emitted.
    s.Add(shown_.size());
    for (const DrawItem& i : shown_) RecordItem(s, i);
}

// The new record goes to scratch_ so that state_ survives for the comparison. A volatile record
// never matches, so one volatile graphic makes every call build; Build still reuses the items of
// the other elements.
bool UiSystem::Refresh() {
    Record(scratch_);
    if (laidOut_ && scratch_.Matches(state_)) return false;
    std::swap(state_, scratch_);
    Build();
    return true;
}

// Writes the record straight to state_, so a Refresh right after this finds a match and does
// nothing.
void UiSystem::Rebuild() {
    Record(state_);
    Build();
}

// The reference is to a member that the next build clears and refills, so neither it nor its
// elements should be held across one.
const std::vector<UiRayTarget>& UiSystem::RayTargets() {
    Refresh();
    return targets_;
}

void UiSystem::Build() {
    laidOut_ = true;
    ++layouts_;
    // Last layout's pieces, kept per element: an element whose own graphics and place are as they
    // were gets its items copied instead of made again (a pulsing button then costs its own).
    std::swap(list_.items, spare_);
    // The items, nodes and bytes have to be swapped together: a NodeCache holds offsets into the
    // other two, and they fit only the layout that wrote them.
    std::swap(nodes_, spareNodes_);
    std::swap(nodeBytes_, spareBytes_);
    list_.items.clear();
    nodes_.clear();
    nodeBytes_.Clear();
    targets_.clear();
    // Cached items hold flipped pixels, while toScreen is y-up and can stay equal when the height
    // changes. A point at y 100 sits at 980 in a height of 1080 but at 900 in a height of 1000, so
    // a new screen size drops the whole cache.
    const bool sameScreen = list_.screenWidth == Viewport::width && list_.screenHeight == Viewport::height;
    if (!sameScreen) spareNodes_.clear();
    list_.screenWidth = Viewport::width;
    list_.screenHeight = Viewport::height;
    FocusNavigator* focus = FocusNavigator::current();
    for (Canvas* canvas : Canvas::ScreenCanvases()) {
        const float ppu = canvas->scaleFactor();
        const int order = canvas->sortingOrder;
        ui_detail::WalkCanvas(*canvas, [&](const ui_detail::UiNode& n) {
            // An element gives at most one target, from its first graphic that takes rays. Colour
            // is not tested, so a fully transparent graphic still catches the pointer.
            if (n.blocks)
                for (auto& comp : n.go->components()) {
                    auto* g = ui_detail::As<Graphic>(comp.get());
                    if (!g || !g->raycastTarget || !g->activeAndEnabled()) continue;
                    UiRayTarget t;
                    t.go = n.go;
                    t.graphic = g;
                    t.rect = n.frame.rect;
                    t.sortingOrder = order;
                    // The determinant is the factor by which the map scales area. An element
                    // scaled to 0 on one axis gives 0 and has no inverse; its target stays in the
                    // list but Contains refuses every point.
                    t.hasArea = std::abs(glm::determinant(n.frame.toScreen)) >= 1e-12f;
                    if (t.hasArea) t.fromScreen = glm::inverse(n.frame.toScreen);
                    targets_.push_back(t);
                    break;
                }

            own_.Clear();
            for (auto& comp : n.go->components()) RecordDrawn(own_, comp.get(), KindOf(comp.get()));
            NodeCache node;
            node.go = n.go;
            node.toScreen = n.frame.toScreen;
            node.rect = n.frame.rect;
            node.alpha = n.alpha;
            node.ppu = ppu;
            node.bytesBegin = nodeBytes_.size();
            nodeBytes_.Append(own_);
            node.bytesEnd = nodeBytes_.size();
            node.itemsBegin = list_.items.size();
            // The old entry is looked up by position in the walk, not by object. If A, B, C
            // becomes A, X, B, C, then X meets B, B meets C and C meets nothing, so all three are
            // emitted anew and match again in the next layout.
            const std::size_t k = nodes_.size();
            const NodeCache* old = k < spareNodes_.size() ? &spareNodes_[k] : nullptr;
            // This test has to cover everything EmitNode reads, or an element would keep outdated
            // items. Equal lengths are checked before the bytes, which keeps memcmp inside the old
            // element's range.
            if (old && !own_.isVolatile() && old->go == node.go && old->toScreen == node.toScreen &&
                old->rect == node.rect && old->alpha == node.alpha && old->ppu == node.ppu &&
                old->bytesEnd - old->bytesBegin == node.bytesEnd - node.bytesBegin &&
                (own_.size() == 0 ||
                 std::memcmp(spareBytes_.data() + old->bytesBegin, own_.data(), own_.size()) == 0)) {
                // The source is a separate vector, so growth of the list cannot invalidate the
                // range being copied.
                list_.items.insert(list_.items.end(), spare_.begin() + std::ptrdiff_t(old->itemsBegin),
                                   spare_.begin() + std::ptrdiff_t(old->itemsEnd));
            } else {
                EmitNode(n, ppu);
            }
            node.itemsEnd = list_.items.size();
            nodes_.push_back(node);
        });
        // The highlight lies above its own canvas and below the next one. It is outside the ranges
        // of the nodes, so it is made again in each build.
        if (focus) focus->AppendHighlight(*canvas, list_);
    }
    // Labels come last and so cover the canvases. They are copied, not moved, because later
    // records read shown_ again.
    list_.items.insert(list_.items.end(), shown_.begin(), shown_.end());
    list_.stamp.Renew();
}

// Emits each visible graphic of one element, with its effects first so that they lie behind it.
// The pieces go through prims_, a member reused to save allocations, so Populate must be done with
// one graphic before the next begins.
void UiSystem::EmitNode(const ui_detail::UiNode& n, float ppu) {
    std::vector<UiPrimitive>& prims = prims_;
    for (auto& comp : n.go->components()) {
        auto* g = ui_detail::As<Graphic>(comp.get());
        if (!g || !g->activeAndEnabled()) continue;
        Color base = Mul(g->color, g->tint());
        base.a *= n.alpha;
        if (base.a <= 0) continue;
        prims.clear();
        g->Populate(n.frame.rect, ppu, prims);
        if (prims.empty()) continue;
        // Shadows and outlines are copies behind the graphic.
        for (auto& effect : n.go->components()) {
            auto* s = ui_detail::As<Shadow>(effect.get());
            if (!s || !s->activeAndEnabled()) continue;
            Color ec = s->effectColor;
            // With a graphic at alpha 0.8 in a group at 0.5, base.a is 0.4, and an effect at 0.5
            // comes out at 0.2. Without the flag the effect stays at 0.5 while its graphic fades,
            // until base.a reaches 0 and both are skipped.
            if (s->useGraphicAlpha) ec.a *= base.a;
            if (ec.a <= 0) continue;
            // Every offset repeats all the pieces: 9 pieces with 4 offsets add 36 items before the
            // graphic's own 9.
            for (Vector2 off : s->Offsets())
                for (const UiPrimitive& p : prims) Emit(list_, p, n.frame.toScreen, off, ec);
        }
        for (const UiPrimitive& p : prims) Emit(list_, p, n.frame.toScreen, {0, 0}, base);
    }
}

void Labels::Label(const Rect& position, std::string_view text, const LabelStyle& style) {
    UiSystem* ui = UiSystem::current();
    if (!ui || text.empty()) return;
    ui->AddLabel(LabelItems(position, text, style));
}

std::vector<DrawItem> Labels::LabelItems(const Rect& position, std::string_view text, const LabelStyle& style) {
    const Font* font = Font::Default(style.fontStyle);
    if (!font || text.empty()) return {};
    const float h = float(Viewport::height);
    // Lay out in a y-up pixel space, then turn each glyph back to the top-left origin.
    Rect up(position.x, h - position.y - position.height, position.width, position.height);
    TextSettings s;
    s.fontSize = style.fontSize > 0 ? float(style.fontSize) : 14.f;
    s.alignment = style.alignment;
    s.wrap = style.wordWrap;
    TextLayout layout = font->Layout(text, up, s);
    Color c = Mul(style.normal.textColor, color);
    std::vector<DrawItem> items;
    items.reserve(layout.glyphs.size());
    for (const GlyphQuad& g : layout.glyphs) {
        DrawItem item;
        // The flip swaps the edges, so yMax gives the smaller y. With a height of 1080, a label at
        // y 20 that is 30 high is laid out between 1030 and 1060, and a glyph touching the top
        // gets min.y 1080 - 1060 = 20.
        item.quad.min = {g.rect.xMin(), h - g.rect.yMax()};
        item.quad.max = {g.rect.xMax(), h - g.rect.yMin()};
        item.quad.uv = g.uv;
        item.quad.color = c;
        item.quad.texture = font->atlas();
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace engine
