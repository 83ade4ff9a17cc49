#include "engine/core/DiskCache.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>
#include <tuple>

namespace engine::DiskCache {

namespace {
constexpr char kMagic[8] = {'T', 'R', 'I', 'A', 'D', 'C', 'A', '1'};

struct Header {
    char magic[8];
    uint64_t key;
    uint64_t size;
    uint64_t checksum;
};

uint64_t Checksum(const void* data, std::size_t size) { return Hasher().Add(data, size).value(); }

std::filesystem::path EntryPath(std::string_view kind, uint64_t key) {
    std::filesystem::path folder = Folder();
    if (folder.empty()) return {};
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
    return folder / std::string(kind) / name;
}
// The entries this run read or wrote (never pruned), and the kinds it has pruned.
struct RunEntries {
    std::mutex mutex;
    std::set<std::string> used;
    std::set<std::string, std::less<>> pruned;
};
RunEntries& Run() {
    static RunEntries run;
    return run;
}
void NoteUsed(const std::filesystem::path& path) {
    std::lock_guard lock(Run().mutex);
    Run().used.insert(path.string());
}
}  // namespace

Hasher& Hasher::Add(const void* data, std::size_t size) {
    // FNV-1a over 8-byte words (then the odd bytes): keys of font files and checksums of atlases
    // are taken at start-up, where a byte at a time would cost milliseconds.
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        h_ ^= word;
        h_ *= 1099511628211ull;
        h_ ^= h_ >> 29;  // folds the high bits down, which a word-wide multiply leaves weak
    }
    for (; i < size; ++i) {
        h_ ^= p[i];
        h_ *= 1099511628211ull;
    }
    return *this;
}

uint64_t ProgramStamp() {
    static const uint64_t stamp = [] {
        Hasher h;
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            auto size = std::filesystem::file_size(exe, ec);
            if (!ec) h.Add(uint64_t(size));
            auto time = std::filesystem::last_write_time(exe, ec);
            if (!ec) h.Add(int64_t(time.time_since_epoch().count()));
        }
        return h.value();
    }();
    return stamp;
}

std::filesystem::path Folder() {
    if (const char* dir = std::getenv("TRIAD_CACHE_DIR"); dir && *dir)
        return std::string_view(dir) == "off" ? std::filesystem::path() : std::filesystem::path(dir);
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "triad-ops";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "triad-ops";
    return {};
}

bool Load(std::string_view kind, uint64_t key, std::vector<unsigned char>& out) {
    std::filesystem::path path = EntryPath(kind, key);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 ||
        h.key != key || h.size > (uint64_t(1) << 32))
        return false;
    out.resize(std::size_t(h.size));
    if (!in.read(reinterpret_cast<char*>(out.data()), std::streamsize(h.size)) || in.peek() != EOF ||
        Checksum(out.data(), out.size()) != h.checksum) {
        out.clear();
        return false;
    }
    NoteUsed(path);
    // Read entries count as recently used for pruning; a day's resolution is enough and spares
    // a metadata write on most starts.
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto written = std::filesystem::last_write_time(path, ec);
    if (!ec && now - written > std::chrono::hours(24)) std::filesystem::last_write_time(path, now, ec);
    return true;
}

void Store(std::string_view kind, uint64_t key, const void* data, std::size_t size) {
    std::filesystem::path path = EntryPath(kind, key);
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return;
    // Written beside its place and renamed, so a reader sees the old entry or the new one whole.
    std::filesystem::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        Header h{};
        std::memcpy(h.magic, kMagic, sizeof kMagic);
        h.key = key;
        h.size = size;
        h.checksum = Checksum(data, size);
        o.write(reinterpret_cast<const char*>(&h), sizeof h);
        o.write(static_cast<const char*>(data), std::streamsize(size));
        if (!o) {
            o.close();
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return;
    }
    NoteUsed(path);
    bool first = false;
    {
        std::lock_guard lock(Run().mutex);
        first = Run().pruned.emplace(kind).second;
    }
    if (first) Prune(kind, kKindBudget);
}

void Prune(std::string_view kind, std::uintmax_t budget) {
    const std::filesystem::path folder = Folder();
    if (folder.empty()) return;
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    std::vector<std::tuple<fs::file_time_type, std::uintmax_t, fs::path>> entries;
    std::uintmax_t total = 0;
    for (fs::directory_iterator it(folder / std::string(kind), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        const fs::path& p = it->path();
        const auto time = it->last_write_time(fe);
        const auto size = it->file_size(fe);
        if (fe) continue;
        if (p.extension() != ".bin") {
            // A temporary file: its writer finished long ago or died.
            if (now - time > std::chrono::hours(1)) fs::remove(p, fe);
            continue;
        }
        total += size;
        entries.emplace_back(time, size, p);
    }
    if (total <= budget) return;
    std::sort(entries.begin(), entries.end());
    std::set<std::string> used;
    {
        std::lock_guard lock(Run().mutex);
        used = Run().used;
    }
    for (const auto& [time, size, p] : entries) {
        if (total <= budget) break;
        if (used.count(p.string())) continue;
        // Gone already counts as removed: another run pruning at the same time took it, and
        // counting on would remove what both should keep.
        std::error_code fe;
        fs::remove(p, fe);
        if (!fe) total -= size;
    }
}

}  // namespace engine::DiskCache
