#include "engine/render/LevelModels.h"

#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ModelBuilder.h"

namespace engine {

namespace {

using P = Primitive;

constexpr float kPi = 3.14159265358979f;

// Building trims (frames, sills, bands, rubble) go before the windows and doors they frame, and
// those before the walls: a far building keeps its outline and its rows of windows. A trim's
// radius is about its frame's, so at 10 pixels its 10 cm border is under a pixel wide: beyond
// some 100 m of an unzoomed view it goes unseen.
constexpr float kTrimPixels = 10.f;
constexpr float kFinePixels = 16.f;  // ribs, mullions, loops, seams: only close up
// Small props go whole once their parts are this small: at a distance they are noise.
constexpr float kPropPixels = 5.f;

// A fixed sequence per model, so the same name always builds the same shape.
class Dice {
public:
    explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return float(state_ >> 8) / float(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }

private:
    uint32_t state_;
};

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

const Color kWindowDark{0.09f, 0.11f, 0.13f};
const Color kBroken{0.03f, 0.03f, 0.035f};
const Color kSoot{0.16f, 0.15f, 0.14f};
const Color kBrick{0.56f, 0.34f, 0.26f};
const Color kTimber{0.42f, 0.3f, 0.18f};
const Color kSteel{0.3f, 0.31f, 0.32f};
const Color kRust{0.36f, 0.2f, 0.12f};
const Color kRubber{0.07f, 0.07f, 0.07f};
const Color kBurnt{0.12f, 0.11f, 0.1f};

enum class Roof : uint8_t { Flat, Pitched };
enum class Kind : uint8_t { House, Warehouse, Bunker };

// A building's look. Its body is exactly the collider box its template gives it (w x h x d,
// standing on the ground), so what a shot hits is what the player sees; roofs, parapets, sills
// and rubble stand a little proud of it.
struct BuildingLook {
    const char* name;
    float w, h, d;
    int floors;
    Roof roof;
    Kind kind;
    float damage;  // 0 intact .. 1 shot up: holes, soot, a broken corner, rubble
    Color wall, trim, roofColor;
    uint32_t seed;
};

// One face of the body: its outward normal and the axis along it, seen from outside.
struct Face {
    Vector3 n, t;
    float half, length;  // distance of the face from the centre; its width
};

// Size of a thin box lying on a face: `along` the face, `up`, and `thick` out of it.
Vector3 OnFace(const Face& f, float along, float up, float thick) {
    return glm::abs(f.t) * along + Vector3(0, up, 0) + glm::abs(f.n) * thick;
}
Vector3 FacePoint(const Face& f, float s, float y, float out) {
    return f.n * (f.half + out) + f.t * s + Vector3(0, y, 0);
}

struct Notch {
    bool on = false;
    Vector3 min{0}, max{0};  // the box broken out of the top corner
    bool Covers(Vector3 p, float margin) const {
        return on && glm::all(glm::greaterThan(p, min - margin)) && glm::all(glm::lessThan(p, max + margin));
    }
};

void Windows(ModelBuilder& b, const BuildingLook& L, const Face& f, bool front, const Notch& notch, Dice& dice) {
    const float floorH = L.h / float(L.floors);
    const int n = std::max(1, int((f.length - 1.6f) / 2.6f));
    const bool house = L.kind == Kind::House;
    const bool shutters = house && L.roof == Roof::Pitched;  // the village's; blocks have bare frames
    const float ww = L.kind == Kind::Bunker ? 1.7f : house ? 1.1f : 1.3f;
    const float wh = L.kind == Kind::Bunker ? 0.28f : house ? std::min(1.35f, floorH * 0.45f) : 0.7f;
    const Color shutter = Shade(L.trim, 0.75f);
    for (int floor = 0; floor < L.floors; ++floor) {
        const float y = L.kind == Kind::House ? float(floor) * floorH + floorH * 0.56f : L.h * 0.72f;
        for (int i = 0; i < n; ++i) {
            const float s = f.length * ((float(i) + 0.5f) / float(n) - 0.5f);
            // The door takes the middle of the ground floor's front and back.
            if (front && floor == 0 && std::abs(s) < (L.kind == Kind::Warehouse ? 2.6f : 1.3f)) continue;
            if (notch.Covers(FacePoint(f, s, y, 0), 0.8f)) continue;
            const bool broken = L.damage > 0 && dice.Next() < L.damage * 0.6f;
            b.Add(P::Box, FacePoint(f, s, y, 0.03f), OnFace(f, ww + 0.22f, wh + 0.22f, 0.06f), L.trim, -1)
                .Detail(kTrimPixels)  // frame
                .Add(P::Box, FacePoint(f, s, y, 0.05f), OnFace(f, ww, wh, 0.06f), broken ? kBroken : kWindowDark, -1);
            if (L.kind == Kind::Bunker) continue;
            b.Add(P::Box, FacePoint(f, s, y - wh * 0.5f - 0.07f, 0.1f), OnFace(f, ww + 0.34f, 0.08f, 0.2f), L.trim, -1)
                .Detail(kTrimPixels);  // sill
            if (!broken)
                b.Add(P::Box, FacePoint(f, s, y, 0.07f), OnFace(f, 0.06f, wh, 0.04f), L.trim, -1)
                    .Detail(kFinePixels);  // mullion
            if (shutters && !broken)
                for (int side = -1; side <= 1; side += 2)
                    b.Add(P::Box, FacePoint(f, s + float(side) * (ww * 0.75f + 0.12f), y, 0.04f),
                          OnFace(f, ww * 0.48f, wh + 0.1f, 0.05f), shutter, -1)
                        .Detail(kTrimPixels);
            if (broken)  // soot above a burnt-out window
                b.Add(P::Box, FacePoint(f, s, y + wh * 0.5f + 0.45f, 0.015f), OnFace(f, ww + 0.3f, 0.75f, 0.02f), kSoot,
                      -1)
                    .Detail(kTrimPixels);
        }
    }
}

void Door(ModelBuilder& b, const BuildingLook& L, const Face& f) {
    const bool wide = L.kind == Kind::Warehouse;
    const float dw = wide ? 3.6f : 1.2f, dh = wide ? std::min(3.8f, L.h * 0.62f) : 2.2f;
    const Color panel = wide ? Shade(kSteel, 1.2f) : kTimber;
    b.Add(P::Box, FacePoint(f, 0, dh * 0.5f + 0.1f, 0.04f), OnFace(f, dw + 0.3f, dh + 0.2f, 0.08f), L.trim, -1)
        .Detail(kTrimPixels)
        .Add(P::Box, FacePoint(f, 0, dh * 0.5f, 0.06f), OnFace(f, dw, dh, 0.1f), panel, -1)
        .Add(P::Box, FacePoint(f, 0, 0.09f, 0.3f), OnFace(f, dw + 0.6f, 0.18f, 0.6f), Shade(L.wall, 0.7f), 0)
        .Detail(kTrimPixels);  // step
    if (wide) {                // the roller shutter's slats
        for (int i = 1; i < 8; ++i)
            b.Add(P::Box, FacePoint(f, 0, dh * float(i) / 8, 0.12f), OnFace(f, dw, 0.05f, 0.03f), Shade(kSteel, 0.8f),
                  -1)
                .Detail(kFinePixels);
    } else if (L.kind == Kind::House) {
        b.Add(P::Box, FacePoint(f, 0, dh + 0.35f, 0.4f), OnFace(f, dw + 0.8f, 0.08f, 0.8f), L.trim, -1)
            .Detail(kTrimPixels);  // canopy
    }
}

void FlatRoof(ModelBuilder& b, const BuildingLook& L, const Notch& notch) {
    const float t = 0.22f, ph = L.kind == Kind::Bunker ? 0.25f : 0.35f;
    const float y = L.h + ph * 0.5f;
    // Parapets along the four edges; the two that meet the broken corner stop short of it.
    const float cx = notch.on ? notch.max.x - notch.min.x : 0;
    const float cz = notch.on ? notch.max.z - notch.min.z : 0;
    const float sx = notch.on && notch.min.x > 0 ? 1.f : -1.f, sz = notch.on && notch.min.z > 0 ? 1.f : -1.f;
    for (int side = -1; side <= 1; side += 2) {
        const bool cutZ = notch.on && float(side) == sz;  // the edge along x at this z meets it
        const float lenX = L.w - (cutZ ? cx : 0);
        b.Add(P::Box, {cutZ ? -sx * cx * 0.5f : 0, y, float(side) * (L.d * 0.5f - t * 0.5f)}, {lenX, ph, t},
              Shade(L.wall, 0.92f), 0);
        const bool cutX = notch.on && float(side) == sx;
        const float lenZ = L.d - (cutX ? cz : 0);
        b.Add(P::Box, {float(side) * (L.w * 0.5f - t * 0.5f), y, cutX ? -sz * cz * 0.5f : 0}, {t, ph, lenZ},
              Shade(L.wall, 0.92f), 0);
    }
    b.Add(P::Box, {0, L.h + 0.02f, 0}, {L.w - 2 * t, 0.04f, L.d - 2 * t}, L.roofColor, 1).Detail(kTrimPixels);
    if (L.kind != Kind::Bunker)  // a vent at the back corner, away from anyone on the roof's front
        b.Add(P::Box, {L.w * 0.5f - 1.2f, L.h + 0.3f, L.d * 0.5f - 1.2f}, {0.8f, 0.6f, 0.8f}, kSteel, -1)
            .Detail(kTrimPixels);
}

void PitchedRoof(ModelBuilder& b, const BuildingLook& L, Dice& dice) {
    // Ridge along x; the gables are a square prism turned on its edge and squashed, its lower
    // half hidden in the body.
    const float ridge = L.d * 0.3f, half = L.d * 0.5f;
    const float pitch = std::atan(ridge / half);
    const Matrix4 gable = glm::translate(Matrix4(1), {0, L.h, 0}) * glm::scale(Matrix4(1), {1, ridge / half, 1}) *
                          glm::rotate(Matrix4(1), kPi / 4, {1, 0, 0}) *
                          glm::scale(Matrix4(1), {L.w - 0.02f, L.d / std::sqrt(2.f), L.d / std::sqrt(2.f)});
    b.AddPlaced(P::Box, gable, L.wall, 0);
    const float eave = 0.45f, thick = 0.14f;
    const float reach = half + eave;
    const float slope = reach / std::cos(pitch);
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        Vector3 top{0, L.h + ridge, 0}, low{0, L.h + ridge - reach * std::tan(pitch), s * reach};
        Vector3 normal{0, std::cos(pitch), s * std::sin(pitch)};
        Matrix4 m = glm::translate(Matrix4(1), (top + low) * 0.5f + normal * (thick * 0.5f)) *
                    glm::rotate(Matrix4(1), s * pitch, {1, 0, 0}) * glm::scale(Matrix4(1), {L.w + 0.5f, thick, slope});
        b.AddPlaced(P::Box, m, L.roofColor, 1);
        if (L.damage > 0 && dice.Next() < L.damage) {  // tiles blown off: the battens show dark
            Matrix4 hole = m * glm::translate(Matrix4(1), {dice.Range(-0.3f, 0.3f), 0.52f, dice.Range(-0.2f, 0.2f)}) *
                           glm::scale(Matrix4(1), {0.18f, 0.1f, 0.25f});
            b.AddPlaced(P::Box, hole, kBroken, -1).Detail(kTrimPixels);
        }
    }
    b.Add(P::Box, {0, L.h + ridge + 0.12f, 0}, {L.w + 0.5f, 0.12f, 0.32f}, Shade(L.roofColor, 0.8f), 1)
        .Detail(kTrimPixels)  // ridge cap
        .Add(P::Box, {L.w * 0.25f, L.h + ridge * 0.75f, -L.d * 0.15f}, {0.6f, 1.6f, 0.6f}, kBrick, -1)
        .Detail(kTrimPixels);  // chimney
}

void Rubble(ModelBuilder& b, const BuildingLook& L, Vector3 at, int pieces, Dice& dice) {
    for (int i = 0; i < pieces; ++i) {
        const float size = dice.Range(0.25f, 0.6f);
        Vector3 p = at + Vector3(dice.Range(-1.f, 1.f), size * 0.3f, dice.Range(-1.f, 1.f));
        b.Add(P::RoundedBox, p, {size, size * 0.6f, size * dice.Range(0.7f, 1.2f)},
              Shade(i % 3 == 0 ? kBrick : L.wall, dice.Range(0.7f, 0.9f)), -1,
              {dice.Range(-20, 20), dice.Range(0, 180), dice.Range(-20, 20)})
            .Detail(kTrimPixels);
    }
}

Model Building(const BuildingLook& L) {
    ModelBuilder b(L.name);
    Dice dice(L.seed);
    const float hw = L.w * 0.5f, hd = L.d * 0.5f;
    Notch notch;
    if (L.damage >= 0.5f && L.roof == Roof::Flat) {
        const float sx = (L.seed & 1) ? 1.f : -1.f, sz = (L.seed & 2) ? 1.f : -1.f;
        const float c = std::min(L.w, L.d) * 0.22f, drop = std::min(L.h * 0.32f, 2.2f);
        notch.on = true;
        notch.min = {sx > 0 ? hw - c : -hw, L.h - drop, sz > 0 ? hd - c : -hd};
        notch.max = {sx > 0 ? hw : -hw + c, L.h + 1, sz > 0 ? hd : -hd + c};
    }
    if (!notch.on) {
        b.Add(P::Box, {0, L.h * 0.5f, 0}, {L.w, L.h, L.d}, L.wall, 0);
    } else {
        // The body around the broken corner: the rest of its width, the rest of that strip's
        // depth, and the corner's stump.
        const float cx = notch.max.x - notch.min.x, cz = notch.max.z - notch.min.z;
        const float sx = notch.min.x > 0 ? 1.f : -1.f, sz = notch.min.z > 0 ? 1.f : -1.f;
        const float stump = notch.min.y;
        b.Add(P::Box, {-sx * cx * 0.5f, L.h * 0.5f, 0}, {L.w - cx, L.h, L.d}, L.wall, 0)
            .Add(P::Box, {sx * (hw - cx * 0.5f), L.h * 0.5f, -sz * cz * 0.5f}, {cx, L.h, L.d - cz}, L.wall, 0)
            .Add(P::Box, {sx * (hw - cx * 0.5f), stump * 0.5f, sz * (hd - cz * 0.5f)}, {cx, stump, cz}, L.wall, 0);
        // Broken masonry along the break, and the fallen part below it.
        for (int i = 0; i < 4; ++i) {
            Vector3 p{sx * (hw - cx * dice.Range(0.1f, 0.9f)), stump + dice.Range(0.f, 0.5f),
                      sz * (hd - cz * dice.Range(0.1f, 0.9f))};
            b.Add(P::Box, p, {dice.Range(0.3f, 0.7f), dice.Range(0.3f, 0.8f), dice.Range(0.3f, 0.6f)}, kBrick, -1,
                  {dice.Range(-30, 30), dice.Range(0, 90), dice.Range(-30, 30)})
                .Detail(kTrimPixels);
        }
        Rubble(b, L, {sx * (hw + 0.6f), 0, sz * (hd + 0.6f)}, 7, dice);
    }
    b.Add(P::Box, {0, 0.25f, 0}, {L.w + 0.12f, 0.5f, L.d + 0.12f}, Shade(L.wall, 0.72f), 0);  // plinth
    if (L.kind == Kind::House)
        for (int floor = 1; floor < L.floors; ++floor)
            b.Add(P::Box, {0, L.h * float(floor) / float(L.floors), 0}, {L.w + 0.1f, 0.14f, L.d + 0.1f}, L.trim, -1)
                .Detail(kTrimPixels);
    if (L.kind == Kind::Warehouse)  // corrugated cladding
        for (float s = -hw + 0.5f; s < hw - 0.3f; s += 1.f)
            for (int side = -1; side <= 1; side += 2)
                b.Add(P::Box, {s, L.h * 0.5f, float(side) * (hd + 0.02f)}, {0.08f, L.h - 0.6f, 0.04f},
                      Shade(L.wall, 0.85f), 0)
                    .Detail(kFinePixels);
    const Face faces[] = {{{0, 0, 1}, {-1, 0, 0}, hd, L.w},
                          {{0, 0, -1}, {1, 0, 0}, hd, L.w},
                          {{1, 0, 0}, {0, 0, 1}, hw, L.d},
                          {{-1, 0, 0}, {0, 0, -1}, hw, L.d}};
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;  // a door front and back
        Windows(b, L, faces[i], front, notch, dice);
        if (front) Door(b, L, faces[i]);
    }
    // Shell holes: exposed brick round a dark core, between the windows.
    const int holes = int(std::lround(L.damage * 6));
    for (int i = 0; i < holes; ++i) {
        const Face& f = faces[std::size_t(i) % 4];
        const int n = std::max(1, int((f.length - 1.6f) / 2.6f));
        const float s = f.length * (float(int(dice.Next() * float(n + 1))) / float(n) - 0.5f) * 0.9f;
        const float y = dice.Range(1.f, L.h - 1.f), size = dice.Range(0.5f, 1.0f);
        if (notch.Covers(FacePoint(f, s, y, 0), 0.8f)) continue;
        b.Add(P::Box, FacePoint(f, s, y, 0.012f), OnFace(f, size * 1.7f, size * 1.3f, 0.02f), kBrick, -1)
            .Detail(kTrimPixels)
            .Add(P::Box, FacePoint(f, s, y, 0.025f), OnFace(f, size, size * 0.75f, 0.02f), kBroken, -1);
    }
    if (L.damage > 0)
        for (int i = 0; i < 2; ++i) {
            const Face& f = faces[std::size_t(dice.Next() * 4) % 4];
            Rubble(b, L, FacePoint(f, dice.Range(-0.3f, 0.3f) * f.length, 0, 0.7f), int(2 + L.damage * 4), dice);
        }
    if (L.roof == Roof::Flat) FlatRoof(b, L, notch);
    else PitchedRoof(b, L, dice);
    if (L.kind == Kind::Bunker)  // a heavy slab over the body
        b.Add(P::Box, {0, L.h - 0.2f, 0}, {L.w + 0.5f, 0.4f, L.d + 0.5f}, Shade(L.wall, 0.9f), 0);
    return b.Build();
}

