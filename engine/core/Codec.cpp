/*
 * Turns references, colours and bindings into JSON and back, and keeps the table of loaded assets
 * that gives assets their names. Reading a binding happens in two stages: the keys are checked at
 * once, while the target path is handed to the LoadContext and resolved later. Firing then looks
 * the operation up by name on the resolved target. Writing takes the opposite way, from an object
 * to its path or asset name.
 */
#include "engine/core/Codec.h"

#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace {
// loaded owns the assets, by type and then by key; names leads back from an asset's address to its
// key. The two must change together, or NameOf would answer for an address whose asset is gone.
struct AssetTable {
    struct Kind {
        std::string prefix;
        Assets::Loader loader;
        std::map<std::string, std::unique_ptr<Object>> loaded;
    };
    std::unordered_map<std::type_index, Kind> kinds;
    std::unordered_map<const Object*, std::string> names;
};
AssetTable& assets() {
    // Built on first use, so loaders can be registered during static initialisation whatever the
    // order of the source files.
    static AssetTable t;
    return t;
}
}  // namespace

// Registering a type again replaces its prefix and loader but keeps the assets already loaded.
void Assets::AddLoader(std::type_index type, const std::string& prefix, Loader loader) {
    auto& k = assets().kinds[type];
    k.prefix = prefix;
    k.loader = std::move(loader);
}

Object* Assets::Find(std::type_index type, const std::string& name) {
    auto& t = assets();
    auto it = t.kinds.find(type);
    if (it == t.kinds.end()) return nullptr;
    auto& kind = it->second;
    std::string key = name;
    // The prefix is optional: with a prefix of "clip", both "clip:shot" and "shot" look up "shot",
    // so one asset is not loaded twice.
    if (!kind.prefix.empty() && key.rfind(kind.prefix + ":", 0) == 0) key = key.substr(kind.prefix.size() + 1);
    // Loaded assets come before the loader, so one put in by Add is found even for a type that has
    // no loader.
    if (auto found = kind.loaded.find(key); found != kind.loaded.end()) return found->second.get();
    if (!kind.loader) return nullptr;
    std::unique_ptr<Object> made = kind.loader(key);
    // A failure is not remembered; the next Find of this name runs the loader again.
    if (!made) return nullptr;
    return Add(type, key, std::move(made));
}

// Takes ownership and returns a plain pointer that lasts until the asset is replaced or cleared.
// The asset must not be null, and the name is stored as given, with no prefix removed.
Object* Assets::Add(std::type_index type, const std::string& name, std::unique_ptr<Object> asset) {
    auto& t = assets();
    Object* raw = asset.get();
    raw->SetName(name);
    t.names[raw] = name;
    auto& slot = t.kinds[type].loaded[name];
    // The old asset's entry goes while its address is still known; the assignment below destroys
    // that asset, and pointers to it become invalid.
    if (slot) t.names.erase(slot.get());
    slot = std::move(asset);
    return raw;
}

// An address that isn't in the table, null included, gives an empty string.
std::string Assets::NameOf(const Object* asset) {
    auto it = assets().names.find(asset);
    return it == assets().names.end() ? std::string() : it->second;
}

// Destroys the assets, so pointers from Find and Add become invalid. Prefixes and loaders stay,
// and a later Find loads afresh.
void Assets::Clear() {
    auto& t = assets();
    for (auto& [_, k] : t.kinds) k.loaded.clear();
    t.names.clear();
}

namespace detail {

SceneObject* AsSceneObject(Object* o) {
    if (auto* go = dynamic_cast<SceneObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return c->sceneObject();
    return nullptr;
}

std::string RefText(const Object* o) {
    // A template has no place in the scene and is written by name, as "template:Name". A component
    // adds "#Type" to its object's text, and anything else counts as an asset.
    if (auto* go = dynamic_cast<const SceneObject*>(o)) return go->isTemplate() ? "template:" + go->name() : go->Path();
    if (auto* c = dynamic_cast<const Component*>(o)) {
        std::string base = RefText(c->sceneObject());
        return base + "#" + c->GetType().name;
    }
    return Assets::NameOf(o);
}

std::string JsonTypeName(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::number_float: return "a decimal number";
        default: return "a number";
    }
}

}  // namespace detail

