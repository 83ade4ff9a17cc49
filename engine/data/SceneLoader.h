#pragma once
// Scenes and templates as JSON files.
//
// A scene file:   {"name": "0_MainMenu", "settings": {...}, "objects": [OBJECT, ...]}
// A template file: OBJECT (the template's root), found by name in <content>/templates/NAME.json
// OBJECT:  {"name": "Player", "tag": "Player", "layer": 8, "active": true,
//           "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w],
//           "scale": [x, y, z], "components": [COMPONENT, ...], "children": [OBJECT, ...]}
//          or an instance of a template: {"template": "Soldier", "name": ..., transform keys,
//           "components": [...], "children": [...], "Part/Below#Type": {FIELD: VALUE, ...},
//           "Part/Below": {OBJECT keys}}. An instance changes what its template gave:
//           - a "components" entry sets fields of the component of that type (or adds one);
//           - a "children" entry whose name is that of a child of the template merges into it,
//             by the same rules, at any depth; other entries are added after the template's;
//           - a key holding '/' or '#' is a path below the root, by child names: "A/B#Text"
//             sets fields of B's Text ("#Text" alone: the root's), "A/B" merges an object
//             description into B. They apply after "components" and "children", in key order.
//           Templates may hold instances of other templates (and a template's root may itself be
//           an instance); paths reach into them like into any other part.
// COMPONENT: {"type": "Rigidbody", "enabled": true, FIELD: VALUE, ...} with the field names
//           of the component's description. A field set by an instance replaces the template's
//           value whole (a list too).
// References: "/Root/Child" (an object of the same file, or one kept across loads),
//           "/Root/Child#Type" (a component on it), "template:Name", or an asset name. A
//           template's references to its own parts follow each copy of it.
// Depth: a scene or template holds at most 128 levels of objects (a root is level 1), with the
//           templates placed in it; deeper data is a DataError naming the file and the JSON path.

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
    static SceneObject* Template(const std::string& name);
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
