#include "packages/tankkit/TrackScroller.h"

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace tankkit {

void TrackScroller::Describe(engine::Describer<TrackScroller>& d) {
    d.Field("Speed", &TrackScroller::Speed).Field("ScrollRate", &TrackScroller::ScrollRate);
}

void TrackScroller::Update() {
    if (Speed.x == 0 && Speed.y == 0) return;
    const float dt = engine::Time::deltaTime();
    // The belt runs along the texture's v (the links lie across it): Speed.x drives v, Speed.y u.
    offset_.y = engine::math::Repeat(offset_.y + Speed.x * ScrollRate * dt, 1);
    offset_.x = engine::math::Repeat(offset_.x + Speed.y * ScrollRate * dt, 1);
    // Its own copy of the material, so each belt rolls on its own.
    if (auto* r = GetComponent<engine::MeshRenderer>())
        if (engine::Material* m = r->GetMaterial()) m->SetTextureOffset("_MainTex", offset_);
}

}  // namespace tankkit
