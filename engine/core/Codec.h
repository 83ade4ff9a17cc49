#pragma once
// JSON codecs of field types, the context a loader gives them, assets by name and operation
// bindings. Included by SceneObject.h, so every component's Describe sees them.

#include <fmt/format.h>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Type.h"

namespace engine {

/// Bad data (scene, template, settings, script): names the file and the JSON path.
class DataError : public std::runtime_error {
public:
    DataError(std::string file, std::string path, const std::string& message)
        : std::runtime_error(file + (path.empty() ? "" : " at " + path) + ": " + message),
          file_(std::move(file)),
          path_(std::move(path)) {}
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }

private:
    std::string file_, path_;
};

/// What a codec may ask of the loader while reading a field.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    /// Throws DataError naming the file and the JSON path of the value being read.
    [[noreturn]] virtual void Fail(const std::string& message) = 0;
    /// Resolves a reference once every object of the file exists: "/A/B" (object by path in the
    /// file's tree), "/A/B#Type" (a component on it), "template:Name", or an asset name.
    /// `assign` gets the object, or nullptr; it may call Fail.
    virtual void DeferRef(const std::string& ref, std::function<void(Object*)> assign) = 0;
    /// Extends the JSON path that errors name ("[3]", ".target"); LeavePath undoes it.
    virtual void EnterPath(const std::string& segment) = 0;
    virtual void LeavePath() = 0;
};

/// Assets by name (sprites, clips, materials, controllers...). A layer registers a loader for its
/// asset type; an asset is made on first use and lives until Clear.
class Assets {
public:
    using Loader = std::function<std::unique_ptr<Object>(const std::string& name)>;
    /// Registers the loader of one asset type under a name prefix ("sprite", "clip"...): names
    /// read "prefix:rest" or, when a field's type has one prefix, just "rest".
    static void AddLoader(std::type_index type, const std::string& prefix, Loader loader);
    template <typename T>
    static void AddLoader(const std::string& prefix, Loader loader) {
        AddLoader(typeid(T), prefix, std::move(loader));
    }
    /// The asset called `name` for a field of type `type`; nullptr if no loader knows it.
    static Object* Find(std::type_index type, const std::string& name);
    /// Adds a ready-made asset (generated sprites, clips).
    static Object* Add(std::type_index type, const std::string& name, std::unique_ptr<Object> asset);
    template <typename T>
    static T* Find(const std::string& name) {
        return static_cast<T*>(Find(typeid(T), name));
    }
    /// The name an asset was found under; empty for objects that are not assets.
    static std::string NameOf(const Object* asset);
    static void Clear();
};

namespace detail {
/// A scene object or a component's scene object; nullptr otherwise.
SceneObject* AsSceneObject(Object* o);
/// Reference text of an object for writing: its path, "path#Type", or an asset name.
std::string RefText(const Object* o);
std::string JsonTypeName(const nlohmann::json& j);
}  // namespace detail

/// Names of an enum's values, for fields read by name. Specialise with a `values` array listing
/// the names in the order of the enum's values 0, 1, 2... (they are also its allowed values: a
/// number outside is refused), and optionally `kind` ("key", "gamepad axis") for messages.
template <typename E>
struct EnumNames;

// ---- scalars ----

