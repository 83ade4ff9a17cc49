/*
 * Turns images and texts into textured quads and fans in the element's own space, leaving the
 * primitives' colour at its default. Populate appends the geometry, and AppendDrawState must
 * record each field that Populate reads, so the two have to change together. An image first fits
 * its rectangle to the sprite's aspect if asked, then takes one of three paths: fill, nine slices
 * or a single quad. A text resolves its font, lays itself out through a one-entry cache and emits
 * one quad per visible glyph. Outline supplies only the offsets of its copies.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

/// Adds the quad `r` (y up) with uv (u0, vTop, u1, vBottom).
void AddQuad(std::vector<UiPrimitive>& out, const Rect& r, const Vector4& uv, const Texture2D* tex) {
    UiPrimitive p;
    p.texture = tex;
    // Points run bottom-left, top-left, top-right, bottom-right, and the uvs below follow the same
    // order. The bottom points take uv.w and the top ones uv.y, because uv.y is the top edge.
    p.points = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    p.uvs = {{uv.x, uv.w}, {uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}};
    out.push_back(std::move(p));
}

float Wrap360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    a = std::fmod(a, 360.f);
    return a < 0 ? a + 360.f : a;
}

/// Where a ray from `c` (inside or on the unit square) along `deg` leaves the square.
Vector2 ExitPoint(Vector2 c, float deg) {
    float a = deg * std::numbers::pi_v<float> / 180.f;
    Vector2 d(std::cos(a), std::sin(a));
    float t = 1e9f;
    for (int k = 0; k < 2; ++k) {
        // A ray parallel to an axis never reaches that axis's sides. cos(90°) in floats is a tiny
        // non-zero number, and for a centre at x = 0 it could give t = 0 and end the ray where it
        // starts.
        if (std::abs(d[k]) < 1e-6f) continue;
        t = std::min(t, d[k] > 0 ? (1 - c[k]) / d[k] : -c[k] / d[k]);
    }
    Vector2 p = c + d * t;
    // Rounding can put the point slightly outside the square, which would carry the uvs past the
    // sprite's edge.
    return glm::clamp(p, Vector2(0), Vector2(1));
}

}  // namespace

// ---- Graphic ----

void Graphic::Describe(Describer<Graphic>& d) {
    d.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::CrossFadeColor(const Color& target, float, bool, bool useAlpha) {
    // With useAlpha false the tint keeps its present alpha and only red, green and blue change.
    tint_ = useAlpha ? target : Color(target.r, target.g, target.b, tint_.a);
}

// ---- Image ----

void Image::Describe(Describer<Image>& d) {
    d.Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)  // "type" names the component in scene data
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount, Range::Between(0, 1))
        .Field("fillOrigin", &Image::fillOrigin, Range::Between(0, 3))
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier, Range::Above(0));
}

// Builds the fan from the centre, the exit point of the starting ray, the square's corners swept
// over and the exit point of the final ray. For Radial360, origin 2, clockwise, amount 0.25, the
// start is 90° and the sweep -90°, giving (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
std::vector<Vector2> RadialFillPolygon(FillMethod method, int origin, bool clockwise, float amount) {
    amount = math::Clamp01(amount);
    if (amount <= 0) return {};
    // Wraps any origin into the tables' range, negative ones too: 5 becomes 1 and -1 becomes 3.
    origin = ((origin % 4) + 4) % 4;
    Vector2 centre;
    float start = 0, span = 360;
    if (method == FillMethod::Radial90) {
        static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float quadrant[4] = {0, -90, 180, 90};
        centre = corners[origin];
        span = 90;
        // The tables hold the counter-clockwise start. A clockwise fill covers the same quadrant
        // from its other end, so it starts 90° further on and sweeps back.
        start = quadrant[origin] + (clockwise ? 90.f : 0.f);
    } else if (method == FillMethod::Radial180) {
        static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float half[4] = {0, -90, 180, 90};
        centre = edges[origin];
        span = 180;
        start = half[origin] + (clockwise ? 180.f : 0.f);
    } else {
        static const float from[4] = {-90, 0, 90, 180};
        centre = {0.5f, 0.5f};
        start = from[origin];
    }
    float sweep = span * amount * (clockwise ? -1.f : 1.f);
    float dir = clockwise ? -1.f : 1.f;

    std::vector<Vector2> pts{centre, ExitPoint(centre, start)};
    struct Corner {
        float rel;
        Vector2 p;
    };
    std::vector<Corner> inside;
    for (Vector2 c : {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}) {
        Vector2 d = c - centre;
        // For Radial90 the centre is itself a corner, which has no direction to measure.
        if (glm::dot(d, d) < 1e-8f) continue;
        float deg = std::atan2(d.y, d.x) * 180.f / std::numbers::pi_v<float>;
        // Angle from the start measured in the direction of the fill, so one comparison serves
        // both directions.
        float rel = Wrap360(dir * (deg - start));
        // Corners lying on the first or last ray are left out, since ExitPoint already yields
        // them. At amount 0.5 a Radial90 fill ends exactly on the opposite corner, which is then
        // added once.
        if (rel > 1e-3f && rel < std::abs(sweep) - 1e-3f) inside.push_back({rel, c});
    }
    // The corners are listed from the bottom-left whatever the start, so they must be put in sweep
    // order or the fan would fold over itself.
    std::sort(inside.begin(), inside.end(), [](const Corner& a, const Corner& b) { return a.rel < b.rel; });
    for (auto& c : inside) pts.push_back(c.p);
    pts.push_back(ExitPoint(centre, start + sweep));
    return pts;
}

void Image::AppendDrawState(UiState& s) const {
    const Sprite* sp = sprite.get();
    // The pointer alone would miss a sprite edited in place, so its texture, rect and border are
    // recorded as well.
    s.Add(sp);
    if (sp) {
        const Texture2D* tex = sp->texture.get();
        s.Add(tex);
        if (tex) {
            s.Add(tex->width);  // its uvs are fractions of the texture's size
            s.Add(tex->height);
        }
        s.Add(sp->rect);
        s.Add(sp->border);
    }
    s.Add(type);
    s.Add(fillMethod);
    s.Add(fillAmount);
    s.Add(fillOrigin);
    s.Add(fillClockwise);
    s.Add(preserveAspect);
    s.Add(pixelsPerUnitMultiplier);
}

void Image::Populate(const Rect& rect, float, std::vector<UiPrimitive>& out) const {
    const Sprite* s = sprite.get();
    const Texture2D* tex = s ? s->texture.get() : nullptr;
    Vector4 uv = s ? s->uv() : Vector4(0, 0, 1, 1);  // (u0, vTop, u1, vBottom)
    Rect r = rect;
    // Also keeps the pivot and ratio divisions below from dividing by zero.
    if (r.width <= 0 || r.height <= 0) return;

    if (preserveAspect && s && s->size().y > 0 && (type == ImageType::Simple || type == ImageType::Filled)) {
        // Shrink to the sprite's aspect, keeping the pivot (the origin of this space) in place.
        Vector2 pivot(-r.x / r.width, -r.y / r.height);
        float spriteRatio = s->size().x / s->size().y, rectRatio = r.width / r.height;
        if (spriteRatio > rectRatio) {
            float h = r.width / spriteRatio;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        } else {
            // A square sprite in a 200 by 100 rect with x = -100 has pivot 0.5: w becomes 100 and
            // x moves to -50, so the image stays centred on the origin.
            float w = r.height * spriteRatio;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        }
    }

    if (type == ImageType::Filled) {
        float a = math::Clamp01(fillAmount);
        if (a <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            // The uvs are cut by the same fraction as the rect, so the sprite is uncovered rather
            // than squeezed. Any origin other than 1 fills from the left.
            float w = r.width * a, du = (uv.z - uv.x) * a;
            if (fillOrigin == 1) AddQuad(out, Rect(r.xMax() - w, r.y, w, r.height), {uv.z - du, uv.y, uv.z, uv.w}, tex);
            else AddQuad(out, Rect(r.x, r.y, w, r.height), {uv.x, uv.y, uv.x + du, uv.w}, tex);
            return;
        }
        if (fillMethod == FillMethod::Vertical) {
            // v grows downwards while y grows upwards, so a fill from the bottom keeps the uv.w
            // end and one from the top keeps the uv.y end.
            float h = r.height * a, dv = (uv.w - uv.y) * a;
            if (fillOrigin == 1) AddQuad(out, Rect(r.x, r.yMax() - h, r.width, h), {uv.x, uv.y, uv.z, uv.y + dv}, tex);
            else AddQuad(out, Rect(r.x, r.y, r.width, h), {uv.x, uv.w - dv, uv.z, uv.w}, tex);
            return;
        }
        // A full radial fill is the whole rect, so it skips the fan and uses the plain quad below.
        if (a < 1) {
            UiPrimitive p;
            p.texture = tex;
            p.fan = true;
            for (Vector2 n : RadialFillPolygon(fillMethod, fillOrigin, fillClockwise, a)) {
                p.points.push_back({r.x + n.x * r.width, r.y + n.y * r.height});
                p.uvs.push_back({uv.x + (uv.z - uv.x) * n.x, uv.w + (uv.y - uv.w) * n.y});
            }
            out.push_back(std::move(p));
            return;
        }
        AddQuad(out, r, uv, tex);
        return;
    }

    if (s && s->hasBorder() && tex) {
        // The floor on the multiplier prevents a division by zero.
        float k = 1.f / std::max(pixelsPerUnitMultiplier, 1e-3f);
        float l = s->border.x * k, b = s->border.y * k, rt = s->border.z * k, t = s->border.w * k;
        // Borders wider than the element shrink together.
        if (l + rt > r.width) {
            // Borders of 30 and 10 in a width of 20 give f = 0.5, hence 15 and 5: the proportion
            // holds and the middle column vanishes.
            float f = r.width / (l + rt);
            l *= f;
            rt *= f;
        }
        if (b + t > r.height) {
            float f = r.height / (b + t);
            b *= f;
            t *= f;
        }
        float tw = float(tex->width), th = float(tex->height);
        float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rt, r.xMax()};
        float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
        // Uses the border in texture pixels, without k, because scaling the corners on screen does
        // not change which part of the texture they show.
        float us[4] = {uv.x, uv.x + s->border.x / tw, uv.z - s->border.z / tw, uv.z};
        float vs[4] = {uv.w, uv.w - s->border.y / th, uv.y + s->border.w / th, uv.y};  // bottom to top
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Drops empty cells, left by a zero border or by borders that meet.
                if (xs[i + 1] - xs[i] <= 1e-4f || ys[j + 1] - ys[j] <= 1e-4f) continue;
                AddQuad(out, Rect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]),
                        {us[i], vs[j + 1], us[i + 1], vs[j]}, tex);
            }
        return;
    }
    AddQuad(out, r, uv, tex);
}

// ---- Text ----

void Text::Describe(Describer<Text>& d) {
    d.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontStyle", &Text::fontStyle)
        .Field("fontSize", &Text::fontSize, Range::AtLeast(0).In("points"))
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .Field("resizeTextMinSize", &Text::resizeTextMinSize, Range::AtLeast(0).In("points"))
        .Field("resizeTextMaxSize", &Text::resizeTextMaxSize, Range::AtLeast(0).In("points"));
}

Font* Text::activeFont() const {
    if (Font* f = font.get()) return f;
    return Font::Default(fontStyle);
}

float Text::preferredWidth() const {
    Font* f = activeFont();
    // Measures at fontSize even when best fit would draw at another size.
    return f ? f->LineWidth(text, float(fontSize)) : 0.f;
}

// The returned reference points into the cache, so a later call with other inputs overwrites what
// it refers to.
const TextLayout& Text::Layout(const Rect& rect, float ppu) const {
    const Font* f = activeFont();
    // Computed flags lie in 0..7 while a new cache holds -1, so the first call always misses, even
    // for empty text or a null font.
    int flags = (horizontalOverflow == HorizontalWrapMode::Wrap ? 1 : 0) |
                (verticalOverflow == VerticalWrapMode::Truncate ? 2 : 0) | (resizeTextForBestFit ? 4 : 0);
    Cache& c = cache_;
    if (c.font == f && c.text == text && c.rect == rect && c.ppu == ppu && c.fontSize == fontSize &&
        c.minSize == resizeTextMinSize && c.maxSize == resizeTextMaxSize && c.lineSpacing == lineSpacing &&
        c.alignment == int(alignment) && c.flags == flags)
        return c.layout;
    c.font = f;
    c.text = text;
    c.rect = rect;
    c.ppu = ppu;
    c.fontSize = fontSize;
    c.minSize = resizeTextMinSize;
    c.maxSize = resizeTextMaxSize;
    c.lineSpacing = lineSpacing;
    c.alignment = int(alignment);
    c.flags = flags;
    c.layout = {};
    if (!f) return c.layout;

    TextSettings s;
    s.alignment = alignment;
    s.wrap = flags & 1;
    s.lineSpacing = lineSpacing;
    s.pixelsPerUnit = ppu;
    s.fontSize = float(fontSize);
    if (resizeTextForBestFit) {
        auto fits = [&](int size) {
            TextSettings t = s;
            t.fontSize = float(size);
            TextLayout l = f->Layout(text, rect, t);
            // Width is tested only for unwrapped text; wrapped text is judged by its height.
            return l.height <= rect.height + 1e-3f && (s.wrap || l.width <= rect.width + 1e-3f);
        };
        // Sizes below 1 are raised to 1, and a maximum below the minimum counts as the minimum.
        int lo = std::max(1, resizeTextMinSize), hi = std::max(lo, resizeTextMaxSize);
        int best = lo;
        // Binary search, relying on smaller sizes fitting whenever a larger one does. For 10 to 40
        // with 27 the largest fit, it tries 25, 33, 29, 27 and 28. If nothing fits, the minimum is
        // used.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (fits(mid)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        s.fontSize = float(best);
    }
    // Set only after the search: with truncation on, dropped lines would make oversized text seem
    // to fit.
    s.truncate = flags & 2;
    c.layout = f->Layout(text, rect, s);
    return c.layout;
}

void Text::AppendDrawState(UiState& s) const {
    const Font* f = activeFont();
    // Records the resolved font, so a change in what activeFont returns also causes a redraw.
    s.Add(f);
    if (f) s.Add(f->atlas());
    s.AddText(text);
    s.Add(fontStyle);
    s.Add(fontSize);
    s.Add(lineSpacing);
    s.Add(alignment);
    s.Add(horizontalOverflow);
    s.Add(verticalOverflow);
    s.Add(resizeTextForBestFit);
    s.Add(resizeTextMinSize);
    s.Add(resizeTextMaxSize);
}

void Text::Populate(const Rect& rect, float ppu, std::vector<UiPrimitive>& out) const {
    // Returns before the font is looked up, so an empty label does not load one.
    if (text.empty()) return;
    const TextLayout& l = Layout(rect, ppu);
    const Font* f = activeFont();
    if (!f) return;
    for (const GlyphQuad& g : l.glyphs) AddQuad(out, g.rect, g.uv, f->atlas());
}

// ---- effects ----

void Shadow::Describe(Describer<Shadow>& d) {
    d.Field("effectColor", &Shadow::effectColor)
        .Field("effectDistance", &Shadow::effectDistance)
        .Field("useGraphicAlpha", &Shadow::useGraphicAlpha);
}

std::vector<Vector2> Outline::Offsets() const {
    Vector2 d = effectDistance;
    // The default distance (1, -1) gives (1, -1), (1, 1), (-1, -1) and (-1, 1). The signs in
    // effectDistance therefore affect only the order of the copies.
    return {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
}

}  // namespace engine
