#include "engine/core/PrefsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Journal mode: WAL. With synchronous=FULL a commit is one append to prefs.db-wal plus one fsync
// before Write returns, so an acknowledged write survives a kill or a power cut; the rollback
// journal would need several fsyncs per write on the main thread. The price is the -wal and -shm
// files beside the store until Close checkpoints them, so a damaged store moves aside with them.
constexpr const char* kFileName = "prefs.db";
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};
// Another instance of the game writing the same store holds its lock for one short commit.
constexpr int kBusyTimeoutMs = 500;

struct Store {
    sqlite3* db = nullptr;
    fs::path file;  // empty while in memory
    // Every value, read once when the store opens: reads never touch SQLite, so a frame that
    // asks for progress costs a map lookup. Writes go to SQLite first and land here once
    // committed.
    std::map<std::string, int, std::less<>> values;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
};
Store g_store;
long g_statements = 0;  // SQLite statements stepped on a store, for the tests that count them

std::string Describe() {
    return g_store.file.empty() ? std::string("the in-memory prefs store") : g_store.file.string();
}

void CloseStore() {
    for (sqlite3_stmt** s : {&g_store.set, &g_store.del, &g_store.delAll}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (g_store.db) sqlite3_close_v2(g_store.db);
    g_store.db = nullptr;
    g_store.file.clear();
    g_store.values.clear();
}

enum class Verdict { Ok, Damaged, Unavailable };

struct Outcome {
    Verdict verdict = Verdict::Ok;
    std::string why;
};

// Damage is a property of the file; anything else (locks, a full disk, I/O) may pass and must not
// cost the player their saved progress.
Outcome Failed(sqlite3* db, int rc, std::string_view what) {
    Outcome out;
    switch (rc & 0xff) {
        // Not CANTOPEN: that is also no descriptors left, no permission or a journal that cannot be
        // opened, none of which is the file's fault.
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT: out.verdict = Verdict::Damaged; break;
        default: out.verdict = Verdict::Unavailable; break;
    }
    out.why = fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return out;
}

// Runs `sql` and hands each row's first column to `row`; returns the final result code.
template <typename Row>
int Query(sqlite3* db, const char* sql, Row&& row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool SameWord(std::string a, std::string_view b) {
    std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return a == b;
}

// Checks a just-opened connection and readies it for use. Reads before it writes, so a damaged file
// is left as it was found.
Outcome Ready(sqlite3* db, bool inMemory) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string check;
    int rc = Query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        if (check.empty()) check = ColumnText(s, 0);
    });
    if (rc != SQLITE_OK) return Failed(db, rc, "integrity check");
    if (check != "ok") return {Verdict::Damaged, "integrity check: " + check};

    int objects = 0;
    rc = Query(db, "SELECT count(*) FROM sqlite_schema", [&](sqlite3_stmt* s) { objects = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return Failed(db, rc, "reading the schema");
    if (objects > 0) {
        // table_info rows: cid, name, type, notnull, default, pk.
        struct Column {
            std::string name, type;
            int pk;
        };
        std::vector<Column> columns;
        rc = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
            columns.push_back({ColumnText(s, 1), ColumnText(s, 2), sqlite3_column_int(s, 5)});
        });
        if (rc != SQLITE_OK) return Failed(db, rc, "reading the schema");
        bool shaped = columns.size() == 2 && columns[0].name == "key" && SameWord(columns[0].type, "TEXT") &&
                      columns[0].pk == 1 && columns[1].name == "value" && SameWord(columns[1].type, "INTEGER") &&
                      columns[1].pk == 0;
        if (!shaped)
            return {Verdict::Damaged, "wrong schema: expected table prefs(key TEXT PRIMARY KEY, value INTEGER)"};
    }

    // A store opened read-only keeps the journal mode it has: changing it is a write, and a store
    // in rollback-journal mode must still load.
    if (!inMemory && sqlite3_db_readonly(db, "main") != 1) {
        rc = Query(db, "PRAGMA journal_mode=WAL", [](sqlite3_stmt*) {});
        if (rc != SQLITE_OK) return Failed(db, rc, "setting the journal mode");
    }
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failed(db, rc, "setting synchronous writes");
    if (objects == 0) {
        rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER)", nullptr, nullptr,
                          nullptr);
        if (rc != SQLITE_OK) return Failed(db, rc, "creating the table");
    }
    return {};
}

