// The coarse meshes for far-off round (and rounded) parts: the same shape and size as the full ones, outward
// winding, and markedly fewer triangles.

#include <gtest/gtest.h>

#include "engine/render/LowDetailMeshes.h"

using namespace engine;

namespace {

// Compares each coarse mesh with the full mesh of the same primitive, so a far-off part can swap
// one for the other without changing size. Bounds must agree on all three axes, and each triangle
// is checked against its own vertex normals.
TEST(LowDetailMeshTest, RoundShapesKeepTheirBoundsAndWindingWithFewerTriangles) {
    for (Primitive p :
         {Primitive::Sphere, Primitive::Capsule, Primitive::Cylinder, Primitive::Cone, Primitive::RoundedBox}) {
        SCOPED_TRACE(int(p));
        const MeshData& full = PrimitiveMesh(p);
        const MeshData* low = LowDetailMesh(p);
        ASSERT_NE(low, nullptr);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(low->boundsMin[a], full.boundsMin[a], 1e-5f);
            EXPECT_NEAR(low->boundsMax[a], full.boundsMax[a], 1e-5f);
        }
        // At most half the indices: a full mesh with 300 may have a coarse one with 150 at most.
        EXPECT_LE(low->indices.size() * 2, full.indices.size());
        ASSERT_EQ(low->indices.size() % 3, 0u);
        for (std::size_t t = 0; t < low->indices.size(); t += 3) {
            // Stops the test before a bad index reads past the vertices.
            ASSERT_LT(std::max({low->indices[t], low->indices[t + 1], low->indices[t + 2]}), low->vertices.size());
            const Vertex &a = low->vertices[low->indices[t]], &b = low->vertices[low->indices[t + 1]],
                         &c = low->vertices[low->indices[t + 2]];
            // Zero is allowed, so a triangle collapsed to a sliver passes; one facing against its
            // normals gives a negative product.
            EXPECT_GE(
                glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal + b.normal + c.normal),
                0.f)
                << "triangle " << t / 3 << " winds inwards";
        }
    }
    // Null means there is no coarse version of the shape.
    EXPECT_EQ(LowDetailMesh(Primitive::Box), nullptr);
    EXPECT_EQ(LowDetailMesh(Primitive::Plane), nullptr);
}

}  // namespace
