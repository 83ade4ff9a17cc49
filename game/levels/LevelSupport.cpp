/*
 * Gives the level components shared lookups for the player, the camera, map markers and collider
 * ranges, along with enemy tagging and the log line for a skipped step. The player and camera are
 * read through Game_Controller::Static on each call, so both are nullptr until that instance
 * exists.
 */
#include "game/levels/LevelSupport.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/levels/Game_Controller.h"
#include "packages/minimap/MiniMap.h"

namespace triad {

engine::SceneObject* LevelPlayer() {
    Game_Controller* gc = Game_Controller::Static.get();
    return gc ? gc->player.get() : nullptr;
}

engine::SceneObject* LevelMainCamera() {
    Game_Controller* gc = Game_Controller::Static.get();
    return gc ? gc->mainCamera.get() : nullptr;
}

// An inactive object ends the walk for its whole branch. An object with another tag keeps it, but
// its children are still visited.
void TagEnemies(engine::SceneObject* root) {
    if (!root || !root->ownActive()) return;
    if (root->HasTag("Untagged")) root->SetTag("Enemy");
    for (engine::Transform* child : root->transform()->children()) TagEnemies(child->sceneObject());
}

// Throws MissingReference when there is no sphere, so a call inside a StepGuard step is logged and
// skipped.
float SphereRadius(engine::SceneObject* go) {
    if (!go) throw engine::MissingReference("the object with the range sphere is not set");
    auto* sphere = go->Get<engine::SphereCollider>();
    if (!sphere) throw engine::MissingReference(go->Path() + " has no SphereCollider (its range)");
    return sphere->radius;
}

namespace {
engine::Component* MarkerOn(engine::SceneObject* go) { return go->Get<minimap::MiniMapMarker>(); }
}  // namespace

engine::Component* FindMapMarkerUp(engine::SceneObject* go) {
    for (engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (engine::Component* c = MarkerOn(t->sceneObject())) return c;
    return nullptr;
}

// Searches depth first: the first child's whole branch comes before the second child.
engine::Component* FindMapMarkerDown(engine::SceneObject* go) {
    if (!go) return nullptr;
    if (engine::Component* c = MarkerOn(go)) return c;
    for (engine::Transform* child : go->transform()->children())
        if (engine::Component* c = FindMapMarkerDown(child->sceneObject())) return c;
    return nullptr;
}

void StepGuard::Report(const engine::Component* owner, const char* what, const char* why) {
    engine::Log::Error("{}: {} skipped: {}", owner ? owner->Path() : std::string("?"), what, why);
}

}  // namespace triad