template <>
struct FieldCodec<bool> {
    static void Read(const nlohmann::json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.Fail("expected true or false, found " + detail::JsonTypeName(j));
        v = j.get<bool>();
    }
    static nlohmann::json Write(bool v) { return v; }
    static void Copy(bool s, bool& d, const CloneMap&) { d = s; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const nlohmann::json& j, T& v, LoadContext& ctx) {
        if (!j.is_number_integer()) ctx.Fail("expected a whole number, found " + detail::JsonTypeName(j));
        if (j.is_number_unsigned()) {
            auto n = j.get<unsigned long long>();
            if (!std::in_range<T>(n)) ctx.Fail("number " + std::to_string(n) + " is out of range");
            v = T(n);
        } else {
            auto n = j.get<long long>();
            if (!std::in_range<T>(n)) ctx.Fail("number " + std::to_string(n) + " is out of range");
            v = T(n);
        }
    }
    static nlohmann::json Write(T v) { return v; }
    static void Copy(T s, T& d, const CloneMap&) { d = s; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const nlohmann::json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) ctx.Fail("expected a number, found " + detail::JsonTypeName(j));
        double d = j.get<double>();
        // A double beyond a float's range would become infinite (or undefined) on conversion.
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<T>::max()))
            ctx.Fail(fmt::format("number {} is beyond the range of a decimal number", d));
        v = T(d);
    }
    static nlohmann::json Write(T v) { return v; }
    static void Copy(T s, T& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const nlohmann::json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected a string, found " + detail::JsonTypeName(j));
        v = j.get<std::string>();
    }
    static nlohmann::json Write(const std::string& v) { return v; }
    static void Copy(const std::string& s, std::string& d, const CloneMap&) { d = s; }
};

/// Enums read as a name when EnumNames<E> is given, else as their number.
template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const nlohmann::json& j, E& v, LoadContext& ctx) {
        using U = std::underlying_type_t<E>;
        if constexpr (requires { EnumNames<E>::values; }) {
            const auto& names = EnumNames<E>::values;
            std::string known;
            for (auto n : names) known += (known.empty() ? "" : ", ") + std::string(n);
            if (j.is_string()) {
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (names[i] == j.get<std::string>()) {
                        v = E(U(i));
                        return;
                    }
                std::string kind = "value";
                if constexpr (requires { EnumNames<E>::kind; }) kind = EnumNames<E>::kind;
                ctx.Fail("unknown " + kind + " \"" + j.get<std::string>() + "\" (one of " + known + ")");
            }
            // A number stands for the name at that place; the names are the allowed values.
            if (j.is_number_integer() &&
                !(j.is_number_unsigned() ? j.get<unsigned long long>() < names.size()
                                         : j.get<long long>() >= 0 && j.get<long long>() < (long long)names.size()))
                ctx.Fail(
                    fmt::format("value {} is out of range: must be 0 to {} ({})", j.dump(), names.size() - 1, known));
        }
        if (!j.is_number_integer()) ctx.Fail("expected a value name or number, found " + detail::JsonTypeName(j));
        if (j.is_number_unsigned() ? !std::in_range<U>(j.get<unsigned long long>())
                                   : !std::in_range<U>(j.get<long long>()))
            ctx.Fail("value " + j.dump() + " is out of range");
        v = E(U(j.get<long long>()));
    }
    static nlohmann::json Write(E v) {
        using U = std::underlying_type_t<E>;
        if constexpr (requires { EnumNames<E>::values; }) {
            auto i = std::size_t(U(v));
            if (i < EnumNames<E>::values.size()) return std::string(EnumNames<E>::values[i]);
        }
        return (long long)U(v);
    }
    static void Copy(E s, E& d, const CloneMap&) { d = s; }
};

// ---- vectors, rotations, colours ----

