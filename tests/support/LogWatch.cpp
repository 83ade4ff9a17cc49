/*
 * Fails a test when the log's watch reports a line that no ExpectLog claims, or when an ExpectLog
 * gets the wrong number of lines. The ExpectLog objects form a chain from the innermost outwards,
 * which LogWatch::Check walks for each line. The listener also runs the registered resets around
 * every test.
 */
#include "support/LogWatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Runtime.h"

namespace test_support {

namespace {
ExpectLog*& Innermost() {
    static ExpectLog* top = nullptr;
    return top;
}
// Built on first use, so a RunReset that is a static in another source file can register before
// this file's own statics exist.
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> list;
    return list;
}
const char* LevelName(engine::LogLevel level) { return level == engine::LogLevel::Bug ? "bug" : "error"; }
}  // namespace

ExpectLog::ExpectLog(std::string fragment, engine::LogLevel level, int times)
    : fragment_(std::move(fragment)), level_(level), times_(times), previous_(Innermost()) {
    Innermost() = this;
}

ExpectLog::~ExpectLog() {
    // Restores the previous link, so these objects must be destroyed in the reverse order of their
    // creation, as locals are.
    Innermost() = previous_;
    // A negative count means at least one line; zero means none may come.
    if (times_ < 0 && seen_ == 0)
        ADD_FAILURE() << "expected a " << LevelName(level_) << " line containing \"" << fragment_ << "\"; none came";
    else if (times_ >= 0 && seen_ != times_)
        ADD_FAILURE() << "expected " << times_ << " " << LevelName(level_) << " lines containing \"" << fragment_
                      << "\"; " << seen_ << " came";
}

RunReset::RunReset(void (*reset)()) {
    Resets().push_back(reset);
    engine::Runtime::AddRunDefaults(reset);
}

/// The listener TestMain installs.
class LogWatch : public ::testing::EmptyTestEventListener {
public:
    static bool Check(engine::LogLevel level, std::string_view text, bool captured) {
        for (ExpectLog* e = Innermost(); e; e = e->previous_)
            if (e->level_ == level && text.find(e->fragment_) != std::string_view::npos) {
                // The innermost match takes the line, and outer ones do not count it.
                ++e->seen_;
                return true;
            }
        // A test holding a Capture reads its error lines itself; a bug is never ordinary.
        if (captured && level == engine::LogLevel::Error) return false;
        ADD_FAILURE() << "unexpected " << LevelName(level) << " line in the log: " << text
                      << "\n(a test that expects it says so with test_support::ExpectLog or a Log::Capture)";
        return false;
    }

    void OnTestStart(const ::testing::TestInfo&) override {
        // The resets run before the watch is set and, at the end, after it is removed, so their
        // own log lines cannot fail a test.
        for (auto reset : Resets()) reset();
        engine::Log::SetWatch(&LogWatch::Check);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        engine::Log::SetWatch({});
        for (auto reset : Resets()) reset();
    }
};

::testing::TestEventListener* MakeLogWatch() { return new LogWatch(); }

}  // namespace test_support
