#include "engine/data/SceneLoader.h"

#include <unordered_map>

#include "engine/core/DataReader.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

const char* const kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                   "rotation", "scale", "components", "children", "template"};

/// Builds objects of one file and resolves the references between them. Also the context the
/// field codecs report to.
class FileBuilder final : public LoadContext {
public:
    // The scene is null for templates and for single-field edits. It is kept as a plain pointer,
    // so a scene being loaded must outlive its builder.
    FileBuilder(std::string file, Scene* scene, bool asTemplate)
        : file_(std::move(file)), scene_(scene), asTemplate_(asTemplate) {}

    [[noreturn]] void Fail(const std::string& message) override { throw DataError(file_, pathText(), message); }

    // A reference may name an object further down the file, so only its text and setter are kept.
    // The current path is copied with them, because by the time the reference is resolved path_
    // has moved on.
    void DeferRef(const std::string& ref, std::function<void(Object*)> assign) override {
        refs_.push_back({ref, path_, std::move(assign)});
    }
    void EnterPath(const std::string& segment) override { path_.push_back(segment); }
    void LeavePath() override { path_.pop_back(); }

    /// Builds one OBJECT (and its children) under `parent`, or as a root. `depth` counts the
    /// object's levels from the root (a root is 1).
    SceneObject* Build(const nlohmann::json& j, Transform* parent, int depth) {
        if (!j.is_object()) Fail("expected an object description {\"name\": ...}");
        bool instance = j.contains("template");
        checkKeys(j, instance);
        if (depth > kMaxDepth) Fail(depthMessage());

        SceneObject* go = nullptr;
        if (instance) {
            std::string name = text(j, "template");
            SceneObject* original = nullptr;
            scoped(".template", [&] { original = loadTemplate(name); });
            if (depth - 1 + treeHeight(*original) > kMaxDepth)
                Fail("template \"" + name + "\" placed here nests objects deeper than " + std::to_string(kMaxDepth) +
                     " levels");
            // Counted before the copy is made: templates placing templates multiply.
            count(treeSize(*original));
            go = SceneObject::CopyTree(original, parent ? nullptr : scene_, parent, asTemplate_);
        } else {
            std::string name = j.contains("name") ? objectName(j) : "SceneObject";
            count(1);
            go = Runtime::Get().NewObject(name, parent ? nullptr : scene_, asTemplate_);
            if (parent) go->transform()->SetParent(parent, false);
        }
        if (!parent) roots_.push_back(go);
        Apply(*go, j, instance, depth);
        return go;
    }

    /// Resolves every reference read so far.
    /// Resolves every reference read so far.
    void ResolveAll() {
        // The list is taken out and the member cleared, since a moved-from vector has no
        // guaranteed content and must not hold entries that would be resolved twice.
        auto refs = std::move(refs_);
        refs_.clear();
        for (auto& r : refs) {
            // Restoring the recorded path makes a failed lookup report the field that held the
            // reference.
            path_ = r.path;
            r.assign(resolve(r.text));
        }
        path_.clear();
    }

    // Fields are applied in key order, not file order, because nlohmann::json keeps object keys
    // sorted. A field's setter therefore cannot count on another field having been set first
    // because it was written first. Inherited fields are found too, as FindField searches base
    // types.
    void SetFields(Component& c, const nlohmann::json& j) {
        const TypeInfo& type = c.GetType();
        for (auto& [key, value] : j.items()) {
            if (key == "type") continue;
            const FieldInfo* f = type.FindField(key);
            if (!f) Fail("unknown field \"" + key + "\" of " + type.name + fieldList(type));
            scoped("." + key, [&] { f->read(c, value, *this); });
        }
    }

