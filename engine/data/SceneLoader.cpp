#include "engine/data/SceneLoader.h"

#include <fstream>
#include <unordered_map>

#include "engine/core/Codec.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation",
                                   "scale", "components", "children", "template"};

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string(), "", "cannot read the file");
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(file.string(), "", std::string("not valid JSON: ") + e.what());
    }
}

/// Builds objects of one file and resolves the references between them. Also the context the
/// field codecs report to.
class FileBuilder final : public LoadContext {
public:
    FileBuilder(std::string file, Scene* scene, bool asTemplate)
        : file_(std::move(file)), scene_(scene), asTemplate_(asTemplate) {}

    [[noreturn]] void Fail(const std::string& message) override { throw DataError(file_, pathText(), message); }

    void DeferRef(const std::string& ref, std::function<void(Object*)> assign) override {
        refs_.push_back({ref, path_, std::move(assign)});
    }
    void EnterPath(const std::string& segment) override { path_.push_back(segment); }
    void LeavePath() override { path_.pop_back(); }

    /// Builds one OBJECT (and its children) under `parent`, or as a root.
    GameObject* Build(const nlohmann::json& j, Transform* parent) {
        if (!j.is_object()) Fail("expected an object description {\"name\": ...}");
        for (auto& [key, _] : j.items())
            if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys))
                Fail("unknown key \"" + key + "\" (name, tag, layer, active, position, rotation, scale, "
                     "components, children, template)");

        GameObject* go = nullptr;
        bool instance = j.contains("template");
        if (instance) {
            std::string name = text(j, "template");
            GameObject* original = nullptr;
            scoped(".template", [&] { original = loadTemplate(name); });
            go = GameObject::CopyTree(original, parent ? nullptr : scene_, parent, asTemplate_);
            if (j.contains("name")) go->SetName(text(j, "name"));
        } else {
            std::string name = j.contains("name") ? text(j, "name") : "GameObject";
            go = Runtime::Get().NewObject(name, parent ? nullptr : scene_, asTemplate_);
            if (parent) go->transform()->SetParent(parent, false);
        }
        if (!parent) roots_.push_back(go);

        if (j.contains("tag")) go->SetTag(text(j, "tag"));
        if (j.contains("layer")) {
            int layer = 0;
            scoped(".layer", [&] {
                FieldCodec<int>::Read(j["layer"], layer, *this);
                if (layer < 0 || layer > 31) Fail("layer must be 0..31");
            });
            go->SetLayer(layer);
        }
        if (j.contains("active")) {
            bool active = true;
            scoped(".active", [&] { FieldCodec<bool>::Read(j["active"], active, *this); });
            go->SetActive(active);
        }
        Transform* t = go->transform();
        if (j.contains("position")) {
            Vector3 v;
            scoped(".position", [&] { FieldCodec<Vector3>::Read(j["position"], v, *this); });
            t->SetLocalPosition(v);
        }
        if (j.contains("rotation")) {
            Quaternion q;
            scoped(".rotation", [&] { FieldCodec<Quaternion>::Read(j["rotation"], q, *this); });
            t->SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            Vector3 v;
            scoped(".scale", [&] { FieldCodec<Vector3>::Read(j["scale"], v, *this); });
            t->SetLocalScale(v);
        }
        if (j.contains("components")) {
            const auto& list = j["components"];
            scoped(".components", [&] {
                if (!list.is_array()) Fail("expected a list of components");
                for (std::size_t i = 0; i < list.size(); ++i)
                    scoped("[" + std::to_string(i) + "]", [&] { component(*go, list[i], instance); });
            });
        }
        if (j.contains("children")) {
            const auto& list = j["children"];
            scoped(".children", [&] {
                if (!list.is_array()) Fail("expected a list of objects");
                for (std::size_t i = 0; i < list.size(); ++i)
                    scoped("[" + std::to_string(i) + "]", [&] { Build(list[i], t); });
            });
        }
        return go;
    }

    /// Resolves every reference read so far.
    void ResolveAll() {
        auto refs = std::move(refs_);
        refs_.clear();
        for (auto& r : refs) {
            path_ = r.path;
            r.assign(resolve(r.text));
        }
        path_.clear();
    }

    void SetFields(Component& c, const nlohmann::json& j) {
        const TypeInfo& type = c.GetType();
        for (auto& [key, value] : j.items()) {
            if (key == "type") continue;
            const FieldInfo* f = type.FindField(key);
            if (!f) Fail("unknown field \"" + key + "\" of " + type.name + fieldList(type));
            scoped("." + key, [&] { f->read(c, value, *this); });
        }
    }

    template <typename F>
    void scoped(const std::string& segment, F&& fn) {
        path_.push_back(segment);
        fn();
        path_.pop_back();
    }

    std::vector<GameObject*> roots_;

