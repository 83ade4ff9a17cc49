#include "engine/render/LowDetailMeshes.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 8;  // around; a multiple of 4 keeps the extents those of the full mesh
constexpr int kStacks = 6;    // pole to pole, even so that the equator is a ring

// A ring of a surface of revolution about Y: height, radius, the (radial, vertical) normal and
// the texture row.
struct Ring {
    float y, r, nr, ny, v;
};

void Revolve(MeshData& m, const std::vector<Ring>& rings) {
    const auto base = uint32_t(m.vertices.size());
    for (const Ring& ring : rings)
        for (int j = 0; j <= kSegments; ++j) {
            const float phi = 2 * kPi * float(j) / float(kSegments), c = std::cos(phi), s = std::sin(phi);
            m.vertices.push_back({{ring.r * c, ring.y, ring.r * s},
                                  glm::normalize(Vector3{ring.nr * c, ring.ny, ring.nr * s}),
                                  {float(j) / float(kSegments), ring.v}});
        }
    const auto stride = uint32_t(kSegments + 1);
    for (uint32_t i = 0; i + 1 < rings.size(); ++i)
        for (uint32_t j = 0; j < uint32_t(kSegments); ++j) {
            const uint32_t a = base + i * stride + j, b = a + stride;
            m.indices.insert(m.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
}

void Cap(MeshData& m, float y, float r, float ny) {
    const auto center = uint32_t(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
    for (int j = 0; j <= kSegments; ++j) {
        const float phi = 2 * kPi * float(j) / float(kSegments), c = std::cos(phi), s = std::sin(phi);
        m.vertices.push_back({{r * c, y, r * s}, {0, ny, 0}, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
    }
    for (uint32_t j = 0; j < uint32_t(kSegments); ++j)
        m.indices.insert(m.indices.end(), {center, center + 1 + j, center + 2 + j});
}

// Half-spheres of radius 0.5 about yTop (upper) and yBottom (lower); a capsule repeats the
// equator so its straight middle joins the two.
std::vector<Ring> SphereRings(float yTop, float yBottom) {
    std::vector<Ring> rings;
    for (int i = 0; i <= kStacks; ++i) {
        const float theta = kPi * float(i) / float(kStacks), st = std::sin(theta), ct = std::cos(theta);
        const float v = float(i) / float(kStacks);
        rings.push_back({(theta <= kPi / 2 ? yTop : yBottom) + 0.5f * ct, 0.5f * st, st, ct, v});
        if (yTop != yBottom && i == kStacks / 2) rings.push_back({yBottom + 0.5f * ct, 0.5f * st, st, ct, v});
    }
    return rings;
}

// Winds every triangle outwards (cross(b - a, c - a) along the normals), then sets the bounds.
void Finish(MeshData& m) {
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                     &c = m.vertices[m.indices[t + 2]];
        if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal + b.normal + c.normal) < 0)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
    m.boundsMin = Vector3(1e9f);
    m.boundsMax = Vector3(-1e9f);
    for (const Vertex& v : m.vertices) {
        m.boundsMin = glm::min(m.boundsMin, v.position);
        m.boundsMax = glm::max(m.boundsMax, v.position);
    }
}

std::optional<MeshData> Make(Primitive p) {
    MeshData m;
    switch (p) {
        case Primitive::Sphere: Revolve(m, SphereRings(0, 0)); break;
        case Primitive::Capsule: Revolve(m, SphereRings(0.5f, -0.5f)); break;
        case Primitive::Cylinder:
            Revolve(m, {{1, 0.5f, 1, 0, 0}, {-1, 0.5f, 1, 0, 1}});
            Cap(m, 1, 0.5f, 1);
            Cap(m, -1, 0.5f, -1);
            break;
        case Primitive::Cone:
            Revolve(m, {{0.5f, 0, 1, 0.5f, 0}, {-0.5f, 0.5f, 1, 0.5f, 1}});
            Cap(m, -0.5f, 0.5f, -1);
            break;
        // Far off, the bevels are below a pixel: the plain box.
        case Primitive::RoundedBox: m = PrimitiveMesh(Primitive::Box); return m;
        default: return std::nullopt;
    }
    Finish(m);
    return m;
}

}  // namespace

const MeshData* LowDetailMesh(Primitive p) {
    static const auto meshes = [] {
        std::array<std::optional<MeshData>, size_t(Primitive::Count)> all;
        for (int i = 0; i < int(Primitive::Count); ++i) all[size_t(i)] = Make(Primitive(i));
        return all;
    }();
    if (size_t(p) >= meshes.size()) return nullptr;
    const std::optional<MeshData>& mesh = meshes[size_t(p)];
    return mesh ? &*mesh : nullptr;
}

}  // namespace engine
