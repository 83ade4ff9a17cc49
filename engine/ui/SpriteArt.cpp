// The UI's sprites, drawn in code from signed distances: each shape gives the distance in pixels
// from a pixel centre to its edge (negative inside), and one pixel of smooth coverage across the
// edge gives anti-aliased outlines at any size. Icons are white so an Image colour tints them.
// Each sprite is one entry of the art table below: its name, its size and how it is drawn.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "engine/core/DiskCache.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

using V = Vector2;
using Sdf = std::function<float(V)>;

constexpr float kPi = std::numbers::pi_v<float>;

// Distance to the centre less the radius: 0 on the outline, -r at the centre.
float Circle(V p, V c, float r) { return glm::length(p - c) - r; }

// `half` is the full half extent, rounding included: the core is shrunk by the radius and the
// distance to it grown back. With half 31.5 and radius 20 the core is 11.5, so a point 31.5 to the
// right of the centre gives 20 - 20 = 0, on the edge. The radius must not exceed the smaller half
// extent; equal to it, the ends become half circles.
float Box(V p, V c, V half, float radius) {
    V q = glm::abs(p - c) - (half - V(radius));
    return glm::length(glm::max(q, V(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

// A round-capped line: `h` is how far along a to b the nearest point lies, clamped so that points
// past an end measure to that end. The 1e-6 floor keeps a zero-length segment from dividing by
// zero; it then acts as a circle.
float Segment(V p, V a, V b, float radius) {
    V pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.f, 1.f);
    return glm::length(pa - ba * h) - radius;
}

// The thickness is centred on `r`: radius 56 with thickness 10 covers 51 to 61.
float Ring(V p, V c, float r, float thickness) { return std::abs(glm::length(p - c) - r) - thickness * 0.5f; }

/// A round-capped arc of the ring (c, r) from angle a0 to a1 (degrees, y down: 90 points down).
float Arc(V p, V c, float r, float thickness, float a0, float a1) {
    V d = p - c;
    float ang = std::atan2(d.y, d.x) * 180.f / kPi;
    float span = a1 - a0;
    // Angle past a0, brought into 0 to 360. The 720 is added because fmod keeps the sign of its
    // input. For an arc from -50 to 50, a point at -60 gives 710, then 350, which is beyond the
    // span of 100 and so belongs to an end cap.
    float rel = std::fmod(ang - a0 + 720.f, 360.f);
    if (rel <= span) return Ring(p, c, r, thickness);
    auto end = [&](float a) { return c + V(std::cos(a * kPi / 180.f), std::sin(a * kPi / 180.f)) * r; };
    // Outside the span the nearest part is one of the two end points; half the thickness around
    // them makes the caps round.
    return std::min(glm::length(p - end(a0)), glm::length(p - end(a1))) - thickness * 0.5f;
}

/// Exact distance to a closed polygon (any winding).
float Polygon(V p, const std::vector<V>& v) {
    // `d` stays a squared distance until the return, so only one square root is taken. At least
    // one point is needed, and neighbouring points must differ because an edge's squared length is
    // a divisor below.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    // `j` trails `i` and starts at the last point, so the closing edge is handled like the others
    // and callers don't repeat the first point.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V e = v[j] - v[i], w = p - v[i];
        V b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Flips the sign for each edge that a horizontal ray from p crosses, whichever way the
        // edge runs. An odd number of crossings leaves `s` at -1, which marks the inside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

/// `p` turned by `degrees` about `c` (to evaluate a shape drawn the other way round).
V Turn(V p, V c, float degrees) {
    // With y down, a positive angle turns the point clockwise on screen. As it is the sampled
    // point that turns, the drawn shape appears turned the other way.
    float a = degrees * kPi / 180.f, cs = std::cos(a), sn = std::sin(a);
    V d = p - c;
    return c + V(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
}

/// Straight-alpha float canvas; y grows downwards like the texture rows.
class Painter {
public:
    // The default background is white at zero alpha, not black, so even the pixels no shape
    // touches carry the icon's colour.
    Painter(int w, int h, Color background = {1, 1, 1, 0}) : w_(w), h_(h), px_(std::size_t(w) * h, background) {}

    /// Paints the shape over what is there; `box` (x0, y0, x1, y1) bounds the pixels tried.
    void Fill(const Sdf& sdf, Color c, Vector4 box = {-1, -1, -1, -1}) {
        Each(sdf, box, [&](Color& dst, float cover) {
            // Source-over blending for colours not multiplied by alpha: each colour is weighted by
            // its own alpha and divided by the result's. Paint of alpha 0.9 over 0.25 gives 0.9 +
            // 0.25 * 0.1 = 0.925.
            float sa = c.a * cover;
            float oa = sa + dst.a * (1 - sa);
            // Both alphas are zero here, and mix would divide by zero.
            if (oa <= 0) return;
            auto mix = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / oa; };
            dst = {mix(c.r, dst.r), mix(c.g, dst.g), mix(c.b, dst.b), oa};
        });
    }
    void Erase(const Sdf& sdf) {
        // Only alpha is lowered, the colour stays. An erase cuts through what was painted before
        // it, so anything that must survive has to be filled afterwards.
        Each(sdf, {-1, -1, -1, -1}, [](Color& dst, float cover) { dst.a *= 1 - cover; });
    }

    std::shared_ptr<Texture2D> Finish() const {
        auto tex = std::make_shared<Texture2D>(w_, h_);
        // Clamping comes before the cast, since a value above 255 would wrap round in a byte.
        auto q = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        for (std::size_t i = 0; i < px_.size(); ++i) {
            // Four bytes a pixel in the order red, green, blue, alpha, rows from the top.
            // GeneratedSprite stores and reloads these bytes as they are, so its size check
            // depends on this layout.
            tex->pixels[i * 4 + 0] = q(px_[i].r);
            tex->pixels[i * 4 + 1] = q(px_[i].g);
            tex->pixels[i * 4 + 2] = q(px_[i].b);
            tex->pixels[i * 4 + 3] = q(px_[i].a);
        }
        return tex;
    }

private:
    template <typename F>
    void Each(const Sdf& sdf, Vector4 box, F&& blend) {
        int x0 = 0, y0 = 0, x1 = w_, y1 = h_;
        // A negative right edge, as in the default box, means the whole canvas. Otherwise the box
        // is cut to the canvas, which keeps the index into px_ in range, and the + 1 makes the end
        // exclusive while still trying the last pixel.
        if (box.z >= 0) {
            x0 = std::max(0, int(box.x));
            y0 = std::max(0, int(box.y));
            x1 = std::min(w_, int(box.z) + 1);
            y1 = std::min(h_, int(box.w) + 1);
        }
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Sampled at the pixel's centre: a distance of 0 gives half cover, -0.5 or less
                // gives full, 0.5 or more gives none. Shapes must therefore return true pixel
                // distances near their edge, not scaled ones.
                float cover = std::clamp(0.5f - sdf(V(x + 0.5f, y + 0.5f)), 0.f, 1.f);
                if (cover > 0) blend(px_[std::size_t(y) * w_ + x], cover);
            }
    }
    int w_, h_;
    // Row by row from the top, w_ pixels to a row.
    std::vector<Color> px_;
};

constexpr Color kWhite{1, 1, 1, 1};
// Centre of the default 128-pixel canvas; art of another size needs its own centre.
const V kC{64, 64};

// The smallest distance wins, so a point is inside when it is inside one of the parts. Filling the
// union blends once: two parts sharing an edge at half cover stay at 0.5, where two separate fills
// would build up to 0.75. The parts are moved into the returned function, which owns them.
Sdf Union(std::vector<Sdf> parts) {
    return [parts = std::move(parts)](V p) {
        float d = 1e9f;
        for (auto& s : parts) d = std::min(d, s(p));
        return d;
    };
}

// The box ends at x 42 and the cone starts at 40, so they overlap without a seam. Subtracting 1
// from the polygon's distance grows it by a pixel and rounds its corners. The space right of about
// x 65 is left free for the waves or the cross.
Sdf Speaker() {
    return Union({[](V p) {
                      return Box(p, {30, 64}, {12, 14}, 2);
                  },
                  [](V p) {
                      return Polygon(p, {{40, 50}, {64, 28}, {64, 100}, {40, 78}}) - 1;
                  }});
}

// The shaft reaches x 72, inside the head that starts at 68. The shape is symmetric about y 64, so
// the other arrows can be made by turning it about kC.
Sdf ArrowRight() {
    return Union({[](V p) {
                      return Polygon(p, {{112, 64}, {68, 24}, {68, 104}}) - 2;
                  },
                  [](V p) {
                      return Box(p, {44, 64}, {28, 14}, 3);
                  }});
}

/// One sprite: its name (what scene data's "sprite" says), its texture size and border, how it is drawn.
struct Art {
    const char* name;
    // A plain function pointer, so the drawing lambdas in the table must not capture anything.
    void (*draw)(Painter&);
    int w = 128, h = 128;
    // Left, bottom, right, top in pixels, handed on to the Sprite.
    Vector4 border{0, 0, 0, 0};
    Color background{1, 1, 1, 0};
};

const std::vector<Art>& ArtTable() {
    // Built on the first call and never changed afterwards, so the pointers FindArt hands out into
    // it stay valid.
    static const std::vector<Art> table = [] {
        std::vector<Art> t;
        auto add = [&t](const char* name, void (*draw)(Painter&)) { t.push_back({name, draw}); };
        // The few that are not a 128-pixel icon on a clear white ground.
        auto sized = [&t](int w, int h, Vector4 border, Color background) {
            // Changes the entry added last, so a call to `sized` must directly follow the `add` it
            // belongs to.
            t.back().w = w;
            t.back().h = h;
            t.back().border = border;
            t.back().background = background;
        };
        // A constant distance of -1 is inside everywhere, so each pixel gets full cover.
        add("white", [](Painter& pt) { pt.Fill([](V) { return -1.f; }, kWhite); });
        sized(4, 4, {0, 0, 0, 0}, {1, 1, 1, 0});
        add("rounded", [](Painter& pt) { pt.Fill([](V p) { return Box(p, {32, 32}, {31.5f, 31.5f}, 20); }, kWhite); });
        // The rounded corners end 20.5 pixels in from the side (0.5 margin plus radius 20), so a
        // border of 24 keeps the curves wholly inside the corner slices.
        sized(64, 64, {24, 24, 24, 24}, {1, 1, 1, 0});
        add("circle", [](Painter& pt) { pt.Fill([](V p) { return Circle(p, kC, 62); }, kWhite); });
        add("ring", [](Painter& pt) { pt.Fill([](V p) { return Ring(p, kC, 56, 10); }, kWhite); });
        add("lock", [](Painter& pt) {
            // The legs stand at x 42 and 86, the ends of the arc (64 - 22 and 64 + 22), and their
            // radius 5 is half its thickness, so the shackle keeps one width. They run down to y
            // 62, past the body's top at 58. With y down, 180 to 360 degrees is the upper half.
            pt.Fill(Union({[](V p) {
                               return Box(p, {64, 86}, {38, 28}, 8);
                           },
                           [](V p) {
                               return Arc(p, {64, 52}, 22, 10, 180, 360);
                           },
                           [](V p) {
                               return Segment(p, {42, 52}, {42, 62}, 5);
                           },
                           [](V p) {
                               return Segment(p, {86, 52}, {86, 62}, 5);
                           }}),
                    kWhite);
            // The keyhole, a circle and a bar joined by taking the smaller distance.
            pt.Erase([](V p) { return std::min(Circle(p, {64, 80}, 8), Box(p, {64, 92}, {3.5f, 10}, 2)); });
        });
        add("sound_on", [](Painter& pt) {
            pt.Fill(Union({Speaker(),
                           [](V p) {
                               // Angle 0 points right, so -50 to 50 opens away from the speaker,
                               // evenly above and below its middle line.
                               return Arc(p, {64, 64}, 18, 8, -50, 50);
                           },
                           [](V p) {
                               return Arc(p, {64, 64}, 36, 8, -50, 50);
                           }}),
                    kWhite);
        });
        add("sound_off", [](Painter& pt) {
            pt.Fill(Union({Speaker(),
                           [](V p) {
                               return Segment(p, {82, 50}, {110, 78}, 5);
                           },
                           [](V p) {
                               return Segment(p, {82, 78}, {110, 50}, 5);
                           }}),
                    kWhite);
        });
        add("pause", [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Box(p, {44, 64}, {12, 40}, 4);
                           },
                           [](V p) {
                               return Box(p, {84, 64}, {12, 40}, 4);
                           }}),
                    kWhite);
        });
        add("play", [](Painter& pt) {
            // Subtracting 4 rounds the corners and also grows the triangle: its left side lands at
            // x 40, not 44.
            pt.Fill([](V p) { return Polygon(p, {{44, 30}, {100, 64}, {44, 98}}) - 4; }, kWhite);
        });
        add("arrow_right", [](Painter& pt) { pt.Fill(ArrowRight(), kWhite); });
        add("arrow_left",
            [](Painter& pt) { pt.Fill([a = ArrowRight()](V p) { return a(Turn(p, kC, 180)); }, kWhite); });
        // Turning by 90 makes the arrow point up: the pixel at (64, 16) is turned to (112, 64),
        // where ArrowRight has its tip.
        add("arrow_up", [](Painter& pt) { pt.Fill([a = ArrowRight()](V p) { return a(Turn(p, kC, 90)); }, kWhite); });
        add("crosshair", [](Painter& pt) {
            // The bars stop 24 pixels short of the centre, inside the ring's radius of 30, so they
            // cross the ring and leave the dot standing free.
            pt.Fill(Union({[](V p) { return Ring(p, kC, 30, 4); }, [](V p) { return Circle(p, kC, 4); },
                           [](V p) {
                               return Segment(p, {64, 8}, {64, 40}, 2);
                           },
                           [](V p) {
                               return Segment(p, {64, 88}, {64, 120}, 2);
                           },
                           [](V p) {
                               return Segment(p, {8, 64}, {40, 64}, 2);
                           },
                           [](V p) {
                               return Segment(p, {88, 64}, {120, 64}, 2);
                           }}),
                    kWhite);
        });
        add("scope", [](Painter& pt) {
            // Black all round a clear lens, with a fine reticle, thick outer posts and range dots.
            const V c{256, 256};
            // The order matters: black everywhere, then the lens cut out, then the rim and
            // reticle. Anything black drawn inside the lens before the erase would vanish with it.
            pt.Fill([](V) { return -1.f; }, Color::black());
            pt.Erase([c](V p) { return Circle(p, c, 250); });
            // Covers radius 247 to 253, so the black rim lies across the cut edge at 250.
            pt.Fill([c](V p) { return Ring(p, c, 250, 6); }, Color::black());
            // Each piece only tries the pixels around it: the lens is large.
            auto line = [&](V a, V b, float r) {
                // The box is widened by the line's radius plus 2 pixels, enough to hold its soft
                // edge; a tighter one would clip the line.
                pt.Fill([a, b, r](V p) { return Segment(p, a, b, r); }, Color::black(),
                        {std::min(a.x, b.x) - r - 2, std::min(a.y, b.y) - r - 2, std::max(a.x, b.x) + r + 2,
                         std::max(a.y, b.y) + r + 2});
            };
            line({6, 256}, {506, 256}, 1);
            line({256, 6}, {256, 506}, 1);
            // Thick posts from the left, right and bottom, starting 86 pixels from the centre (256
            // - 170). The top keeps just the thin line.
            line({6, 256}, {170, 256}, 4);
            line({342, 256}, {506, 256}, 4);
            line({256, 342}, {256, 506}, 4);
            for (int k = 1; k <= 3; ++k)
                for (V dir : {V(1, 0), V(-1, 0), V(0, 1), V(0, -1)}) {
                    // Dots at 24, 48 and 72 pixels from the centre, all short of the posts.
                    V at = c + dir * float(24 * k);
                    pt.Fill([at](V p) { return Circle(p, at, 3); }, Color::black(),
                            {at.x - 5, at.y - 5, at.x + 5, at.y + 5});
                }
        });
        // The size and background take effect although they come after the drawing code, because
        // that code runs later, when GenerateSprite calls it.
        sized(512, 512, {0, 0, 0, 0}, {0, 0, 0, 0});
        add("zoom", [](Painter& pt) {
            // A magnifier with a plus: the zoom button's icon (the scope sprite is the whole
            // screen's overlay, black but for its lens).
            pt.Fill(Union({[](V p) {
                               return Ring(p, {54, 54}, 34, 10);
                           },
                           [](V p) {
                               return Segment(p, {80, 80}, {112, 112}, 9);
                           },
                           [](V p) {
                               return Segment(p, {38, 54}, {70, 54}, 5);
                           },
                           [](V p) {
                               return Segment(p, {54, 38}, {54, 70}, 5);
                           }}),
                    kWhite);
        });
        add("joystick_base", [](Painter& pt) {
            pt.Fill([](V p) { return Circle(p, kC, 62); }, {1, 1, 1, 0.25f});
            // Painted over the faint disc, the ring ends up at alpha 0.925, not 0.9.
            pt.Fill([](V p) { return Ring(p, kC, 58, 6); }, {1, 1, 1, 0.9f});
        });
        add("joystick_knob", [](Painter& pt) {
            pt.Fill([](V p) { return Circle(p, kC, 60); }, {1, 1, 1, 0.9f});
            pt.Fill([](V p) { return Ring(p, kC, 50, 4); }, {0.8f, 0.8f, 0.8f, 1});
        });
        add("health", [](Painter& pt) {
            // Grown by 4, the triangle's top corners reach x 18 and 110, the outer sides of the
            // two circles (44 - 26 and 84 + 26), so the outline runs on smoothly.
            pt.Fill(Union({[](V p) {
                               return Circle(p, {44, 48}, 26);
                           },
                           [](V p) {
                               return Circle(p, {84, 48}, 26);
                           },
                           [](V p) {
                               return Polygon(p, {{22, 60}, {106, 60}, {64, 106}}) - 4;
                           }}),
                    kWhite);
        });
        // The misspelt name is the one the scene data has always used; both draw the same.
        constexpr auto grenade = [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Circle(p, {60, 78}, 38);
                           },
                           [](V p) {
                               return Box(p, {60, 36}, {14, 8}, 2);
                           },
                           [](V p) {
                               return Segment(p, {70, 30}, {100, 54}, 5);
                           },
                           [](V p) {
                               return Ring(p, {38, 26}, 10, 4);
                           }}),
                    kWhite);
            // Two grooves 4 pixels wide. They run past the body's sides and foot so that they cut
            // right through its outline there.
            pt.Erase([](V p) {
                return std::min({Segment(p, {20, 78}, {100, 78}, 2), Segment(p, {60, 46}, {60, 118}, 2)});
            });
        };
        // Both names share one drawing function but are separate entries, each with its own key in
        // the cache.
        add("gernade", grenade);
        add("grenade", grenade);
        add("star", [](Painter& pt) {
            std::vector<V> pts;
            for (int i = 0; i < 10; ++i) {
                // Ten points 36 degrees apart, starting straight up at -90, with even ones at
                // radius 60 and odd ones at 24.
                float a = (-90.f + 36.f * float(i)) * kPi / 180.f;
                float r = i % 2 == 0 ? 60.f : 24.f;
                // The centre sits 4 pixels below the canvas centre because the lower tips reach
                // down less than the top one reaches up: about 48.5 against 60, so the star spans
                // y 8 to 116.5.
                pts.push_back(V(64, 68) + V(std::cos(a), std::sin(a)) * r);
            }
            pt.Fill([pts](V p) { return Polygon(p, pts); }, kWhite);
        });
        add("home", [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Polygon(p, {{64, 12}, {120, 62}, {8, 62}}) - 1;
                           },
                           [](V p) {
                               return Box(p, {64, 88}, {38, 28}, 2);
                           }}),
                    kWhite);
            // The door reaches y 118, past the walls' foot at 116, so it is open at the bottom.
            pt.Erase([](V p) { return Box(p, {64, 102}, {10, 16}, 2); });
        });
        add("replay", [](Painter& pt) {
            // A ring that turns back on itself, its arrowhead pointing into the gap.
            auto at = [](float deg, float r) {
                return kC + V(std::cos(deg * kPi / 180.f), std::sin(deg * kPi / 180.f)) * r;
            };
            // The base of the head lies across the arc's start at -30 degrees, from radius 20 to
            // 60 around the band at 40. The tip at -62 falls in the gap, which runs from 250
            // degrees (the same as -110) up to -30.
            std::vector<V> head{at(-30, 60), at(-30, 20), at(-62, 40)};
            pt.Fill(Union({[](V p) { return Arc(p, kC, 40, 12, -30, 250); }, [head](V p) { return Polygon(p, head); }}),
                    kWhite);
        });
        add("next", [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Polygon(p, {{28, 30}, {84, 64}, {28, 98}}) - 3;
                           },
                           [](V p) {
                               return Box(p, {98, 64}, {8, 36}, 3);
                           }}),
                    kWhite);
        });
        add("close", [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Segment(p, {32, 32}, {96, 96}, 10);
                           },
                           [](V p) {
                               return Segment(p, {96, 32}, {32, 96}, 10);
                           }}),
                    kWhite);
        });
        add("settings", [](Painter& pt) {
            pt.Fill(
                [](V p) {
                    float d = Circle(p, kC, 40);
                    // One tooth is defined at the top, and the pixel is turned in steps of 45
                    // degrees to test all eight. The tooth spans y 4 to 32 and the disc's top is
                    // at y 24, so they overlap and no gap shows.
                    for (int k = 0; k < 8; ++k) d = std::min(d, Box(Turn(p, kC, -45.f * k), {64, 18}, {11, 14}, 3));
                    return d;
                },
                kWhite);
            pt.Erase([](V p) { return Circle(p, kC, 16); });
        });
        add("gift", [](Painter& pt) {
            // The lid ends at y 58 and the box starts at 60; the erase below takes out y 57.5 to
            // 60.5, which leaves one clean line between them.
            pt.Fill(Union({[](V p) {
                               return Box(p, {64, 88}, {44, 28}, 4);
                           },
                           [](V p) {
                               return Box(p, {64, 48}, {50, 10}, 3);
                           },
                           [](V p) {
                               return Ring(p, {48, 26}, 11, 6);
                           },
                           [](V p) {
                               return Ring(p, {80, 26}, 11, 6);
                           }}),
                    kWhite);
            // The ribbon shows as gaps in the box and lid.
            pt.Erase([](V p) { return std::min(Box(p, {64, 84}, {5, 60}, 0), Box(p, {64, 59}, {60, 1.5f}, 0)); });
        });
        add("video", [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Box(p, {52, 64}, {40, 30}, 8);
                           },
                           [](V p) {
                               return Polygon(p, {{90, 64}, {120, 40}, {120, 88}}) - 2;
                           }}),
                    kWhite);
            // Cut from the body after the fill, so the background shows through as a play mark.
            pt.Erase([](V p) { return Polygon(p, {{42, 48}, {70, 64}, {42, 80}}) - 1; });
        });
        add("bullet", [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Box(p, {64, 90}, {16, 28}, 2);
                           },
                           [](V p) {
                               return Circle(p, {64, 54}, 16);
                           },
                           [](V p) {
                               return Polygon(p, {{48, 54}, {80, 54}, {64, 12}});
                           },
                           [](V p) {
                               return Box(p, {64, 116}, {19, 4}, 1);
                           }}),
                    kWhite);
            // Half width 20 against the case's 16, so the 3-pixel groove goes right across.
            pt.Erase([](V p) { return Box(p, {64, 66}, {20, 1.5f}, 0); });
        });
        add("tank", [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Box(p, {64, 94}, {56, 16}, 16);
                           },
                           [](V p) {
                               return Box(p, {64, 72}, {48, 8}, 3);
                           },
                           [](V p) {
                               return Box(p, {58, 56}, {24, 12}, 8);
                           },
                           [](V p) {
                               return Box(p, {98, 52}, {26, 4}, 2);
                           }}),
                    kWhite);
            pt.Erase([](V p) {
                float d = 1e9f;
                // Five wheel holes 20 pixels apart with radius 7, which leaves 6 pixels of track
                // between neighbours.
                for (float x : {24.f, 44.f, 64.f, 84.f, 104.f}) d = std::min(d, Circle(p, {x, 94}, 7));
                // A 2-pixel gap at y 78 to 80, where hull and track overlap, keeps the two apart
                // to the eye.
                return std::min(d, Box(p, {64, 79}, {50, 1}, 0));
            });
        });
        add("soldier", [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Circle(p, {64, 32}, 16);
                           },
                           [](V p) {
                               return Box(p, {64, 20}, {20, 9}, 9);
                           },
                           [](V p) {
                               return Box(p, {64, 92}, {32, 36}, 14);
                           }}),
                    kWhite);
            // The rifle across the chest, set off by a clear margin.
            pt.Erase([](V p) { return Segment(p, {22, 112}, {108, 62}, 9); });
            // Must come after the erase: radius 5 inside a cut of radius 9 leaves 4 clear pixels
            // on each side.
            pt.Fill([](V p) { return Segment(p, {22, 112}, {108, 62}, 5); }, kWhite);
        });
        add("sniper", [](Painter& pt) {
            pt.Fill(Union({[](V p) {
                               return Segment(p, {50, 62}, {122, 62}, 3);
                           },
                           [](V p) {
                               return Box(p, {46, 66}, {24, 7}, 3);
                           },
                           [](V p) {
                               return Polygon(p, {{6, 60}, {26, 60}, {26, 78}, {8, 90}}) - 1;
                           },
                           [](V p) {
                               return Box(p, {54, 46}, {20, 6}, 5);
                           },
                           [](V p) {
                               // The mount, y 49 to 59, bridges the scope above it and the
                               // receiver below, which would otherwise stand apart.
                               return Box(p, {54, 54}, {4, 5}, 1);
                           },
                           [](V p) {
                               return Polygon(p, {{38, 70}, {48, 70}, {44, 92}, {34, 92}}) - 1;
                           }}),
                    kWhite);
        });
        return t;
    }();
    return table;
}

