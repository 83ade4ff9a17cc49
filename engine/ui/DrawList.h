#pragma once
// What the canvas UI asks the renderer to draw each frame, in screen pixels, back to front.
// Built by the UI layer (also headless, where nothing consumes it); drawn by the renderer.

#include <atomic>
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
/// `depth` (0 near .. 1 far) is tested against the 3D view's depth, so the scene in front hides
/// it (world-space canvases); below 0 it draws over everything.
struct DrawQuad {
    Vector2 min;  ///< top-left corner, pixels from the window's top-left
    Vector2 max;  ///< bottom-right corner
    Vector4 uv{0, 0, 1, 1};
    Color color = Color::white();
    const Texture2D* texture = nullptr;
    Vector4 clip{0, 0, -1, -1};
    float depth = -1;
};

/// A convex polygon (radial fills): a triangle fan around `points[0]`, with matching `uvs`.
struct DrawFan {
    std::vector<Vector2> points;
    std::vector<Vector2> uvs;
    Color color = Color::white();
    const Texture2D* texture = nullptr;
    float depth = -1;  ///< as a quad's
};

struct DrawItem {
    enum class Kind { Quad, Fan } kind = Kind::Quad;
    DrawQuad quad;
    DrawFan fan;
};

/// Names one finished content of a draw list, so the renderer can keep the vertices of a list it
/// has drawn before. Zero names nothing (drawn from scratch). A copy holds zero: a list copied and
/// then edited is never taken for its original.
class DrawListStamp {
public:
    DrawListStamp() = default;
    DrawListStamp(const DrawListStamp&) {}
    DrawListStamp& operator=(const DrawListStamp&) {
        value_ = 0;
        return *this;
    }
    uint64_t value() const { return value_; }
    /// A stamp no other list content had.
    void Renew() {
        static std::atomic<uint64_t> next{0};
        value_ = ++next;
    }
    void Forget() { value_ = 0; }

private:
    uint64_t value_ = 0;
};

/// The frame's UI, in the order to draw (earlier items are behind later ones).
struct DrawList {
    int screenWidth = 1280;
    int screenHeight = 720;
    std::vector<DrawItem> items;
    /// Set by the builder once the list is whole; the edits below clear it.
    DrawListStamp stamp;

    void Clear() {
        items.clear();
        stamp.Forget();
    }
    void AddQuad(const DrawQuad& q) {
        items.push_back({DrawItem::Kind::Quad, q, {}});
        stamp.Forget();
    }
    void AddFan(DrawFan f) {
        items.push_back({DrawItem::Kind::Fan, {}, std::move(f)});
        stamp.Forget();
    }
};

/// What FindHiddenItems keeps between calls: the opacity of texture regions it looked at.
struct UiCoverCache {
    struct Entry {
        const Texture2D* texture;
        uint64_t version;
        Vector4 uv;
        bool opaque;
    };
    struct Box {
        Vector2 min, max;
    };
    std::vector<Entry> entries;
    std::vector<Box> covers;  // scratch
};

/// True when every texel the uv rectangle (u0, v0, u1, v1) samples, filtering included, is
/// fully opaque.
bool OpaqueRegion(const Texture2D& t, const Vector4& uv, UiCoverCache& cache);

/// Marks (1 in `hidden`, one entry per item) the items that an opaque quad drawn after them
/// covers whole, so drawing them changes no pixel of the frame; returns how many. Opaque: full
/// alpha, flat or over texels that are all opaque.
std::size_t FindHiddenItems(const DrawList& list, std::vector<uint8_t>& hidden, UiCoverCache& cache);

}  // namespace engine
