/*
 * Generates the primitive meshes and assembles the catalogue of named models from them. A
 * primitive is appended as vertices and quads, then has its triangles turned outwards and its
 * bounds measured. Composite models are lists of placed, sized and coloured primitives fed to a
 * ModelBuilder, with a slot number that says which material dresses the part. Both collections are
 * built in full on first use and never change afterwards, so the references and pointers handed
 * out stay valid.
 */
#include "engine/render/Meshes.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "engine/render/LevelModels.h"
#include "engine/render/ModelBuilder.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Makes every triangle wind outwards: cross(b - a, c - a) agrees with the vertex normals. The
// builders below only need to get the connectivity right.
void FixWinding(MeshData& m) {
    // An incomplete triple at the end is skipped. Zero-area triangles, such as those at a sphere's
    // pole, have a zero cross product and stay as they are.
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertex& a = m.vertices[m.indices[t]];
        const Vertex& b = m.vertices[m.indices[t + 1]];
        const Vertex& c = m.vertices[m.indices[t + 2]];
        Vector3 n = glm::cross(b.position - a.position, c.position - a.position);
        // Summing the three normals gives the side the triangle should face even where they differ
        // across a curve. Swapping two indices reverses the winding without touching vertices that
        // other triangles share.
        if (glm::dot(n, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

// The box starts inside out, so the first vertex sets both corners. A mesh without vertices keeps
// the inverted bounds.
void FinishBounds(MeshData& m) {
    m.boundsMin = Vector3(1e9f);
    m.boundsMax = Vector3(-1e9f);
    for (auto& v : m.vertices) {
        m.boundsMin = glm::min(m.boundsMin, v.position);
        m.boundsMax = glm::max(m.boundsMax, v.position);
    }
}

// Splits along the a-c diagonal, so the corners must be given in order round the edge. Either
// direction will do, since FixWinding runs later.
void Quad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A box's faces: each its normal and two in-face axes with cross(u, v) = normal.
constexpr std::array<std::array<Vector3, 3>, 6> kBoxFaces{{
    {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}},
    {Vector3{-1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}},
    {Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 0}},
    {Vector3{0, -1, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}},
    {Vector3{0, 0, 1}, Vector3{1, 0, 0}, Vector3{0, 1, 0}},
    {Vector3{0, 0, -1}, Vector3{0, 1, 0}, Vector3{1, 0, 0}},
}};

// Each face has four vertices of its own, 24 in total, because the three faces meeting at a corner
// need different normals there.
MeshData MakeBox() {
    MeshData m;
    for (const auto& [n, u, v] : kBoxFaces) {
        auto base = uint32_t(m.vertices.size());
        const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const Vector3 corners[4] = {-u - v, u - v, u + v, -u + v};
        // For the +X face, corner 0 is -u - v = (0, -1, -1), which gives the position (0.5, -0.5,
        // -0.5). Halving both terms makes the box 1 across and centred on the origin.
        for (int i = 0; i < 4; ++i) m.vertices.push_back({n * 0.5f + corners[i] * 0.5f, n, uvs[i]});
        Quad(m, base, base + 1, base + 2, base + 3);
    }
    return m;
}

// A box whose edges and corners are rounded off by `bevel`: each face a grid whose outer rows
// lie on the rounding. Every vertex sits at its nearest point of the inner box pushed out along
// the direction to it, so the faces' seams share positions and normals and shade smoothly.
MeshData MakeRoundedBox(float bevel) {
    MeshData m;
    // Half the size of the flat part. A bevel of 1/6 gives 1/3, so the rows lie at -0.5, -0.333,
    // 0.333 and 0.5.
    const float inner = 0.5f - bevel;
    // Rows across a face: the edge and where the flat part begins, on either side. One quad
    // across the bevel, shaded smooth by the normals, reads as rounded at the sizes figures and
    // turrets are seen at, for a third of the triangles of a truer curve.
    const float rows[] = {-0.5f, -inner, inner, 0.5f};
    constexpr int kRows = 4;
    for (const auto& [n, u, v] : kBoxFaces) {
        auto base = uint32_t(m.vertices.size());
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kRows; ++i) {
                Vector3 p = n * 0.5f + u * rows[i] + v * rows[j];
                // With a bevel of 1/6, the face point (0.5, 0.333, 0.333) clamps to (0.333, 0.333,
                // 0.333) and is pushed straight back to x = 0.5, so the face stays flat. The
                // corner (0.5, 0.5, 0.5) clamps to the same point but is pushed along the
                // diagonal, ending near 0.43 on each axis.
                Vector3 q = glm::clamp(p, Vector3(-inner), Vector3(inner));
                Vector3 out = p - q;
                // With a bevel of zero p equals q, and normalising a zero vector would give NaN;
                // the face normal stands in.
                Vector3 dir = glm::length(out) > 1e-6f ? glm::normalize(out) : n;
                // The texture coordinates come from the row before rounding, so they still run
                // from 0 to 1 across a face, with steps at 1/6 and 5/6 for a bevel of 1/6.
                m.vertices.push_back({q + dir * bevel, dir, {rows[i] + 0.5f, rows[j] + 0.5f}});
            }
        for (int j = 0; j + 1 < kRows; ++j)
            for (int i = 0; i + 1 < kRows; ++i) {
                // Vertices were added row by row along u, so a + 1 is the next along u and a +
                // kRows the next along v. Three by three quads a face make 108 triangles for the
                // whole shape.
                uint32_t a = base + uint32_t(j * kRows + i);
                Quad(m, a, a + 1, a + 1 + kRows, a + kRows);
            }
    }
    return m;
}

