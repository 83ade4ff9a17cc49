/*
 * Keeps a scene's ordered root list and passes scene switches on to the Runtime. Roots carry their
 * own index, which lets a removal go straight to its slot; reading the list is what compacts and
 * renumbers it. Loads by build index are first resolved to a name and then take the same route as
 * loads by name.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

const std::vector<SceneObject*>& Scene::roots() const {
    if (rootHoles_ == 0) return roots_;
    std::size_t out = 0;
    for (SceneObject* go : roots_) {
        if (!go) continue;
        // The stored index must follow the move, since removeRoot looks the object up by it: [A,
        // null, C] becomes [A, C] and C's slot drops from 2 to 1.
        go->rootSlot_ = int(out);
        roots_[out++] = go;
    }
    roots_.resize(out);
    rootHoles_ = 0;
    return roots_;
}

void Scene::addRoot(SceneObject* go) {
    go->rootSlot_ = int(roots_.size());
    roots_.push_back(go);
}

void Scene::removeRoot(SceneObject* go) {
    int slot = go->rootSlot_;
    // A second removal does nothing, because the slot is -1 by then.
    if (slot < 0 || std::size_t(slot) >= roots_.size() || roots_[slot] != go) return;
    roots_[slot] = nullptr;
    go->rootSlot_ = -1;
    ++rootHoles_;
}

void Scenes::Load(const std::string& name) { Runtime::Get().RequestLoad(name, nullptr); }

void Scenes::Load(int buildIndex) {
    std::string name = Runtime::Get().SceneNameForIndex(buildIndex);
    if (name.empty()) {
        Log::Error("Load: no scene at build index {}", buildIndex);
        return;
    }
    Load(name);
}

std::shared_ptr<SceneLoad> Scenes::LoadInBackground(const std::string& name) {
    auto op = std::make_shared<SceneLoad>();
    Runtime::Get().RequestLoad(name, op);
    return op;
}

std::shared_ptr<SceneLoad> Scenes::LoadInBackground(int buildIndex) {
    std::string name = Runtime::Get().SceneNameForIndex(buildIndex);
    if (name.empty()) {
        Log::Error("LoadInBackground: no scene at build index {}", buildIndex);
        return std::make_shared<SceneLoad>();
    }
    return LoadInBackground(name);
}

Scene& Scenes::Active() { return Runtime::Get().activeScene(); }

int Scenes::count() { return int(Runtime::Get().config().buildList.size()); }

}  // namespace engine
