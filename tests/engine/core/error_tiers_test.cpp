// The error tiers of the frame loop's guard (bad data and missing references reported once and
// skipped; anything else a bug that switches its component off), the log watch that fails a
// test on an error it did not expect, and engine state that belongs to the run.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "support/LogWatch.h"

using namespace engine;
using test_support::ExpectLog;

namespace {

/// Throws from Update whatever `fault` throws, every frame.
class Faulty : public Behaviour {
    TRIAD_COMPONENT(Faulty, Behaviour)

public:
    void OnFrame() override {
        ++updates;
        if (fault) fault();
    }
    std::function<void()> fault;
    int updates = 0;
};

/// Listed while enabled, to see the run's lists.
class Listed : public Behaviour {
    TRIAD_COMPONENT(Listed, Behaviour)

public:
    // ListedChild inherits this constant and does not repeat it.
    static constexpr bool ListedWhileEnabled = true;
    // Being listed must not depend on taking part in the update loop.
    bool WantsUpdates() const override { return false; }
};
// Adds nothing of its own; it shows that an instance of a derived type is found through the list
// of its base.
class ListedChild : public Listed {
    TRIAD_COMPONENT(ListedChild, Listed)
};

TEST(ErrorTiers, BadDataAndMissingReferencesAreReportedOnceAndTheComponentGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* logged;
    } cases[] = {
        {"missing reference", [] { throw MissingReference("a reference is not set"); }, "a reference is not set"},
        {"bad data", [] { throw DataError("level.json", "objects[2]", "expected a number"); },
         "level.json at objects[2]: expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        rt.NewEmptyScene();
        auto* f = SceneObject::Create("F")->Add<Faulty>();
        f->fault = c.fault;
        {
            ExpectLog once(std::string("/F#Faulty: OnFrame skipped: ") + c.logged, LogLevel::Error, 1);
            rt.RunFrames(5);
        }
        EXPECT_EQ(f->updates, 5) << "the step is skipped, the component is not";
        EXPECT_TRUE(f->activeAndEnabled());
    }
}

TEST(ErrorTiers, AnyOtherExceptionIsABugThatSwitchesItsComponentOff) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* logged;
    } cases[] = {
        {"logic error", [] { throw std::logic_error("index past the end"); }, "index past the end"},
        {"not a std::exception", [] { throw 42; }, "an exception that is not a std::exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        rt.NewEmptyScene();
        auto* f = SceneObject::Create("F")->Add<Faulty>();
        auto* healthy = SceneObject::Create("G")->Add<Faulty>();
        f->fault = c.fault;
        {
            ExpectLog bug(std::string("/F#Faulty: OnFrame failed with an unexpected error: ") + c.logged, LogLevel::Bug,
                          1);
            rt.RunFrames(5);
        }
        EXPECT_EQ(f->updates, 1);
        EXPECT_FALSE(f->enabled()) << "switched off so the fault does not repeat every frame";
        EXPECT_EQ(healthy->updates, 5) << "the rest of the run goes on";
    }
}

TEST(ErrorTiers, ABugInARoutineIsABugToo) {
    Runtime rt;
    rt.NewEmptyScene();
    auto* f = SceneObject::Create("F")->Add<Faulty>();
    ExpectLog bug("/F#Faulty: routine failed with an unexpected error: vector::at", LogLevel::Bug, 1);
    f->StartSequence([]() -> Routine {
        co_await NextFrame{};
        throw std::out_of_range("vector::at");
    }());
    rt.RunFrames(3);
}

// EXPECT_NONFATAL_FAILURE swallows the failure it looks for and demands exactly one. In the
// Capture case this also proves that the captured error line raised no failure of its own.
TEST(LogWatch, AnUnexpectedErrorOrBugFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(Log::Error("surprise"), "unexpected error line in the log: surprise");
    EXPECT_NONFATAL_FAILURE(Log::Bug("a fault"), "unexpected bug line in the log: a fault");
    // A Capture takes error lines the test reads itself, but never hides a bug.
    EXPECT_NONFATAL_FAILURE(
        {
            Log::Capture cap;
            Log::Error("read by the test");
            Log::Bug("hidden fault");
        },
        "unexpected bug line in the log: hidden fault");
    // An expectation that nothing met fails too, as does a count that is off.
    EXPECT_NONFATAL_FAILURE({ ExpectLog never("never logged"); }, "none came");
    // The inner braces end the expectation's life inside the macro, so its complaint is caught
    // there: two lines were asked for and one came.
    EXPECT_NONFATAL_FAILURE(
        {
            ExpectLog twice("twice", LogLevel::Error, 2);
            Log::Error("twice");
        },
        "1 came");
}

// The death check runs the call in a child process, so the abort doesn't end the tests. The
// message is a regular expression, hence the escaped parentheses.
TEST(RuntimeDeathTest, GetWithoutARunFailsClearlyInEveryBuild) {
    ASSERT_FALSE(Runtime::Exists());
    EXPECT_DEATH(Runtime::Get(), "Runtime::Get\\(\\) called while no Runtime exists");
}

TEST(RunState, EveryRunStartsWithEmptyListsAFreshReportTableAndItsOwnState) {
    struct Counter {
        int n = 0;
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Runtime rt;
        rt.NewEmptyScene();
        EXPECT_TRUE(Runtime::Enabled<Listed>().empty());
        EXPECT_EQ(rt.State<Counter>().n, 0);
        ++rt.State<Counter>().n;
        {
            ExpectLog once("shown once a run", LogLevel::Error, 1);
            for (int i = 0; i < 3; ++i) Runtime::ErrorOnce("key", "shown once a run");
        }
        Listed* a = SceneObject::Create("A")->Add<Listed>();
        SceneObject* bGo = SceneObject::Create("B");
        Listed* b = bGo->Add<ListedChild>();  // a subclass joins its base's list
        EXPECT_EQ(Runtime::Enabled<Listed>().size(), 2u);
        a->SetEnabled(false);
        EXPECT_EQ(Runtime::Enabled<Listed>().ToVector(), std::vector<Listed*>{b});
        bGo->Activate(false);
        EXPECT_TRUE(Runtime::Enabled<Listed>().empty());
        a->SetEnabled(true);
        Object::Destroy(a->sceneObject());
        rt.Frame();
        EXPECT_TRUE(Runtime::Enabled<Listed>().empty()) << "destroyed components leave the list";
        SceneObject::Create("C")->Add<Listed>();  // left for the run's end to drop
    }
    EXPECT_TRUE(Runtime::Enabled<Listed>().empty()) << "no run, no list";
}

}  // namespace
