#pragma once
// Small helpers the level components share: the player, the every-fifth-frame range check, the
// enemy tagging of a soldier's hierarchy and a once-only report of a missing scene reference.

#include <set>
#include <string>

#include "engine/core/Behaviour.h"

namespace triad {

/// Game_Controller.Static.player, or nullptr.
engine::SceneObject* LevelPlayer();
/// Game_Controller.Static.mainCamera, or nullptr.
engine::SceneObject* LevelMainCamera();

/// The frame counter of a range check: raises `count` and says whether this is a fifth frame.
inline bool FifthFrame(int& count) { return ++count % 5 == 0; }

/// Gives the tag "Enemy" to every active object of `root`'s hierarchy tagged "Untagged".
void TagEnemies(engine::SceneObject* root);

/// The radius of the sphere collider on `go` (0, reported by the caller, when there is none).
float SphereRadius(engine::SceneObject* go);

/// The mini-map marker component on `go` or its nearest ancestor that has one, or nullptr.
engine::Component* FindMapMarkerUp(engine::SceneObject* go);
/// The same on `go` or its descendants.
engine::Component* FindMapMarkerDown(engine::SceneObject* go);

/// Runs one step of a component's operation; a missing scene reference inside it is logged once
/// per step name (with the component's path) and only that step is skipped.
class StepGuard {
public:
    template <typename F>
    void operator()(const engine::Component* owner, const char* what, F&& fn) {
        try {
            fn();
        } catch (const engine::MissingReference& e) {
            if (reported_.insert(what).second) Report(owner, what, e.what());
        }
    }

private:
    static void Report(const engine::Component* owner, const char* what, const char* why);
    std::set<std::string> reported_;
};

}  // namespace triad
