/*
 * Picks the folder a run loads its content from by trying an ordered list of places on disk.
 * ContentCandidates builds that list from the program's folder and the environment, and
 * FindContent takes the first entry that holds scenes/ or throws with the whole list in its
 * message. The environment is read through the reader passed in, so a caller can supply its own
 * values.
 */
#include "app/ContentSearch.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/Codec.h"

namespace triad {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderName = "triad-ops";

/// An XDG folder value, or empty when unset, empty or relative (relative ones are invalid).
fs::path AbsoluteOrEmpty(const char* value) {
    if (!value || !*value) return {};
    fs::path p(value);
    return p.is_absolute() ? p : fs::path();
}

}  // namespace

std::vector<fs::path> ContentCandidates(const fs::path& programFolder, const EnvReader& env) {
    std::vector<fs::path> out;
    auto add = [&](const fs::path& p) {
        // Normalising works on the text alone: /opt/bin/../share/triad-ops becomes
        // /opt/share/triad-ops, so it matches the same folder spelled plainly. Symlinks are not
        // followed here.
        fs::path n = p.lexically_normal();
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    };
    if (!programFolder.empty()) add(programFolder / ".." / "share" / kFolderName);

    if (fs::path home = AbsoluteOrEmpty(env("XDG_DATA_HOME")); !home.empty()) add(home / kFolderName);
    else if (fs::path user = AbsoluteOrEmpty(env("HOME")); !user.empty()) add(user / ".local" / "share" / kFolderName);

    const char* dirs = env("XDG_DATA_DIRS");
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    // For "/a:/b" the first pass takes "/a" and leaves "/b"; the second finds no colon, takes the
    // rest and empties the list. Empty entries, as in "/a::/b", drop out in AbsoluteOrEmpty.
    while (!list.empty()) {
        std::size_t colon = list.find(':');
        std::string_view entry = list.substr(0, colon);
        if (fs::path dir = AbsoluteOrEmpty(std::string(entry).c_str()); !dir.empty()) add(dir / kFolderName);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return out;
}

ContentPaths FindContent(const fs::path& programFolder, const EnvReader& env) {
    std::vector<fs::path> candidates = ContentCandidates(programFolder, env);
    for (const fs::path& c : candidates) {
        // With an error code, a folder that cannot be examined counts as not found, and the search
        // moves on instead of throwing.
        std::error_code ec;
        if (fs::is_directory(c / "scenes", ec)) return {c};
    }
    std::string looked;
    for (const fs::path& c : candidates) looked += (looked.empty() ? "" : ", ") + c.string();
    if (programFolder.empty()) looked += " (the program's own folder could not be read)";
    throw engine::DataError(
        "content folder", "",
        "none found; looked for a folder holding scenes/ in " + looked + "; --content DIR names one");
}

fs::path ProgramFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace triad
