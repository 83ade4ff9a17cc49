/*
 * Runtime side of the type descriptions: number ranges, lookups by name along the base chain,
 * conversion of operation arguments, and the name-to-type table. Describer's generated callers
 * pass arguments through the converters here. Types must be added to the table before a lookup by
 * name can find them.
 */
#include "engine/core/Type.h"

#include <fmt/format.h>
#include <cmath>

namespace engine {

bool Range::Contains(double v) const {
    // NaN fails even a range without bounds, which the infinite defaults alone would not make
    // obvious.
    if (std::isnan(v)) return false;
    if (minOpen ? !(v > min) : !(v >= min)) return false;
    if (maxOpen ? !(v < max) : !(v <= max)) return false;
    return true;
}

std::string Range::Requirement() const {
    // An infinite bound counts as missing, so Above(0).Below(180) reads "must be above 0 and below
    // 180".
    const bool lo = std::isfinite(min), hi = std::isfinite(max);
    std::string s;
    if (lo && hi && !minOpen && !maxOpen) s = fmt::format("must be {} to {}", min, max);
    else if (lo && hi)
        s = fmt::format("must be {} {} and {} {}", minOpen ? "above" : "at least", min, maxOpen ? "below" : "at most",
                        max);
    else if (lo && min == 0 && !minOpen) s = "must not be negative";
    else if (lo) s = fmt::format("must be {} {}", minOpen ? "above" : "at least", min);
    else if (hi) s = fmt::format("must be {} {}", maxOpen ? "below" : "at most", max);
    else s = "may be any number";
    if (!unit.empty()) s += fmt::format(" ({})", unit);
    return s;
}

std::string Range::Violation(double v) const { return fmt::format("{} is out of range: {}", v, Requirement()); }

// Searches from the most derived type up, so a field redeclared in a subclass hides the base's.
// The pointer aims into the fields vector and dies if that grows.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view op) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& o : t->operations)
            if (o.name == op) return &o;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Compares addresses, which works because TypeOf keeps a single static TypeInfo per type.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

int AnyToInt(const std::any& a) {
    if (!a.has_value()) return 0;
    if (auto* i = std::any_cast<int>(&a)) return *i;
    // Fractions are cut toward zero: 2.9 gives 2, -2.9 gives -2.
    if (auto* f = std::any_cast<float>(&a)) return int(*f);
    if (auto* d = std::any_cast<double>(&a)) return int(*d);
    if (auto* b = std::any_cast<bool>(&a)) return *b ? 1 : 0;
    if (auto* l = std::any_cast<long>(&a)) return int(*l);
    throw std::bad_any_cast();
}

float AnyToFloat(const std::any& a) {
    if (!a.has_value()) return 0;
    if (auto* f = std::any_cast<float>(&a)) return *f;
    if (auto* d = std::any_cast<double>(&a)) return float(*d);
    if (auto* i = std::any_cast<int>(&a)) return float(*i);
    // Unlike AnyToInt, bool and long end up here.
    throw std::bad_any_cast();
}

std::unordered_map<std::string, const TypeInfo*>& TypeRegistry::table() {
    // Built on first call, so registration during static initialization finds it ready.
    static std::unordered_map<std::string, const TypeInfo*> t;
    return t;
}

// Keeps only the address, so info must outlive the table; a repeated name replaces the earlier
// entry.
void TypeRegistry::Add(const TypeInfo& info) { table()[info.name] = &info; }

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = table().find(std::string(name));
    return it == table().end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() {
    std::vector<std::string> out;
    // Hash order, so callers needing a stable list must sort.
    for (auto& [name, _] : table()) out.push_back(name);
    return out;
}

}  // namespace engine
