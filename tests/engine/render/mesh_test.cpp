// The mesh catalogue (shapes, winding, sizes, composite models) and the renderer list that
// the GL renderer walks.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/MeshView.h"
#include "engine/render/RenderTypes.h"

using namespace engine;

namespace {

// One row of the level models: the range its height must fall in, and whether it is a prop, which
// decides if some of its parts must stay at every distance.
struct LevelModelCase {
    const char* name;
    float minHeight, maxHeight;
    bool prop;
};
// These rows count towards the size of the whole catalogue checked further down, so a model added
// to the catalogue needs a row here or in one of that test's tables.
const LevelModelCase kLevelModels[] = {
    {"house_flat", 6.3f, 7.5f, false},     {"house_flat_damaged", 6.3f, 7.5f, false},
    {"warehouse", 6.3f, 7.5f, false},      {"bunker", 6.3f, 7.5f, false},
    {"house_pitched", 7.5f, 9.5f, false},  {"house_pitched_damaged", 7.5f, 9.5f, false},
    {"block_flat", 6, 7.2f, false},        {"block_flat_damaged", 6, 7.2f, false},
    {"tower_block", 10, 11.2f, false},     {"tower_block_damaged", 10, 11.2f, false},
    {"wall_block", 2.1f, 2.3f, false},     {"sandbag_wall", 2.1f, 2.3f, false},
    {"sandbag_block", 0.95f, 1.1f, false}, {"barrier_wall", 2.9f, 3.1f, false},
    {"boulder", 2.3f, 2.5f, false},        {"rock_cover", 0.95f, 1.1f, false},
    {"sandbags", 0.4f, 0.6f, true},        {"bush", 0.9f, 1.6f, true},
    {"rock_small", 0.4f, 0.8f, true},      {"crate_stack", 1.9f, 2.2f, true},
    {"car_wreck", 1.1f, 1.6f, true},       {"fence", 1.1f, 1.3f, true},
    {"wire_fence", 0.85f, 1.0f, true},     {"pole", 7, 8, true},
    {"lamp_post", 4.8f, 5.2f, true},       {"tank_trap", 1.1f, 1.5f, true},
    {"tyres", 0.7f, 0.9f, true},           {"oil_drums", 0.85f, 1.0f, true},
    {"hay_bale", 1.3f, 1.5f, true},        {"bollard", 0.6f, 0.7f, true},
    {"container", 2.6f, 2.8f, false},      {"palm", 5.5f, 7.5f, true},
    {"rubble", 0.2f, 0.8f, true},
};

// Walks each primitive triangle by triangle. The cross product of two edges gives the side the
// winding faces, which must agree with the vertex normals and, for solid shapes, point away from
// the origin.
TEST(Meshes, PrimitivesAreClosedOutwardWoundAndSizedAsUsual) {
    struct Case {
        Primitive p;
        Vector3 size;
    };
    // Sizes are full extents, not half: the capsule and cylinder are 2 high and 1 wide, and the
    // plane is 10 x 10 with no thickness.
    const Case cases[] = {{Primitive::Box, {1, 1, 1}},       {Primitive::Sphere, {1, 1, 1}},
                          {Primitive::Capsule, {1, 2, 1}},   {Primitive::Cylinder, {1, 2, 1}},
                          {Primitive::Plane, {10, 0, 10}},   {Primitive::Cone, {1, 1, 1}},
                          {Primitive::RoundedBox, {1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.p));
        const MeshData& m = PrimitiveMesh(c.p);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        Vector3 size = m.boundsMax - m.boundsMin;
        EXPECT_LT(glm::length(size - c.size), 1e-3f);
        // For a centred shape the two corners cancel out: -0.5 + 0.5 = 0 on each axis.
        EXPECT_LT(glm::length(m.boundsMax + m.boundsMin), 1e-3f) << "centred on the origin";
        for (const Vertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1, 1e-4f);
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            ASSERT_LT(std::max({m.indices[t], m.indices[t + 1], m.indices[t + 2]}), m.vertices.size());
            const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                         &d = m.vertices[m.indices[t + 2]];
            Vector3 n = glm::cross(b.position - a.position, d.position - a.position);
            // Where triangles meet at a pole one can have almost no area; its cross product is
            // then too short to give a usable direction.
            if (glm::length(n) < 1e-7f) continue;  // pole slivers
            // Slivers are gone by now, so the result must be strictly positive.
            EXPECT_GT(glm::dot(n, a.normal + b.normal + d.normal), 0) << "triangle " << t / 3;
            // Outward: the face normal points away from the centre (all shapes are convex).
            if (c.p != Primitive::Plane) {
                // Three times the triangle's middle, seen from the origin, stands for the outward
                // direction; scaling does not change the sign. The plane is left out because it
                // has no inside.
                EXPECT_GT(glm::dot(n, a.position + b.position + d.position), -1e-5f);
            }
        }
    }
}

