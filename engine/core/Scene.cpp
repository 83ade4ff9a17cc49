#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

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
        return std::make_shared<AsyncOperation>();
    }
    return LoadSceneAsync(name);
}

Scene& SceneManager::GetActiveScene() { return Runtime::Get().activeScene(); }

int SceneManager::sceneCountInBuildSettings() { return int(Runtime::Get().config().buildList.size()); }

}  // namespace engine