void Buildings(std::vector<Model>& out) {
    const Color sand{0.82f, 0.72f, 0.55f}, plaster{0.88f, 0.86f, 0.8f}, grey{0.66f, 0.65f, 0.63f};
    const Color concrete{0.6f, 0.6f, 0.58f}, shed{0.5f, 0.54f, 0.56f};
    const Color stone{0.8f, 0.78f, 0.72f}, white{0.92f, 0.91f, 0.88f}, tile{0.62f, 0.28f, 0.2f};
    const Color felt{0.25f, 0.25f, 0.26f}, wood{0.45f, 0.33f, 0.22f};
    const BuildingLook looks[] = {
        // The sniper's houses, compounds and warehouses: 8.4 x 6.3 x 8.4 m, flat roofs a guard
        // can stand on.
        {"house_flat", 8.4f, 6.3f, 8.4f, 2, Roof::Flat, Kind::House, 0, sand, stone, felt, 11},
        {"house_flat_damaged", 8.4f, 6.3f, 8.4f, 2, Roof::Flat, Kind::House, 0.75f, sand, stone, felt, 14},
        {"warehouse", 8.4f, 6.3f, 8.4f, 1, Roof::Flat, Kind::Warehouse, 0, shed, white, felt, 21},
        {"bunker", 8.4f, 6.3f, 8.4f, 1, Roof::Flat, Kind::Bunker, 0.3f, concrete, grey, felt, 31},
        // The infantry's streets: 8 x 6 x 8 m.
        {"house_pitched", 8, 6, 8, 2, Roof::Pitched, Kind::House, 0, plaster, wood, tile, 41},
        {"house_pitched_damaged", 8, 6, 8, 2, Roof::Pitched, Kind::House, 0.6f, plaster, wood, tile, 42},
        {"block_flat", 8, 6, 8, 2, Roof::Flat, Kind::House, 0, grey, white, felt, 51},
        {"block_flat_damaged", 8, 6, 8, 2, Roof::Flat, Kind::House, 0.8f, grey, white, felt, 55},
        // The tank battles' blocks: 9 x 10 x 9 m.
        {"tower_block", 9, 10, 9, 3, Roof::Flat, Kind::House, 0, stone, white, felt, 61},
        {"tower_block_damaged", 9, 10, 9, 3, Roof::Flat, Kind::House, 0.85f, stone, white, felt, 62},
    };
    for (const BuildingLook& look : looks) out.push_back(Building(look));
}

