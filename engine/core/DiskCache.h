#pragma once
// Derived data kept between runs (baked navmeshes, generated clips, sprites and the font atlas)
// in the user's cache folder, each entry keyed by a hash of everything it is made from and of
// the program itself, so a new build or changed inputs never read an old entry. An entry that
// fails its checks (short, wrong key, bad checksum) reads as missing and is made again; the
// cache is an optimisation only, so a folder that cannot be written just means no cache.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine::DiskCache {

/// A 64-bit FNV-1a hash (over words), fed piece by piece.
class Hasher {
public:
    Hasher& Add(const void* data, std::size_t size);
    Hasher& Add(std::string_view text) {
        Add(text.size());
        return Add(text.data(), text.size());
    }
    template <typename T>
        requires std::is_trivially_copyable_v<T>
    Hasher& Add(const T& value) {
        return Add(&value, sizeof value);
    }
    template <typename T>
        requires std::is_trivially_copyable_v<T>
    Hasher& Add(const std::vector<T>& values) {
        Add(values.size());
        return Add(values.data(), values.size() * sizeof(T));
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

/// A hash of the running program (its file's size and time), so entries never outlive a build.
uint64_t ProgramStamp();

/// $TRIAD_CACHE_DIR, else $XDG_CACHE_HOME/triad-ops, else $HOME/.cache/triad-ops; empty when
/// none is known or TRIAD_CACHE_DIR is "off" (no caching).
std::filesystem::path Folder();

/// Reads the entry `kind`/`key` into `out`; false when there is none or it is damaged.
bool Load(std::string_view kind, uint64_t key, std::vector<unsigned char>& out);
/// Writes the entry (whole or not at all: a temporary file renamed into place). The first store
/// of a kind in a run prunes that kind to kKindBudget.
void Store(std::string_view kind, uint64_t key, const void* data, std::size_t size);

/// Bytes each kind may hold. Every build keys its entries anew, so without a bound the folder
/// would grow by a build's worth (a few MB) with each one.
constexpr std::uintmax_t kKindBudget = std::uintmax_t(256) << 20;
/// Removes the least recently used entries of `kind` (by their file times) until it holds at
/// most `budget` bytes, and temporary files a writer left over an hour ago. Entries this run read
/// or wrote stay, whatever the budget.
void Prune(std::string_view kind, std::uintmax_t budget);

}  // namespace engine::DiskCache