Outcome Connect(const fs::path& file, sqlite3*& db) {
    db = nullptr;
    const bool inMemory = file.empty();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (inMemory) flags |= SQLITE_OPEN_MEMORY;
    int rc = sqlite3_open_v2(inMemory ? ":memory:" : file.c_str(), &db, flags, nullptr);
    Outcome out = rc == SQLITE_OK ? Outcome{} : Failed(db, rc, "opening");
    if (out.verdict == Verdict::Ok) {
        // Closing a connection checkpoints its WAL into the main file; a file that fails the checks
        // must be set aside untouched, so that waits until the store is accepted.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        out = Ready(db, inMemory);
    }
    if (out.verdict != Verdict::Ok) {
        sqlite3_close_v2(db);
        db = nullptr;
        return out;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return out;
}

bool Adopt(sqlite3* db, const fs::path& file) {
    g_store.db = db;
    g_store.file = file;
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&g_store.set,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&g_store.del, "DELETE FROM prefs WHERE key = ?1"},
        {&g_store.delAll, "DELETE FROM prefs"},
    };
    for (auto& s : statements) {
        if (sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
            Log::Error("Prefs: cannot prepare statements on {}: {}", Describe(), sqlite3_errmsg(db));
            CloseStore();
            return false;
        }
    }
    // A value that is no whole number (text, NULL, a blob, a fraction written by another program)
    // reads as absent, is reported once, and stays in the file as it is.
    int rc = Query(db, "SELECT key, value, typeof(value) FROM prefs", [](sqlite3_stmt* s) {
        ++g_statements;
        // Keys may hold NUL bytes: taken by their length, not as C strings.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key = text ? std::string(text, std::size_t(sqlite3_column_bytes(s, 0))) : std::string();
        if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
            g_store.values[key] = int(std::clamp<sqlite3_int64>(sqlite3_column_int64(s, 1), INT_MIN, INT_MAX));
            return;
        }
        std::string shown = ColumnText(s, 1);
        if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
        Log::Error("Prefs: \"{}\" in {} holds {} '{}', not a whole number; it reads as unset and is left as it is", key,
                   Describe(), ColumnText(s, 2), shown);
    });
    if (rc != SQLITE_OK) {
        Log::Error("Prefs: cannot read {}: {}", Describe(), sqlite3_errmsg(db));
        CloseStore();
        return false;
    }
    return true;
}

void OpenMemory() {
    sqlite3* db = nullptr;
    Outcome out = Connect({}, db);
    if (out.verdict != Verdict::Ok) {
        // Only when SQLite itself cannot allocate; every call then reports and falls back to defaults.
        Log::Error("Prefs: cannot create the in-memory store: {}", out.why);
        return;
    }
    Adopt(db, {});
}

bool Ensure() {
    if (!g_store.db) OpenMemory();
    return g_store.db != nullptr;
}

bool Present(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Moves `file` and its journal files to the first `file`.damaged-N free for all of them. Returns the
// new name of the main file, or empty (with `error` set) when it could not be moved.
fs::path SetAside(const fs::path& file, std::string& error) {
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = file;
        aside += ".damaged-" + std::to_string(n);
        if (Present(aside) || std::any_of(std::begin(kSidecars), std::end(kSidecars),
                                          [&](const char* s) { return Present(fs::path(aside) += s); }))
            continue;
        if (Present(file) && renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;  // taken since the check above
            error = std::strerror(errno);
            return {};
        }
        for (const char* s : kSidecars) {
            fs::path from = fs::path(file) += s, to = fs::path(aside) += s;
            if (!Present(from)) continue;
            std::error_code ec;
            fs::rename(from, to, ec);
            // A journal left behind would be replayed into the new store; it cannot stay.
            if (ec) fs::remove(from, ec);
        }
        return aside;
    }
    error = "no free name to set it aside under";
    return {};
}

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    // A null pointer would bind SQL NULL rather than the empty string.
    const char* text = key.data() ? key.data() : "";
    sqlite3_bind_text64(stmt, 1, text, key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Runs a bound statement to completion and leaves it ready for reuse. Returns the step's result.
int Run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

}  // namespace

