#pragma once
// One reader for the engine's data files: the open/parse block, the JSON path of the value being
// read, allowed keys, typed reads with ranges and units, and errors (DataError) that name the file
// and that path. The axes file, animator controllers, materials, a scene's navmesh and render
// settings and the settings file all read through it; scenes and templates share its open/parse
// block and the field decoding of the descriptions.
//
// Adding a data format:
//   1. Give each of its objects a plain struct with a static Describe(Describer<T>&), the same
//      calls a component's Describe makes: Field (with a Range, which may carry a unit, where a
//      value outside is plainly wrong), Property, and Required() for keys the data must give.
//      Enums read by name through EnumNames<E> (those names are also their allowed numbers).
//   2. Load:  nlohmann::json j = ReadJsonFile(file);
//             DataReader r(file.string());
//             MyFormat f; r.Read(j, f);
//      Unknown keys, wrong types, numbers outside a range or beyond double range all come back as
//      a DataError naming the file and the JSON path ("axes[3].gravity").
//   3. Write by hand only what no type can say: names that must refer to something, duplicates.
// Adding a component: list its fields in Describe (with ranges likewise); the scene loader reads
// and checks them through the same codecs.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Codec.h"

namespace engine {

/// The deepest a data file's values nest (objects and arrays); deeper data is refused, so no
/// reader that walks a value recursively can run out of stack.
inline constexpr int kMaxJsonDepth = 512;

/// Reads and parses a JSON file. Throws DataError naming the file when it is missing, not a
/// regular file, not valid JSON, nested deeper than kMaxJsonDepth or giving an object a key twice,
/// with the JSON path of the place (a number beyond double range, "1e400", names the key it
/// belongs to).
nlohmann::json ReadJsonFile(const std::filesystem::path& file);
/// The same for JSON text; `file` names it in errors.
/// (Also for values given on the command line: "--set display.vsync" names such a value.)
nlohmann::json ParseJson(std::string_view text, const std::string& file);

/// The context a format reads with: the file, a JSON path stack and, for reference fields, how
/// names resolve (these files refer to assets, never to scene objects).
class DataReader final : public LoadContext {
public:
    /// Finds the object a reference field names, or fails through `ctx`; nullptr lets the field's
    /// codec look the name up among the assets of its type.
    using Resolver = std::function<Object*(const std::string& ref, LoadContext& ctx)>;

    /// `root` is the path of the value given to Read ("settings.navmesh"); empty for a file's root.
    explicit DataReader(std::string file, std::string root = "", Resolver resolve = {});

    [[noreturn]] void Fail(const std::string& message) override;
    void DeferRef(const std::string& ref, std::function<void(Object*)> assign) override;
    void EnterPath(const std::string& segment) override;
    void LeavePath() override;

    /// Reads `j` into `v` through T's codec (a described struct, a list, a number...).
    template <typename T>
    void Read(const nlohmann::json& j, T& v) {
        FieldCodec<T>::Read(j, v, *this);
    }
    /// The same, then checks the value against `range`; `v` is unchanged when it fails.
    template <typename T>
    void Read(const nlohmann::json& j, T& v, const Range& range) {
        T read = v;
        FieldCodec<T>::Read(j, read, *this);
        detail::CheckRange(read, range, *this);
        v = std::move(read);
    }
    /// Runs `fn` with `segment` ("[3]", ".to") added to the path.
    template <typename F>
    decltype(auto) At(const std::string& segment, F&& fn) {
        Scope s(*this, segment);
        return fn();
    }
    /// Fails at the current path extended by `segment`.
    [[noreturn]] void FailAt(const std::string& segment, const std::string& message);

    /// Reads a described struct key by key: an unknown or bad key goes to `report` and leaves its
    /// field as it was, and the other keys are still read (settings a scene can run without).
    template <typename S>
    void ReadEach(const nlohmann::json& j, S& v, const std::function<void(const DataError&)>& report) {
        const StructInfo<S>& info = StructOf<S>();
        if (!j.is_object()) {
            report(
                DataError(file_, path(),
                          "expected an object {" + detail::FieldNames(info) + "}, found " + detail::JsonTypeName(j)));
            return;
        }
        for (auto& [key, value] : j.items()) {
            std::size_t depth = path_.size();
            try {
                if (const auto* f = info.FindField(key)) {
                    S before = v;
                    try {
                        At("." + key, [&] { f->read(v, value, *this); });
                    } catch (const DataError&) {
                        f->copy(before, v, {});
                        throw;
                    }
                } else {
                    FailAt("." + key, "unknown key \"" + key + "\" (" + detail::FieldNames(info) + ")");
                }
            } catch (const DataError& e) {
                path_.resize(depth);
                report(e);
            }
        }
    }

    /// The current JSON path ("axes[3].gravity"); empty at the root.
    std::string path() const;
    const std::string& file() const { return file_; }

private:
    // Restores the depth it began at, also past segments a failing codec left behind.
    struct Scope {
        Scope(DataReader& r, const std::string& segment) : r(r), depth(r.path_.size()) { r.EnterPath(segment); }
        ~Scope() { r.path_.resize(depth); }
        DataReader& r;
        std::size_t depth;
    };
    std::string file_;
    std::vector<std::string> path_;
    Resolver resolve_;
};

}  // namespace engine
