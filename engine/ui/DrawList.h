#pragma once
// What the canvas UI asks the renderer to draw each frame, in screen pixels, back to front.
// Built by the UI layer (also headless, where nothing consumes it); drawn by the renderer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

/// An RGBA8 image made in code (icons, the font atlas, ad art). Pixels are row-major, top row
/// first. `version` rises whenever the pixels change, so the renderer re-uploads.
class Texture2D : public Object {
public:
    Texture2D(int width, int height) : width(width), height(height), pixels(std::size_t(width) * height * 4, 0) {}
    int width;
    int height;
    std::vector<uint8_t> pixels;
    uint64_t version = 1;
};

/// One textured, tinted quad. `texture` null draws flat colour. `uv` is (u0, v0, u1, v1) with
/// v0 the top edge. `clip` (x0, y0, x1, y1) in pixels limits where it draws (x1 < x0: no clip).
struct DrawQuad {
    Vector2 min;  ///< top-left corner, pixels from the window's top-left
    Vector2 max;  ///< bottom-right corner
    Vector4 uv{0, 0, 1, 1};
    Color color = Color::white();
    const Texture2D* texture = nullptr;
    Vector4 clip{0, 0, -1, -1};
};

/// A convex polygon (radial fills): a triangle fan around `points[0]`, with matching `uvs`.
struct DrawFan {
    std::vector<Vector2> points;
    std::vector<Vector2> uvs;
    Color color = Color::white();
    const Texture2D* texture = nullptr;
};

struct DrawItem {
    enum class Kind { Quad, Fan } kind = Kind::Quad;
    DrawQuad quad;
    DrawFan fan;
};

/// The frame's UI, in the order to draw (earlier items are behind later ones).
struct DrawList {
    int screenWidth = 1280;
    int screenHeight = 720;
    std::vector<DrawItem> items;

    void Clear() { items.clear(); }
    void AddQuad(const DrawQuad& q) { items.push_back({DrawItem::Kind::Quad, q, {}}); }
    void AddFan(DrawFan f) { items.push_back({DrawItem::Kind::Fan, {}, std::move(f)}); }
};

}  // namespace engine
