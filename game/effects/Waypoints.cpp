/*
 * Hides each route marker on its first frame and rebuilds the manager's list by walking the loaded
 * scenes root by root, so any entries the list held before that frame are discarded.
 */
#include "game/effects/Waypoints.h"

#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"

namespace triad {

void Waypoint::Start() {
    if (auto* r = GetComponent<engine::MeshRenderer>()) r->SetEnabled(false);
}

void WaypointManagerWS::Describe(engine::Describer<WaypointManagerWS>& d) {
    d.Field("Waypoints", &WaypointManagerWS::Waypoints);
}

void WaypointManagerWS::Start() {
    Waypoints.clear();
    for (engine::Scene* scene : engine::Runtime::Get().LoadedScenes())
        for (engine::GameObject* root : scene->GetRootGameObjects())
            for (Waypoint* w : root->GetComponentsInChildren<Waypoint>()) Waypoints.emplace_back(w);
}

}  // namespace triad
