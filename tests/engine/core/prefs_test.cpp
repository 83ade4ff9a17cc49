#include "engine/core/PrefsStore.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::PrefsStore;

// Binary, so bytes compare exactly. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& p, std::string_view bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // next step sees the full file.
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs raw SQL on `file` through its own connection, as another program would.
void Sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // The message is allocated by SQLite and stays null on success, hence the guard. sqlite3_free
    // accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

fs::path Aside(const fs::path& file, int n) { return fs::path(file) += ".damaged-" + std::to_string(n); }

// Each test gets its own data folder; the store is closed again after it.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "triad-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base_ = tmpl;
        // Open to everyone, so a child that dropped root can work inside.
        fs::permissions(base_, fs::perms::all);
        dir_ = base_ / "data";
        file_ = dir_ / "prefs.db";
    }
    void TearDown() override {
        PrefsStore::Close();
        std::error_code ec;
        for (auto& entry : fs::recursive_directory_iterator(base_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(base_, ec);
    }

    // Runs `body` in a forked child without root's right to ignore file permissions, and returns what
    // it reported as failing (empty when all held). Permissions are only testable that way here.
    static std::string Unprivileged(const std::function<void(std::string& failures)>& body) {
        int fds[2];
        if (pipe(fds) != 0) return "pipe failed";
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string failures;
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                failures = "could not drop root";
            else body(failures);
            PrefsStore::Close();
            if (!failures.empty() && write(fds[1], failures.data(), failures.size()) < 0) _exit(3);
            _exit(0);
        }
        close(fds[1]);
        std::string out;
        char buf[512];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (child ended abnormally)";
        return out;
    }

    fs::path base_, dir_, file_;
};

// Collects failed conditions inside an unprivileged child.
#define CHILD_CHECK(cond)                               \
    do {                                                \
        if (!(cond)) failures += "failed: " #cond "; "; \
    } while (false)

TEST_F(PrefsTest, ValuesSurviveReopenWithAnyKey) {
    const std::pair<std::string, int> values[] = {
        {"SniperLevel", 3},
        {"Negative", -42},
        {"Max", INT_MAX},
        {"Min", INT_MIN},
        {"", 7},                           // the empty key is a key
        {"x'); DROP TABLE prefs; --", 1},  // keys are bound, never spliced into SQL
        {"Ünïcode ключ 🎯", 9},
        {std::string("nul\0inside", 10), 11},  // differs from "nul"
    };
    PrefsStore::Open(dir_);
    EXPECT_EQ(PrefsStore::path(), file_);
    for (auto& [k, v] : values) PrefsStore::Write(k, v);
    PrefsStore::Write("SniperLevel", 4);  // overwrite
    PrefsStore::Close();

    Log::Capture cap;
    PrefsStore::Open(dir_);
    EXPECT_TRUE(cap.errors.empty());
    for (auto& [k, v] : values) {
        EXPECT_TRUE(PrefsStore::Has(k)) << k;
        EXPECT_EQ(PrefsStore::Read(k, -1), k == "SniperLevel" ? 4 : v) << k;
    }
    EXPECT_FALSE(PrefsStore::Has("nul"));
    EXPECT_EQ(PrefsStore::Read("Missing"), 0);
    EXPECT_EQ(PrefsStore::Read("Missing", 5), 5);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllLast) {
    PrefsStore::Open(dir_);
    PrefsStore::Write("a", 1);
    PrefsStore::Write("b", 2);
    PrefsStore::Write("c", 3);
    PrefsStore::Remove("a");
    PrefsStore::Remove("never-set");
    EXPECT_FALSE(PrefsStore::Has("a"));
    EXPECT_EQ(PrefsStore::Read("a", 8), 8);
    EXPECT_TRUE(PrefsStore::Has("b"));
    PrefsStore::Close();

    PrefsStore::Open(dir_);
    EXPECT_FALSE(PrefsStore::Has("a"));
    EXPECT_EQ(PrefsStore::Read("b"), 2);
    PrefsStore::Clear();
    EXPECT_FALSE(PrefsStore::Has("b"));
    PrefsStore::Write("d", 4);
    PrefsStore::Close();

    PrefsStore::Open(dir_);
    EXPECT_FALSE(PrefsStore::Has("b"));
    EXPECT_FALSE(PrefsStore::Has("c"));
    EXPECT_EQ(PrefsStore::Read("d"), 4);
}

