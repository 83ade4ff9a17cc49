/*
 * Turns objects once a frame, from Update, toward a camera's view, a target or a tagged marker.
 * ArrowLookAt and TargetLookat share FacePoint, which searches for the marker on each call and so
 * follows a change of marker.
 */
#include "game/effects/Facing.h"

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace triad {

namespace {
void FacePoint(engine::Transform& self) {
    if (engine::GameObject* point = engine::GameObject::FindWithTag("point")) self.LookAt(*point->transform());
}
}  // namespace

void BillboardBar::Describe(engine::Describer<BillboardBar>& d) { d.Field("m_Camera", &BillboardBar::m_Camera); }

void BillboardBar::Update() {
    engine::Camera* cam = m_Camera.get();
    if (!cam || !cam->gameObject()->activeInHierarchy()) {
        m_Camera = engine::Camera::main();
        if (auto* canvas = GetComponent<engine::Canvas>()) canvas->worldCamera = m_Camera.get();
        return;
    }
    engine::Transform* view = cam->transform();
    // Aims at a point ahead of the bar, not at the camera: with the bar at (0,2,0) and a view
    // along +z it looks at (0,2,1).
    transform()->LookAt(transform()->position() + view->forward(), view->up());
}

void Look_At::Describe(engine::Describer<Look_At>& d) {
    d.Field("target", &Look_At::target).Field("speed", &Look_At::speed);
}

void Look_At::Update() {
    transform()->Translate(engine::math::right * (speed * engine::Time::smoothDeltaTime()));
    transform()->LookAt(*target);
}

void ArrowLookAt::Update() { FacePoint(*transform()); }

void TargetLookat::Update() { FacePoint(*transform()); }

}  // namespace triad