private:
    struct PendingRef {
        std::string text;
        std::vector<std::string> path;
        std::function<void(Object*)> assign;
    };

    std::string pathText() const {
        std::string out;
        for (auto& s : path_) out += s;
        if (!out.empty() && out[0] == '.') out.erase(0, 1);
        return out;
    }

    std::string text(const nlohmann::json& j, const char* key) {
        std::string out;
        scoped(std::string(".") + key, [&] { FieldCodec<std::string>::Read(j[key], out, *this); });
        return out;
    }

    static std::string fieldList(const TypeInfo& type) {
        std::string names;
        for (const TypeInfo* t = &type; t; t = t->base)
            for (auto& f : t->fields) names += (names.empty() ? "" : ", ") + f.name;
        return names.empty() ? " (it has none)" : " (fields: " + names + ")";
    }

    GameObject* loadTemplate(const std::string& name) {
        if (templateStack().size() > 16) Fail("templates nest too deeply (a template includes itself?)");
        for (auto& t : templateStack())
            if (t == name) Fail("template \"" + name + "\" includes itself");
        if (!SceneFiles::HasTemplate(name)) Fail("no template called \"" + name + "\"");
        return SceneFiles::Template(name);
    }

    void component(GameObject& go, const nlohmann::json& j, bool instance) {
        if (!j.is_object()) Fail("expected a component {\"type\": \"Name\", ...}");
        if (!j.contains("type")) Fail("a component needs \"type\"");
        std::string typeName = text(j, "type");
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail("unknown component type \"" + typeName + "\"");
        Component* c = nullptr;
        if (type->name == "Transform") {
            c = go.transform();
        } else if (instance) {
            // An instance's entry sets fields of the template's component of that type.
            for (auto& existing : go.components())
                if (&existing->GetType() == type) {
                    c = existing.get();
                    break;
                }
        }
        if (!c) {
            if (!type->create) Fail("component type \"" + typeName + "\" cannot be created (abstract)");
            c = go.AddComponent(*type);
        }
        SetFields(*c, j);
    }

    Object* resolve(const std::string& ref) {
        if (ref.rfind("template:", 0) == 0) return loadTemplate(ref.substr(9));
        if (ref.empty() || ref[0] != '/') return nullptr;  // an asset: the codec looks it up by its type
        auto hash = ref.find('#');
        std::string objPath = ref.substr(0, hash);
        GameObject* go = findInFile(objPath);
        if (!go) go = GameObject::FindByPath(objPath);  // objects kept across loads
        if (!go) Fail("no object at \"" + objPath + "\"");
        if (hash == std::string::npos) return go;
        std::string typeName = ref.substr(hash + 1);
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail("unknown component type \"" + typeName + "\" in \"" + ref + "\"");
        if (type->name == "Transform") return go->transform();
        Component* c = go->GetComponent(*type);
        if (!c) Fail("no " + typeName + " on \"" + objPath + "\"");
        return c;
    }

    GameObject* findInFile(const std::string& path) const {
        std::size_t at = 1;
        auto next = [&] {
            auto slash = path.find('/', at);
            std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
            at = slash == std::string::npos ? path.size() : slash + 1;
            return part;
        };
        std::string first = next();
        GameObject* go = nullptr;
        for (GameObject* r : roots_)
            if (r->name() == first) {
                go = r;
                break;
            }
        while (go && at < path.size()) {
            std::string part = next();
            GameObject* found = nullptr;
            for (Transform* child : go->transform()->children())
                if (child->gameObject()->name() == part) {
                    found = child->gameObject();
                    break;
                }
            go = found;
        }
        return go;
    }

    static std::vector<std::string>& templateStack() {
        static std::vector<std::string> s;
        return s;
    }

public:
    /// Marks a template as being loaded, so a template that includes itself is caught.
    struct TemplateScope {
        explicit TemplateScope(const std::string& name) { templateStack().push_back(name); }
        ~TemplateScope() { templateStack().pop_back(); }
    };

private:
    std::string file_;
    Scene* scene_;
    bool asTemplate_;
    std::vector<std::string> path_;
    std::vector<PendingRef> refs_;
};