namespace detail {
template <int N>
void ReadFloats(const nlohmann::json& j, float* out, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) ctx.Fail(std::string("expected ") + what);
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) ctx.Fail(std::string("expected ") + what);
        // 1e39 would become infinite as a float: refused, as a single number is.
        const double d = j[i].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
            ctx.Fail(fmt::format("number {} at [{}] is beyond the range of a decimal number", d, i));
        out[i] = float(d);
    }
}
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
    static void Read(const nlohmann::json& j, Vector2& v, LoadContext& ctx) {
        detail::ReadFloats<2>(j, &v.x, ctx, "[x, y]");
    }
    static nlohmann::json Write(const Vector2& v) { return {v.x, v.y}; }
    static void Copy(const Vector2& s, Vector2& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Vector3> {
    static void Read(const nlohmann::json& j, Vector3& v, LoadContext& ctx) {
        detail::ReadFloats<3>(j, &v.x, ctx, "[x, y, z]");
    }
    static nlohmann::json Write(const Vector3& v) { return {v.x, v.y, v.z}; }
    static void Copy(const Vector3& s, Vector3& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Vector4> {
    static void Read(const nlohmann::json& j, Vector4& v, LoadContext& ctx) {
        detail::ReadFloats<4>(j, &v.x, ctx, "[x, y, z, w]");
    }
    static nlohmann::json Write(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
    static void Copy(const Vector4& s, Vector4& d, const CloneMap&) { d = s; }
};
/// Rotations read as Euler degrees [x, y, z] or a quaternion [x, y, z, w]; written as Euler.
template <>
struct FieldCodec<Quaternion> {
    static void Read(const nlohmann::json& j, Quaternion& q, LoadContext& ctx) {
        if (j.is_array() && j.size() == 4) {
            float f[4];
            detail::ReadFloats<4>(j, f, ctx, "[x, y, z, w]");
            q = glm::normalize(Quaternion(f[3], f[0], f[1], f[2]));
            return;
        }
        Vector3 e;
        detail::ReadFloats<3>(j, &e.x, ctx, "Euler angles [x, y, z] or a quaternion [x, y, z, w]");
        q = math::Euler(e);
    }
    static nlohmann::json Write(const Quaternion& q) {
        Vector3 e = math::EulerAngles(q);
        return {e.x, e.y, e.z};
    }
    static void Copy(const Quaternion& s, Quaternion& d, const CloneMap&) { d = s; }
};
/// Colours read as [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void Read(const nlohmann::json& j, Color& c, LoadContext& ctx);
    static nlohmann::json Write(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    static void Copy(const Color& s, Color& d, const CloneMap&) { d = s; }
};

// ---- references ----

/// A reference field: a path, a template or an asset name; null for none. A path naming an
/// object fills a component reference with that object's first component of the field's type.
template <typename T>
struct FieldCodec<Ref<T>> {
    static void Read(const nlohmann::json& j, Ref<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) ctx.Fail("expected a reference (path, template or asset name) or null");
        std::string text = j.get<std::string>();
        Ref<T>* field = &v;  // components stay put while a file loads
        ctx.DeferRef(text, [field, text, &ctx](Object* o) {
            if (!o) {
                if (T* asset = static_cast<T*>(Assets::Find(typeid(T), text))) {
                    *field = asset;
                    return;
                }
                ctx.Fail("reference \"" + text + "\" does not resolve");
            }
            T* t = Convert(o);
            if (!t) ctx.Fail("reference \"" + text + "\" is not a " + Describe());
            *field = t;
        });
    }
    static nlohmann::json Write(const Ref<T>& v) {
        if (!v) return nullptr;
        return detail::RefText(v.get());
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, const CloneMap& map) {
        T* p = s.get();
        if (p) {
            auto it = map.find(static_cast<const Object*>(p));
            if (it != map.end()) p = static_cast<T*>(it->second);
        }
        d = p;
    }
    static Object* Deref(const Ref<T>& v) { return v.get(); }

    static T* Convert(Object* o) {
        if (auto* t = dynamic_cast<T*>(o)) return t;
        if constexpr (std::is_same_v<T, SceneObject>) {
            return detail::AsSceneObject(o);
        } else if constexpr (std::is_base_of_v<Component, T>) {
            if (SceneObject* go = detail::AsSceneObject(o)) return go->Get<T>();
        }
        return nullptr;
    }
    static std::string Describe() {
        if constexpr (requires { T::TypeName; }) return std::string(T::TypeName);
        else return "reference of the right kind";
    }
};

/// Lists: a JSON array of the element's form.
template <typename T>
struct FieldCodec<Array<T>> {
    static void Read(const nlohmann::json& j, Array<T>& v, LoadContext& ctx);
    static nlohmann::json Write(const Array<T>& v) {
        nlohmann::json out = nlohmann::json::array();
        for (const T& e : v) out.push_back(FieldCodec<T>::Write(e));
        return out;
    }
    static void Copy(const Array<T>& s, Array<T>& d, const CloneMap& map) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(s.at(i), d.at(i), map);
    }
};

template <typename T>
void FieldCodec<Array<T>>::Read(const nlohmann::json& j, Array<T>& v, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list, found " + detail::JsonTypeName(j));
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.EnterPath("[" + std::to_string(i) + "]");
        FieldCodec<T>::Read(j[i], v.at(i), ctx);
        ctx.LeavePath();
    }
}

template <typename T>
struct FieldCodec<std::vector<T>> {
    // Read in place: references resolve later through pointers to the elements.
    static void Read(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected a list, found " + detail::JsonTypeName(j));
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.EnterPath("[" + std::to_string(i) + "]");
            FieldCodec<T>::Read(j[i], v[i], ctx);
            ctx.LeavePath();
        }
    }
    static nlohmann::json Write(const std::vector<T>& v) {
        nlohmann::json out = nlohmann::json::array();
        for (const T& e : v) out.push_back(FieldCodec<T>::Write(e));
        return out;
    }
    static void Copy(const std::vector<T>& s, std::vector<T>& d, const CloneMap& map) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(s[i], d[i], map);
    }
};

