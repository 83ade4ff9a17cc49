#pragma once
// Saved progress: a persistent key -> int store in SQLite, one table
// `prefs(key TEXT PRIMARY KEY, value INTEGER)`. Main thread only. The values are read once when
// the store opens and kept in memory: reads never reach SQLite; every write is committed first.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class PrefsStore {
public:
    /// Value stored under `key`, or `defaultValue` when there is none (or the stored value is no
    /// whole number, which is reported when the store opens and left in the file as it is).
    static int Read(std::string_view key, int defaultValue = 0);
    /// Stores `value` under `key` in its own committed transaction: once this returns, the value survives
    /// the process being killed. A failed write is reported with Log::Error, never thrown, and the
    /// value read back stays the one stored.
    static void Write(std::string_view key, int value);
    static bool Has(std::string_view key);
    /// Removes `key`; no effect when it is absent.
    static void Remove(std::string_view key);
    /// Removes every key, in one transaction.
    static void Clear();
    /// No-op, kept for the game's habit of calling it: every write is already committed.
    static void Flush();

    /// Opens (creating the folder and file if needed) `folder`/prefs.db, closing any store in use.
    /// A damaged store (not a database, fails the integrity check, wrong schema, a folder in its
    /// place) is reported with Log::Error naming the file, renamed aside with its journal files
    /// (prefs.db.damaged-1, -2, ..., never overwriting an earlier one) and replaced by an empty store.
    /// Anything else that keeps the file from use (no file descriptors left, no permission, a
    /// folder that is not writable, a lock held by another process, a journal that cannot be
    /// opened) throws DataError naming the file and why, leaving it as it is (the calls after that
    /// use an in-memory store). A file without write permission is used read-only: its values
    /// load, and each write fails with an error.
    static void Open(const std::filesystem::path& folder);
    /// Every key with a whole-number value, in key order.
    static std::vector<std::pair<std::string, int>> Snapshot();
    /// SQLite statements run on a store so far (opening reads count one a key): what a frame must
    /// not add to.
    static long statements();
    /// Closes the file; later calls use a fresh in-memory store, as before Open.
    static void Close();
    /// $XDG_DATA_HOME/triad-ops when that is an absolute path, else $HOME/.local/share/triad-ops.
    static std::filesystem::path DefaultFolder();
    /// File in use; empty while the store is in memory.
    static std::filesystem::path path();
};

}  // namespace engine
