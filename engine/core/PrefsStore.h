#pragma once
// Saved progress: a persistent key -> int store in SQLite, one table
// `prefs(key TEXT PRIMARY KEY, value INTEGER)`. Main thread only.

#include <filesystem>
#include <string_view>

namespace engine {

class PrefsStore {
public:
    /// Value stored under `key`, or `defaultValue` when there is none (or the store cannot be read).
    static int Read(std::string_view key, int defaultValue = 0);
    /// Stores `value` under `key` in its own committed transaction: once this returns, the value survives
    /// the process being killed. A failed write is reported with Log::Error, never thrown.
    static void Write(std::string_view key, int value);
    static bool Has(std::string_view key);
    /// Removes `key`; no effect when it is absent.
    static void Remove(std::string_view key);
    /// Removes every key, in one transaction.
    static void Clear();
    /// No-op, kept for the game's habit of calling it: every write is already committed.
    static void Flush();

    /// Opens (creating the folder and file if needed) `folder`/prefs.db, closing any store in use.
    /// A store that cannot be opened or is damaged (not a database, fails the integrity check, wrong
    /// schema) is reported with Log::Error naming the file, renamed aside with its journal files
    /// (prefs.db.damaged-1, -2, ..., never overwriting an earlier one) and replaced by an empty store.
    /// When no file can be used at all (folder not writable, store locked by another process), the
    /// error is reported and the session runs on an in-memory store, leaving the file as it is. A file
    /// without write permission is used read-only: its values load, and each write fails with an error.
    static void Open(const std::filesystem::path& folder);
    /// Closes the file; later calls use a fresh in-memory store, as before Open.
    static void Close();
    /// $XDG_DATA_HOME/triad-ops when that is an absolute path, else $HOME/.local/share/triad-ops.
    static std::filesystem::path DefaultFolder();
    /// File in use; empty while the store is in memory.
    static std::filesystem::path path();
};

}  // namespace engine