// Compares the text of the names, case included, and returns null when none matches; both callers
// pass that null on.
const Art* FindArt(const std::string& name) {
    for (const Art& a : ArtTable())
        if (name == a.name) return &a;
    return nullptr;
}

}  // namespace

// Copied once from the table and in its order, so a new entry appears here without further work.
const std::vector<std::string>& GeneratedSpriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Art& a : ArtTable()) n.emplace_back(a.name);
        return n;
    }();
    return names;
}

std::unique_ptr<Sprite> GeneratedSprite(const std::string& name) {
    const Art* art = FindArt(name);
    if (!art) return nullptr;
    // The program's stamp is part of the key, so pixels kept under another stamp are not picked up
    // after the art changes.
    const uint64_t key = DiskCache::Hasher().Add(DiskCache::ProgramStamp()).Add(std::string_view(name)).value();
    const std::size_t bytes = std::size_t(art->w) * std::size_t(art->h) * 4;
    std::vector<unsigned char> kept;
    // The length check guards the copy below: kept data of another size counts as a miss and the
    // sprite is painted anew. A 128 by 128 icon needs 65536 bytes.
    if (DiskCache::Load("sprite", key, kept) && kept.size() == bytes) {
        auto tex = std::make_shared<Texture2D>(art->w, art->h);
        std::memcpy(tex->pixels.data(), kept.data(), bytes);
        // The empty Rect makes the Sprite constructor take the whole texture. The border is not in
        // the cache and comes from the table.
        return std::make_unique<Sprite>(std::move(tex), Rect{}, art->border);
    }
    std::unique_ptr<Sprite> sprite = GenerateSprite(name);
    // The sprite is returned whether or not the store worked; without a kept copy it is simply
    // painted again next time.
    DiskCache::Store("sprite", key, sprite->texture->pixels.data(), sprite->texture->pixels.size());
    return sprite;
}

std::unique_ptr<Sprite> GenerateSprite(const std::string& name) {
    const Art* art = FindArt(name);
    if (!art) return nullptr;
    // Each call paints on a fresh canvas and reads nothing from the cache, which is why
    // GeneratedSprite can use it to fill a miss.
    Painter pt(art->w, art->h, art->background);
    art->draw(pt);
    return std::make_unique<Sprite>(pt.Finish(), Rect{}, art->border);
}

}  // namespace engine
