/*
 * Keeps one JSON tree of settings in memory and reads it by dotted path. Load builds a new tree
 * from a file and replays the remembered overrides over it, so command-line values outlast a
 * reload; Set replaces the tree and forgets both the overrides and the file. The tree, its source
 * path and the override list are function-local statics shared by the methods here.
 */
#include "engine/core/Settings.h"

#include "engine/core/DataReader.h"

#include <vector>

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
std::vector<std::pair<std::string, nlohmann::json>>& overrides() {
    static std::vector<std::pair<std::string, nlohmann::json>> o;
    return o;
}

// Walks one key per turn and writes at the last. For "display.vsync" on an empty object, the first
// turn makes "display" an object and the second adds "vsync". `done` holds the part already
// walked, for the error message.
void put(nlohmann::json& r, std::string_view dottedPath, const nlohmann::json& value) {
    nlohmann::json* at = &r;
    std::string done;
    while (true) {
        auto dot = dottedPath.find('.');
        std::string key(dottedPath.substr(0, dot));
        if (!at->is_object())
            throw DataError("--set", std::string(done), "is not an object, so it holds no \"" + key + "\"");
        // operator[] adds a missing key as null, which the end of the turn makes an object if more
        // keys follow.
        at = &(*at)[key];
        done += (done.empty() ? "" : ".") + key;
        if (dot == std::string_view::npos) break;
        dottedPath = dottedPath.substr(dot + 1);
        if (at->is_null()) *at = nlohmann::json::object();
    }
    *at = value;
}
}  // namespace

void Settings::Load(const std::filesystem::path& file) {
    nlohmann::json j = ReadJsonFile(file);
    if (!j.is_object()) throw DataError(file.string(), "", "settings must be a JSON object");
    // Works on the local copy, so an override that cannot be placed throws before the current
    // settings are touched.
    for (const auto& [path, value] : overrides()) put(j, path, value);
    root() = std::move(j);
    source() = file;
}

void Settings::Override(std::string_view dottedPath, nlohmann::json value) {
    put(root(), dottedPath, value);
    // Reached only if put succeeded, so a refused override is not remembered. The old entry goes
    // and the new one joins the end, because Load replays in list order and a later "a" must still
    // replace an earlier "a.b".
    std::erase_if(overrides(), [&](const auto& o) { return o.first == dottedPath; });
    overrides().emplace_back(std::string(dottedPath), std::move(value));
}

bool Settings::IsOverridden(std::string_view dottedPath) {
    for (const auto& o : overrides())
        if (o.first == dottedPath) return true;
    return false;
}

void Settings::OverrideFromArgument(std::string_view argument) {
    auto eq = argument.find('=');
    std::string_view path = argument.substr(0, eq);
    // Only the first "=" splits, so "a=b=c" gives path "a" and text "b=c". The dot checks keep
    // empty keys out of the tree.
    if (eq == std::string_view::npos || path.empty() || path.front() == '.' || path.back() == '.' ||
        path.find("..") != std::string_view::npos)
        throw DataError("--set", std::string(argument), "expected PATH=VALUE, as in display.vsync=false");
    std::string text(argument.substr(eq + 1));
    // JSON when it reads as JSON (held to the data files' limits, so a value nested 65,000 deep is
    // refused, naming the option), else the text itself.
    nlohmann::json value =
        nlohmann::json::accept(text) ? ParseJson(text, "--set " + std::string(path)) : nlohmann::json(text);
    Override(path, std::move(value));
}

void Settings::Set(nlohmann::json r) {
    if (!r.is_object()) throw DataError("<settings>", "", "settings must be a JSON object");
    root() = std::move(r);
    source().clear();
    overrides().clear();
}

const nlohmann::json& Settings::Root() { return root(); }

// An empty path gives the root. The pointer leads into the live tree, so do not hold it across
// Load, Set or Override.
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

std::string Settings::labelOf(std::string_view dottedPath) {
    // The dot test keeps an override of "ad" from claiming "ads.id". Equality was ruled out first,
    // so a matching prefix is shorter than the path and the index is in range.
    for (const auto& [path, _] : overrides())
        if (dottedPath == path || (dottedPath.starts_with(path) && dottedPath[path.size()] == '.'))
            return "--set " + path;
    return fileLabel();
}

std::string Settings::fileLabel() { return source().empty() ? "<settings>" : source().string(); }

}  // namespace engine
