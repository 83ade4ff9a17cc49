#include "engine/core/Type.h"

namespace engine {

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
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

int AnyToInt(const std::any& a) {
    if (!a.has_value()) return 0;
    if (auto* i = std::any_cast<int>(&a)) return *i;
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
    throw std::bad_any_cast();
}

std::unordered_map<std::string, const TypeInfo*>& TypeRegistry::table() {
    static std::unordered_map<std::string, const TypeInfo*> t;
    return t;
}

void TypeRegistry::Add(const TypeInfo& info) { table()[info.name] = &info; }

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = table().find(std::string(name));
    return it == table().end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, _] : table()) out.push_back(name);
    return out;
}

}  // namespace engine
