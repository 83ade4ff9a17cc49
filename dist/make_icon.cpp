// Draws the game's icon (a rifle scope's reticle over a triangle, one for each of the three
// modes, on an olive plate) at the given sizes: OUT/NxN/apps/triad-ops.png in the desktop's
// hicolor layout. Drawn from shapes at build time, so the icon needs no art files.
// Usage: make_icon OUT SIZE...

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

/// Distance from (x, y) to the segment a-b.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

/// Signed distance to a square of half-side `half` centred at 0.5 with corners rounded by `r`.
float RoundedSquare(float x, float y, float half, float r) {
    float qx = std::abs(x - 0.5f) - half + r, qy = std::abs(y - 0.5f) - half + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

Rgba Over(Rgba under, Rgba top) {
    float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float u, float t) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(under.r, top.r), mix(under.g, top.g), mix(under.b, top.b), a};
}

/// The colour at (x, y) in the unit square, y down; one sample.
Rgba Sample(float x, float y) {
    const Rgba sand{0.87f, 0.80f, 0.62f, 1}, red{0.80f, 0.14f, 0.10f, 1}, edge{0.16f, 0.20f, 0.11f, 1};
    Rgba c{0, 0, 0, 0};
    float plate = RoundedSquare(x, y, 0.46f, 0.16f);
    if (plate > 0) return c;
    float shade = 1 - 0.45f * y;  // lit from above
    c = {0.36f * shade, 0.43f * shade, 0.25f * shade, 1};
    if (plate > -0.025f) c = edge;

    const float cx = 0.5f, cy = 0.52f;
    // The triangle, its corners on a circle round the reticle: one corner a mode.
    float tri = 1e9f;
    for (int i = 0; i < 3; ++i) {
        float a0 = float(-M_PI / 2 + i * 2 * M_PI / 3), a1 = float(-M_PI / 2 + (i + 1) * 2 * M_PI / 3);
        const float r = 0.34f;
        tri = std::min(tri, SegmentDistance(x, y, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
                                            cy + r * std::sin(a1)));
    }
    if (tri < 0.022f) c = Over(c, {sand.r, sand.g, sand.b, 0.55f});

    float d = std::hypot(x - cx, y - cy);
    if (std::abs(d - 0.27f) < 0.026f) c = sand;  // the scope's ring
    // Cross hairs with a gap round the centre, reaching past the ring.
    bool hair = (std::abs(x - cx) < 0.014f || std::abs(y - cy) < 0.014f) && d > 0.08f && d < 0.38f;
    if (hair) c = sand;
    if (d < 0.045f) c = red;
    return c;
}

/// The icon at `size` pixels a side, RGBA, 4x4 samples a pixel.
std::vector<unsigned char> Draw(int size) {
    constexpr int kSub = 4;
    std::vector<unsigned char> px(std::size_t(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int pxl = 0; pxl < size; ++pxl) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    Rgba s = Sample((pxl + (sx + 0.5f) / kSub) / size, (py + (sy + 0.5f) / kSub) / size);
                    r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
                }
            unsigned char* out = &px[(std::size_t(py) * size + pxl) * 4];
            // Colours are kept straight (not premultiplied), as PNG wants them.
            out[0] = a > 0 ? (unsigned char)std::lround(255 * r / a) : 0;
            out[1] = a > 0 ? (unsigned char)std::lround(255 * g / a) : 0;
            out[2] = a > 0 ? (unsigned char)std::lround(255 * b / a) : 0;
            out[3] = (unsigned char)std::lround(255 * a / (kSub * kSub));
        }
    return px;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon OUT SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "make_icon: \"%s\" is not a size from 16 to 1024\n", argv[i]);
            return 2;
        }
        std::string n = std::to_string(size);
        std::filesystem::path dir = out / (n + "x" + n) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string file = (dir / "triad-ops.png").string();
        std::vector<unsigned char> px = Draw(size);
        if (ec || !stbi_write_png(file.c_str(), size, size, 4, px.data(), size * 4)) {
            std::fprintf(stderr, "make_icon: cannot write %s%s%s\n", file.c_str(), ec ? ": " : "",
                         ec ? ec.message().c_str() : "");
            return 1;
        }
    }
    return 0;
}
