#include "engine/core/Settings.h"

namespace engine {

namespace {
nlohmann::json& root() {
    static nlohmann::json r = nlohmann::json::object();
    return r;
}
std::filesystem::path& source() {
    static std::filesystem::path p;
    return p;
}
}  // namespace

void Settings::Load(const std::filesystem::path& file) {
    nlohmann::json j = ReadJsonFile(file);
    if (!j.is_object()) throw DataError(file.string(), "", "settings must be a JSON object");
    root() = std::move(j);
    source() = file;
}

void Settings::Set(nlohmann::json r) {
    if (!r.is_object()) throw DataError("<settings>", "", "settings must be a JSON object");
    root() = std::move(r);
    source().clear();
}

const nlohmann::json& Settings::Root() { return root(); }

const nlohmann::json* Settings::Find(std::string_view dottedPath) {
    const nlohmann::json* at = &root();
    while (!dottedPath.empty()) {
        auto dot = dottedPath.find('.');
        std::string key(dottedPath.substr(0, dot));
        if (!at->is_object()) return nullptr;
        auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
        dottedPath = dot == std::string_view::npos ? std::string_view() : dottedPath.substr(dot + 1);
    }
    return at;
}

const std::filesystem::path& Settings::file() { return source(); }

std::string Settings::fileLabel() { return source().empty() ? "<settings>" : source().string(); }

}  // namespace engine
