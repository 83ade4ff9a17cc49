#pragma once
// Every test runs under a log watch (installed by TestMain): an error line the test did not
// expect fails it, and so does any bug line (an unexpected exception the frame loop caught).
// A test expects error lines either by holding an engine::Log::Capture (and reading it) or, for
// a scope, with ExpectLog.

#include <string>

#include "engine/core/Log.h"

namespace test_support {

/// Expects, while it lives, log lines of `level` containing `fragment`: they pass the watch
/// without being printed. The test fails if none came by the end of the scope, or, when
/// `times` >= 0, if not exactly that many came.
class ExpectLog {
public:
    explicit ExpectLog(std::string fragment, engine::LogLevel level = engine::LogLevel::Error, int times = -1);
    ~ExpectLog();
    ExpectLog(const ExpectLog&) = delete;
    ExpectLog& operator=(const ExpectLog&) = delete;

    /// Lines matched so far.
    int seen() const { return seen_; }

private:
    friend class LogWatch;
    std::string fragment_;
    engine::LogLevel level_;
    int times_;
    int seen_ = 0;
    ExpectLog* previous_;
};

/// Registers a reset (of the statics of the game or of the packages: see GameStatics.cpp) that
/// runs before and after every test of the suite binary and whenever a Runtime is made, so
/// every run in a test starts from nothing. Call it from a static initialiser.
struct RunReset {
    explicit RunReset(void (*reset)());
};

}  // namespace test_support
