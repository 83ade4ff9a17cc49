#include "packages/tankkit/TrackScroller.h"

#include "engine/core/Clock.h"
#include "engine/render/MeshView.h"

namespace tankkit {

void TrackScroller::Describe(engine::Describer<TrackScroller>& d) {
    d.Field("Speed", &TrackScroller::Speed).Field("ScrollRate", &TrackScroller::ScrollRate);
}

void TrackScroller::OnFrame() {
    if (Speed.x == 0 && Speed.y == 0) return;
    const float dt = engine::Clock::frameTime();
    // The belt runs along the texture's v (the links lie across it): Speed.x drives v, Speed.y u.
    offset_.y = engine::math::Repeat(offset_.y + Speed.x * ScrollRate * dt, 1);
    offset_.x = engine::math::Repeat(offset_.x + Speed.y * ScrollRate * dt, 1);
    // Its own copy of the material, so each belt rolls on its own.
    if (auto* r = Get<engine::MeshView>())
        if (engine::Material* m = r->GetMaterial()) m->SetTextureOffset("_MainTex", offset_);
}

}  // namespace tankkit
