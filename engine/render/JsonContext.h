#pragma once
// Internal: a LoadContext for the render layer's own small JSON forms (material files, the
// scene's render settings), so their values use the field codecs and their errors name the file
// and the JSON path the same way the scene loader's do.

#include <string>
#include <vector>

#include "engine/core/Codec.h"

namespace engine::render_detail {

class JsonContext final : public LoadContext {
public:
    JsonContext(std::string file, std::string root) : file_(std::move(file)) {
        if (!root.empty()) path_.push_back(std::move(root));
    }
    [[noreturn]] void Fail(const std::string& message) override { throw DataError(file_, pathText(), message); }
    /// Nothing in these forms refers to scene objects: a reference is an asset name or nothing.
    void DeferRef(const std::string&, std::function<void(Object*)> assign) override { assign(nullptr); }
    void EnterPath(const std::string& segment) override { path_.push_back(segment); }
    void LeavePath() override { path_.pop_back(); }

    /// Reads `j[key]` into `v` with the codec of T, naming `.key` in errors.
    template <typename T>
    void Read(const nlohmann::json& j, const char* key, T& v) {
        auto it = j.find(key);
        if (it == j.end()) return;
        EnterPath(std::string(".") + key);
        FieldCodec<T>::Read(*it, v, *this);
        LeavePath();
    }

private:
    std::string pathText() const {
        std::string s;
        for (auto& p : path_) s += p;
        if (!s.empty() && s[0] == '.') s.erase(0, 1);
        return s;
    }
    std::string file_;
    std::vector<std::string> path_;
};

}  // namespace engine::render_detail