// Rings of a surface of revolution about Y, joined into quads. Each ring: height, radius and
// the (radial, vertical) components of its normal.
struct Ring {
    // v is the texture coordinate down the shape. The normal parts need not have unit length, as
    // Revolve normalises them.
    float y, r, nr, ny, v;
};
// Appends to whatever the mesh already holds; indices start from base, so several surfaces can
// share one mesh.
void Revolve(MeshData& m, const std::vector<Ring>& rings, int segments) {
    auto base = uint32_t(m.vertices.size());
    for (auto& ring : rings)
        for (int j = 0; j <= segments; ++j) {
            // The loop runs one past the last segment, so the first position is repeated with u =
            // 1 instead of 0. Without that copy the last strip of quads would run the texture
            // backwards from near 1 to 0.
            float phi = 2 * kPi * float(j) / float(segments);
            float c = std::cos(phi), s = std::sin(phi);
            m.vertices.push_back({{ring.r * c, ring.y, ring.r * s},
                                  glm::normalize(Vector3{ring.nr * c, ring.ny, ring.nr * s}),
                                  {float(j) / float(segments), ring.v}});
        }
    const auto stride = uint32_t(segments + 1);
    // Written as i + 1 < size so that an empty ring list makes no quads; size - 1 would wrap
    // round. With 16 segments the stride is 17, so vertex a joins a + 17 on the next ring.
    for (uint32_t i = 0; i + 1 < rings.size(); ++i)
        for (uint32_t j = 0; j < uint32_t(segments); ++j) {
            uint32_t a = base + i * stride + j, b = a + stride;
            Quad(m, a, b, b + 1, a + 1);
        }
}

