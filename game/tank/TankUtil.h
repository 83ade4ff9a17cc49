#pragma once
// Small helpers the tank mode's components share: scene-wide lookups and the named inputs.

#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"

namespace triad::tank {

/// The first component of type T on an active object of the loaded scenes, or nullptr.
template <typename T>
T* FindInScene() {
    for (engine::Scene* s : engine::Runtime::Get().LoadedScenes())
        for (engine::SceneObject* root : s->roots())
            if (root->active())
                if (T* c = root->FindInChildren<T>()) return c;
    return nullptr;
}

/// Every component of type T on active objects of the loaded scenes, in scene order.
template <typename T>
std::vector<T*> FindAllInScene() {
    std::vector<T*> out;
    for (engine::Scene* s : engine::Runtime::Get().LoadedScenes())
        for (engine::SceneObject* root : s->roots())
            if (root->active())
                for (T* c : root->AllInChildren<T>()) out.push_back(c);
    return out;
}

/// Normalised linear blend of two rotations (the shorter way round), t clamped to 0..1.
engine::Quaternion Nlerp(const engine::Quaternion& a, const engine::Quaternion& b, float t);

}  // namespace triad::tank

namespace triad::tank {

/// Runs one step of an operation; a missing scene reference (or an index the data lacks) is
/// logged once with the component's path and only this step is skipped.
template <typename F>
void Step(engine::Component* owner, const char* what, F&& fn) {
    engine::Runtime::Get().Guard(owner, what, std::forward<F>(fn));
}

}  // namespace triad::tank