// ---- walls: the length, height and depth of their colliders ----

void Walls(std::vector<Model>& out) {
    {
        // Cinder blocks between pillars with a coping, 4 x 2.2 x 0.4 m.
        const Color block{0.7f, 0.68f, 0.63f};
        ModelBuilder b("wall_block");
        b.Add(P::Box, {0, 1.05f, 0}, {4, 2.1f, 0.36f}, block, 0)
            .Add(P::Box, {0, 2.14f, 0}, {4.04f, 0.1f, 0.42f}, Shade(block, 0.8f), 0);
        for (int i = -1; i <= 1; ++i)
            b.Add(P::Box, {1.9f * float(i), 1.1f, 0}, {0.3f, 2.2f, 0.4f}, Shade(block, 0.9f), 0);
        for (int row = 1; row < 6; ++row)  // mortar courses
            for (int side = -1; side <= 1; side += 2)
                b.Add(P::Box, {0, 0.36f * float(row), float(side) * 0.181f}, {3.5f, 0.025f, 0.005f},
                      Shade(block, 0.72f), 0)
                    .Detail(kFinePixels);
        out.push_back(b.Build());
    }
    {
        // Rows of filled bags, each row a little offset, 4.1 x 2.2 x 0.5 m.
        const Color bag{0.62f, 0.55f, 0.4f};
        ModelBuilder b("sandbag_wall");
        Dice dice(71);
        for (int row = 0; row < 8; ++row) {
            const float y = 0.14f + 0.275f * float(row), shift = row % 2 ? 0.1f : -0.1f;
            b.Add(P::RoundedBox, {shift * 0.5f, y, 0}, {4.0f, 0.3f, 0.5f - 0.01f * float(row)},
                  Shade(bag, dice.Range(0.88f, 1.05f)), 0);
            for (int i = -3; i <= 3; ++i)  // the seams between bags
                b.Add(P::Box, {0.55f * float(i) + shift, y, 0}, {0.03f, 0.22f, 0.51f - 0.01f * float(row)},
                      Shade(bag, 0.65f), 0)
                    .Detail(kFinePixels);
        }
        out.push_back(b.Build());
    }
    {
        // A boulder as big as the rock a tank stops at: 4 x 2.4 x 4 m.
        const Color stone{0.5f, 0.49f, 0.46f};
        ModelBuilder b("boulder");
        b.Add(P::Sphere, {0, 1.2f, 0}, {4.3f, 2.4f, 4.1f}, stone, 0, {0, 20, 0})
            .Add(P::Sphere, {0.8f, 0.8f, 0.9f}, {2.2f, 1.6f, 2.0f}, Shade(stone, 0.9f), 0, {6, 50, 0})
            .Add(P::Sphere, {-0.9f, 0.7f, -0.8f}, {2.0f, 1.4f, 2.2f}, Shade(stone, 1.08f), 0, {0, -30, 8})
            .Add(P::Sphere, {1.7f, 0.25f, -1.2f}, {0.7f, 0.5f, 0.6f}, Shade(stone, 0.8f), -1)
            .Detail(kTrimPixels);
        out.push_back(b.Build());
    }
    {
        // A rock a sniper kneels behind, as big as the 1 m box it stands for.
        const Color stone{0.52f, 0.5f, 0.46f};
        ModelBuilder b("rock_cover");
        // Turned bevelled blocks read as split stone where a smooth sphere would read as a ball.
        b.Add(P::RoundedBox, {0, 0.4f, 0}, {1.05f, 0.78f, 0.98f}, stone, 0, {6, 28, 9})
            .Add(P::RoundedBox, {0.08f, 0.7f, -0.04f}, {0.72f, 0.4f, 0.66f}, Shade(stone, 1.08f), 0, {-12, 64, 14})
            .Add(P::Sphere, {-0.38f, 0.16f, 0.3f}, {0.45f, 0.32f, 0.42f}, Shade(stone, 0.85f), -1)
            .Detail(kTrimPixels);
        out.push_back(b.Build());
    }
    {
        // Bags stacked into a 1 m block, the cover a sniper kneels behind.
        const Color bag{0.62f, 0.55f, 0.4f};
        ModelBuilder b("sandbag_block");
        Dice dice(73);
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i < 2; ++i)
                b.Add(P::RoundedBox,
                      {(float(i) - 0.5f) * 0.5f + (row % 2 ? 0.03f : -0.03f), 0.125f + 0.25f * float(row), 0},
                      {0.5f, 0.26f, 0.98f}, Shade(bag, dice.Range(0.85f, 1.05f)), 0, {0, dice.Range(-3, 3), 0});
        out.push_back(b.Build());
    }
    {
        // Three precast blast walls side by side on their feet, 8 x 3 x 1 m.
        ModelBuilder b("barrier_wall");
        const Color cast{0.66f, 0.65f, 0.61f};
        const float seg = 8.f / 3.f;
        for (int i = -1; i <= 1; ++i) {
            const float x = seg * float(i);
            b.Add(P::Box, {x, 1.6f, 0}, {seg - 0.03f, 2.8f, 0.5f}, Shade(cast, 1.f - 0.04f * float(i + 1)), 0)
                .Add(P::Box, {x, 0.2f, 0}, {seg - 0.03f, 0.4f, 1.0f}, Shade(cast, 0.9f), 0)               // foot
                .Add(P::Box, {x, 0.5f, 0}, {seg - 0.03f, 0.3f, 0.75f}, Shade(cast, 0.95f), 0, {0, 0, 0})  // haunch
                .Add(P::Box, {x, 3.02f, 0}, {0.3f, 0.06f, 0.06f}, kSteel, -1)
                .Detail(kFinePixels);  // lifting loop
        }
        for (int i = 0; i < 2; ++i)  // the joints
            b.Add(P::Box, {seg * (float(i) - 0.5f), 1.5f, 0}, {0.05f, 3.0f, 0.52f}, kBurnt, -1).Detail(kTrimPixels);
        out.push_back(b.Build());
    }
}

