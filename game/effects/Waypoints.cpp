/*
 * Hides route markers and collects them by searching each loaded scene root by root.
 */
#include "game/effects/Waypoints.h"

#include "engine/core/Runtime.h"
#include "engine/render/MeshView.h"

namespace triad {

void Waypoint::OnFirstFrame() {
    if (auto* r = Get<engine::MeshView>()) r->SetEnabled(false);
}

void WaypointManagerWS::Describe(engine::Describer<WaypointManagerWS>& d) {
    d.Field("Waypoints", &WaypointManagerWS::Waypoints);
}

void WaypointManagerWS::OnFirstFrame() {
    // Emptied first, so entries already in the list are not kept beside the ones found below.
    Waypoints.clear();
    for (engine::Scene* scene : engine::Runtime::Get().LoadedScenes())
        for (engine::SceneObject* root : scene->roots())
            for (Waypoint* w : root->AllInChildren<Waypoint>()) Waypoints.emplace_back(w);
}

}  // namespace triad
