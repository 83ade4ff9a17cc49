// The depth a world-space canvas is tested at: the nearest of its own point and of the models of
// the object it floats over, so walls in front hide it and its own hull never does.

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshView.h"
#include "engine/render/WorldCanvasDepth.h"

using namespace engine;

namespace {

class WorldCanvasDepthTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.NewEmptyScene();
        SceneObject* go = SceneObject::Create("Cam");
        cam = go->Add<Camera>();  // at the origin, looking down +z
    }
    /// Window depth of a point `distance` metres ahead, less the small pull nearer.
    float Ahead(float distance) const {
        Vector4 clip = cam->projectionMatrix() * Vector4(0, 0, -(distance - 0.05f), 1);
        return clip.z / clip.w * 0.5f + 0.5f;
    }
    static SceneObject* Object(const char* name, Vector3 at, Transform* parent = nullptr, const char* mesh = nullptr) {
        SceneObject* go = SceneObject::Create(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->SetPosition(at);
        if (mesh) go->Add<MeshView>()->mesh = mesh;
        return go;
    }
    Runtime rt;
    Camera* cam = nullptr;
};

TEST_F(WorldCanvasDepthTest, NearestOfTheCanvasAndItsObjectsModelsLeavingOutItsOwn) {
    // A lone canvas: its own point.
    SceneObject* lone = Object("Lone", {0, 3, 10});
    EXPECT_NEAR(WorldCanvasDepth(*cam, *lone->transform()), Ahead(10), 1e-6f);

    // Over a 2 m box at 10 m: the box's near face, 9 m ahead; a model on the canvas itself
    // (nearer still) does not count.
    SceneObject* tank = Object("Tank", {0, 0, 10}, nullptr, "box");
    tank->transform()->SetLocalScale({2, 2, 2});
    SceneObject* bar = Object("Bar", {0, 3, 10}, tank->transform());
    Object("Icon", {0, 3, 5}, bar->transform(), "box");
    EXPECT_NEAR(WorldCanvasDepth(*cam, *bar->transform()), Ahead(9), 1e-6f);

    // Turned away: the canvas is behind the camera.
    cam->transform()->SetEulerAngles({0, 180, 0});
    EXPECT_LT(WorldCanvasDepth(*cam, *bar->transform()), 0);
}

TEST_F(WorldCanvasDepthTest, ProjectionFollowsTheCameraAfterItMovesOrZooms) {
    const Vector3 p{1, 2, 10};
    EXPECT_NEAR(cam->WorldToScreenPoint(p).z, 10, 1e-4f);
    cam->transform()->SetPosition({0, 0, 5});
    const Vector3 moved = cam->WorldToScreenPoint(p);
    EXPECT_NEAR(moved.z, 5, 1e-4f) << "a moved camera";
    cam->fieldOfView = 30;
    const Vector3 zoomed = cam->WorldToScreenPoint(p);
    EXPECT_GT(std::abs(zoomed.x - Viewport::width / 2.f), std::abs(moved.x - Viewport::width / 2.f) * 1.5f)
        << "a zoomed camera";
}

}  // namespace
