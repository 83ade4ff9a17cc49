/*
 * Finds the depth at which a canvas floating over an object is drawn. It starts from the canvas's
 * own distance, lowers that to the nearest bounding-box corner of the models under the canvas's
 * parent, and projects the result to window depth.
 */
#include "engine/render/WorldCanvasDepth.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/MeshView.h"
#include "engine/render/Meshes.h"

namespace engine {

namespace {
constexpr float kPullNearer = 0.05f;  // metres: a model's face at the bound itself stays behind

// Counts `root` itself as below itself, so a model on the canvas's own object is left out too.
bool Below(const Transform* t, const Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}
}  // namespace

float WorldCanvasDepth(const Camera& view, const Transform& canvas) {
    const Matrix4 toEye = view.worldToCameraMatrix();
    // Distance in front of the camera (it looks down -z in eye space).
    auto ahead = [&](const Vector3& p) { return -(toEye * Vector4(p, 1)).z; };
    float nearest = ahead(canvas.position());
    if (nearest <= view.nearClipPlane) return -1;
    if (const Transform* owner = canvas.parent()) {
        for (MeshView* r : owner->sceneObject()->AllInChildren<MeshView>()) {
            if (!r->activeAndEnabled() || Below(r->transform(), &canvas)) continue;
            const Model* model = r->model();
            if (!model) continue;
            const Matrix4& m = r->transform()->localToWorldMatrix();
            for (int i = 0; i < 8; ++i) {
                // The three bits of i choose min or max per axis: i = 5 takes max x, min y and max
                // z.
                const Vector3 corner{i & 1 ? model->boundsMax.x : model->boundsMin.x,
                                     i & 2 ? model->boundsMax.y : model->boundsMin.y,
                                     i & 4 ? model->boundsMax.z : model->boundsMin.z};
                nearest = std::min(nearest, ahead(Vector3(m * Vector4(corner, 1))));
            }
        }
    }
    // Keeps the clamp's bounds in order, with far beyond near. A corner behind the camera gives a
    // negative distance and ends at the near plane.
    const float n = std::max(view.nearClipPlane, 1e-4f);
    const float f = std::max(view.farClipPlane, n * 1.001f);
    const float d = std::clamp(nearest - kPullNearer, n, f);
    // A point on the view axis will do, as only its depth is used. Dividing by w gives -1..1,
    // which is then mapped to 0..1.
    const Vector4 clip = view.projectionMatrix() * Vector4(0, 0, -d, 1);
    return std::clamp(clip.z / clip.w * 0.5f + 0.5f, 0.f, 1.f);
}

}  // namespace engine
