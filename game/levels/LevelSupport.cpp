/*
 * Finds the player and main camera, tags and searches object hierarchies, and reads a detection
 * radius for the level components. The two getters ask the current Game_Controller at each call,
 * so no object is cached here. Unlike the searches, which answer null, SphereRadius throws
 * MissingReference, which a StepGuard step catches and reports.
 */
#include "game/levels/LevelSupport.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/levels/Game_Controller.h"
#include "packages/minimap/MiniMap.h"

namespace triad {

engine::GameObject* LevelPlayer() {
    Game_Controller* gc = Game_Controller::Static.get();
    return gc ? gc->player.get() : nullptr;
}

engine::GameObject* LevelMainCamera() {
    Game_Controller* gc = Game_Controller::Static.get();
    return gc ? gc->mainCamera.get() : nullptr;
}

void TagEnemies(engine::GameObject* root) {
    // An inactive object ends the descent, so its whole subtree keeps its tags.
    if (!root || !root->activeSelf()) return;
    // Another tag, such as "head", is kept, but the descent still goes on to the children.
    if (root->CompareTag("Untagged")) root->SetTag("Enemy");
    for (engine::Transform* child : root->transform()->children()) TagEnemies(child->gameObject());
}

float SphereRadius(engine::GameObject* go) {
    if (!go) throw engine::MissingReference("the object with the range sphere is not set");
    auto* sphere = go->GetComponent<engine::SphereCollider>();
    if (!sphere) throw engine::MissingReference(go->Path() + " has no SphereCollider (its range)");
    return sphere->radius;
}

namespace {
engine::Component* MarkerOn(engine::GameObject* go) { return go->GetComponent<minimap::MiniMapMarker>(); }
}  // namespace

engine::Component* FindMapMarkerUp(engine::GameObject* go) {
    for (engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (engine::Component* c = MarkerOn(t->gameObject())) return c;
    return nullptr;
}

engine::Component* FindMapMarkerDown(engine::GameObject* go) {
    if (!go) return nullptr;
    // The object itself comes first, then its children depth first: a marker deep under the first
    // child beats one directly on the second.
    if (engine::Component* c = MarkerOn(go)) return c;
    for (engine::Transform* child : go->transform()->children())
        if (engine::Component* c = FindMapMarkerDown(child->gameObject())) return c;
    return nullptr;
}

void StepGuard::Report(const engine::Component* owner, const char* what, const char* why) {
    engine::Log::Error("{}: {} skipped: {}", owner ? owner->Path() : std::string("?"), what, why);
}

}  // namespace triad