    /// Sets an object's keys from its description. A patch (a template instance, a child merged
    /// into a child of the template, a part reached by an override path) changes what is there:
    /// an entry of "components" sets fields of the object's component of that type, an entry of
    /// "children" whose name the template gave merges into that child, and keys holding '/' or
    /// '#' reach parts below. A plain description only adds.
    void Apply(SceneObject& go, const nlohmann::json& j, bool patch, int depth) {
        if (patch && j.contains("name")) go.SetName(objectName(j));
        if (j.contains("tag")) go.SetTag(text(j, "tag"));
        if (j.contains("layer")) {
            int layer = 0;
            scoped(".layer", [&] {
                FieldCodec<int>::Read(j["layer"], layer, *this);
                if (layer < 0 || layer > 31) Fail("layer must be 0..31");
            });
            go.SetLayer(layer);
        }
        if (j.contains("active")) {
            bool active = true;
            scoped(".active", [&] { FieldCodec<bool>::Read(j["active"], active, *this); });
            go.Activate(active);
        }
        Transform* t = go.transform();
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
                    scoped("[" + std::to_string(i) + "]", [&] { component(go, list[i], patch); });
            });
        }
        if (j.contains("children")) {
            const auto& list = j["children"];
            scoped(".children", [&] {
                if (!list.is_array()) Fail("expected a list of objects");
                // Only the children the object had before this list merge: two entries of one
                // name in the list stay two objects, as they would in a plain description.
                std::vector<Transform*> before;
                if (patch) before = t->children();
                for (std::size_t i = 0; i < list.size(); ++i)
                    scoped("[" + std::to_string(i) + "]", [&] {
                        if (SceneObject* same = patch ? namedChild(before, list[i]) : nullptr)
                            mergePart(*same, list[i], depth + 1);
                        else Build(list[i], t, depth + 1);
                    });
            });
        }
        if (patch)
            for (auto& [key, value] : j.items())
                if (IsOverrideKey(key)) scoped("[\"" + key + "\"]", [&] { overridePart(go, key, value, depth); });
    }

    // Runs fn with one more path segment in place. If fn throws, the segment stays, which does no
    // harm to the message because Fail has already turned the path into text; a builder that is to
    // be used after a caught error would start from a stale path.
    template <typename F>
    void scoped(const std::string& segment, F&& fn) {
        path_.push_back(segment);
        fn();
        path_.pop_back();
    }

    std::vector<SceneObject*> roots_;
    std::size_t objects_ = 0;  // built so far, template copies counted whole

