/*
 * Sets an object's orientation afresh each frame from a camera, a target or a tagged marker.
 * Nothing is eased or remembered between frames, apart from the camera that the bar stores.
 */
#include "game/effects/Facing.h"

#include "engine/core/Clock.h"
#include "engine/ui/Canvas.h"

namespace triad {

namespace {
void FacePoint(engine::Transform& self) {
    if (engine::SceneObject* point = engine::SceneObject::FindByTag("point")) self.LookAt(*point->transform());
}
}  // namespace

void BillboardBar::Describe(engine::Describer<BillboardBar>& d) { d.Field("m_Camera", &BillboardBar::m_Camera); }

void BillboardBar::OnFrame() {
    engine::Camera* cam = m_Camera.get();
    if (!cam || !cam->sceneObject()->active()) {
        m_Camera = engine::Camera::main();
        if (auto* canvas = Get<engine::Canvas>()) canvas->worldCamera = m_Camera.get();
        return;
    }
    engine::Transform* view = cam->transform();
    // Aims at a point straight ahead along the camera's forward direction, not at the camera
    // itself, so bars across the screen stay parallel instead of fanning out.
    transform()->LookAt(transform()->position() + view->forward(), view->up());
}

void Look_At::Describe(engine::Describer<Look_At>& d) {
    d.Field("target", &Look_At::target).Field("speed", &Look_At::speed);
}

void Look_At::OnFrame() {
    transform()->Translate(engine::math::right * (speed * engine::Clock::smoothFrameTime()));
    // Turning after the slide makes the frame end facing the target from the new position.
    transform()->LookAt(*target);
}

void ArrowLookAt::OnFrame() { FacePoint(*transform()); }

void TargetLookat::OnFrame() { FacePoint(*transform()); }

}  // namespace triad
