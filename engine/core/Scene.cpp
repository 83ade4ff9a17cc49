/*
 * Keeps a scene's root objects in order and passes scene switches on to Runtime. Each root stores
 * its own index in rootSlot_, so a removal finds its entry without a search, and reading the list
 * renumbers the slots when it closes gaps. The load calls only hand Runtime a request, and those
 * taking a build index turn it into a name first.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

const std::vector<GameObject*>& Scene::GetRootGameObjects() const {
    if (rootHoles_ == 0) return roots_;
    std::size_t out = 0;
    for (GameObject* go : roots_) {
        if (!go) continue;
        // The slot must follow the move, or removeRoot would later fail its check and leave the
        // object listed. In [A, null, C], C goes from slot 2 to slot 1.
        go->rootSlot_ = int(out);
        roots_[out++] = go;
    }
    roots_.resize(out);
    rootHoles_ = 0;
    return roots_;
}

void Scene::addRoot(GameObject* go) {
    go->rootSlot_ = int(roots_.size());
    roots_.push_back(go);
}

void Scene::removeRoot(GameObject* go) {
    int slot = go->rootSlot_;
    // An object that is not in this list is ignored. The range tests come first so that
    // roots_[slot] is a valid read.
    if (slot < 0 || std::size_t(slot) >= roots_.size() || roots_[slot] != go) return;
    roots_[slot] = nullptr;
    go->rootSlot_ = -1;
    ++rootHoles_;
}

void SceneManager::LoadScene(const std::string& name) { Runtime::Get().RequestLoad(name, nullptr); }

void SceneManager::LoadScene(int buildIndex) {
    std::string name = Runtime::Get().SceneNameForIndex(buildIndex);
    if (name.empty()) {
        Log::Error("LoadScene: no scene at build index {}", buildIndex);
        return;
    }
    LoadScene(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    Runtime::Get().RequestLoad(name, op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    std::string name = Runtime::Get().SceneNameForIndex(buildIndex);
    if (name.empty()) {
        Log::Error("LoadSceneAsync: no scene at build index {}", buildIndex);
        // The caller still gets a non-null operation, but no load stands behind it: progress stays
        // 0 and isDone stays false.
        return std::make_shared<AsyncOperation>();
    }
    return LoadSceneAsync(name);
}

Scene& SceneManager::GetActiveScene() { return Runtime::Get().activeScene(); }

int SceneManager::sceneCountInBuildSettings() { return int(Runtime::Get().config().buildList.size()); }

}  // namespace engine
