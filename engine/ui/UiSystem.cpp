#include "engine/ui/UiSystem.h"

#include <cmath>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputPrompt.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

/// Maps a piece from the element's space to the draw list's pixels (top-left origin). Quads that
/// stay axis-aligned become DrawQuads; turned ones become fans.
void Emit(DrawList& list, const UiPrimitive& prim, const glm::mat3& toScreen, Vector2 offset, const Color& color) {
    const float h = float(list.screenHeight);
    UiPoints pts;
    for (Vector2 p : prim.points) {
        Vector2 s = Vector2(toScreen * glm::vec3(p + offset, 1));
        pts.push_back({s.x, h - s.y});
    }
    Color c = Mul(prim.color, color);
    if (!prim.fan && pts.size() == 4) {
        const Vector2 &bl = pts[0], &tl = pts[1], &tr = pts[2], &br = pts[3];
        constexpr float eps = 1e-3f;
        bool aligned = std::abs(tl.y - tr.y) < eps && std::abs(bl.y - br.y) < eps && std::abs(tl.x - bl.x) < eps &&
                       std::abs(tr.x - br.x) < eps;
        if (aligned) {
            if (std::abs(tr.x - tl.x) < eps || std::abs(bl.y - tl.y) < eps) return;  // no area
            const Vector2 &uvTL = prim.uvs[1], &uvTR = prim.uvs[2], &uvBL = prim.uvs[0];
            DrawQuad q;
            q.min = glm::min(tl, br);
            q.max = glm::max(tl, br);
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
    TypeRegistry::Add<RectTransform>();
    TypeRegistry::Add<CanvasGroup>();
    TypeRegistry::Add<Image>();
    TypeRegistry::Add<Text>();
    TypeRegistry::Add<Button>();
    TypeRegistry::Add<Shadow>();
    TypeRegistry::Add<Outline>();
    TypeRegistry::Add<InputPrompt>();
}

void InitUiAssets() {
    Assets::AddLoader<Sprite>("sprite", [](const std::string& name) -> std::unique_ptr<Object> {
        return GeneratedSprite(name);
    });
    Assets::AddLoader<Font>("font", [](const std::string& name) -> std::unique_ptr<Object> {
        std::string error;
        std::unique_ptr<Font> f = Font::Load(Font::folder + "/" + name + ".ttf", &error);
        if (!f) Runtime::ErrorOnce("font:" + name, fmt::format("font \"{}\": {}", name, error));
        return f;
    });
    // In a window every sprite is there before the first frame (read from the cache once made),
    // so no frame of play waits for painting; headless runs make only what their scenes ask for.
    if (!Application::isHeadless())
        for (const std::string& name : GeneratedSpriteNames()) Assets::Find<Sprite>(name);
    Font::Default(FontStyle::Normal);
    Font::Default(FontStyle::Bold);
}

void UiSystem::Render() {
    shown_ = std::move(labels_);
    labels_.clear();
    Rebuild();
}

void UiSystem::AddLabel(std::vector<DrawItem> items) {
    for (auto& i : items) labels_.push_back(std::move(i));
}

void UiSystem::Rebuild() {
    list_.Clear();
    list_.screenWidth = Screen::width;
    list_.screenHeight = Screen::height;
    std::vector<UiPrimitive> prims;
    FocusNavigator* focus = FocusNavigator::current();
    for (Canvas* canvas : Canvas::ScreenCanvases()) {
        const float ppu = canvas->scaleFactor();
        ui_detail::WalkCanvas(*canvas, [&](const ui_detail::UiNode& n) {
            for (auto& comp : n.go->components()) {
                auto* g = ui_detail::As<Graphic>(comp.get());
                if (!g || !g->isActiveAndEnabled()) continue;
                Color base = Mul(g->color, g->tint());
                base.a *= n.alpha;
                if (base.a <= 0) continue;
                prims.clear();
                g->Populate(n.frame.rect, ppu, prims);
                if (prims.empty()) continue;
                // Shadows and outlines are copies behind the graphic.
                for (auto& effect : n.go->components()) {
                    auto* s = ui_detail::As<Shadow>(effect.get());
                    if (!s || !s->isActiveAndEnabled()) continue;
                    Color ec = s->effectColor;
                    if (s->useGraphicAlpha) ec.a *= base.a;
                    if (ec.a <= 0) continue;
                    for (Vector2 off : s->Offsets())
                        for (const UiPrimitive& p : prims) Emit(list_, p, n.frame.toScreen, off, ec);
                }
                for (const UiPrimitive& p : prims) Emit(list_, p, n.frame.toScreen, {0, 0}, base);
            }
        });
        if (focus) focus->AppendHighlight(*canvas, list_);
    }
    list_.items.insert(list_.items.end(), shown_.begin(), shown_.end());
}

void GUI::Label(const Rect& position, std::string_view text, const GUIStyle& style) {
    UiSystem* ui = Runtime::Exists() ? Runtime::Get().GetSubsystem<UiSystem>() : nullptr;
    if (!ui || text.empty()) return;
    ui->AddLabel(LabelItems(position, text, style));
}

std::vector<DrawItem> GUI::LabelItems(const Rect& position, std::string_view text, const GUIStyle& style) {
    const Font* font = Font::Default(style.fontStyle);
    if (!font || text.empty()) return {};
    const float h = float(Screen::height);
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
