/*
 * Keeps the lists of what a run reads and writes, and turns down an output that clashes with
 * either. AddOutput asks Refuse and then stores the path. An output is compared only with what is
 * listed at that moment, so the inputs have to be added first.
 */
#include "app/RunFiles.h"

#include <system_error>

#include "engine/core/Codec.h"
#include "engine/core/OutputFile.h"

namespace triad {

namespace fs = std::filesystem;

namespace {

// The same file by identity when both exist (hard links, other spellings), else by their
// resolved names.
bool Same(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        bool same = fs::equivalent(a, b, ec);
        return !ec && same;
    }
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so it also
    // works for an output not yet created.
    fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return ca == cb;
}

// Against /c, the file /c/scenes/a gives "scenes/a" and is inside, while /d/a gives "../d/a" and
// is not. The folder itself gives "." and counts as inside.
bool Inside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    fs::path f = fs::weakly_canonical(fs::absolute(file, ec), ec);
    fs::path d = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    auto rel = f.lexically_relative(d);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

RunFiles& RunFiles::Current() {
    static RunFiles files;
    return files;
}

void RunFiles::AddInput(std::string label, fs::path path) {
    if (!path.empty()) inputs_.push_back({std::move(label), std::move(path)});
}

std::string RunFiles::Refuse(const fs::path& path) const {
    std::error_code ec;
    // The part file is tested too, since it is written before the final name exists. Only the path
    // itself may be a character device such as /dev/null.
    for (const fs::path& p : {path, engine::PartPath(path)}) {
        fs::file_status st = fs::status(p, ec);
        if (!ec && fs::exists(st) && !fs::is_regular_file(st) && !(p == path && fs::is_character_file(st)))
            return p.string() + " is not a regular file (a folder, FIFO or socket)";
        for (const Entry& in : inputs_) {
            if (Inside(p, in.path)) return "it lies in " + in.label + " " + in.path.string() + ", which the run reads";
            if (Same(p, in.path)) return "it is also " + in.label + "; writing it would overwrite it";
        }
        for (const Entry& out : outputs_)
            if (Same(p, out.path) || Same(p, engine::PartPath(out.path)))
                return "it is also " + out.label + "; one would overwrite the other";
    }
    return {};
}

void RunFiles::AddOutput(std::string label, const fs::path& path) {
    if (path.empty()) return;
    // Throws before the path is stored, so a refused output does not block later ones.
    if (std::string why = Refuse(path); !why.empty()) throw engine::DataError(path.string(), "", label + ": " + why);
    outputs_.push_back({std::move(label), path});
}

void RunFiles::Clear() {
    inputs_.clear();
    outputs_.clear();
}

}  // namespace triad