// A flat disc at height y facing up (ny = 1) or down (ny = -1).
void Cap(MeshData& m, float y, float r, float ny, int segments) {
    // The disc has its own rim vertices and does not reuse the side's, because its normals point
    // along Y and the edge must shade sharply.
    auto center = uint32_t(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
    for (int j = 0; j <= segments; ++j) {
        float phi = 2 * kPi * float(j) / float(segments);
        float c = std::cos(phi), s = std::sin(phi);
        // Maps the disc onto the circle inside the unit texture square: angle 0 lands at (1, 0.5)
        // and the centre at (0.5, 0.5).
        m.vertices.push_back({{r * c, y, r * s}, {0, ny, 0}, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
    }
    // The rim has segments + 1 vertices, so the last triangle ends on the repeated one and needs
    // no wrap to the start. An up and a down cap get the same order here, and FixWinding turns
    // whichever faces inwards.
    for (uint32_t j = 0; j < uint32_t(segments); ++j)
        m.indices.insert(m.indices.end(), {center, center + 1 + j, center + 2 + j});
}

// Lists the rings of a ball of radius 0.5 from the top pole to the bottom one. `split` repeats the
// equator at the lower centre, so the two halves are joined by a straight wall.
std::vector<Ring> SphereRings(float yTop, float yBottom, int stacks, bool split) {
    // Upper hemisphere about yTop, lower about yBottom (equal for a sphere).
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        // With 8 stacks, ring 2 has theta = 45 degrees, which gives r and y of about 0.354 and v =
        // 0.25.
        float theta = kPi * float(i) / float(stacks);
        float cy = theta <= kPi / 2 ? yTop : yBottom;
        float r = 0.5f * std::sin(theta), y = 0.5f * std::cos(theta);
        rings.push_back({cy + y, r, std::sin(theta), std::cos(theta), float(i) / float(stacks)});
        // For centres at 0.5 and -0.5, ring 4 of 8 is added at y = 0.5 and again at y = -0.5, both
        // with radius 0.5. Without the second ring the wall would slope in to the next, narrower
        // ring. The stack count must be even, or no ring lies on the equator.
        if (split && i == stacks / 2)
            rings.push_back({yBottom + y, r, std::sin(theta), std::cos(theta), float(i) / float(stacks)});
    }
    return rings;
}

// Round shapes stay coarse: a software rasteriser pays for every triangle of every instance.
constexpr int kSegments = 16;  // a multiple of 4 keeps the extents exact

// Gives a mesh at unit size, centred on the origin. Box, sphere, cone and rounded box are 1 tall,
// while capsule and cylinder run from y = -1 to 1 and the plane measures 10 by 10.
MeshData Make(Primitive p) {
    MeshData m;
    switch (p) {
        case Primitive::Box: m = MakeBox(); break;
        case Primitive::Sphere: Revolve(m, SphereRings(0, 0, 8, false), kSegments); break;
        case Primitive::Capsule: Revolve(m, SphereRings(0.5f, -0.5f, 8, true), kSegments); break;
        case Primitive::Cylinder:
            // As the cylinder is 1 across but 2 tall, a Y size in the models below is half the
            // length: muzzle_brake uses 0.5 to be 1 m long.
            Revolve(m, {{1, 0.5f, 1, 0, 0}, {-1, 0.5f, 1, 0, 1}}, kSegments);
            Cap(m, 1, 0.5f, 1, kSegments);
            Cap(m, -1, 0.5f, -1, kSegments);
            break;
        case Primitive::Cone:
            // The apex ring has radius 0 but keeps the side normal, so shading stays smooth.
            Revolve(m, {{0.5f, 0, 1, 0.5f, 0}, {-0.5f, 0.5f, 1, 0.5f, 1}}, kSegments);
            // Only the base needs a disc. The side normal (1, 0.5) is square to the slope, which
            // moves out 0.5 while dropping 1: 1 * 0.5 - 0.5 * 1 = 0.
            Cap(m, -0.5f, 0.5f, -1, kSegments);
            break;
        case Primitive::Plane: {
            const Vector3 n{0, 1, 0};
            m.vertices = {
                {{-5, 0, -5}, n, {0, 0}}, {{5, 0, -5}, n, {1, 0}}, {{5, 0, 5}, n, {1, 1}}, {{-5, 0, 5}, n, {0, 1}}};
            // This order winds downwards: the edges (10, 0, 0) and (10, 0, 10) have the cross
            // product (0, -100, 0), against the normal. FixWinding therefore turns the first
            // triangle from 0, 1, 2 into 0, 2, 1.
            Quad(m, 0, 1, 2, 3);
            break;
        }
        case Primitive::RoundedBox: m = MakeRoundedBox(1.f / 6.f); break;
        // Count is no shape and would leave an empty mesh.
        case Primitive::Count: break;
    }
    // Has to wait until the side and caps are all in place, since it decides from the finished
    // positions and normals.
    FixWinding(m);
    FinishBounds(m);
    return m;
}

// ---- composite models ----

using P = Primitive;

const Color kSkin{0.86f, 0.67f, 0.52f};
const Color kBlack{0.08f, 0.08f, 0.09f};
const Color kDarkGrey{0.22f, 0.22f, 0.24f};
const Color kGlass{0.35f, 0.5f, 0.6f};

void Soldier(ModelBuilder& b, Color uniform, Color gear, bool sniper) {
    b.Add(P::Box, {-0.12f, 0.43f, 0}, {0.19f, 0.86f, 0.22f}, uniform)  // legs
        .Add(P::Box, {0.12f, 0.43f, 0}, {0.19f, 0.86f, 0.22f}, uniform)
        .Add(P::Box, {-0.12f, 0.05f, 0.05f}, {0.2f, 0.1f, 0.32f}, kBlack, -1)  // boots
        .Add(P::Box, {0.12f, 0.05f, 0.05f}, {0.2f, 0.1f, 0.32f}, kBlack, -1)
        .Add(P::Box, {0, 1.16f, 0}, {0.5f, 0.62f, 0.28f}, uniform)                           // torso
        .Add(P::Box, {0, 1.2f, 0}, {0.54f, 0.4f, 0.32f}, gear, -1)                           // vest
        .Add(P::Box, {-0.33f, 1.15f, 0.05f}, {0.14f, 0.6f, 0.15f}, uniform, 0, {-20, 0, 0})  // arms
        .Add(P::Box, {0.33f, 1.15f, 0.05f}, {0.14f, 0.6f, 0.15f}, uniform, 0, {-20, 0, 0})
        .Add(P::Sphere, {0, 1.62f, 0}, {0.24f, 0.27f, 0.25f}, kSkin, -1)  // head
        .Add(P::Sphere, {0, 1.7f, 0}, {0.29f, 0.18f, 0.31f}, gear, -1);   // helmet
    // The quarter turn about X lays the cylinders along Z. The barrel's Y size of 0.6 makes it 1.2
    // m long, from z = -0.05 to 1.15, against 0.72 m for the plain rifle.
    if (sniper) {
        b.Add(P::Cylinder, {0.22f, 1.25f, 0.55f}, {0.05f, 0.6f, 0.05f}, kBlack, -1, {90, 0, 0})          // long barrel
            .Add(P::Cylinder, {0.22f, 1.34f, 0.35f}, {0.07f, 0.14f, 0.07f}, kDarkGrey, -1, {90, 0, 0});  // scope
    } else {
        b.Add(P::Box, {0.22f, 1.22f, 0.38f}, {0.07f, 0.1f, 0.72f}, kBlack, -1);  // rifle
    }
}

// The parts of a jointed figure, one model per bone, each in its bone's space: the joint at the
// origin, limbs hanging along -Y, the figure facing +Z. Material slots: 0 uniform, 1 gear
// (vest, belt, pouches, pack), 2 skin, 3 boots and gloves, 4 helmet; the rifle keeps its own
// colours. Sizes fit the bone offsets of content/templates/figure.json.
void FigureModels(std::vector<Model>& out) {
    // White and the two greys go with the numbered slots, leaving the hue to the slot's material.
    // Parts in slot -1 carry real colours instead, like the metal and polymer of the rifle.
    const Color w = Color::white(), shade{0.82f, 0.82f, 0.82f}, deep{0.68f, 0.68f, 0.68f};
    const Color metal{0.11f, 0.11f, 0.12f}, polymer{0.2f, 0.18f, 0.14f};
    // Makes one catalogue entry per call, named as scene data will ask for it. The callback only
    // adds parts; building and storing happen here.
    auto add = [&](const char* name, auto&& build) {
        ModelBuilder b(name);
        build(b);
        out.push_back(b.Build());
    };
    // Layers are sized to stand out from what they cover: the belt is 0.02 wider and deeper than
    // the hips, and its front at z = 0.12 lies behind the buckle's at 0.126. Detail() is chained
    // after small fittings, not after the main body shapes.
    add("figure_pelvis", [&](ModelBuilder& b) {
        b.Add(P::RoundedBox, {0, 0.0f, 0}, {0.34f, 0.2f, 0.22f}, w, 0)
            .Add(P::RoundedBox, {0, 0.07f, 0}, {0.36f, 0.06f, 0.24f}, w, 1)  // belt
            .Add(P::Box, {0, 0.07f, 0.121f}, {0.06f, 0.04f, 0.01f}, {0.45f, 0.42f, 0.3f}, -1)
            .Detail()  // buckle
            .Add(P::RoundedBox, {-0.17f, 0.02f, 0.03f}, {0.07f, 0.11f, 0.11f}, shade, 1)
            .Detail()  // hip pouches
            .Add(P::RoundedBox, {0.17f, 0.02f, 0.03f}, {0.07f, 0.11f, 0.11f}, shade, 1)
            .Detail();
    });
    add("figure_torso", [&](ModelBuilder& b) {
        b.Add(P::RoundedBox, {0, 0.1f, 0}, {0.31f, 0.22f, 0.2f}, w, 0)              // abdomen
            .Add(P::RoundedBox, {0, 0.33f, 0}, {0.42f, 0.3f, 0.24f}, w, 0)          // chest
            .Add(P::RoundedBox, {0, 0.29f, 0.004f}, {0.44f, 0.34f, 0.27f}, w, 1)    // vest
            .Add(P::RoundedBox, {0, 0.41f, -0.2f}, {0.3f, 0.34f, 0.14f}, shade, 1)  // pack
            .Add(P::RoundedBox, {0, 0.53f, -0.2f}, {0.26f, 0.08f, 0.12f}, deep, 1)
            .Detail()                                                        // bedroll
            .Add(P::Sphere, {-0.2f, 0.43f, 0}, {0.15f, 0.14f, 0.15f}, w, 0)  // shoulders
            .Add(P::Sphere, {0.2f, 0.43f, 0}, {0.15f, 0.14f, 0.15f}, w, 0)
            .Add(P::Cylinder, {0, 0.5f, 0}, {0.11f, 0.04f, 0.11f}, w, 2);  // neck
        // Centres at x = -0.1, 0 and 0.1 with a width of 0.085 leave gaps of 0.015. The pouches
        // begin at z = 0.125, sunk into the vest whose front is at 0.139, so no gap shows behind
        // them.
        for (int i = -1; i <= 1; ++i)                                      // magazine pouches across the front
            b.Add(P::RoundedBox, {0.1f * float(i), 0.2f, 0.15f}, {0.085f, 0.12f, 0.05f}, deep, 1).Detail();
        b.Add(P::RoundedBox, {0.12f, 0.4f, 0.145f}, {0.08f, 0.07f, 0.04f}, deep, 1)
            .Detail()  // radio pouch
            .Add(P::Box, {-0.12f, 0.42f, 0.146f}, {0.07f, 0.035f, 0.01f}, {0.55f, 0.52f, 0.42f}, -1)
            .Detail();  // name tape
    });
    // Face parts sit partly inside the head. At the eyes' position the head's surface is at about
    // z = 0.101 and the eyes reach 0.108, so moving them back by a centimetre would hide them.
    add("figure_head", [&](ModelBuilder& b) {
        b.Add(P::Sphere, {0, 0.13f, 0.01f}, {0.19f, 0.23f, 0.21f}, w, 2)  // head
            .Add(P::Sphere, {0, 0.115f, 0.11f}, {0.035f, 0.05f, 0.04f}, w, 2)
            .Detail()  // nose
            .Add(P::Sphere, {-0.045f, 0.145f, 0.098f}, {0.03f, 0.018f, 0.02f}, {0.06f, 0.05f, 0.05f}, -1)
            .Detail()  // eyes
            .Add(P::Sphere, {0.045f, 0.145f, 0.098f}, {0.03f, 0.018f, 0.02f}, {0.06f, 0.05f, 0.05f}, -1)
            .Detail()
            .Add(P::Sphere, {-0.095f, 0.12f, 0}, {0.03f, 0.06f, 0.045f}, w, 2)
            .Detail()  // ears
            .Add(P::Sphere, {0.095f, 0.12f, 0}, {0.03f, 0.06f, 0.045f}, w, 2)
            .Detail()
            .Add(P::Sphere, {0, 0.2f, -0.005f}, {0.26f, 0.2f, 0.28f}, w, 4)  // helmet shell
            .Add(P::Cylinder, {0, 0.15f, -0.005f}, {0.27f, 0.012f, 0.29f}, shade, 4)
            .Detail()  // its rim
            .Add(P::RoundedBox, {0, 0.235f, 0.115f}, {0.1f, 0.035f, 0.04f}, {0.15f, 0.16f, 0.15f}, -1)
            .Detail()  // goggles
            .Add(P::Box, {-0.1f, 0.08f, 0.02f}, {0.012f, 0.09f, 0.015f}, deep, 1)
            .Detail()  // chin strap
            .Add(P::Box, {0.1f, 0.08f, 0.02f}, {0.012f, 0.09f, 0.015f}, deep, 1)
            .Detail();
    });
    // The capsule's centre is below the origin, so turning the bone swings the arm from its upper
    // end. The arm and leg parts are all centred on x = 0, which lets one model serve the left and
    // the right side.
    add("figure_upper_arm", [&](ModelBuilder& b) {
        b.Add(P::Capsule, {0, -0.14f, 0}, {0.12f, 0.16f, 0.12f}, w, 0)
            .Add(P::RoundedBox, {0, -0.07f, 0.0f}, {0.13f, 0.09f, 0.125f}, shade, 0)
            .Detail();  // shoulder pocket
    });
    add("figure_forearm", [&](ModelBuilder& b) {
        b.Add(P::Capsule, {0, -0.13f, 0}, {0.1f, 0.14f, 0.1f}, w, 0)
            .Add(P::Cylinder, {0, -0.22f, 0}, {0.105f, 0.025f, 0.105f}, shade, 0)
            .Detail();  // rolled cuff
    });
    add("figure_hand", [&](ModelBuilder& b) {
        b.Add(P::RoundedBox, {0, -0.045f, 0.005f}, {0.075f, 0.1f, 0.045f}, w, 3)
            .Add(P::Capsule, {0, -0.035f, 0.035f}, {0.025f, 0.025f, 0.025f}, w, 3, {60, 0, 0})
            .Detail();  // thumb
    });
    add("figure_thigh", [&](ModelBuilder& b) {
        b.Add(P::Capsule, {0, -0.21f, 0}, {0.17f, 0.23f, 0.17f}, w, 0)
            .Add(P::RoundedBox, {0, -0.22f, 0.07f}, {0.1f, 0.12f, 0.05f}, shade, 0)
            .Detail()  // cargo pocket
            .Add(P::RoundedBox, {0, -0.43f, 0.07f}, {0.11f, 0.1f, 0.05f}, w, 1)
            .Detail();  // knee pad
    });
    add("figure_shin", [&](ModelBuilder& b) {
        b.Add(P::Capsule, {0, -0.19f, 0}, {0.13f, 0.2f, 0.13f}, w, 0)
            .Add(P::Cylinder, {0, -0.33f, 0}, {0.135f, 0.05f, 0.135f}, w, 3)
            .Detail();  // boot top
    });
    // The sole reaches y = -0.08, half a centimetre below the boot, and is slightly wider and
    // longer, so it shows as a dark edge all round.
    add("figure_foot", [&](ModelBuilder& b) {
        b.Add(P::RoundedBox, {0, -0.025f, 0.05f}, {0.12f, 0.1f, 0.26f}, w, 3)
            .Add(P::Box, {0, -0.07f, 0.05f}, {0.125f, 0.02f, 0.27f}, {0.05f, 0.05f, 0.05f}, -1)
            .Detail();  // sole
    });
    // Shared by both rifles, so the receiver, stock, grip and magazine keep the same place
    // whichever one a figure holds.
    auto rifle = [&](ModelBuilder& b, bool scoped) {
        // The visible barrel length. Half of it is passed as the Y size and added to the start at
        // z = 0.42, where the handguard ends. At 0.22 the barrel runs from 0.42 to 0.64 and the
        // brake is centred at 0.66; at 0.34 it ends at 0.76 with the brake at 0.78.
        const float barrel = scoped ? 0.34f : 0.22f;
        b.Add(P::RoundedBox, {0, 0.04f, 0.08f}, {0.05f, 0.08f, 0.3f}, metal, -1)         // receiver
            .Add(P::RoundedBox, {0, 0.045f, 0.32f}, {0.06f, 0.065f, 0.2f}, polymer, -1)  // handguard
            .Add(P::Cylinder, {0, 0.05f, 0.42f + barrel * 0.5f}, {0.022f, barrel * 0.5f, 0.022f}, metal, -1, {90, 0, 0})
            .Add(P::Cylinder, {0, 0.05f, 0.44f + barrel}, {0.034f, 0.035f, 0.034f}, metal, -1, {90, 0, 0})
            .Detail()                                                                                 // muzzle brake
            .Add(P::RoundedBox, {0, 0.0f, -0.17f}, {0.045f, 0.1f, 0.24f}, polymer, -1)                // stock
            .Add(P::RoundedBox, {0, -0.03f, 0.0f}, {0.035f, 0.1f, 0.045f}, polymer, -1, {-15, 0, 0})  // grip
            .Add(P::RoundedBox, {0, -0.05f, 0.15f}, {0.035f, 0.14f, 0.06f}, metal, -1, {12, 0, 0});   // magazine
        // Each branch is a single chained statement without braces; a second statement in either
        // would need them.
        if (scoped)
            b.Add(P::Cylinder, {0, 0.125f, 0.1f}, {0.045f, 0.12f, 0.045f}, metal, -1, {90, 0, 0})
                .Add(P::Cylinder, {0, 0.125f, 0.22f}, {0.058f, 0.025f, 0.058f}, metal, -1, {90, 0, 0});
        else
            b.Add(P::Box, {0, 0.1f, 0.05f}, {0.02f, 0.04f, 0.05f}, metal, -1)
                .Detail()  // rear sight
                .Add(P::Box, {0, 0.095f, 0.41f}, {0.01f, 0.04f, 0.01f}, metal, -1)
                .Detail();  // front sight
    };
    add("figure_rifle", [&](ModelBuilder& b) { rifle(b, false); });
    add("figure_rifle_scoped", [&](ModelBuilder& b) { rifle(b, true); });
}

// Running gear and fittings of a tank, at unit size where they are round: wheels turn about
// their Y axis (their object lays them on their side), 1 m across.
void TankModels(std::vector<Model>& out) {
    const Color rubber{0.07f, 0.07f, 0.07f}, steel{0.26f, 0.27f, 0.25f}, dark{0.16f, 0.17f, 0.15f};
    {
        ModelBuilder b("road_wheel");
        // The tyre spans y = -0.1 to 0.1. Disc and hub are shifted towards +Y, up to 0.12 and
        // 0.13, so that side is the wheel's outer face.
        b.Add(P::Cylinder, {0, 0, 0}, {1, 0.1f, 1}, rubber, -1)
            .Add(P::Cylinder, {0, 0.02f, 0}, {0.8f, 0.1f, 0.8f}, Color::white(), 0)  // the disc, hull colour
            .Add(P::Cylinder, {0, 0.07f, 0}, {0.28f, 0.06f, 0.28f}, steel, -1);      // hub
        for (int i = 0; i < 6; ++i) {  // spokes' holes, so the turning shows
            float a = float(i) * kPi / 3;
            b.Add(P::Cylinder, {0.25f * std::cos(a), 0.07f, 0.25f * std::sin(a)}, {0.1f, 0.04f, 0.1f}, dark, -1);
        }
        out.push_back(b.Build());
    }
    {
        ModelBuilder b("sprocket");
        b.Add(P::Cylinder, {0, 0, 0}, {0.86f, 0.12f, 0.86f}, steel, -1)
            .Add(P::Cylinder, {0, 0.05f, 0}, {0.3f, 0.08f, 0.3f}, dark, -1);
        // Ten teeth, 36 degrees apart. Each spans radius 0.42 to 0.52 and so overlaps the drum,
        // whose radius is 0.43.
        for (int i = 0; i < 10; ++i) {  // teeth
            float a = float(i) * kPi / 5;
            // Positions go round from +X towards +Z, while a positive turn about Y goes from +X
            // towards -Z, hence the minus sign. Rotations are in degrees: for i = 1, a is 0.628
            // and the turn is -36.
            b.Add(P::Box, {0.47f * std::cos(a), 0, 0.47f * std::sin(a)}, {0.1f, 0.1f, 0.08f}, steel, -1,
                  {0, -a * 180 / kPi, 0});
        }
        out.push_back(b.Build());
    }
    {
        ModelBuilder b("muzzle_brake");  // along +Z, 1 m long
        // Centred on the origin, so it runs from z = -0.5 to 0.5. The ports are thin plates at x =
        // 0.25 to 0.27, just outside the block's sides at 0.25.
        b.Add(P::Cylinder, {0, 0, 0}, {0.38f, 0.5f, 0.38f}, dark, -1, {90, 0, 0})
            .Add(P::RoundedBox, {0, 0, 0.1f}, {0.5f, 0.3f, 0.5f}, dark, -1)
            .Add(P::Box, {0.26f, 0, 0.1f}, {0.02f, 0.16f, 0.3f}, rubber, -1)  // its ports
            .Add(P::Box, {-0.26f, 0, 0.1f}, {0.02f, 0.16f, 0.3f}, rubber, -1);
        out.push_back(b.Build());
    }
    {
        ModelBuilder b("cupola");  // the commander's hatch, 0.8 m across
        // The ring stands on y = 0 and ends at 0.16, where the lid's underside begins before it is
        // tilted.
        b.Add(P::Cylinder, {0, 0.08f, 0}, {0.8f, 0.08f, 0.8f}, Color::white(), 0)
            .Add(P::Cylinder, {0, 0.2f, 0}, {0.62f, 0.04f, 0.62f}, Color::white(), 0, {0, 0, 4})  // the lid, ajar
            .Add(P::Box, {0, 0.24f, -0.22f}, {0.3f, 0.05f, 0.08f}, steel, -1);                    // its hinge
        for (int i = 0; i < 6; ++i) {                                                             // vision blocks
            float a = float(i) * kPi / 3;
            // Blocks are 60 degrees apart, turned to face outwards in the same way as the
            // sprocket's teeth. They span radius 0.33 to 0.41 and so stand 1 cm out of the ring,
            // whose radius is 0.4.
            b.Add(P::Box, {0.37f * std::cos(a), 0.12f, 0.37f * std::sin(a)}, {0.08f, 0.06f, 0.12f}, {0.2f, 0.3f, 0.34f},
                  -1, {0, -a * 180 / kPi, 0});
        }
        out.push_back(b.Build());
    }
    {
        ModelBuilder b("turret_stowage");  // racks, boxes and an aerial at the turret's back
        // The origin is the middle of the rack, not its base. The aerial starts at y = 0.1, inside
        // the rack that ends at 0.225, and rises to 1.7.
        b.Add(P::RoundedBox, {0, 0, 0}, {1.8f, 0.45f, 0.5f}, Color::white(), 0)
            .Add(P::RoundedBox, {-0.5f, 0.3f, 0}, {0.6f, 0.2f, 0.4f}, {0.42f, 0.38f, 0.26f}, -1)  // tarp roll
            .Add(P::Cylinder, {0.7f, 0.9f, 0}, {0.025f, 0.8f, 0.025f}, dark, -1)                  // aerial
            .Add(P::Cylinder, {0.6f, 0.1f, 0.2f}, {0.12f, 0.2f, 0.12f}, dark, -1, {70, 0, 0})     // smoke dischargers
            .Add(P::Cylinder, {-0.6f, 0.1f, 0.2f}, {0.12f, 0.2f, 0.12f}, dark, -1, {70, 0, 0});
        out.push_back(b.Build());
    }
}

// Order matters in two ways: ModelNames lists the models as they are added here, and FindModel
// returns the first match, so a later model with a name already taken could not be found.
std::vector<Model> BuildModels() {
    std::vector<Model> out;
    // Must follow the order of the Primitive enum and have a name for every value before Count,
    // because the loop uses one index for both.
    const char* primitiveNames[] = {"box", "sphere", "capsule", "cylinder", "plane", "cone", "rounded_box"};
    for (int i = 0; i < int(P::Count); ++i) {
        ModelBuilder b(primitiveNames[i]);
        // White at unit size, so a primitive used as a model shows its material's own colour.
        b.Add(P(i), {0, 0, 0}, {1, 1, 1}, Color::white());
        out.push_back(b.Build());
    }
    FigureModels(out);
    TankModels(out);
    LevelModels(out);
    {
        ModelBuilder b("soldier");
        Soldier(b, {0.33f, 0.38f, 0.22f}, {0.24f, 0.27f, 0.16f}, false);
        out.push_back(b.Build());
    }
    {
        ModelBuilder b("sniper");
        Soldier(b, {0.45f, 0.42f, 0.3f}, {0.3f, 0.33f, 0.2f}, true);
        out.push_back(b.Build());
    }
    {
        const Color hull{0.36f, 0.4f, 0.26f};
        ModelBuilder b("tank");
        // The gun is 3.6 m long, from z = 1.0 to 4.6. Its rear end lies inside the turret, whose
        // front is at 1.1, and the muzzle is centred on the other end. The tracks use slot 1, so
        // they can have a different material from the hull.
        b.Add(P::Box, {0, 0.95f, 0}, {3.0f, 0.9f, 6.0f}, hull)                      // hull
            .Add(P::Box, {0, 1.3f, 2.7f}, {2.9f, 0.3f, 1.0f}, hull, 0, {20, 0, 0})  // glacis
            .Add(P::Box, {-1.65f, 0.5f, 0}, {0.7f, 0.95f, 6.4f}, kDarkGrey, 1)      // tracks
            .Add(P::Box, {1.65f, 0.5f, 0}, {0.7f, 0.95f, 6.4f}, kDarkGrey, 1)
            .Add(P::Box, {0, 1.85f, -0.3f}, {2.2f, 0.8f, 2.8f}, hull)                           // turret
            .Add(P::Cylinder, {0, 1.9f, 2.8f}, {0.22f, 1.8f, 0.22f}, hull, 0, {90, 0, 0})       // gun
            .Add(P::Cylinder, {0, 1.9f, 4.6f}, {0.3f, 0.15f, 0.3f}, kDarkGrey, -1, {90, 0, 0})  // muzzle
            .Add(P::Cylinder, {0.5f, 2.35f, -0.6f}, {0.6f, 0.08f, 0.6f}, kDarkGrey, -1);        // hatch
        // Five wheels a side, from z = -2.4 to 2.4. Turned about Z to lie across the tank, they
        // span x = 1.98 to 2.08, which leaves 8 cm showing outside the track's face at 2.0.
        for (int i = 0; i < 5; ++i) {
            float z = -2.4f + 1.2f * float(i);
            b.Add(P::Cylinder, {-2.03f, 0.45f, z}, {0.7f, 0.05f, 0.7f}, kBlack, -1, {0, 0, 90})
                .Add(P::Cylinder, {2.03f, 0.45f, z}, {0.7f, 0.05f, 0.7f}, kBlack, -1, {0, 0, 90});
        }
        out.push_back(b.Build());
    }
    {
        const Color wall{0.72f, 0.68f, 0.6f};
        ModelBuilder b("building");
        // The walls' faces lie at 4.0 and the door and window panels span 3.985 to 4.035. Placed
        // flush, they would share a plane with the wall and flicker.
        b.Add(P::Box, {0, 3, 0}, {8, 6, 8}, wall)
            .Add(P::Box, {0, 6.15f, 0}, {8.4f, 0.3f, 8.4f}, kDarkGrey, -1)                 // roof slab
            .Add(P::Box, {0, 1.1f, 4.01f}, {1.4f, 2.2f, 0.05f}, {0.3f, 0.2f, 0.12f}, -1);  // door
        // Two floors with two windows on each of the four sides, 16 in all. Centres are at heights
        // 2.4 and 5.0, and at 2.2 to either side, clear of the door in the middle. On the X faces
        // the width and depth sizes change places.
        for (int floor = 0; floor < 2; ++floor)
            for (int i = -1; i <= 1; i += 2) {
                float y = 2.0f + 2.6f * float(floor);
                b.Add(P::Box, {2.2f * float(i), y + 0.4f, 4.01f}, {1.2f, 1.1f, 0.05f}, kGlass, -1)
                    .Add(P::Box, {2.2f * float(i), y + 0.4f, -4.01f}, {1.2f, 1.1f, 0.05f}, kGlass, -1)
                    .Add(P::Box, {4.01f, y + 0.4f, 2.2f * float(i)}, {0.05f, 1.1f, 1.2f}, kGlass, -1)
                    .Add(P::Box, {-4.01f, y + 0.4f, 2.2f * float(i)}, {0.05f, 1.1f, 1.2f}, kGlass, -1);
            }
        out.push_back(b.Build());
    }
    {
        const Color leaves{0.2f, 0.45f, 0.18f};
        ModelBuilder b("tree");
        // The trunk ends at y = 2.4, hidden in the lowest cone, which spans 1.5 to 3.7. The next
        // cones start at 2.65 and 3.7, so no trunk shows between them.
        b.Add(P::Cylinder, {0, 1.2f, 0}, {0.35f, 1.2f, 0.35f}, {0.4f, 0.27f, 0.15f}, -1)
            .Add(P::Cone, {0, 2.6f, 0}, {3.0f, 2.2f, 3.0f}, leaves)
            .Add(P::Cone, {0, 3.6f, 0}, {2.3f, 1.9f, 2.3f}, leaves)
            .Add(P::Cone, {0, 4.5f, 0}, {1.5f, 1.6f, 1.5f}, leaves);
        out.push_back(b.Build());
    }
    {
        const Color stone{0.5f, 0.49f, 0.46f};
        ModelBuilder b("rock");
        // Each centre is 0.01 higher than half the part's height, such as 0.46 for a height of
        // 0.9, leaving room for the tilt to push the underside lower.
        b.Add(P::Sphere, {0, 0.46f, 0}, {1.6f, 0.9f, 1.3f}, stone, 0, {0, 20, 8})
            .Add(P::Sphere, {0.5f, 0.31f, 0.35f}, {0.9f, 0.6f, 0.8f}, stone, 0, {10, 50, 0})
            .Add(P::Sphere, {-0.45f, 0.26f, -0.3f}, {0.8f, 0.5f, 0.7f}, {0.38f, 0.37f, 0.35f}, -1, {0, -30, 12});
        out.push_back(b.Build());
    }
    {
        const Color wood{0.6f, 0.43f, 0.22f}, dark{0.38f, 0.26f, 0.12f};
        ModelBuilder b("crate");
        b.Add(P::Box, {0, 0.5f, 0}, {1, 1, 1}, wood);
        // The four sign pairs place one post, one rail along X and one along Z each, covering the
        // crate's 12 edges. Beams reach 0.52 from the middle and so stand 2 cm out of the faces.
        for (int i = -1; i <= 1; i += 2)
            for (int j = -1; j <= 1; j += 2) {
                b.Add(P::Box, {0.48f * float(i), 0.5f, 0.48f * float(j)}, {0.08f, 1.02f, 0.08f}, dark, -1)
                    .Add(P::Box, {0, 0.5f + 0.48f * float(i), 0.48f * float(j)}, {1.02f, 0.08f, 0.08f}, dark, -1)
                    .Add(P::Box, {0.48f * float(j), 0.5f + 0.48f * float(i), 0}, {0.08f, 0.08f, 1.02f}, dark, -1);
            }
        out.push_back(b.Build());
    }
    {
        const Color red{0.65f, 0.12f, 0.08f};
        ModelBuilder b("barrel");
        // Stands on y = 0 and is 1.2 m tall. The hoops are 0.83 across against 0.8, so they stand
        // out by 1.5 cm.
        b.Add(P::Cylinder, {0, 0.6f, 0}, {0.8f, 0.6f, 0.8f}, red)
            .Add(P::Cylinder, {0, 0.3f, 0}, {0.83f, 0.03f, 0.83f}, kDarkGrey, -1)
            .Add(P::Cylinder, {0, 0.9f, 0}, {0.83f, 0.03f, 0.83f}, kDarkGrey, -1);
        out.push_back(b.Build());
    }
    {
        const Color concrete{0.62f, 0.6f, 0.56f};
        ModelBuilder b("wall");
        // The wall proper spans y = 0.2 to 2.0, resting on the footing; the cap starts at 1.99 so
        // that no seam opens between them.
        b.Add(P::Box, {0, 1.1f, 0}, {4, 1.8f, 0.4f}, concrete)
            .Add(P::Box, {0, 0.1f, 0}, {4.1f, 0.2f, 0.5f}, kDarkGrey, -1)     // footing
            .Add(P::Box, {0, 2.05f, 0}, {4.1f, 0.12f, 0.5f}, kDarkGrey, -1);  // cap
        out.push_back(b.Build());
    }
    {
        const Color paint{0.2f, 0.3f, 0.55f};
        ModelBuilder b("car");
        // The cabin starts at y = 0.925, just inside the body that ends at 0.95. The side windows
        // begin on the cabin's faces at x = 0.8 and stand 2 cm out.
        b.Add(P::Box, {0, 0.65f, 0}, {1.8f, 0.6f, 4.2f}, paint)
            .Add(P::Box, {0, 1.2f, -0.2f}, {1.6f, 0.55f, 2.2f}, paint)
            .Add(P::Box, {0, 1.2f, 0.92f}, {1.5f, 0.45f, 0.04f}, kGlass, -1, {-25, 0, 0})
            .Add(P::Box, {0.81f, 1.2f, -0.2f}, {0.02f, 0.4f, 1.9f}, kGlass, -1)
            .Add(P::Box, {-0.81f, 1.2f, -0.2f}, {0.02f, 0.4f, 1.9f}, kGlass, -1);
        // Wheels have radius 0.35 and are centred at that height, so they touch y = 0. Their outer
        // faces at x = 0.97 stand 7 cm out of the body.
        for (int i = -1; i <= 1; i += 2)
            for (int j = -1; j <= 1; j += 2)
                b.Add(P::Cylinder, {0.85f * float(i), 0.35f, 1.35f * float(j)}, {0.7f, 0.12f, 0.7f}, kBlack, -1,
                      {0, 0, 90});
        out.push_back(b.Build());
    }
    {
        const Color body{0.3f, 0.34f, 0.26f};
        ModelBuilder b("helicopter");
        // Skids rest on y = 0. The struts lean by opposite angles on the two sides, which moves
        // each lower end from x = 0.7 out to about 0.79, where it meets the skid at 0.8.
        b.Add(P::Capsule, {0, 1.6f, 0}, {2.0f, 1.2f, 2.0f}, body, 0, {90, 0, 0})            // cabin, 4.4 m long
            .Add(P::Cylinder, {0, 1.9f, -4.0f}, {0.35f, 2.2f, 0.35f}, body, 0, {90, 0, 0})  // tail boom
            .Add(P::Box, {0, 2.5f, -5.9f}, {0.1f, 1.2f, 0.6f}, body)                        // fin
            .Add(P::Box, {0.12f, 2.6f, -5.9f}, {0.04f, 1.6f, 0.15f}, kBlack, -1)            // tail rotor
            .Add(P::Box, {0, 2.9f, 0}, {0.25f, 0.05f, 10.0f}, kBlack, -1)                   // main rotor
            .Add(P::Box, {0, 2.9f, 0}, {10.0f, 0.05f, 0.25f}, kBlack, -1)
            .Add(P::Cylinder, {0, 2.75f, 0}, {0.3f, 0.15f, 0.3f}, kDarkGrey, -1)
            .Add(P::Box, {0, 1.8f, 1.9f}, {1.2f, 0.6f, 0.05f}, kGlass, -1, {-30, 0, 0})
            .Add(P::Box, {-0.8f, 0.04f, 0}, {0.08f, 0.08f, 3.2f}, kBlack, -1)  // skids
            .Add(P::Box, {0.8f, 0.04f, 0}, {0.08f, 0.08f, 3.2f}, kBlack, -1)
            .Add(P::Box, {-0.7f, 0.3f, 0.8f}, {0.06f, 0.55f, 0.06f}, kBlack, -1, {0, 0, -20})  // struts
            .Add(P::Box, {0.7f, 0.3f, 0.8f}, {0.06f, 0.55f, 0.06f}, kBlack, -1, {0, 0, 20})
            .Add(P::Box, {-0.7f, 0.3f, -0.8f}, {0.06f, 0.55f, 0.06f}, kBlack, -1, {0, 0, -20})
            .Add(P::Box, {0.7f, 0.3f, -0.8f}, {0.06f, 0.55f, 0.06f}, kBlack, -1, {0, 0, 20});
        out.push_back(b.Build());
    }
    return out;
}

const std::vector<Model>& Models() {
    // Built by the first caller. Code that runs inside BuildModels must not look up models, since
    // that would enter this initialisation again before it has finished.
    static const std::vector<Model> models = BuildModels();
    return models;
}

}  // namespace

const MeshData& PrimitiveMesh(Primitive p) {
    static const std::array<MeshData, size_t(Primitive::Count)> meshes = [] {
        std::array<MeshData, size_t(Primitive::Count)> a;
        for (int i = 0; i < int(Primitive::Count); ++i) a[i] = Make(Primitive(i));
        return a;
    }();
    // Clamping makes an out-of-range value, Count included, give the last primitive instead of
    // reading past the array.
    return meshes[std::min(size_t(p), meshes.size() - 1)];
}

const Model* FindModel(std::string_view name) {
    // A plain search with an exact, case-sensitive match. MeshView keeps the result, so it does
    // not run for each request.
    for (const Model& m : Models())
        if (m.name == name) return &m;
    return nullptr;
}

const std::vector<std::string>& ModelNames() {
    // Copied once, in catalogue order, so callers can keep the reference.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Model& m : Models()) n.push_back(m.name);
        return n;
    }();
    return names;
}

}  // namespace engine