/// Objects of named values (material floats, animator states by name): keys are free.
template <typename T, typename Cmp>
struct FieldCodec<std::map<std::string, T, Cmp>> {
    static void Read(const nlohmann::json& j, std::map<std::string, T, Cmp>& v, LoadContext& ctx) {
        if (!j.is_object()) ctx.Fail("expected an object of named values, found " + detail::JsonTypeName(j));
        v.clear();
        for (auto& [key, value] : j.items()) {
            ctx.EnterPath("." + key);
            FieldCodec<T>::Read(value, v[key], ctx);  // in place: references resolve through it later
            ctx.LeavePath();
        }
    }
    static nlohmann::json Write(const std::map<std::string, T, Cmp>& v) {
        nlohmann::json out = nlohmann::json::object();
        for (auto& [key, value] : v) out[key] = FieldCodec<T>::Write(value);
        return out;
    }
    static void Copy(const std::map<std::string, T, Cmp>& s, std::map<std::string, T, Cmp>& d, const CloneMap& map) {
        d.clear();
        for (auto& [key, value] : s) FieldCodec<T>::Copy(value, d[key], map);
    }
};

/// A value that data may leave out (null reads as none).
template <typename T>
struct FieldCodec<std::optional<T>> {
    static void Read(const nlohmann::json& j, std::optional<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!v) v.emplace();
        FieldCodec<T>::Read(j, *v, ctx);
    }
    static nlohmann::json Write(const std::optional<T>& v) { return v ? FieldCodec<T>::Write(*v) : nlohmann::json(); }
    static void Copy(const std::optional<T>& s, std::optional<T>& d, const CloneMap& map) {
        if (!s) {
            d.reset();
            return;
        }
        if (!d) d.emplace();
        FieldCodec<T>::Copy(*s, *d, map);
    }
};

/// Free JSON kept as it is, for values whose form depends on other data (checked by the format).
template <>
struct FieldCodec<nlohmann::json> {
    static void Read(const nlohmann::json& j, nlohmann::json& v, LoadContext&) { v = j; }
    static nlohmann::json Write(const nlohmann::json& v) { return v; }
    static void Copy(const nlohmann::json& s, nlohmann::json& d, const CloneMap&) { d = s; }
};