void FieldCodec<Color>::Read(const nlohmann::json& j, Color& c, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Reads two hex digits at `at` as 0 to 1: "80" is 128, which gives about 0.502. The length
        // is checked before the first call, so both digits are inside the string.
        auto hex = [&](std::size_t at) {
            int v = 0;
            for (std::size_t i = at; i < at + 2; ++i) {
                char ch = s[i];
                int d = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
                if (d < 0) ctx.Fail("bad colour \"" + s + "\" (expected #rrggbb or #rrggbbaa)");
                v = v * 16 + d;
            }
            return v / 255.0f;
        };
        if (s.size() != 7 && s.size() != 9) ctx.Fail("bad colour \"" + s + "\" (expected #rrggbb or #rrggbbaa)");
        if (s[0] != '#') ctx.Fail("bad colour \"" + s + "\" (expected #rrggbb or #rrggbbaa)");
        c = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
        return;
    }
    // The code after a failed check counts on Fail not returning; otherwise a list of five would
    // run past the end of f.
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        ctx.Fail("expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"");
    // With three numbers alpha stays 1. Unlike hex digits, list values are taken as they are,
    // without dividing by 255.
    float f[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ctx.Fail("expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"");
        f[i] = j[i].get<float>();
    }
    c = Color(f[0], f[1], f[2], f[3]);
}

void Binding::Fire() const {
    // Only a binding resolved to a whole object switches it here, and without an argument it
    // switches on. The same call aimed at a component goes on below as an ordinary operation. A
    // missing target is logged and the call dropped.
    if (call == kSetActive && object.assigned()) {
        if (SceneObject* go = object.get()) go->Activate(arg.value_or(1) != 0);
        else Log::Error("binding Activate: its object is missing");
        return;
    }
    Component* c = target.get();
    if (!c) {
        Log::Error("binding {}: its target is missing", call);
        return;
    }
    const OperationInfo* op = c->GetType().FindOperation(call);
    if (!op) {
        Log::Error("{}: no operation \"{}\" on {}", c->Path(), call, c->GetType().name);
        return;
    }
    // Without an argument the operation receives an empty any, otherwise one holding an int.
    std::any a;
    if (arg) a = *arg;
    op->call(*c, a);
}

void FieldCodec<Binding>::Read(const nlohmann::json& j, Binding& b, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a binding {\"target\": \"/Path#Type\", \"call\": \"Operation\"}");
    for (auto& [key, _] : j.items())
        if (key != "target" && key != "call" && key != "arg")
            ctx.Fail("unknown binding key \"" + key + "\" (target, call, arg)");
    if (!j.contains("call") || !j["call"].is_string()) ctx.Fail("a binding needs \"call\": the operation's name");
    if (!j.contains("target") || !j["target"].is_string()) ctx.Fail("a binding needs \"target\": a path");
    b.call = j["call"].get<std::string>();
    if (j.contains("arg")) {
        if (!j["arg"].is_number_integer()) ctx.Fail("a binding's \"arg\" must be a whole number");
        b.arg = j["arg"].get<int>();
    } else {
        // Clears an argument the binding may already hold, so that it isn't passed to the new
        // call.
        b.arg.reset();
    }
    std::string text = j["target"].get<std::string>();
    Binding* field = &b;
    // The lambda runs later and keeps the binding's address and a reference to ctx, so the binding
    // must not move and ctx must live until the references are resolved.
    ctx.DeferRef(text, [field, text, &ctx](Object* o) {
        SceneObject* go = detail::AsSceneObject(o);
        if (!go) ctx.Fail("binding target \"" + text + "\" does not resolve");
        Component* c = dynamic_cast<Component*>(o);
        // A bare object path with this call binds the object itself, before any component is
        // searched. With "#Type" in the path c is set, and the component must have the operation.
        if (!c && field->call == Binding::kSetActive) {
            if (field->arg && *field->arg != 0 && *field->arg != 1) ctx.Fail("Activate takes 0 or 1");
            field->object = go;
            return;
        }
        // A bare object path binds to the first of its components that has the operation.
        if (!c)
            for (auto& comp : go->components())
                if (comp->GetType().FindOperation(field->call)) {
                    c = comp.get();
                    break;
                }
        if (!c || !c->GetType().FindOperation(field->call))
            ctx.Fail("binding target \"" + text + "\" has no operation \"" + field->call + "\"");
        const OperationInfo* op = c->GetType().FindOperation(field->call);
        if (field->arg && op->arg == ArgKind::None) ctx.Fail("operation \"" + field->call + "\" takes no argument");
        field->target = c;
    });
}

nlohmann::json FieldCodec<Binding>::Write(const Binding& b) {
    // The object comes first, as in Fire. The cast gives both branches the same pointer type.
    const Object* target = b.object.assigned() ? static_cast<const Object*>(b.object.get()) : b.target.get();
    // A binding without a target writes null, not a string made from a null pointer.
    nlohmann::json j{{"target", target ? nlohmann::json(detail::RefText(target)) : nlohmann::json(nullptr)},
                     {"call", b.call}};
    if (b.arg) j["arg"] = *b.arg;
    return j;
}

void FieldCodec<Binding>::Copy(const Binding& s, Binding& d, const CloneMap& map) {
    // Both references are copied with the clone map, which relates originals to their clones; a
    // plain assignment would bypass it. The call and its argument are simple values.
    FieldCodec<Ref<Component>>::Copy(s.target, d.target, map);
    FieldCodec<Ref<SceneObject>>::Copy(s.object, d.object, map);
    d.call = s.call;
    d.arg = s.arg;
}

}  // namespace engine
