#pragma once
// One description per component type: its fields (for loading, reading and copying) and its
// operations by name (for buttons, deferred calls, messages and tween completions).

#include <any>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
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

/// The values a number field may take, and its unit (for messages and descriptions). A bound is
/// inclusive unless made open; a missing bound is no limit. Built as, for example,
/// `Range::Above(0).Below(180).In("degrees")` or `Range::Between(0, 1)`.
struct Range {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minOpen = false, maxOpen = false;
    std::string_view unit;  ///< "m", "s", "degrees"...; empty for none

    static constexpr Range Any() { return {}; }
    static constexpr Range AtLeast(double lo) {
        Range r;
        r.min = lo;
        return r;
    }
    static constexpr Range Above(double lo) {
        Range r;
        r.min = lo;
        r.minOpen = true;
        return r;
    }
    static constexpr Range Between(double lo, double hi) { return AtLeast(lo).AtMost(hi); }
    constexpr Range AtMost(double hi) const {
        Range r = *this;
        r.max = hi;
        r.maxOpen = false;
        return r;
    }
    constexpr Range Below(double hi) const {
        Range r = *this;
        r.max = hi;
        r.maxOpen = true;
        return r;
    }
    constexpr Range In(std::string_view u) const {
        Range r = *this;
        r.unit = u;
        return r;
    }

    bool Contains(double v) const;
    /// What the range asks for: "must be above 0 and below 180 (degrees)".
    std::string Requirement() const;
    /// The message for a value outside: "2e+09 is out of range: must be ...".
    std::string Violation(double v) const;
};

/// One described field of a holder type: a component (Holder = Component) or a plain struct.
template <typename Holder>
struct BasicFieldInfo {
    std::string name;
    /// Allowed values of a number field (or of each number in a vector or list); none = any.
    std::optional<Range> range;
    /// A struct field that data must give (a plain struct's "name" or "to"); components have none.
    bool required = false;
    /// Sets the field from JSON; reports bad values through the context (which throws). A value
    /// outside the field's range is reported before it is stored.
    std::function<void(Holder&, const nlohmann::json&, LoadContext&)> read;
    /// The field's value as JSON (references as paths).
    std::function<nlohmann::json(const Holder&)> write;
    /// Copies the field from one holder to another of the same type.
    std::function<void(const Holder&, Holder&, const CloneMap&)> copy;
    /// For reference fields: the referenced object, or nullptr. Empty for other fields.
    std::function<Object*(const Holder&)> deref;
};

using FieldInfo = BasicFieldInfo<Component>;

/// The description of a plain struct read from data (an axis, an animator state, bake settings):
/// its fields, described with the same Describer calls as a component's.
template <typename S>
struct StructInfo {
    std::string name;
    std::vector<BasicFieldInfo<S>> fields;

    const BasicFieldInfo<S>* FindField(std::string_view field) const {
        for (auto& f : fields)
            if (f.name == field) return &f;
        return nullptr;
    }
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

namespace detail {
/// Fails through `ctx` when a number (or a number of a vector or list) is outside `range`.
template <typename T>
void CheckRange(const T& v, const Range& range, LoadContext& ctx);
}  // namespace detail

/// Builds a description: a component's TypeInfo, or a plain struct's StructInfo. Each type's
/// static Describe(Describer<T>&) fills it; the same calls serve both.
template <typename C>
class Describer {
    static constexpr bool kComponent = std::is_base_of_v<Component, C>;
    using Holder = std::conditional_t<kComponent, Component, C>;
    using Info = std::conditional_t<kComponent, TypeInfo, StructInfo<C>>;
    using Field_ = BasicFieldInfo<Holder>;

public:
    explicit Describer(Info& info) : info_(info) {}