TEST_F(PrefsTest, WithoutAFileValuesLiveInMemory) {
    PrefsStore::Close();
    EXPECT_TRUE(PrefsStore::path().empty());
    PrefsStore::Write("k", 5);
    EXPECT_EQ(PrefsStore::Read("k"), 5);
    PrefsStore::Open(dir_);
    EXPECT_FALSE(PrefsStore::Has("k"));  // the session's memory store is not merged into the file
}

// Damage of every kind: reported naming the file, moved aside untouched (never over an earlier
// copy), and replaced by an empty store that works and persists.
TEST_F(PrefsTest, DamagedStoresAreSetAsideAndReplaced) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> damage;
    };
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& f) { WriteAll(f, std::string(3000, '\x5a') + "not a database"); }},
        {"only the header",
         [](const fs::path& f) { WriteAll(f, std::string("SQLite format 3\0", 16) + std::string(100, '\xff')); }},
        {"garbage with a journal",
         [](const fs::path& f) {
             WriteAll(f, "junk junk junk");
             WriteAll(fs::path(f) += "-wal", "stale wal");
         }},
        {"wrong column types",
         [](const fs::path& f) { Sql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT)"); }},
        {"no primary key", [](const fs::path& f) { Sql(f, "CREATE TABLE prefs(key TEXT, value INTEGER)"); }},
        {"another program's tables", [](const fs::path& f) { Sql(f, "CREATE TABLE scores(name TEXT, points INT)"); }},
        {"damaged pages",
         [](const fs::path& f) {
             Sql(f,
                 "PRAGMA page_size=4096; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
                 "INSERT INTO prefs VALUES('a', 1), ('b', 2);");
             std::string bytes = ReadAll(f);
             ASSERT_GE(bytes.size(), 3u * 4096);
             for (std::size_t i = 4096 + 8; i < 3 * 4096; i += 7) bytes[i] = char(0xA5 ^ i);
             WriteAll(f, bytes);
         }},
        {"a folder in its place",
         [](const fs::path& f) {
             fs::create_directory(f);
             WriteAll(f / "inside", "kept");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsStore::Close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
        std::string before[3];
        for (int round = 1; round <= 2; ++round) {
            PrefsStore::Close();
            for (const char* s : {"", "-wal", "-shm"}) fs::remove(fs::path(file_) += s);
            c.damage(file_);
            before[round] = fs::is_regular_file(file_) ? ReadAll(file_) : ReadAll(file_ / "inside");

            Log::Capture cap;
            PrefsStore::Open(dir_);
            ASSERT_EQ(cap.errors.size(), 1u);
            EXPECT_NE(cap.errors[0].find(file_.string()), std::string::npos) << cap.errors[0];
            EXPECT_NE(cap.errors[0].find("damaged"), std::string::npos) << cap.errors[0];
            EXPECT_NE(cap.errors[0].find(Aside(file_, round).string()), std::string::npos) << cap.errors[0];
            for (int n = 1; n <= round; ++n) {
                const fs::path aside = Aside(file_, n);
                ASSERT_TRUE(fs::exists(aside)) << aside;
                EXPECT_EQ(fs::is_regular_file(aside) ? ReadAll(aside) : ReadAll(aside / "inside"), before[n]);
            }
            EXPECT_FALSE(fs::exists(Aside(file_, round + 1)));
            if (std::string(c.name) == "garbage with a journal") {
                EXPECT_EQ(ReadAll(fs::path(Aside(file_, round)) += "-wal"), "stale wal");
            }

            EXPECT_EQ(PrefsStore::path(), file_);
            EXPECT_FALSE(PrefsStore::Has("a"));
            PrefsStore::Write("after", round);
        }
        PrefsStore::Close();
        Log::Capture cap;
        PrefsStore::Open(dir_);
        EXPECT_TRUE(cap.errors.empty());
        EXPECT_EQ(PrefsStore::Read("after"), 2);
    }
}

TEST_F(PrefsTest, SetAsideSkipsNamesTakenByEarlierCopiesOrTheirJournals) {
    fs::create_directories(dir_);
    WriteAll(Aside(file_, 1), "first");
    WriteAll(fs::path(Aside(file_, 2)) += "-shm", "second's journal");
    WriteAll(file_, "garbage");
    Log::Capture cap;
    PrefsStore::Open(dir_);
    EXPECT_EQ(ReadAll(Aside(file_, 1)), "first");
    EXPECT_EQ(ReadAll(fs::path(Aside(file_, 2)) += "-shm"), "second's journal");
    EXPECT_FALSE(fs::exists(Aside(file_, 2)));
    EXPECT_EQ(ReadAll(Aside(file_, 3)), "garbage");
    EXPECT_TRUE(cap.Contains(Aside(file_, 3).string()));
}

// Opens the store expecting the refusal of a sound one: a DataError naming the file, nothing set
// aside. Returns the message ("" when Open did not throw).
std::string Refused(const fs::path& dir) {
    try {
        PrefsStore::Open(dir);
    } catch (const engine::DataError& e) {
        return e.what();
    }
    return {};
}

// A store another process holds locked is not damaged: the run stops, naming it, and its values
// are there once the lock is gone.
TEST_F(PrefsTest, LockedStoreStopsTheRunAndIsLeftAlone) {
    PrefsStore::Open(dir_);
    PrefsStore::Write("kept", 12);
    PrefsStore::Close();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = value",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        Log::Capture cap;
        std::string why = Refused(dir_);
        EXPECT_NE(why.find(file_.string()), std::string::npos) << why;
        EXPECT_TRUE(PrefsStore::path().empty());
        PrefsStore::Write("session", 1);  // later calls use memory, never the file
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(fs::exists(Aside(file_, 1)));

    Log::Capture cap;
    PrefsStore::Open(dir_);
    EXPECT_TRUE(cap.errors.empty());
    EXPECT_EQ(PrefsStore::Read("kept"), 12);
    EXPECT_FALSE(PrefsStore::Has("session"));
}

// No file descriptors left, or a journal that cannot be opened, says nothing about the file: the
// run stops and the sound store stays where it is, untouched.
TEST_F(PrefsTest, ResourceAndJournalFailuresAreNotDamage) {
    PrefsStore::Open(dir_);
    PrefsStore::Write("kept", 7);
    PrefsStore::Close();
    const std::string before = ReadAll(file_);
    {
        // Every descriptor taken.
        std::vector<int> taken;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
        ASSERT_EQ(errno, EMFILE);
        Log::Capture cap;
        // The refusal is read once the descriptors are back: the sanitizers' checks of a call on
        // the exception need descriptors of their own.
        std::exception_ptr refusal;
        try {
            PrefsStore::Open(dir_);
        } catch (const engine::DataError&) {
            refusal = std::current_exception();
        }
        for (int fd : taken) ::close(fd);
        ASSERT_TRUE(refusal) << "a store that cannot be opened for want of descriptors was not refused";
        std::string why;
        try {
            std::rethrow_exception(refusal);
        } catch (const engine::DataError& e) {
            why = e.what();
        }
        EXPECT_NE(why.find(file_.string()), std::string::npos) << why;
    }
    {
        // A journal in the way that cannot be opened.
        fs::create_directory(fs::path(file_) += "-wal");
        Log::Capture cap;
        std::string why = Refused(dir_);
        EXPECT_NE(why.find(file_.string()), std::string::npos) << why;
        fs::remove(fs::path(file_) += "-wal");
    }
    EXPECT_FALSE(fs::exists(Aside(file_, 1)));
    EXPECT_EQ(ReadAll(file_), before);
    Log::Capture cap;
    PrefsStore::Open(dir_);
    EXPECT_TRUE(cap.errors.empty());
    EXPECT_EQ(PrefsStore::Read("kept"), 7);
}

TEST_F(PrefsTest, UnwritableFolderStopsTheRun) {
    const fs::path dir = dir_;
    std::string report = Unprivileged([&](std::string& failures) {
        fs::create_directories(dir);
        chmod(dir.c_str(), 0555);
        {
            std::string why = Refused(dir);
            CHILD_CHECK(why.find((dir / "prefs.db").string()) != std::string::npos);
            CHILD_CHECK(why.find("not writable") != std::string::npos);
            CHILD_CHECK(PrefsStore::path().empty());
            CHILD_CHECK(fs::is_empty(dir));
        }
        {
            // A folder that cannot even be created.
            std::string why = Refused(dir / "sub");
            CHILD_CHECK(why.find((dir / "sub" / "prefs.db").string()) != std::string::npos);
        }
        chmod(dir.c_str(), 0755);
    });
    EXPECT_EQ(report, "");
}

TEST_F(PrefsTest, StoreInAFolderThatTurnedReadOnlyIsNotSetAside) {
    const fs::path dir = dir_, file = file_;
    std::string report = Unprivileged([&](std::string& failures) {
        PrefsStore::Open(dir);
        PrefsStore::Write("k", 4);
        PrefsStore::Close();
        chmod(dir.c_str(), 0555);
        std::string why = Refused(dir);
        CHILD_CHECK(why.find(file.string()) != std::string::npos);
        CHILD_CHECK(why.find("not writable") != std::string::npos);  // not mistaken for damage
        chmod(dir.c_str(), 0755);
        CHILD_CHECK(!fs::exists(Aside(file, 1)));
        PrefsStore::Open(dir);
        CHILD_CHECK(PrefsStore::Read("k") == 4);
    });
    EXPECT_EQ(report, "");
}

// No permission to read the file is no damage either: it is kept, and loads once readable.
TEST_F(PrefsTest, UnreadableStoreStopsTheRunAndIsKept) {
    const fs::path dir = dir_, file = file_;
    std::string report = Unprivileged([&](std::string& failures) {
        PrefsStore::Open(dir);
        PrefsStore::Write("k", 4);
        PrefsStore::Close();
        chmod(file.c_str(), 0);
        std::string why = Refused(dir);
        CHILD_CHECK(why.find(file.string()) != std::string::npos);
        CHILD_CHECK(!fs::exists(Aside(file, 1)));
        chmod(file.c_str(), 0600);
        PrefsStore::Open(dir);
        CHILD_CHECK(PrefsStore::Read("k") == 4);
    });
    EXPECT_EQ(report, "");
}

// Values that are no whole number (written by hand or another program) are reported once, read
// as unset and left in the file as they are.
TEST_F(PrefsTest, WrongTypedValuesAreReportedOnceAndKept) {
    fs::create_directories(dir_);
    Sql(file_,
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
        "INSERT INTO prefs VALUES('SniperLevel', 'two'), ('TankLevel', NULL), ('Coins', x'0102'),"
        "('InfantoryLevel', 3);");
    for (int round = 0; round < 2; ++round) {
        Log::Capture cap;
        PrefsStore::Open(dir_);
        EXPECT_EQ(cap.errors.size(), 3u);
        for (const char* key : {"SniperLevel", "TankLevel", "Coins"}) {
            EXPECT_TRUE(cap.Contains(key)) << key;
            EXPECT_FALSE(PrefsStore::Has(key)) << key;
            EXPECT_EQ(PrefsStore::Read(key, -1), -1) << key;
        }
        EXPECT_TRUE(cap.Contains("'two'"));
        EXPECT_EQ(PrefsStore::Read("InfantoryLevel"), 3);
        for (int i = 0; i < 5; ++i) PrefsStore::Read("SniperLevel");  // reported at the open only
        EXPECT_EQ(cap.errors.size(), 3u);
        PrefsStore::Close();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT typeof(value) FROM prefs WHERE key = 'SniperLevel'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "text");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Reads come from memory: nothing but writes reaches SQLite once the store is open, and what
// was written is what is read, across a reopen too.
TEST_F(PrefsTest, ReadsNeverReachSqlite) {
    PrefsStore::Open(dir_);
    PrefsStore::Write("a", 1);
    const long before = PrefsStore::statements();
    for (int i = 0; i < 1000; ++i) {
        PrefsStore::Read("a");
        PrefsStore::Has("b");
    }
    EXPECT_EQ(PrefsStore::statements(), before);
    PrefsStore::Write("a", 2);
    PrefsStore::Remove("c");
    EXPECT_EQ(PrefsStore::statements(), before + 2);
    EXPECT_EQ(PrefsStore::Read("a"), 2);
    PrefsStore::Close();
    PrefsStore::Open(dir_);
    EXPECT_EQ(PrefsStore::Read("a"), 2);
}

TEST_F(PrefsTest, ReadOnlyStoreStillLoads) {
    const fs::path dir = dir_, file = file_;
    std::string report = Unprivileged([&](std::string& failures) {
        PrefsStore::Open(dir);
        PrefsStore::Write("k", 4);
        PrefsStore::Close();
        chmod(file.c_str(), 0444);
        Log::Capture cap;
        PrefsStore::Open(dir);
        CHILD_CHECK(cap.errors.size() == 1);
        CHILD_CHECK(cap.Contains(file.string()));
        CHILD_CHECK(cap.Contains("read-only"));
        CHILD_CHECK(PrefsStore::Read("k") == 4);
        PrefsStore::Write("k", 5);  // refused by the file, and said so
        CHILD_CHECK(cap.errors.size() == 2);
        CHILD_CHECK(!fs::exists(Aside(file, 1)));
    });
    EXPECT_EQ(report, "");
}

// A read-only store in rollback-journal mode (as another program leaves it) loads too.
TEST_F(PrefsTest, ReadOnlyRollbackJournalStoreLoads) {
    const fs::path dir = dir_, file = file_;
    std::string report = Unprivileged([&](std::string& failures) {
        fs::create_directories(dir);
        Sql(file,
            "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
            "INSERT INTO prefs VALUES('SniperLevel', 3);");
        chmod(file.c_str(), 0444);
        Log::Capture cap;
        PrefsStore::Open(dir);
        CHILD_CHECK(PrefsStore::path() == file);
        CHILD_CHECK(PrefsStore::Read("SniperLevel") == 3);
        CHILD_CHECK(cap.Contains("read-only"));
        CHILD_CHECK(!fs::exists(Aside(file, 1)));
    });
    EXPECT_EQ(report, "");
}

// A child writes an increasing sequence and acknowledges each value once SetInt has returned; it is
// killed mid-way. Every acknowledged write must be in the store afterwards, and the store whole.
TEST_F(PrefsTest, AcknowledgedWritesSurviveAKill) {
    PrefsStore::Close();  // the child opens its own connection
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        Log::Capture quiet;
        PrefsStore::Open(dir_);
        for (int i = 1; i < 1000000; ++i) {
            PrefsStore::Write("k" + std::to_string(i), i);
            PrefsStore::Write("last", i);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
        }
        _exit(0);
    }
    close(fds[1]);
    int acknowledged = 0, v = 0;
    while (acknowledged < 150 && read(fds[0], &v, sizeof v) == sizeof v) acknowledged = v;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Acknowledgements still in the pipe count too.
    while (read(fds[0], &v, sizeof v) == sizeof v) acknowledged = v;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
    ASSERT_GE(acknowledged, 150);

    Log::Capture cap;
    PrefsStore::Open(dir_);
    EXPECT_TRUE(cap.errors.empty()) << cap.errors.front();
    EXPECT_EQ(PrefsStore::path(), file_);
    EXPECT_GE(PrefsStore::Read("last"), acknowledged);
    int missing = 0;
    for (int i = 1; i <= acknowledged; ++i) missing += PrefsStore::Read("k" + std::to_string(i), -1) != i;
    EXPECT_EQ(missing, 0);
    EXPECT_FALSE(fs::exists(Aside(file_, 1)));
}

TEST(PrefsStore, DefaultFolderFollowsXdg) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/x", "/home/p", "/data/x/triad-ops"},
        {nullptr, "/home/p", "/home/p/.local/share/triad-ops"},
        {"", "/home/p", "/home/p/.local/share/triad-ops"},
        {"relative/dir", "/home/p", "/home/p/.local/share/triad-ops"},  // relative values are invalid
    };
    for (const Case& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(PrefsStore::DefaultFolder(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
    if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    if (savedHome) setenv("HOME", home.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
