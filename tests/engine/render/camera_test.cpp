// Camera maths (projection both ways, at several screen sizes and viewports) and which camera
// counts as the main one.

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

// Each test starts in a fresh empty scene, so Camera::main() and allCameras() see just the cameras
// that test made. Viewport::width and Viewport::height are static and the fixture does not put
// them back, so a test that works with pixels sets both itself before it projects anything.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { rt.NewEmptyScene(); }
    // Hands back the component; tests reach the object behind it through sceneObject() when they
    // tag, deactivate or destroy it.
    Camera* MakeCamera(const char* name, Vector3 pos, Vector3 euler) {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        return go->Add<Camera>();
    }
    Runtime rt;
};

// Takes away the part of d that runs along the ray, leaving the perpendicular part. The direction
// must have unit length. For a ray from the origin along z and p = (3, 4, 10), the dot product is
// 10, (3, 4, 0) remains and the distance is 5. A point behind the origin measures the same as one
// ahead, so callers check the side separately.
float DistanceToRay(const Ray& r, const Vector3& p) {
    Vector3 d = p - r.origin;
    return glm::length(d - r.direction * glm::dot(d, r.direction));
}

TEST_F(CameraTest, ProjectionRoundTripsAtEveryScreenSizeAndViewport) {
    Camera* cam = MakeCamera("Cam", {3, 2, -10}, {10, 25, 0});
    cam->fieldOfView = 50;
    struct Case {
        int w, h;
        Vector4 rect;
    };
    // The rect holds x, y, width and height as fractions of the screen: the last case covers 960 x
    // 540 pixels starting at (960, 270), so a projection that forgot the offset or the smaller
    // size would miss.
    const Case cases[] = {{1280, 720, {0, 0, 1, 1}}, {800, 600, {0, 0, 1, 1}}, {1920, 1080, {0.5f, 0.25f, 0.5f, 0.5f}}};
    const Vector3 points[] = {{3, 2, 0}, {6, 1, 4}, {-2, 5, 20}, {10, -3, 30}, {4.5f, 2.5f, -8}};
    for (const Case& c : cases) {
        Viewport::width = c.w;
        Viewport::height = c.h;
        cam->rect = c.rect;
        for (const Vector3& p : points) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " point " << p.x << "," << p.y << "," << p.z);
            Vector3 s = cam->WorldToScreenPoint(p);
            // z is the distance along the view axis.
            EXPECT_NEAR(s.z, glm::dot(p - cam->transform()->position(), cam->transform()->forward()), 1e-3f);
            Ray ray = cam->ScreenPointToRay(s);
            // The tolerance grows with depth, because a tiny error in angle moves a far point
            // further; nearer than 1 m it stays at its base value.
            EXPECT_LT(DistanceToRay(ray, p), 1e-3f * std::max(1.f, s.z));
            // The distance above would also be small for a ray pointing away from the point, so
            // the point must lie ahead of the origin.
            EXPECT_GT(glm::dot(p - ray.origin, ray.direction), 0.f);
            // The way back needs the depth in s.z; x and y alone would only give a ray.
            Vector3 back = cam->ScreenToWorldPoint(s);
            EXPECT_LT(glm::length(back - p), 2e-3f * std::max(1.f, s.z));
            Vector3 v = cam->WorldToViewportPoint(p);
            EXPECT_LT(glm::length(cam->ViewportToWorldPoint(v) - p), 2e-3f * std::max(1.f, s.z));
        }
    }
}

TEST_F(CameraTest, ScreenAxesPointRightAndUpFromTheBottomLeft) {
    Viewport::width = 1000;
    Viewport::height = 500;
    Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
    Vector3 ahead = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(ahead.x, 500, 1e-3f);
    EXPECT_NEAR(ahead.y, 250, 1e-3f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, 500);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 10}).y, 250);
    // A 60 degree vertical field: the top edge at 10 m is tan(30) * 10 up.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, std::tan(glm::radians(30.f)) * 10, 10}).y, 500, 0.05f);
    // A half-screen viewport in the right half keeps its own centre.
    cam->rect = {0.5f, 0, 0.5f, 1};
    // The right half spans pixels 500 to 1000, so a point on the view axis lands at 500 + 250 =
    // 750.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 10}).x, 750, 1e-3f);
    // Pixel (750, 250) is the centre of that half, so the ray runs straight ahead. It starts on
    // the near plane, not at the camera's position.
    Ray r = cam->ScreenPointToRay({750, 250, 0});
    EXPECT_NEAR(r.direction.z, 1, 1e-5f);
    EXPECT_NEAR(r.origin.z, cam->nearClipPlane, 1e-4f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* untagged = MakeCamera("Other", {}, {});
    // An enabled camera without the tag is no fallback: the answer stays null.
    EXPECT_EQ(Camera::main(), nullptr);

    Camera* a = MakeCamera("A", {}, {});
    a->sceneObject()->SetTag("MainCamera");
    Camera* b = MakeCamera("B", {}, {});
    b->sceneObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);

    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    // Deactivating the object hides its camera just as disabling the component does.
    b->sceneObject()->Activate(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The first camera takes its place back as soon as it is enabled again.
    a->SetEnabled(true);
    EXPECT_EQ(Camera::main(), a);

    a->sceneObject()->SetTag("Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_NE(untagged, nullptr);
}

TEST_F(CameraTest, AllCamerasAreTheEnabledOnesInDepthOrder) {
    Camera* a = MakeCamera("A", {}, {});
    Camera* b = MakeCamera("B", {}, {});
    Camera* c = MakeCamera("C", {}, {});
    a->depth = 5;
    b->depth = -1;
    c->depth = 5;  // ties keep the order they were enabled in
    // Lowest depth first: -1, then the two at 5.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a, c}));
    a->SetEnabled(false);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, c}));
    Object::Destroy(b->sceneObject());
    // A frame runs after Destroy, so the check does not depend on the camera leaving the list at
    // once.
    rt.Frame();
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{c}));
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

}  // namespace
