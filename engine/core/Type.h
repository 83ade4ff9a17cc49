#pragma once
// One description per component type: its fields (for loading, reading and copying) and its
// operations by name (for buttons, deferred calls, messages and tween completions).

#include <any>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
class LoadContext;

/// Maps objects of a copied tree to their copies, so references inside the tree follow it.
using CloneMap = std::unordered_map<const Object*, Object*>;

struct FieldInfo {
    std::string name;
    /// Sets the field from JSON; reports bad values through the context (which throws).
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    /// The field's value as JSON (references as paths).
    std::function<nlohmann::json(const Component&)> write;
    /// Copies the field from one component to another of the same type.
    std::function<void(const Component&, Component&, const CloneMap&)> copy;
    /// For reference fields: the referenced object, or nullptr. Empty for other fields.
    std::function<Object*(const Component&)> deref;
};

enum class ArgKind { None, Int, Float, Bool, String, Any };

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const std::any&)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::type_index type = typeid(void);
    /// Creates a component with its defaults; empty for abstract types.
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    /// The type whose list of enabled components (Runtime::Enabled) holds components of this
    /// type; void when they are not listed. A type opts in with
    /// `static constexpr bool ListedWhileEnabled = true;`, and its subclasses join its list.
    std::type_index listedAs = typeid(void);

    /// Field by name, searching base types too; nullptr if none.
    const FieldInfo* FindField(std::string_view field) const;
    /// Operation by name, searching base types too; nullptr if none.
    const OperationInfo* FindOperation(std::string_view op) const;
    /// True if this type is `other` or derives from it.
    bool IsA(const TypeInfo& other) const;
};

/// Converts an argument given to an operation (int, float, bool, string or anything else)
/// to what the operation takes. Throws std::bad_any_cast on a mismatch.
int AnyToInt(const std::any& a);
float AnyToFloat(const std::any& a);

/// JSON codec of a field type. Specialised for every type a field may have.
template <typename T, typename = void>
struct FieldCodec;

/// Builds a TypeInfo; each component type's static Describe(Describer<T>&) fills it.
template <typename C>
class Describer {
public:
    explicit Describer(TypeInfo& info) : info_(info) {}

    template <typename F>
    Describer& Field(const char* name, F C::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            FieldCodec<F>::Read(j, static_cast<C&>(c).*member, ctx);
        };
        f.write = [member](const Component& c) { return FieldCodec<F>::Write(static_cast<const C&>(c).*member); };
        f.copy = [member](const Component& src, Component& dst, const CloneMap& map) {
            FieldCodec<F>::Copy(static_cast<const C&>(src).*member, static_cast<C&>(dst).*member, map);
        };
        if constexpr (requires(const F& v) { FieldCodec<F>::Deref(v); }) {
            f.deref = [member](const Component& c) -> Object* {
                return FieldCodec<F>::Deref(static_cast<const C&>(c).*member);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// A field read and written through accessors (for values whose change has effects).
    template <typename G, typename S>
    Describer& Property(const char* name, G getter, S setter) {
        using F = std::decay_t<std::invoke_result_t<G, const C&>>;
        FieldInfo f;
        f.name = name;
        f.read = [getter, setter](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            F v = (static_cast<C&>(c).*getter)();
            FieldCodec<F>::Read(j, v, ctx);
            (static_cast<C&>(c).*setter)(v);
        };
        f.write = [getter](const Component& c) { return FieldCodec<F>::Write((static_cast<const C&>(c).*getter)()); };
        f.copy = [getter, setter](const Component& src, Component& dst, const CloneMap&) {
            (static_cast<C&>(dst).*setter)((static_cast<const C&>(src).*getter)());
        };
        if constexpr (requires(const F& v) { FieldCodec<F>::Deref(v); }) {
            f.deref = [getter](const Component& c) -> Object* {
                return FieldCodec<F>::Deref((static_cast<const C&>(c).*getter)());
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    Describer& Op(const char* name, void (C::*fn)()) {
        return add(name, ArgKind::None, [fn](Component& c, const std::any&) { (static_cast<C&>(c).*fn)(); });
    }
    Describer& Op(const char* name, void (C::*fn)(int)) {
        return add(name, ArgKind::Int, [fn](Component& c, const std::any& a) { (static_cast<C&>(c).*fn)(AnyToInt(a)); });
    }
    Describer& Op(const char* name, void (C::*fn)(float)) {
        return add(name, ArgKind::Float,
                   [fn](Component& c, const std::any& a) { (static_cast<C&>(c).*fn)(AnyToFloat(a)); });
    }
    Describer& Op(const char* name, void (C::*fn)(bool)) {
        return add(name, ArgKind::Bool,
                   [fn](Component& c, const std::any& a) { (static_cast<C&>(c).*fn)(AnyToInt(a) != 0); });
    }
    Describer& Op(const char* name, void (C::*fn)(const std::string&)) {
        return add(name, ArgKind::String, [fn](Component& c, const std::any& a) {
            (static_cast<C&>(c).*fn)(std::any_cast<std::string>(a));
        });
    }
    /// An operation taking any value (a message such as a damage pack).
    Describer& Op(const char* name, void (C::*fn)(const std::any&)) {
        return add(name, ArgKind::Any, [fn](Component& c, const std::any& a) { (static_cast<C&>(c).*fn)(a); });
    }

private:
    Describer& add(const char* name, ArgKind kind, std::function<void(Component&, const std::any&)> call) {
        info_.operations.push_back({name, kind, std::move(call)});
        return *this;
    }
    TypeInfo& info_;
};

/// The description of component type C, built on first use from C::Describe.
template <typename C>
const TypeInfo& TypeOf() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = std::string(C::TypeName);
        t.type = typeid(C);
        if constexpr (!std::is_same_v<typename C::Base, void>) t.base = &TypeOf<typename C::Base>();
        if (t.base && t.base->listedAs != typeid(void))
            t.listedAs = t.base->listedAs;
        else if constexpr (requires { C::ListedWhileEnabled; })
            t.listedAs = typeid(C);
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
            t.create = [] { return std::unique_ptr<Component>(new C()); };
        Describer<C> d(t);
        if constexpr (requires { C::Describe(d); }) C::Describe(d);
        return t;
    }();
    return info;
}

/// Component types by name, for the scene loader and the test fixtures.
class TypeRegistry {
public:
    template <typename C>
    static void Add() {
        Add(TypeOf<C>());
    }
    static void Add(const TypeInfo& info);
    /// The type of that name, or nullptr.
    static const TypeInfo* Find(std::string_view name);
    static std::vector<std::string> Names();

private:
    static std::unordered_map<std::string, const TypeInfo*>& table();
};

/// Declares a component type: its name, its base and its description hook.
/// Put it first in the class body; define `static void Describe(engine::Describer<T>&)` if the
/// type has fields or operations.
#define TRIAD_COMPONENT(T, BaseType)                                                          \
public:                                                                                       \
    using Base = BaseType;                                                                    \
    static constexpr std::string_view TypeName = #T;                                          \
    const ::engine::TypeInfo& GetType() const override { return ::engine::TypeOf<T>(); }      \
                                                                                              \
private:

}  // namespace engine
