#pragma once
// Scenes and the scene manager.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

/// A loaded (or loading) scene: its root objects, in scene order.
class Scene {
public:
    const std::string& name() const { return name_; }
    /// Position in the build list, or -1 for a scene loaded from a path or the kept-objects scene.
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<SceneObject*>& roots() const;
    /// Free-form settings from the scene file ("settings"), read by subsystems (navmesh bake...).
    const nlohmann::json& settings() const { return settings_; }
    nlohmann::json& settings() { return settings_; }
    /// The file the scene came from (empty for scenes built in code).
    const std::string& path() const { return path_; }
    /// For loaders: the scene's name (matched against the build list) and source file.
    void SetSource(std::string name, std::string path) {
        name_ = std::move(name);
        path_ = std::move(path);
    }

private:
    friend class Runtime;
    friend class SceneObject;
    friend class Transform;
    std::string name_;
    std::string path_;
    int buildIndex_ = -1;
    bool loaded_ = false;
    // Removing a root leaves a hole (O(1)); the list is closed up on the next read, so tearing
    // down N roots stays linear while the order of the others is kept.
    void removeRoot(SceneObject* go);
    void addRoot(SceneObject* go);
    mutable std::vector<SceneObject*> roots_;
    mutable std::size_t rootHoles_ = 0;
    nlohmann::json settings_ = nlohmann::json::object();
};

/// A background scene load. `progress` rises from 0 to 0.9 while the scene is built; `isDone`
/// turns true when it becomes the active scene.
class SceneLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }

private:
    friend class Runtime;
    float progress_ = 0;
    bool done_ = false;
};

class Scenes {
public:
    /// Switches to the scene at the end of this frame. `name` is a build-list name or a file path.
    static void Load(const std::string& name);
    static void Load(int buildIndex);
    /// Builds the scene over the next frames, then switches to it.
    static std::shared_ptr<SceneLoad> LoadInBackground(const std::string& name);
    static std::shared_ptr<SceneLoad> LoadInBackground(int buildIndex);
    static Scene& Active();
    static int count();
};

}  // namespace engine