TEST(Meshes, EveryModelTheGameNamesExistsAndStandsOnTheGround) {
    const char* primitives[] = {"box", "sphere", "capsule", "cylinder", "plane", "cone", "rounded_box"};
    for (const char* name : primitives) {
        const Model* m = FindModel(name);
        ASSERT_NE(m, nullptr) << name;
        // A primitive's name gives a model with the bare shape as its single part.
        EXPECT_EQ(m->parts.size(), 1u);
    }
    struct Case {
        const char* name;
        float minHeight, maxHeight;
    };
    const Case composites[] = {{"soldier", 1.6f, 2.0f}, {"sniper", 1.6f, 2.0f}, {"tank", 2.0f, 3.5f},
                               {"building", 5, 8},      {"tree", 3, 8},         {"rock", 0.5f, 2},
                               {"crate", 0.9f, 1.1f},   {"barrel", 1.0f, 1.4f}, {"wall", 1.5f, 3},
                               {"car", 1.2f, 2},        {"helicopter", 2.5f, 4}};
    for (const Case& c : composites) {
        SCOPED_TRACE(c.name);
        const Model* m = FindModel(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_GE(m->parts.size(), 3u);
        float height = m->boundsMax.y - m->boundsMin.y;
        EXPECT_GE(height, c.minHeight);
        EXPECT_LE(height, c.maxHeight);
        EXPECT_NEAR(m->boundsMin.y, 0, 0.05f) << "the pivot is at ground level";
        // The sphere around the centre has to reach the far corner of the bounds, or the model
        // would stick out of its own radius.
        EXPECT_GE(m->radius, glm::length(m->boundsMax - m->center) - 1e-4f);
        // Parts take the material or keep their own colours; a model uses both.
        bool own = false, material = false;
        // The conditional picks which of the two flags is set. A negative slot marks a part with
        // its own colours; zero or more takes the renderer's material for that slot.
        for (auto& p : m->parts) (p.slot < 0 ? own : material) = true;
        EXPECT_TRUE(own && material);
    }
    // Parts placed by their own object (a figure's bones, a tank's wheels): about their pivot, not
    // on the ground, and no bigger than the part they stand for.
    const Case parts[] = {
        {"figure_pelvis", 0.15f, 0.3f},   {"figure_torso", 0.5f, 0.7f},         {"figure_head", 0.25f, 0.4f},
        {"figure_upper_arm", 0.3f, 0.4f}, {"figure_forearm", 0.25f, 0.35f},     {"figure_hand", 0.08f, 0.15f},
        {"figure_thigh", 0.4f, 0.55f},    {"figure_shin", 0.35f, 0.45f},        {"figure_foot", 0.1f, 0.16f},
        {"figure_rifle", 0.15f, 0.3f},    {"figure_rifle_scoped", 0.2f, 0.35f}, {"road_wheel", 0.15f, 0.3f},
        {"sprocket", 0.2f, 0.3f},         {"muzzle_brake", 0.3f, 0.5f},         {"cupola", 0.2f, 0.35f},
        {"turret_stowage", 1.5f, 2.0f}};
    for (const Case& c : parts) {
        SCOPED_TRACE(c.name);
        const Model* m = FindModel(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_GE(m->parts.size(), 2u);
        float height = m->boundsMax.y - m->boundsMin.y;
        EXPECT_GE(height, c.minHeight);
        EXPECT_LE(height, c.maxHeight);
        // Catches a part built at the wrong scale or far from its pivot, which the height alone
        // would not show.
        EXPECT_LT(m->radius, 1.5f);
    }
    EXPECT_EQ(FindModel("spaceship"), nullptr);
    // The four tables together must cover the catalogue exactly: a model that is in the catalogue
    // but in no table makes the counts differ.
    EXPECT_EQ(ModelNames().size(),
              std::size(primitives) + std::size(composites) + std::size(parts) + std::size(kLevelModels));
}

// The looks that dress the levels: a building or wall keeps its body at every distance (only its
// frames, sills and rubble go); a prop goes whole once it is a few pixels.
TEST(Meshes, LevelModelsStandOnTheGroundAndShedTheirDetailsFirst) {
    for (const LevelModelCase& c : kLevelModels) {
        SCOPED_TRACE(c.name);
        const Model* m = FindModel(c.name);
        ASSERT_NE(m, nullptr);
        const float height = m->boundsMax.y - m->boundsMin.y;
        EXPECT_GE(height, c.minHeight);
        EXPECT_LE(height, c.maxHeight);
        // On the ground at its pivot: rocks and rubble may sink into it a little, nothing floats.
        EXPECT_LE(m->boundsMin.y, 0.05f);
        // Together with the line above, the lowest point may lie from 0.3 below the pivot to 0.05
        // above it.
        EXPECT_GE(m->boundsMin.y, -0.3f);
        int kept = 0;
        // Counts the parts without a pixel threshold, which no distance removes. A model whose
        // parts have minPixels 0, 6 and 6 keeps one.
        for (const ModelPart& p : m->parts) kept += p.minPixels > 0 ? 0 : 1;
        if (c.prop) {
            // One part without a threshold would be left standing alone after the rest of the prop
            // had gone.
            EXPECT_EQ(kept, 0);
        } else {
            EXPECT_GT(kept, 0);
        }
    }
}

// A wrong model name is met in two places. SetField, the path for loaded data, throws and names
// the source it was given; a name assigned in code gets past that check, so model() returns null
// and logs the error itself.
TEST(MeshView, UnknownModelsFailTheLoadOrAreReportedOnce) {
    Runtime rt;
    rt.NewEmptyScene();
    RegisterRenderTypes();
    auto* r = SceneObject::Create("Crate")->Add<MeshView>();
    SetField(*r, "mesh", "crate", "level.json");
    EXPECT_EQ(r->model(), FindModel("crate"));
    try {
        SetField(*r, "mesh", "crat", "level.json");
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("level.json"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("unknown model \"crat\""), std::string::npos);
    }
    // The refused name was not stored: the field still holds the last good one.
    EXPECT_EQ(r->mesh.name, "crate");

    Log::Capture cap;
    r->mesh = "crat";  // set in code, past the loader's check
    EXPECT_EQ(r->model(), nullptr);
    // Asked again on purpose: a renderer with a bad name may be asked for its model over and over,
    // and the log must still hold one error.
    EXPECT_EQ(r->model(), nullptr);
    ASSERT_EQ(cap.errors.size(), 1u);
    EXPECT_NE(cap.errors[0].find("/Crate#MeshView"), std::string::npos) << cap.errors[0];
    r->mesh = "barrel";
    // A failed lookup is not final; a new name is looked up afresh.
    EXPECT_EQ(r->model(), FindModel("barrel"));
}

TEST(MeshView, TheActiveListFollowsEnablingAndDestruction) {
    Runtime rt;
    rt.NewEmptyScene();
    // Counts the entries instead of just searching, so a renderer listed twice shows up as 2.
    auto listed = [](MeshView* r) {
        auto l = MeshView::activeRenderers();
        return std::count(l.begin(), l.end(), r);
    };
    std::vector<MeshView*> rs;
    for (int i = 0; i < 5; ++i) rs.push_back(SceneObject::Create("R" + std::to_string(i))->Add<MeshView>());
    SceneObject* parent = SceneObject::Create("Parent");
    auto* child = SceneObject::Create("Child", parent->transform())->Add<MeshView>();
    EXPECT_EQ(MeshView::activeRenderers().size(), 6u);

    // Three ways to leave the list: the component disabled, a parent deactivated and the object
    // destroyed. Six renderers less these three leave the 3 expected below.
    rs[1]->SetEnabled(false);
    parent->Activate(false);
    Object::Destroy(rs[3]->sceneObject());
    // The frame carries out the destruction; from here on rs[3] must not be used, and the checks
    // below leave it out.
    rt.Frame();
    EXPECT_EQ(MeshView::activeRenderers().size(), 3u);
    EXPECT_EQ(listed(rs[0]) + listed(rs[2]) + listed(rs[4]), 3);
    EXPECT_EQ(listed(child), 0);

    parent->Activate(true);
    rs[1]->SetEnabled(true);
    // Enabling what is already enabled must not add a second entry.
    rs[1]->SetEnabled(true);
    // The three that stayed plus the child and rs[1]; the destroyed one does not come back.
    EXPECT_EQ(MeshView::activeRenderers().size(), 5u);
    EXPECT_EQ(listed(child), 1);
    EXPECT_EQ(listed(rs[1]), 1);
}

// Spawning from an object has to carry over the renderer's fields: the model name, the list of
// materials and the shadow flag.
TEST(MeshView, ACopyKeepsModelAndMaterials) {
    Runtime rt;
    rt.NewEmptyScene();
    RegisterRenderTypes();
    auto* r = SceneObject::Create("Tank")->Add<MeshView>();
    r->mesh = "tank";
    r->materials = {Material::Find("camo"), Material::Find("tracks")};
    r->castShadows = false;
    SceneObject* copy = SceneObject::Spawn(r->sceneObject());
    auto* c = copy->Get<MeshView>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->model(), FindModel("tank"));
    // The copy refers to the same material objects, in the same slots, not to duplicates of them.
    EXPECT_EQ(c->sharedMaterialAt(0), Material::Find("camo"));
    EXPECT_EQ(c->sharedMaterialAt(1), Material::Find("tracks"));
    // A slot past the end of the list gives null instead of reading out of range.
    EXPECT_EQ(c->sharedMaterialAt(2), nullptr);
    EXPECT_FALSE(c->castShadows);
}

}  // namespace