private:
    struct PendingRef {
        std::string text;
        std::vector<std::string> path;
        std::function<void(Object*)> assign;
    };

    /// The most levels of objects a scene or template may hold (a root is level 1), templates
    /// placed in it included: deeper data is refused before it can exhaust the stack of the
    /// loader or of the hierarchy walks that follow.
    static constexpr int kMaxDepth = 128;

    // A direct child's bare name, such as "Arm", is not an override key; that child is changed
    // through "children". Objects whose names contain '/' or '#' cannot be reached by a path.
    static bool IsOverrideKey(const std::string& key) {
        return key.find('/') != std::string::npos || key.find('#') != std::string::npos;
    }

    void checkKeys(const nlohmann::json& j, bool patch) {
        for (auto& [key, _] : j.items()) {
            if (IsOverrideKey(key)) {
                if (!patch)
                    Fail("\"" + key + "\" changes a part of a template; only a template instance takes such keys");
                continue;
            }
            if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys))
                Fail("unknown key \"" + key +
                     "\" (name, tag, layer, active, position, rotation, scale, "
                     "components, children, template, or a path below: \"Child/Part#Type\")");
        }
    }

    /// The most objects a scene or template may hold, templates placed in it counted whole.
    static constexpr std::size_t kMaxObjects = 100'000;

    void count(std::size_t objects) {
        objects_ += objects;
        if (objects_ > kMaxObjects)
            Fail("the scene holds more than " + std::to_string(kMaxObjects) +
                 " objects once its templates are placed (the most a scene may hold)");
    }

    /// An object's name: a '/' or '#' in it would break every path that names it.
    std::string objectName(const nlohmann::json& j) {
        std::string name = text(j, "name");
        if (name.find_first_of("/#") != std::string::npos)
            scoped(".name", [&] { Fail("the name \"" + name + "\" holds '/' or '#', which paths use to name parts"); });
        return name;
    }

    static std::size_t treeSize(const SceneObject& root) {
        std::size_t size = 0;
        std::vector<const Transform*> stack{root.transform()};
        while (!stack.empty()) {
            const Transform* t = stack.back();
            stack.pop_back();
            ++size;
            for (const Transform* c : t->children()) stack.push_back(c);
        }
        return size;
    }

    std::string depthMessage() const {
        return "objects nest deeper than " + std::to_string(kMaxDepth) + " levels (the most a scene may hold)";
    }

    /// Height of a built tree (a lone object is 1), walked without recursion.
    static int treeHeight(const SceneObject& root) {
        int height = 0;
        std::vector<std::pair<const Transform*, int>> stack{{root.transform(), 1}};
        while (!stack.empty()) {
            auto [t, level] = stack.back();
            stack.pop_back();
            height = std::max(height, level);
            for (const Transform* c : t->children()) stack.push_back({c, level + 1});
        }
        return height;
    }

    /// The child among `children` that a children entry names, or nullptr.
    SceneObject* namedChild(const std::vector<Transform*>& children, const nlohmann::json& entry) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) return nullptr;
        const std::string& name = entry["name"].get_ref<const std::string&>();
        for (Transform* c : children)
            if (c->sceneObject()->name() == name) {
                if (entry.contains("template"))
                    Fail("the template already has a child called \"" + name +
                         "\": leave out \"template\" to change it, or give the new object another name");
                return c->sceneObject();
            }
        return nullptr;
    }

    /// Changes an existing part of an instance from a description (a merged child, or the value
    /// of an override path without a component).
    void mergePart(SceneObject& part, const nlohmann::json& j, int depth) {
        if (!j.is_object()) Fail("expected an object description {\"name\": ...}");
        checkKeys(j, true);
        if (j.contains("template")) Fail("\"template\" cannot change on a part of a template");
        Apply(part, j, true, depth);
    }

    /// One key "Child/Part" (an object description merged into that part) or "Child/Part#Type"
    /// (fields of its component of that type; "#Type" alone is the object itself).
    void overridePart(SceneObject& go, const std::string& key, const nlohmann::json& value, int depth) {
        auto hash = key.find('#');
        std::string path = key.substr(0, hash);
        SceneObject* part = &go;
        if (!path.empty()) {
            std::size_t at = 0;
            while (at <= path.size()) {
                auto slash = std::min(path.find('/', at), path.size());
                std::string name = path.substr(at, slash - at);
                if (name.empty()) Fail("bad path \"" + path + "\": an empty name between slashes");
                SceneObject* found = nullptr;
                std::string names;
                for (Transform* c : part->transform()->children()) {
                    if (!found && c->sceneObject()->name() == name) found = c->sceneObject();
                    names += (names.empty() ? "" : ", ") + c->sceneObject()->name();
                }
                if (!found)
                    Fail("no object \"" + path.substr(0, slash) + "\" below \"" + go.name() + "\" (\"" + part->name() +
                         "\" has " + (names.empty() ? "no children" : "children " + names) + ")");
                part = found;
                ++depth;
                at = slash + 1;
            }
        }
        if (hash == std::string::npos) {
            mergePart(*part, value, depth);
            return;
        }
        std::string typeName = key.substr(hash + 1);
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail("unknown component type \"" + typeName + "\"");
        Component* c = nullptr;
        if (type->name == "Transform") c = part->transform();
        for (auto& existing : part->components())
            if (!c && &existing->GetType() == type) c = existing.get();
        if (!c) c = part->Get(*type);
        if (!c) {
            std::string names;
            for (auto& existing : part->components()) names += (names.empty() ? "" : ", ") + existing->GetType().name;
            Fail("no " + typeName + " on \"" + (path.empty() ? go.name() : path) + "\" (it has " + names + ")");
        }
        if (!value.is_object()) Fail("expected the fields to set {\"field\": value, ...}");
        if (value.contains("type")) Fail("the key names the component's type; leave out \"type\"");
        SetFields(*c, value);
    }

    // Segments bring their own punctuation: ".components", "[0]" and ".color" join to
    // "components[0].color". Only a leading dot is cut, so a scene's "objects[3]" stays as it is.
    std::string pathText() const {
        std::string out;
        for (auto& s : path_) out += s;
        if (!out.empty() && out[0] == '.') out.erase(0, 1);
        return out;
    }

    // The key must be present: operator[] on a const JSON object does not insert a missing key,
    // and reading one is undefined. Callers check with contains first or name a key they know is
    // there.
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

    SceneObject* loadTemplate(const std::string& name) {
        if (templateStack().size() > 16) Fail("templates nest too deeply (a template includes itself?)");
        for (auto& t : templateStack())
            if (t == name) Fail("template \"" + name + "\" includes itself");
        if (!SceneFiles::HasTemplate(name)) Fail("no template called \"" + name + "\"");
        return SceneFiles::Template(name);
    }

    void component(SceneObject& go, const nlohmann::json& j, bool patch) {
        if (!j.is_object()) Fail("expected a component {\"type\": \"Name\", ...}");
        if (!j.contains("type")) Fail("a component needs \"type\"");
        std::string typeName = text(j, "type");
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail("unknown component type \"" + typeName + "\"");
        Component* c = nullptr;
        if (type->name == "Transform") {
            c = go.transform();
        } else if (patch) {
            // An instance's entry sets fields of the template's component of that type.
            for (auto& existing : go.components())
                if (&existing->GetType() == type) {
                    c = existing.get();
                    break;
                }
        }
        if (!c) {
            if (!type->create) Fail("component type \"" + typeName + "\" cannot be created (abstract)");
            c = go.Add(*type);
        }
        SetFields(*c, j);
    }

    Object* resolve(const std::string& ref) {
        if (ref.rfind("template:", 0) == 0) return loadTemplate(ref.substr(9));
        if (ref.empty() || ref[0] != '/') return nullptr;  // an asset: the codec looks it up by its type
        auto hash = ref.find('#');
        std::string objPath = ref.substr(0, hash);
        SceneObject* go = findInFile(objPath);
        if (!go) go = SceneObject::FindByPath(objPath);  // objects kept across loads
        if (!go) Fail("no object at \"" + objPath + "\"");
        if (hash == std::string::npos) return go;
        std::string typeName = ref.substr(hash + 1);
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail("unknown component type \"" + typeName + "\" in \"" + ref + "\"");
        if (type->name == "Transform") return go->transform();
        Component* c = go->Get(*type);
        if (!c) Fail("no " + typeName + " on \"" + objPath + "\"");
        return c;
    }

    SceneObject* findInFile(const std::string& path) const {
        std::size_t at = 1;
        auto next = [&] {
            auto slash = path.find('/', at);
            std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
            at = slash == std::string::npos ? path.size() : slash + 1;
            return part;
        };
        std::string first = next();
        SceneObject* go = nullptr;
        for (SceneObject* r : roots_)
            if (r->name() == first) {
                go = r;
                break;
            }
        while (go && at < path.size()) {
            std::string part = next();
            SceneObject* found = nullptr;
            for (Transform* child : go->transform()->children())
                if (child->sceneObject()->name() == part) {
                    found = child->sceneObject();
                    break;
                }
            go = found;
        }
        return go;
    }

    // Static because each nested template is loaded by a builder of its own; a member would see
    // just one level and miss a cycle.
    static std::vector<std::string>& templateStack() {
        static std::vector<std::string> s;
        return s;
    }