namespace detail {
/// "a, b, c": the field names of a description, for messages.
template <typename S>
std::string FieldNames(const StructInfo<S>& info) {
    std::string names;
    for (auto& f : info.fields) names += (names.empty() ? "" : ", ") + f.name;
    return names;
}

/// Fails at ".key" when `j` (an object) has a key the description does not name.
template <typename S>
void CheckKeys(const nlohmann::json& j, const StructInfo<S>& info, LoadContext& ctx) {
    for (auto& [key, _] : j.items())
        if (!info.FindField(key)) {
            ctx.EnterPath("." + key);
            ctx.Fail("unknown key \"" + key + "\" (" + FieldNames(info) + ")");
        }
}

/// Reads a described struct: an object with only the described keys, every required one given,
/// each value through its field's codec and range.
template <typename S>
void ReadStruct(const nlohmann::json& j, S& v, const StructInfo<S>& info, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object {" + FieldNames(info) + "}, found " + JsonTypeName(j));
    CheckKeys(j, info, ctx);
    for (auto& f : info.fields)
        if (f.required && !j.contains(f.name)) {
            ctx.EnterPath("." + f.name);
            ctx.Fail("missing \"" + f.name + "\"");
        }
    for (auto& f : info.fields) {
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        ctx.EnterPath("." + f.name);
        f.read(v, *it, ctx);
        ctx.LeavePath();
    }
}

template <typename T>
void CheckRange(const T& v, const Range& range, LoadContext& ctx) {
    if constexpr (std::is_arithmetic_v<T>) {
        if (!range.Contains(double(v))) ctx.Fail(range.Violation(double(v)));
    } else if constexpr (std::is_enum_v<T>) {
        CheckRange(std::underlying_type_t<T>(v), range, ctx);
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) {
        for (int i = 0; i < T::length(); ++i)
            if (!range.Contains(double(v[i]))) ctx.Fail(range.Violation(double(v[i])));
    } else if constexpr (requires {
                             v.has_value();
                             *v;
                         }) {
        if (v.has_value()) CheckRange(*v, range, ctx);  // an optional value
    } else if constexpr (requires {
                             v.size();
                             v.begin();
                         }) {
        std::size_t i = 0;
        for (const auto& e : v) {
            ctx.EnterPath("[" + std::to_string(i++) + "]");
            CheckRange(e, range, ctx);
            ctx.LeavePath();
        }
    } else {
        static_assert(sizeof(T) == 0, "a range applies to numbers, vectors, lists and optionals of them");
    }
}
}  // namespace detail

/// Plain structs with a description: a JSON object of their described fields.
template <DescribedStruct S>
struct FieldCodec<S> {
    static void Read(const nlohmann::json& j, S& v, LoadContext& ctx) { detail::ReadStruct(j, v, StructOf<S>(), ctx); }
    static nlohmann::json Write(const S& v) {
        nlohmann::json out = nlohmann::json::object();
        for (auto& f : StructOf<S>().fields) out[f.name] = f.write(v);
        return out;
    }
    static void Copy(const S& s, S& d, const CloneMap& map) {
        for (auto& f : StructOf<S>().fields) f.copy(s, d, map);
    }
};

/// A set of layers: read as a bit mask (-1 for all) or a list of layer numbers 0..31.
struct LayerSet {
    int value = -1;
};

template <>
struct FieldCodec<LayerSet> {
    static void Read(const nlohmann::json& j, LayerSet& v, LoadContext& ctx) {
        if (j.is_array()) {
            std::vector<int> layers;
            FieldCodec<std::vector<int>>::Read(j, layers, ctx);
            detail::CheckRange(layers, Range::Between(0, 31), ctx);
            v.value = 0;
            for (int l : layers) v.value |= 1 << l;
            return;
        }
        if (!j.is_number_integer())
            ctx.Fail("expected a layer mask or a list of layers, found " + detail::JsonTypeName(j));
        FieldCodec<int>::Read(j, v.value, ctx);
    }
    static nlohmann::json Write(const LayerSet& v) { return v.value; }
    static void Copy(const LayerSet& s, LayerSet& d, const CloneMap&) { d = s; }
};

// ---- bindings ----

/// A call to a named operation of a component, with an optional argument: what a button's click
/// or a tween's completion runs. JSON: {"target": "/Canvas#Menu", "call": "Play", "arg": 2}.
/// A bare object path with "call": "Activate" and "arg" 0 or 1 switches that object
/// (scene data opening a panel).
struct Binding {
    Ref<Component> target;
    std::string call;
    std::optional<int> arg;
    Ref<SceneObject> object;  ///< set instead of `target` for Activate

    static constexpr const char* kSetActive = "Activate";

    /// Calls the operation; logs an error naming the binding when the target is missing or has no
    /// such operation.
    void Fire() const;
};

template <>
struct FieldCodec<Binding> {
    static void Read(const nlohmann::json& j, Binding& b, LoadContext& ctx);
    static nlohmann::json Write(const Binding& b);
    static void Copy(const Binding& s, Binding& d, const CloneMap& map);
};

}  // namespace engine