/// Builds a scene file a root object at a time, then resolves references.
class SceneFileBuilder final : public SceneBuilder {
public:
    SceneFileBuilder(std::string file, nlohmann::json root, Scene& scene)
        : root_(std::move(root)), builder_(file, &scene, false) {
        if (!root_.is_object()) builder_.Fail("a scene file must be a JSON object");
        for (auto& [key, _] : root_.items())
            if (key != "name" && key != "settings" && key != "objects")
                builder_.Fail("unknown key \"" + key + "\" (name, settings, objects)");
        std::string name = std::filesystem::path(file).stem().string();
        if (root_.contains("name")) {
            if (!root_["name"].is_string()) builder_.Fail("\"name\" must be a string");
            name = root_["name"].get<std::string>();
        }
        scene.SetSource(name, file);
        if (root_.contains("settings")) {
            if (!root_["settings"].is_object()) builder_.Fail("\"settings\" must be an object");
            scene.settings() = root_["settings"];
        }
        if (root_.contains("objects") && !root_["objects"].is_array()) builder_.Fail("\"objects\" must be a list");
        count_ = root_.contains("objects") ? root_["objects"].size() : 0;
    }

    float Step() override {
        // A slice: a handful of root objects, so a background load spreads over frames.
        for (int n = 0; n < kRootsPerStep && next_ < count_; ++n, ++next_)
            builder_.scoped("objects[" + std::to_string(next_) + "]",
                            [&] { builder_.Build(root_["objects"][next_], nullptr); });
        if (next_ < count_) return 0.95f * float(next_) / float(count_);
        if (!resolved_) {
            builder_.ResolveAll();
            resolved_ = true;
        }
        return 1.f;
    }

private:
    static constexpr int kRootsPerStep = 4;
    nlohmann::json root_;
    FileBuilder builder_;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    bool resolved_ = false;
};

std::filesystem::path& templateFolder() {
    static std::filesystem::path f;
    return f;
}

std::unordered_map<std::string, Ref<GameObject>>& templateCache() {
    static std::unordered_map<std::string, Ref<GameObject>> c;
    return c;
}

}  // namespace

SceneFiles::SceneFiles(std::filesystem::path contentDir) : content_(std::move(contentDir)) {
    SetTemplateFolder(content_ / "templates");
}

std::unique_ptr<SceneBuilder> SceneFiles::Open(const std::string& nameOrPath, Scene& target) {
    bool isPath = nameOrPath.find('/') != std::string::npos ||
                  (nameOrPath.size() > 5 && nameOrPath.ends_with(".json"));
    std::filesystem::path file = isPath ? std::filesystem::path(nameOrPath) : content_ / "scenes" / (nameOrPath + ".json");
    if (!isPath && !std::filesystem::exists(file))
        throw DataError(file.string(), "", "no scene called \"" + nameOrPath + "\"");
    return std::make_unique<SceneFileBuilder>(file.string(), ReadJsonFile(file), target);
}

void SceneFiles::SetTemplateFolder(std::filesystem::path folder) {
    if (folder != templateFolder()) templateCache().clear();
    templateFolder() = std::move(folder);
}

namespace {
bool SafeTemplateName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}
}  // namespace

bool SceneFiles::HasTemplate(const std::string& name) {
    if (auto it = templateCache().find(name); it != templateCache().end() && it->second) return true;
    return SafeTemplateName(name) && std::filesystem::exists(templateFolder() / (name + ".json"));
}

GameObject* SceneFiles::Template(const std::string& name) {
    auto& cache = templateCache();
    if (auto it = cache.find(name); it != cache.end() && it->second) return it->second.get();
    if (!SafeTemplateName(name))
        throw DataError(name, "", "bad template name \"" + name + "\"");
    std::filesystem::path file = templateFolder() / (name + ".json");
    if (!std::filesystem::exists(file)) throw DataError(file.string(), "", "no template called \"" + name + "\"");
    nlohmann::json j = ReadJsonFile(file);
    FileBuilder::TemplateScope scope(name);
    FileBuilder builder(file.string(), nullptr, true);
    GameObject* root = builder.Build(j, nullptr);
    builder.ResolveAll();
    cache[name] = root;
    return root;
}

void SetField(Component& component, const std::string& field, const nlohmann::json& value, const std::string& where) {
    FileBuilder builder(where, nullptr, false);
    builder.SetFields(component, nlohmann::json{{field, value}});
    builder.ResolveAll();
}

}  // namespace engine