public:
    /// Marks a template as being loaded, so a template that includes itself is caught.
    struct TemplateScope {
        // The name is popped in the destructor, so a load that throws also takes it off; otherwise
        // the next attempt would be reported as including itself.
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
    SceneFileBuilder(const std::string& file, nlohmann::json root, Scene& scene)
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
            // Moved, not copied: a copy recurses once per nesting level of the value.
            scene.settings() = std::move(root_["settings"]);
        }
        if (root_.contains("objects") && !root_["objects"].is_array()) builder_.Fail("\"objects\" must be a list");
        count_ = root_.contains("objects") ? root_["objects"].size() : 0;
    }

    // Returns progress, below 1 until done. With 10 roots the calls return 0.38, 0.76 and 1: the
    // third builds the last two and resolves the references in the same call. An empty list
    // resolves and returns 1 at once, without dividing by zero, and further calls do nothing more.
    float Step() override {
        // A slice: a handful of root objects, so a background load spreads over frames.
        for (int n = 0; n < kRootsPerStep && next_ < count_; ++n, ++next_)
            builder_.scoped("objects[" + std::to_string(next_) + "]",
                            [&] { builder_.Build(root_["objects"][next_], nullptr, 1); });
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

std::unordered_map<std::string, Ref<SceneObject>>& templateCache() {
    static std::unordered_map<std::string, Ref<SceneObject>> c;
    return c;
}

}  // namespace