    template <typename F>
    Describer& Field(const char* name, F C::*member) {
        Field_ f;
        f.name = name;
        f.read = [member](Holder& c, const nlohmann::json& j, LoadContext& ctx) {
            FieldCodec<F>::Read(j, static_cast<C&>(c).*member, ctx);
        };
        f.write = [member](const Holder& c) { return FieldCodec<F>::Write(static_cast<const C&>(c).*member); };
        f.copy = [member](const Holder& src, Holder& dst, const CloneMap& map) {
            FieldCodec<F>::Copy(static_cast<const C&>(src).*member, static_cast<C&>(dst).*member, map);
        };
        if constexpr (requires(const F& v) { FieldCodec<F>::Deref(v); }) {
            f.deref = [member](const Holder& c) -> Object* {
                return FieldCodec<F>::Deref(static_cast<const C&>(c).*member);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// A number field (or a vector or list of numbers) whose values must lie in `range`.
    template <typename F>
    Describer& Field(const char* name, F C::*member, const Range& range) {
        Field(name, member);
        Field_& f = info_.fields.back();
        f.range = range;
        f.read = [member, range](Holder& c, const nlohmann::json& j, LoadContext& ctx) {
            F v = static_cast<C&>(c).*member;  // a value outside the range never lands
            FieldCodec<F>::Read(j, v, ctx);
            detail::CheckRange(v, range, ctx);
            static_cast<C&>(c).*member = std::move(v);
        };
        return *this;
    }

    /// A field read and written through accessors (for values whose change has effects).
    template <typename G, typename S>
    Describer& Property(const char* name, G getter, S setter) {
        using F = std::decay_t<std::invoke_result_t<G, const C&>>;
        Field_ f;
        f.name = name;
        f.read = [getter, setter](Holder& c, const nlohmann::json& j, LoadContext& ctx) {
            F v = (static_cast<C&>(c).*getter)();
            FieldCodec<F>::Read(j, v, ctx);
            (static_cast<C&>(c).*setter)(v);
        };
        f.write = [getter](const Holder& c) { return FieldCodec<F>::Write((static_cast<const C&>(c).*getter)()); };
        f.copy = [getter, setter](const Holder& src, Holder& dst, const CloneMap&) {
            (static_cast<C&>(dst).*setter)((static_cast<const C&>(src).*getter)());
        };
        if constexpr (requires(const F& v) { FieldCodec<F>::Deref(v); }) {
            f.deref = [getter](const Holder& c) -> Object* {
                return FieldCodec<F>::Deref((static_cast<const C&>(c).*getter)());
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// A property whose values must lie in `range` (checked before the setter runs).
    template <typename G, typename S>
    Describer& Property(const char* name, G getter, S setter, const Range& range) {
        using F = std::decay_t<std::invoke_result_t<G, const C&>>;
        Property(name, getter, setter);
        Field_& f = info_.fields.back();
        f.range = range;
        f.read = [getter, setter, range](Holder& c, const nlohmann::json& j, LoadContext& ctx) {
            F v = (static_cast<C&>(c).*getter)();
            FieldCodec<F>::Read(j, v, ctx);
            detail::CheckRange(v, range, ctx);
            (static_cast<C&>(c).*setter)(v);
        };
        return *this;
    }

    /// Marks the field described last as one the data must give (plain structs).
    Describer& Required() {
        info_.fields.back().required = true;
        return *this;
    }

    Describer& Op(const char* name, void (C::*fn)()) {
        return add(name, ArgKind::None, [fn](Component& c, const std::any&) { (static_cast<C&>(c).*fn)(); });
    }
    Describer& Op(const char* name, void (C::*fn)(int)) {
        return add(name, ArgKind::Int,
                   [fn](Component& c, const std::any& a) { (static_cast<C&>(c).*fn)(AnyToInt(a)); });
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
        return add(name, ArgKind::String,
                   [fn](Component& c, const std::any& a) { (static_cast<C&>(c).*fn)(std::any_cast<std::string>(a)); });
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
    Info& info_;
};

/// The description of component type C, built on first use from C::Describe.
template <typename C>
const TypeInfo& TypeOf() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = std::string(C::TypeName);
        t.type = typeid(C);
        if constexpr (!std::is_same_v<typename C::Base, void>) t.base = &TypeOf<typename C::Base>();
        if (t.base && t.base->listedAs != typeid(void)) t.listedAs = t.base->listedAs;
        else if constexpr (requires { C::ListedWhileEnabled; }) t.listedAs = typeid(C);
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
            t.create = [] { return std::unique_ptr<Component>(new C()); };
        Describer<C> d(t);
        if constexpr (requires { C::Describe(d); }) C::Describe(d);
        return t;
    }();
    return info;
}

/// A plain struct (not a component) with a static Describe(Describer<S>&): read from data
/// through its description, like a component's fields.
template <typename S>
concept DescribedStruct =
    std::is_class_v<S> && !std::is_base_of_v<Component, S> && requires(Describer<S>& d) { S::Describe(d); };

/// The description of plain struct S, built on first use from S::Describe.
template <DescribedStruct S>
const StructInfo<S>& StructOf() {
    static const StructInfo<S> info = [] {
        StructInfo<S> t;
        if constexpr (requires { S::TypeName; }) t.name = std::string(S::TypeName);
        Describer<S> d(t);
        S::Describe(d);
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
#define TRIAD_COMPONENT(T, BaseType)                                                     \
public:                                                                                  \
    using Base = BaseType;                                                               \
    static constexpr std::string_view TypeName = #T;                                     \
    const ::engine::TypeInfo& GetType() const override { return ::engine::TypeOf<T>(); } \
                                                                                         \
private:

}  // namespace engine
