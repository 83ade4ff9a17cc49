// The cache of derived data: entries come back as stored, and any damage reads as missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "engine/core/DiskCache.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct DiskCacheTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("triad-cache-test-" + std::to_string(::getpid()));
    void SetUp() override { setenv("TRIAD_CACHE_DIR", dir.c_str(), 1); }
    void TearDown() override {
        unsetenv("TRIAD_CACHE_DIR");
        fs::remove_all(dir);
    }
    /// The one entry file there is.
    fs::path Entry() const {
        for (auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) return e.path();
        return {};
    }
};

TEST_F(DiskCacheTest, EntriesComeBackAsStoredUnderTheirKindAndKey) {
    const std::vector<unsigned char> data{1, 2, 3, 250, 0, 7};
    DiskCache::Store("thing", 42, data.data(), data.size());
    std::vector<unsigned char> out;
    ASSERT_TRUE(DiskCache::Load("thing", 42, out));
    EXPECT_EQ(out, data);
    EXPECT_FALSE(DiskCache::Load("thing", 43, out));
    EXPECT_FALSE(DiskCache::Load("other", 42, out));
    // Stored again (a rebuilt entry) it is replaced whole.
    const std::vector<unsigned char> shorter{9};
    DiskCache::Store("thing", 42, shorter.data(), shorter.size());
    ASSERT_TRUE(DiskCache::Load("thing", 42, out));
    EXPECT_EQ(out, shorter);
}

TEST_F(DiskCacheTest, DamagedEntriesReadAsMissing) {
    const std::vector<unsigned char> data(100, 0x5a);
    struct Damage {
        const char* what;
        void (*apply)(const fs::path&);
    };
    const Damage cases[] = {
        {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 1); }},
        {"longer", [](const fs::path& p) { std::ofstream(p, std::ios::app | std::ios::binary) << 'x'; }},
        {"a payload byte changed",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(-5, std::ios::end);
             f.put(char(1));
         }},
        {"header only", [](const fs::path& p) { fs::resize_file(p, 20); }},
        {"empty", [](const fs::path& p) { fs::resize_file(p, 0); }},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        DiskCache::Store("thing", 7, data.data(), data.size());
        fs::path entry = Entry();
        ASSERT_FALSE(entry.empty());
        d.apply(entry);
        std::vector<unsigned char> out;
        EXPECT_FALSE(DiskCache::Load("thing", 7, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(DiskCacheTest, OffKeepsNothingAndHashesFollowEveryByte) {
    setenv("TRIAD_CACHE_DIR", "off", 1);
    const unsigned char one = 1;
    DiskCache::Store("thing", 1, &one, 1);
    std::vector<unsigned char> out;
    EXPECT_FALSE(DiskCache::Load("thing", 1, out));
    EXPECT_FALSE(fs::exists(dir));

    std::vector<float> a{1, 2, 3}, b{1, 2, 3.0001f};
    EXPECT_EQ(DiskCache::Hasher().Add(a).value(), DiskCache::Hasher().Add(a).value());
    EXPECT_NE(DiskCache::Hasher().Add(a).value(), DiskCache::Hasher().Add(b).value());
    // Lengths are part of the hash: ("ab", "c") and ("a", "bc") differ.
    EXPECT_NE(DiskCache::Hasher().Add(std::string_view("ab")).Add(std::string_view("c")).value(),
              DiskCache::Hasher().Add(std::string_view("a")).Add(std::string_view("bc")).value());
}

// Entries of older builds (files this run never touched) go oldest first once a kind is over
// its budget; what this run read or wrote stays, and so does everything under the budget.
TEST_F(DiskCacheTest, PruningDropsTheLeastRecentlyUsedEntriesOfOtherRuns) {
    const std::vector<unsigned char> data(1000, 5);
    DiskCache::Store("thing", 1, data.data(), data.size());  // this run's
    const fs::path mine = Entry();
    ASSERT_FALSE(mine.empty());
    const auto now = fs::file_time_type::clock::now();
    // Three entries of other builds, 1 to 3 days old, and a writer's leftover of two hours ago.
    std::vector<fs::path> old;
    for (int age = 1; age <= 3; ++age) {
        old.push_back(mine.parent_path() / ("old" + std::to_string(age) + ".bin"));
        fs::copy_file(mine, old.back());
        fs::last_write_time(old.back(), now - std::chrono::hours(24 * age));
    }
    const fs::path leftover = mine.parent_path() / "x.bin.tmp99";
    fs::copy_file(mine, leftover);
    fs::last_write_time(leftover, now - std::chrono::hours(2));
    // This run's entry is the oldest of all, yet stays.
    fs::last_write_time(mine, now - std::chrono::hours(24 * 9));
    const std::uintmax_t entry = fs::file_size(mine);

    DiskCache::Prune("thing", 4 * entry);  // all four fit: only the leftover goes
    EXPECT_FALSE(fs::exists(leftover));
    for (const fs::path& p : old) EXPECT_TRUE(fs::exists(p));

    DiskCache::Prune("thing", 2 * entry);  // two go, the oldest of the others' first
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(old[0]));
    EXPECT_FALSE(fs::exists(old[1]));
    EXPECT_FALSE(fs::exists(old[2]));

    DiskCache::Prune("thing", 0);  // never this run's
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_FALSE(fs::exists(old[0]));
    std::vector<unsigned char> out;
    EXPECT_TRUE(DiskCache::Load("thing", 1, out));
}

}  // namespace