// ---- props: no colliders; they dress the ground outside the play lanes ----

void Props(std::vector<Model>& out) {
    auto add = [&](const char* name, float detailPixels, auto&& build) {
        ModelBuilder b(name);
        build(b);
        if (detailPixels > 0) b.AllDetail(detailPixels);
        out.push_back(b.Build());
    };
    const Color bag{0.62f, 0.55f, 0.4f}, leaves{0.24f, 0.4f, 0.17f}, stone{0.52f, 0.5f, 0.46f};
    const Color wood{0.55f, 0.4f, 0.22f}, darkWood{0.35f, 0.25f, 0.14f};
    add("sandbags", kPropPixels, [&](ModelBuilder& b) {  // a low emplacement, 2.4 m long
        Dice dice(3);
        for (int i = 0; i < 5; ++i)
            b.Add(P::RoundedBox, {0.48f * float(i - 2), 0.13f, 0}, {0.52f, 0.26f, 0.34f},
                  Shade(bag, dice.Range(0.85f, 1.05f)), 0, {0, dice.Range(-6, 6), 0});
        for (int i = 0; i < 4; ++i)
            b.Add(P::RoundedBox, {0.48f * (float(i) - 1.5f), 0.37f, 0.02f}, {0.52f, 0.24f, 0.32f},
                  Shade(bag, dice.Range(0.85f, 1.05f)), 0, {0, dice.Range(-6, 6), 0});
    });
    add("bush", 2.f, [&](ModelBuilder& b) {  // about 1.2 m high
        b.Add(P::Sphere, {0, 0.55f, 0}, {1.5f, 1.1f, 1.3f}, leaves, 0)
            .Add(P::Sphere, {0.5f, 0.45f, 0.3f}, {1.0f, 0.8f, 0.9f}, Shade(leaves, 1.15f), 0)
            .Add(P::Sphere, {-0.45f, 0.4f, -0.3f}, {1.0f, 0.75f, 0.9f}, Shade(leaves, 0.85f), 0)
            .Add(P::Sphere, {0.1f, 0.85f, -0.1f}, {0.8f, 0.6f, 0.8f}, Shade(leaves, 1.1f), 0);
    });
    add("rock_small", kPropPixels, [&](ModelBuilder& b) {  // knee-high
        b.Add(P::Sphere, {0, 0.25f, 0}, {1.1f, 0.6f, 0.9f}, stone, 0, {0, 30, 10})
            .Add(P::Sphere, {0.45f, 0.15f, 0.2f}, {0.5f, 0.35f, 0.45f}, Shade(stone, 0.85f), 0, {5, 70, 0})
            .Add(P::Sphere, {-0.4f, 0.12f, -0.25f}, {0.45f, 0.3f, 0.4f}, Shade(stone, 1.1f), 0, {0, -20, 8});
    });
    add("crate_stack", kPropPixels, [&](ModelBuilder& b) {  // two crates and one on top, 2 m
        const Vector3 at[] = {{-0.55f, 0.5f, 0}, {0.55f, 0.5f, 0.05f}, {0, 1.5f, 0}};
        const float yaw[] = {3, -4, 12};
        for (int i = 0; i < 3; ++i) {
            b.Add(P::Box, at[i], {1, 1, 1}, Shade(wood, 1.f - 0.08f * float(i)), 0, {0, yaw[i], 0});
            for (int band = -1; band <= 1; band += 2)
                b.Add(P::Box, at[i] + Vector3(0, 0.3f * float(band), 0), {1.02f, 0.1f, 1.02f}, darkWood, -1,
                      {0, yaw[i], 0});
        }
    });
    add("car_wreck", kPropPixels, [&](ModelBuilder& b) {  // a burnt-out car on three wheels
        b.Add(P::Box, {0, 0.55f, 0}, {1.8f, 0.55f, 4.2f}, kRust, 0, {0, 0, 3})
            .Add(P::Box, {0, 1.02f, -0.3f}, {1.56f, 0.42f, 2.0f}, Shade(kRust, 0.8f), 0, {-3, 0, 3})
            .Add(P::Box, {0, 1.0f, 0.72f}, {1.4f, 0.36f, 0.05f}, kBroken, -1, {-28, 0, 3})  // empty windscreen
            .Add(P::Box, {0.8f, 1.02f, -0.3f}, {0.04f, 0.32f, 1.7f}, kBroken, -1)
            .Add(P::Box, {-0.8f, 1.0f, -0.3f}, {0.04f, 0.32f, 1.7f}, kBroken, -1)
            .Add(P::Box, {0, 0.85f, 1.55f}, {1.7f, 0.08f, 1.1f}, kBurnt, -1, {6, 0, 3});  // buckled bonnet
        const Vector3 wheels[] = {{-0.86f, 0.3f, 1.35f}, {0.9f, 0.3f, 1.35f}, {-0.86f, 0.3f, -1.35f}};
        for (const Vector3& w : wheels) b.Add(P::Cylinder, w, {0.62f, 0.1f, 0.62f}, kRubber, -1, {0, 0, 90});
    });
    add("fence", kPropPixels, [&](ModelBuilder& b) {  // timber, 4 m long, 1.2 m high
        for (int i = -1; i <= 1; ++i)
            b.Add(P::Box, {1.95f * float(i), 0.6f, 0}, {0.1f, 1.2f, 0.1f}, darkWood, 0, {0, 0, float(i) * 2});
        b.Add(P::Box, {0, 0.95f, 0.07f}, {4.0f, 0.1f, 0.04f}, wood, 0)
            .Add(P::Box, {0, 0.45f, 0.07f}, {4.0f, 0.1f, 0.04f}, wood, 0, {0, 0, 2});
    });
    add("wire_fence", kPropPixels, [&](ModelBuilder& b) {  // barbed wire on pickets, 4 m, waist-high
        for (int i = -1; i <= 1; ++i)
            b.Add(P::Box, {1.95f * float(i), 0.46f, 0}, {0.05f, 0.92f, 0.05f}, kSteel, -1, {float(i) * 4, 0, 3});
        for (int row = 0; row < 3; ++row)
            b.Add(P::Box, {0, 0.25f + 0.28f * float(row), 0}, {4.0f, 0.025f, 0.025f}, Shade(kSteel, 0.7f), -1);
    });
    add("pole", 2.f, [&](ModelBuilder& b) {  // a wooden utility pole, 7.5 m
        b.Add(P::Cylinder, {0, 3.75f, 0}, {0.26f, 3.75f, 0.26f}, darkWood, 0)
            .Add(P::Box, {0, 7.0f, 0}, {1.8f, 0.12f, 0.12f}, darkWood, 0);
        for (int i = -1; i <= 1; ++i)
            b.Add(P::Cylinder, {0.75f * float(i), 7.14f, 0}, {0.08f, 0.08f, 0.08f}, {0.75f, 0.78f, 0.8f}, -1)
                .Detail(kFinePixels);  // insulators
    });
    add("lamp_post", 2.f, [&](ModelBuilder& b) {  // 5 m, its lamp over the road (+Z)
        b.Add(P::Cylinder, {0, 2.5f, 0}, {0.14f, 2.5f, 0.14f}, kSteel, 0)
            .Add(P::Cylinder, {0, 0.25f, 0}, {0.26f, 0.25f, 0.26f}, kSteel, 0)
            .Add(P::Box, {0, 4.95f, 0.6f}, {0.08f, 0.08f, 1.2f}, kSteel, 0)
            .Add(P::Box, {0, 4.88f, 1.15f}, {0.3f, 0.12f, 0.5f}, {0.85f, 0.82f, 0.66f}, -1)
            .Detail(kTrimPixels);
    });
    add("tank_trap", kPropPixels, [&](ModelBuilder& b) {  // three crossed girders, 1.3 m
        const Vector3 turns[] = {{0, 0, 45}, {0, 90, 45}, {0, 45, -45}};
        for (const Vector3& t : turns) b.Add(P::Box, {0, 0.62f, 0}, {1.7f, 0.16f, 0.16f}, kRust, 0, t);
    });
    add("tyres", kPropPixels, [&](ModelBuilder& b) {  // a stack of old tyres
        for (int i = 0; i < 3; ++i)
            b.Add(P::Cylinder, {0.04f * float(i % 2), 0.13f + 0.26f * float(i), 0}, {0.9f, 0.12f, 0.9f}, kRubber, -1)
                .Add(P::Cylinder, {0.04f * float(i % 2), 0.14f + 0.26f * float(i), 0}, {0.45f, 0.125f, 0.45f},
                     {0.02f, 0.02f, 0.02f}, -1);
    });
    add("oil_drums", kPropPixels, [&](ModelBuilder& b) {  // three drums, one on its side
        const Color drum{0.25f, 0.32f, 0.22f};
        b.Add(P::Cylinder, {-0.35f, 0.45f, 0}, {0.6f, 0.45f, 0.6f}, drum, 0)
            .Add(P::Cylinder, {0.32f, 0.45f, 0.1f}, {0.6f, 0.45f, 0.6f}, Shade(drum, 1.2f), 0)
            .Add(P::Cylinder, {0, 0.3f, -0.75f}, {0.6f, 0.45f, 0.6f}, kRust, -1, {0, 80, 90});
    });
    add("hay_bale", kPropPixels, [&](ModelBuilder& b) {  // a round bale on its side
        b.Add(P::Cylinder, {0, 0.7f, 0}, {1.4f, 0.6f, 1.4f}, {0.78f, 0.66f, 0.36f}, 0, {0, 0, 90})
            .Add(P::Cylinder, {0, 0.7f, 0}, {1.0f, 0.61f, 1.0f}, {0.7f, 0.58f, 0.3f}, 0, {0, 0, 90});
    });
    add("bollard", kPropPixels, [&](ModelBuilder& b) {  // a mooring bollard
        b.Add(P::Cylinder, {0, 0.3f, 0}, {0.4f, 0.3f, 0.4f}, {0.16f, 0.16f, 0.17f}, 0)
            .Add(P::Cylinder, {0, 0.62f, 0}, {0.55f, 0.04f, 0.55f}, {0.16f, 0.16f, 0.17f}, 0);
    });
    add("container", 0, [&](ModelBuilder& b) {  // a shipping container, 6 x 2.6 x 2.4 m, long along Z
        const Color paint{0.55f, 0.22f, 0.16f};
        b.Add(P::Box, {0, 1.3f, 0}, {2.4f, 2.6f, 6.0f}, paint, 0)
            .Add(P::Box, {0, 2.62f, 0}, {2.44f, 0.06f, 6.04f}, Shade(paint, 0.8f), 0);
        for (float z = -2.7f; z <= 2.75f; z += 0.45f)
            for (int side = -1; side <= 1; side += 2)
                b.Add(P::Box, {float(side) * 1.21f, 1.3f, z}, {0.04f, 2.4f, 0.14f}, Shade(paint, 0.82f), 0)
                    .Detail(kFinePixels);
        for (int side = -1; side <= 1; side += 2)  // door bars at the end
            b.Add(P::Box, {0.5f * float(side), 1.3f, 3.01f}, {0.05f, 2.4f, 0.04f}, kSteel, -1).Detail(kFinePixels);
    });
    add("palm", 2.f, [&](ModelBuilder& b) {  // a date palm, 6.5 m, its trunk leaning a little
        const Color bark{0.5f, 0.4f, 0.28f}, frond{0.3f, 0.45f, 0.18f};
        for (int i = 0; i < 5; ++i)
            b.Add(P::Cylinder, {0.06f * float(i), 0.6f + 1.2f * float(i), 0},
                  {0.42f - 0.04f * float(i), 0.62f, 0.42f - 0.04f * float(i)}, Shade(bark, i % 2 ? 0.9f : 1.f), 0,
                  {0, 0, -2});
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) * 45.f, r = 1.4f;
            const float rad = a * kPi / 180;
            b.Add(P::Box, {0.3f + r * std::sin(rad), 6.0f, r * std::cos(rad)}, {0.5f, 0.05f, 3.0f},
                  Shade(frond, i % 2 ? 1.1f : 0.9f), 0, {25, a, 0});
        }
    });
    add("rubble", kPropPixels, [&](ModelBuilder& b) {  // a heap of broken masonry, 2 m across
        Dice dice(9);
        for (int i = 0; i < 9; ++i) {
            const float s = dice.Range(0.3f, 0.8f);
            b.Add(P::RoundedBox, {dice.Range(-0.8f, 0.8f), s * 0.25f, dice.Range(-0.8f, 0.8f)},
                  {s, s * 0.55f, s * dice.Range(0.7f, 1.3f)}, Shade(i % 3 ? Color{0.62f, 0.6f, 0.56f} : kBrick, 0.9f),
                  0, {dice.Range(-15, 15), dice.Range(0, 180), dice.Range(-15, 15)});
        }
    });
}

}  // namespace

void LevelModels(std::vector<Model>& out) {
    Buildings(out);
    Walls(out);
    Props(out);
}

}  // namespace engine