int PrefsStore::Read(std::string_view key, int defaultValue) {
    if (!Ensure()) return defaultValue;
    auto it = g_store.values.find(key);
    return it == g_store.values.end() ? defaultValue : it->second;
}

void PrefsStore::Write(std::string_view key, int value) {
    if (!Ensure()) return;
    BindKey(g_store.set, key);
    sqlite3_bind_int64(g_store.set, 2, value);
    ++g_statements;
    if (Run(g_store.set) != SQLITE_DONE) {
        Log::Error("Prefs: could not save \"{}\" = {} to {}: {}", key, value, Describe(), sqlite3_errmsg(g_store.db));
        return;
    }
    g_store.values.insert_or_assign(std::string(key), value);
}

bool PrefsStore::Has(std::string_view key) {
    if (!Ensure()) return false;
    return g_store.values.find(key) != g_store.values.end();
}

void PrefsStore::Remove(std::string_view key) {
    if (!Ensure()) return;
    BindKey(g_store.del, key);
    ++g_statements;
    if (Run(g_store.del) != SQLITE_DONE) {
        Log::Error("Prefs: could not delete \"{}\" from {}: {}", key, Describe(), sqlite3_errmsg(g_store.db));
        return;
    }
    if (auto it = g_store.values.find(key); it != g_store.values.end()) g_store.values.erase(it);
}

void PrefsStore::Clear() {
    if (!Ensure()) return;
    ++g_statements;
    if (Run(g_store.delAll) != SQLITE_DONE) {
        Log::Error("Prefs: could not delete all keys from {}: {}", Describe(), sqlite3_errmsg(g_store.db));
        return;
    }
    g_store.values.clear();
}

std::vector<std::pair<std::string, int>> PrefsStore::Snapshot() {
    if (!Ensure()) return {};
    return {g_store.values.begin(), g_store.values.end()};
}

long PrefsStore::statements() { return g_statements; }

void PrefsStore::Flush() {}

void PrefsStore::Open(const fs::path& folder) {
    CloseStore();
    const fs::path file = folder / kFileName;
    // Anything but damage stops the run: the file may be sound, and playing on without it would
    // lose whatever the session saves.
    auto unavailable = [&](const std::string& why) {
        OpenMemory();
        throw DataError(file.string(), "", "cannot use the progress store (" + why + "); it is left as it is");
    };

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) unavailable("creating the folder: " + ec.message());
    // Checked first: SQLite reports a folder it cannot write as a file it cannot open.
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        unavailable(fmt::format("the folder {} is not writable: {}", folder.string(), std::strerror(errno)));

    sqlite3* db = nullptr;
    Outcome out = Connect(file, db);
    // A folder in the store's place is no store and nothing else can make one there.
    if (out.verdict != Verdict::Ok && fs::is_directory(file, ec)) out = {Verdict::Damaged, "a folder is in its place"};
    // Nothing to set aside: the file vanished, or SQLite could not create it.
    if (out.verdict == Verdict::Damaged && !Present(file)) out.verdict = Verdict::Unavailable;
    if (out.verdict == Verdict::Damaged) {
        std::string error;
        fs::path aside = SetAside(file, error);
        if (aside.empty()) unavailable(out.why + "; could not set it aside: " + error);
        Log::Error("Prefs: {} is damaged ({}); set aside as {} and replaced by an empty store", file.string(), out.why,
                   aside.string());
        out = Connect(file, db);
    }
    if (out.verdict != Verdict::Ok) unavailable(out.why);
    if (!Adopt(db, file)) unavailable("reading its values failed");
    // A file without write permission opens read-only: saved progress still loads, new writes fail.
    if (sqlite3_db_readonly(db, "main") == 1)
        Log::Error("Prefs: {} is read-only; saved progress loads but nothing new can be saved", file.string());
}

void PrefsStore::Close() { CloseStore(); }

fs::path PrefsStore::DefaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for XDG base directories and are ignored.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "triad-ops";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (home && *home) return fs::path(home) / ".local" / "share" / "triad-ops";
    return fs::path("triad-ops");
}

fs::path PrefsStore::path() { return g_store.file; }

}  // namespace engine
