/*
 * Turns a camera's transform, lens settings and screen rectangle into matrices, and uses them to
 * carry points between world, viewport and screen space. Screen conversions go through pixelRect
 * to reach the viewport form, where the projection or its inverse is applied. Projecting world
 * points uses a matrix cached in the camera, while rays build and invert their own. The order of
 * enabling, counted in the Runtime's state, settles the drawing order of cameras with equal depth.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"

namespace engine {

namespace {
struct EnableCounter {
    uint64_t last = 0;
};
}  // namespace

void Camera::Describe(Describer<Camera>& d) {
    d.Field("fieldOfView", &Camera::fieldOfView, Range::Above(0).Below(180).In("degrees"))
        .Field("nearClipPlane", &Camera::nearClipPlane, Range::Above(0).In("m"))
        .Field("farClipPlane", &Camera::farClipPlane, Range::Above(0).In("m"))
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("rect", &Camera::rect)
        .Field("cullingMask", &Camera::cullingMask);
}

Camera::Camera() = default;
Camera::~Camera() = default;

// The counter is raised before it is read, so the first camera enabled gets 1. Enabling a camera
// again gives it a new, higher number and moves it behind the others of its depth.
void Camera::OnEnabled() { enableOrder_ = ++Runtime::Get().State<EnableCounter>().last; }

Camera* Camera::main() {
    if (!Runtime::Exists()) return nullptr;
    for (SceneObject* go : Runtime::Get().Tagged("MainCamera")) {
        if (!go->active()) continue;
        for (Camera* c : go->GetAll<Camera>())
            if (c->activeAndEnabled()) return c;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Runtime::Enabled<Camera>()) out.push_back(c);
    // Sorted by two keys: cameras with depths 0, -1, 0 enabled in that order come out as second,
    // first, third. Without the tie-break, std::sort could return equal depths in either order.
    std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->enableOrder_ < b->enableOrder_;
    });
    return out;
}

int Camera::allCamerasCount() { return int(allCameras().size()); }

Vector4 Camera::pixelRect() const {
    float w = float(Viewport::width), h = float(Viewport::height);
    // The rectangle is clipped to the screen: a camera never draws outside it.
    float x0 = math::Clamp01(rect.x), y0 = math::Clamp01(rect.y);
    // Corners are clamped, not the size: x 0.75 with width 0.5 on a 1920 pixel screen ends at 1,
    // so the result starts at 1440 and is 480 wide. A negative size gives 0.
    float x1 = math::Clamp01(rect.x + rect.z), y1 = math::Clamp01(rect.y + rect.w);
    return {x0 * w, y0 * h, std::max(0.f, x1 - x0) * w, std::max(0.f, y1 - y0) * h};
}

float Camera::aspect() const {
    Vector4 r = pixelRect();
    // A rectangle without height has no ratio; 1 avoids the division by zero.
    return r.w > 0 ? r.z / r.w : 1.f;
}

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    Matrix4 world = glm::translate(Matrix4(1), t->position()) * glm::mat4_cast(t->rotation());
    // Our +Z forward becomes GL's -Z forward.
    return glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::inverse(world);
}

Matrix4 Camera::projectionMatrix() const {
    // The limits hold whatever was assigned to the fields. A far plane at or before the near one
    // would make the depth range zero or negative, so near 10 with far 5 is drawn as 10 to 10.01.
    float fov = math::Clamp(fieldOfView, 0.01f, 179.f);
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n * 1.001f);
    return glm::perspective(glm::radians(fov), aspect(), n, f);
}

const Matrix4& Camera::viewProjection() const {
    ViewProjection& c = viewProjection_;
    const uint64_t version = transform()->version();
    // Whatever either matrix reads is compared here, so a new input to them must be added both to
    // this test and to the stored key. The screen size matters through the aspect ratio.
    if (c.version != version || c.fieldOfView != fieldOfView || c.nearClipPlane != nearClipPlane ||
        c.farClipPlane != farClipPlane || c.rect != rect || c.screenWidth != Viewport::width ||
        c.screenHeight != Viewport::height) {
        c = {version, fieldOfView,     nearClipPlane,    farClipPlane,
             rect,    Viewport::width, Viewport::height, projectionMatrix() * worldToCameraMatrix()};
    }
    return c.matrix;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 clip = viewProjection() * Vector4(world, 1);
    // clip.w is the distance along the view axis; points behind the camera mirror, as usual.
    float w = std::abs(clip.w) < 1e-7f ? 1e-7f : clip.w;
    // Clip space runs from -1 to 1, so 0 becomes 0.5, the middle of the rectangle. Nothing is
    // clamped: points out of view give values outside 0..1, and a negative z tells that the point
    // is behind.
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, clip.w};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    Vector4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    // The inverse takes clip space back to the world. Depths -1 and 1 are GL's near and far
    // planes, and dividing by w undoes the perspective; the ray starts at the near point.
    Matrix4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    Vector2 ndc{viewport.x * 2 - 1, viewport.y * 2 - 1};
    Vector4 nearP = inv * Vector4(ndc, -1, 1), farP = inv * Vector4(ndc, 1, 1);
    Vector3 a = Vector3(nearP) / nearP.w, b = Vector3(farP) / farP.w;
    return {a, math::Normalized(b - a)};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    Vector4 r = pixelRect();
    Vector3 v{r.z > 0 ? (screen.x - r.x) / r.z : 0, r.w > 0 ? (screen.y - r.y) / r.w : 0, 0};
    return ViewportPointToRay(v);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    Ray ray = ViewportPointToRay(viewport);
    Vector3 eye = transform()->position(), fwd = transform()->forward();
    // z is the distance along the view axis, not along the ray.
    float along = glm::dot(ray.direction, fwd);
    // Measured from the eye, as the ray's own origin already lies on the near plane. With along
    // 0.8, a z of 4 needs 5 m along the ray.
    return eye + ray.direction * (along > 1e-6f ? viewport.z / along : viewport.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    Vector4 r = pixelRect();
    // The rectangle's offset and size are taken out of x and y, and z passes through in metres. An
    // empty rectangle maps to 0 rather than dividing by zero.
    return ViewportToWorldPoint({r.z > 0 ? (screen.x - r.x) / r.z : 0, r.w > 0 ? (screen.y - r.y) / r.w : 0, screen.z});
}

}  // namespace engine
