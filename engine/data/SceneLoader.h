#pragma once
// Scenes and templates as JSON files.
//
// A scene file:   {"name": "0_MainMenu", "settings": {...}, "objects": [OBJECT, ...]}
// A template file: OBJECT (the template's root), found by name in <content>/templates/NAME.json
// OBJECT:  {"name": "Player", "tag": "Player", "layer": 8, "active": true,
//           "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w],
//           "scale": [x, y, z], "components": [COMPONENT, ...], "children": [OBJECT, ...]}
//          or an instance of a template: {"template": "Soldier", "name": ..., transform keys,
//           "components": [...] (fields set on the template's component of that type, or a new
//           component), "children": [...] (added)}
// COMPONENT: {"type": "Rigidbody", "enabled": true, FIELD: VALUE, ...} with the field names
//           of the component's description.
// References: "/Root/Child" (an object of the same file, or one kept across loads),
//           "/Root/Child#Type" (a component on it), "template:Name", or an asset name.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Runtime.h"

namespace engine {

/// Where scenes and templates are found.
class SceneFiles : public SceneSource {
public:
    /// `contentDir` holds scenes/ and templates/.
    explicit SceneFiles(std::filesystem::path contentDir);

    /// A build-list name is looked up in scenes/NAME.json; anything with a '/' or ending in
    /// ".json" is a file path.
    std::unique_ptr<SceneBuilder> Open(const std::string& nameOrPath, Scene& target) override;

    /// The template called `name`, loaded on first use; throws DataError when its file is
    /// missing or bad. Templates live as long as the frame loop.
    static GameObject* Template(const std::string& name);
    /// True when the template is loaded or its file exists.
    static bool HasTemplate(const std::string& name);
    /// Folder templates are read from (set by the constructor; tests may change it).
    static void SetTemplateFolder(std::filesystem::path folder);

    const std::filesystem::path& contentDir() const { return content_; }

private:
    std::filesystem::path content_;
};

/// Sets one component field from JSON the way the loader does (tests, scripts). Throws DataError
/// naming `where` on a bad value or an unknown field.
void SetField(Component& component, const std::string& field, const nlohmann::json& value, const std::string& where);

}  // namespace engine