namespace {
// A name the file system refuses (one too long, say) is as missing as one it does not hold.
bool FileExists(const std::filesystem::path& file) {
    // With an error code argument, exists reports a failure there instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(file, ec) && !ec;
}
}  // namespace

// The template folder is shared, so the SceneFiles constructed last decides it for the others too.
SceneFiles::SceneFiles(std::filesystem::path contentDir) : content_(std::move(contentDir)) {
    SetTemplateFolder(content_ / "templates");
}

std::unique_ptr<SceneBuilder> SceneFiles::Open(const std::string& nameOrPath, Scene& target) {
    bool isPath = nameOrPath.find('/') != std::string::npos || (nameOrPath.size() > 5 && nameOrPath.ends_with(".json"));
    std::filesystem::path file =
        isPath ? std::filesystem::path(nameOrPath) : content_ / "scenes" / (nameOrPath + ".json");
    if (!isPath && !FileExists(file)) throw DataError(file.string(), "", "no scene called \"" + nameOrPath + "\"");
    return std::make_unique<SceneFileBuilder>(file.string(), ReadJsonFile(file), target);
}

void SceneFiles::SetTemplateFolder(std::filesystem::path folder) {
    // Compared before the new folder is stored: cached templates carry no folder, so after a
    // change a name would still give the old folder's object. Setting the same folder again keeps
    // the cache.
    if (folder != templateFolder()) templateCache().clear();
    templateFolder() = std::move(folder);
}

namespace {
// The two dots are refused anywhere in the name, so "a..b" is turned down as well.
bool SafeTemplateName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}
}  // namespace

// A cached template counts as present even if its file has since gone.
bool SceneFiles::HasTemplate(const std::string& name) {
    if (auto it = templateCache().find(name); it != templateCache().end() && it->second) return true;
    return SafeTemplateName(name) && FileExists(templateFolder() / (name + ".json"));
}

SceneObject* SceneFiles::Template(const std::string& name) {
    auto& cache = templateCache();
    if (auto it = cache.find(name); it != cache.end() && it->second) return it->second.get();
    if (!SafeTemplateName(name)) throw DataError(name, "", "bad template name \"" + name + "\"");
    std::filesystem::path file = templateFolder() / (name + ".json");
    if (!FileExists(file)) throw DataError(file.string(), "", "no template called \"" + name + "\"");
    nlohmann::json j = ReadJsonFile(file);
    FileBuilder::TemplateScope scope(name);
    FileBuilder builder(file.string(), nullptr, true);
    SceneObject* root = builder.Build(j, nullptr, 1);
    builder.ResolveAll();
    cache[name] = root;
    return root;
}

// Goes through the same reading and range checks as a file, with `where` taking the file's place
// in errors. This builder has no roots, so a '/' reference is found only through
// GameObject::FindByPath.
void SetField(Component& component, const std::string& field, const nlohmann::json& value, const std::string& where) {
    FileBuilder builder(where, nullptr, false);
    builder.SetFields(component, nlohmann::json{{field, value}});
    builder.ResolveAll();
}

}  // namespace engine
