#pragma once
// Cameras: a view into the scene drawn into a rectangle of the screen. The data and the maths
// work headless (the game switches cameras, sets their field of view and projects points);
// only the GL renderer draws through them.

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::array<std::string_view, 4> values{"Skybox", "SolidColor", "Depth", "Nothing"};
};

/// Screen points are in pixels from the bottom-left corner of the screen (x right, y up);
/// viewport points are 0..1 over the camera's own rectangle. The z of a
/// screen or viewport point is the distance in metres in front of the camera.
class Camera : public Behaviour {
    TRIAD_COMPONENT(Camera, Behaviour)

public:
    static constexpr bool ListedWhileEnabled = true;
    static void Describe(Describer<Camera>& d);
    Camera();
    ~Camera() override;

    float fieldOfView = 60;      ///< vertical, degrees, 1..179
    float nearClipPlane = 0.3f;  ///< metres
    float farClipPlane = 1000;   ///< metres
    float depth = 0;             ///< cameras draw in rising depth order; later ones on top
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};  ///< for SolidColor
    Vector4 rect{0, 0, 1, 1};  ///< viewport (x, y, width, height), 0..1 of the screen, from bottom-left
    int cullingMask = -1;      ///< layers drawn (bit per layer); all by default

    /// The first enabled camera on an active object tagged "MainCamera", or nullptr.
    static Camera* main();
    /// Every enabled camera on an active object, in drawing order (depth, then enabling order).
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

    /// The camera's rectangle in screen pixels (x, y from bottom-left, width, height).
    Vector4 pixelRect() const;
    int pixelWidth() const { return int(pixelRect().z); }
    int pixelHeight() const { return int(pixelRect().w); }
    float aspect() const;

    /// World to camera space (right-handed, looking down -Z, the GL convention).
    Matrix4 worldToCameraMatrix() const;
    /// Camera space to clip space for the current pixel rectangle.
    Matrix4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    /// A ray from the near plane through the screen point (z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    void OnEnabled() override;
    bool WantsUpdates() const override { return false; }

private:
    /// projectionMatrix() * worldToCameraMatrix(), kept while the camera, its transform and the
    /// screen stay as they were (points are projected many times a frame).
    const Matrix4& viewProjection() const;

    uint64_t enableOrder_ = 0;  ///< when it was last enabled in this run (ties of depth)
    struct ViewProjection {
        uint64_t version = ~0ull;  ///< transform version
        float fieldOfView = 0, nearClipPlane = 0, farClipPlane = 0;
        Vector4 rect{0};
        int screenWidth = 0, screenHeight = 0;
        Matrix4 matrix{1};
    };
    mutable ViewProjection viewProjection_;
};

}  // namespace engine
