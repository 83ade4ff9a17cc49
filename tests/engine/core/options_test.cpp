/*
 * Checks how an option gets its value from four sources: the command line, the stored choice, the
 * settings file and the default. Each test fills Settings and PrefsStore first and then calls
 * Options::Define, which picks and checks the value that Options::Get returns. Options::Set goes
 * the other way, checking a new value, storing it and telling the listeners. Settings and
 * PrefsStore are reached through static calls and outlive a Runtime, so the fixture resets both
 * around each test, and a new Runtime over the same store stands for a restart.
 */
#include "engine/core/Options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>

#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "support/LogWatch.h"

namespace {

namespace fs = std::filesystem;
using engine::OptionDef;
using engine::OptionKind;
using engine::Options;
using engine::PrefsStore;
using engine::Settings;

// A number with a range. It is stored as a whole number of hundredths, so 3.5 is kept as 350.
OptionDef Sensitivity() {
    OptionDef d;
    d.path = "controls.look";
    d.defaultValue = 1;
    d.min = 0.1;
    d.max = 5;
    return d;
}
// The value of a choice is its index in the list, so the default of 2 means "unlimited" and valid
// values run from 0 to 2.
OptionDef Cap() {
    OptionDef d;
    d.path = "display.cap";
    d.kind = OptionKind::Choice;
    d.choices = {"30", "60", "unlimited"};
    d.defaultValue = 2;
    return d;
}
// A bool is held as a number as well, with 1 for true; a stored 2 is therefore refused.
OptionDef Vsync() {
    OptionDef d;
    d.path = "display.vsync";
    d.kind = OptionKind::Bool;
    d.defaultValue = 1;
    return d;
}

// A data folder of its own, settings set in code; each run is a new Runtime over the same store.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder. Anything left there under the same name is removed before the store
        // opens.
        dir = fs::temp_directory_path() / ("triad-options-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        PrefsStore::Open(dir);
        Settings::Set(nlohmann::json::object());
    }
    void TearDown() override {
        // The store is closed before its folder is deleted, and the settings are emptied so that
        // nothing carries over into the next test.
        PrefsStore::Close();
        Settings::Set(nlohmann::json::object());
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(OptionsTest, CommandLineBeatsTheStoredChoiceWhichBeatsTheFileWhichBeatsTheDefault) {
    {
        // The inner scope ends this Runtime before the next one starts, as two runs of the program
        // would.
        engine::Runtime rt;
        Options::Define(Sensitivity());
        EXPECT_DOUBLE_EQ(Options::Get("controls.look"), 1);
    }
    Settings::Set(R"({"controls": {"look": 2}})"_json);
    {
        engine::Runtime rt;
        Options::Define(Sensitivity());
        EXPECT_DOUBLE_EQ(Options::Get("controls.look"), 2);
        ASSERT_TRUE(Options::Set("controls.look", 3.5));
    }
    {
        // A restart: the player's choice comes back over the file.
        engine::Runtime rt;
        Options::Define(Sensitivity());
        EXPECT_DOUBLE_EQ(Options::Get("controls.look"), 3.5);
        // The option is defined again after the override, so that its value is chosen anew with
        // the command line taking part.
        Settings::OverrideFromArgument("controls.look=0.5");
        Options::Define(Sensitivity());
        EXPECT_DOUBLE_EQ(Options::Get("controls.look"), 0.5);
        // The override holds for the run only: the stored choice is untouched.
        EXPECT_EQ(PrefsStore::Read("option.controls.look"), 350);
        // Reset drops the stored choice, yet the value stays 0.5: the override still ranks above
        // the file's 2.
        Options::Reset("controls.look");
        EXPECT_FALSE(PrefsStore::Has("option.controls.look"));
        EXPECT_DOUBLE_EQ(Options::Get("controls.look"), 0.5);
    }
}

TEST_F(OptionsTest, UnusableValuesFallBackWithALineNamingTheOptionAndTheirSource) {
    // A bad value leads to the default, not to the next source: in the damaged store case the file
    // offers a usable 2, but 1 is expected. The stored 99999 would be 999.99, far above the
    // maximum of 5.
    struct Case {
        const char* what;
        nlohmann::json file;   // the settings file
        const char* argument;  // a --set, or nullptr
        int stored;            // prefs value, or INT_MIN for none
        const char* path;
        double expected;
        // Text the logged line must contain. In the large value case, 5000 ones, 4999 commas and 2
        // brackets make the 10001 characters named there.
        const char* logged;
    } cases[] = {
        {"wrong type in the file", R"({"controls": {"look": "fast"}})"_json, nullptr, INT_MIN, "controls.look", 1,
         "setting controls.look = \"fast\" from <settings>: expected a number"},
        {"out of range in the file", R"({"controls": {"look": 9}})"_json, nullptr, INT_MIN, "controls.look", 1,
         "9 is outside 0.1 to 5"},
        {"damaged store", R"({"controls": {"look": 2}})"_json, nullptr, 99999, "controls.look", 1,
         "the stored value 99999 (prefs key \"option.controls.look\")"},
        {"not a choice", R"({"display": {"cap": "45"}})"_json, nullptr, INT_MIN, "display.cap", 2,
         "expected one of [\"30\",\"60\",\"unlimited\"]"},
        {"choice index out of range", nlohmann::json::object(), nullptr, 7, "display.cap", 2, "option.display.cap"},
        {"bool stored as 2", nlohmann::json::object(), nullptr, 2, "display.vsync", 1, "option.display.vsync"},
        {"bad command line", nlohmann::json::object(), "display.vsync=maybe", INT_MIN, "display.vsync", 1,
         "setting display.vsync = \"maybe\" from the command line: expected true or false"},
        // A large value is shown cut short, never whole.
        {"a large value", nlohmann::json{{"display", {{"vsync", std::vector<int>(5000, 1)}}}}, nullptr, INT_MIN,
         "display.vsync", 1,
         "setting display.vsync = [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1... (10001 characters) "
         "from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set must come before the override and must also drop the one from an earlier case: the
        // large value case follows "maybe" for the same option and expects the file's value to be
        // reported.
        Settings::Set(c.file);
        if (c.argument) Settings::OverrideFromArgument(c.argument);
        // The previous case may have left its bad stored value behind on purpose, so the store is
        // emptied here.
        PrefsStore::Clear();
        if (c.stored != INT_MIN) PrefsStore::Write(engine::Options::PrefsKey(c.path), c.stored);
        engine::Runtime rt;
        // Set up before the options are defined, since defining them is what logs the line.
        test_support::ExpectLog line(c.logged, engine::LogLevel::Error, 1);
        // All three are defined in each case, but only the one at c.path has a bad source.
        for (const OptionDef& d : {Sensitivity(), Cap(), Vsync()}) Options::Define(d);
        EXPECT_DOUBLE_EQ(Options::Get(c.path), c.expected);
        // A bad stored value is left for the player's next choice to replace, not deleted.
        if (c.stored != INT_MIN) {
            EXPECT_EQ(PrefsStore::Read(engine::Options::PrefsKey(c.path)), c.stored);
        }
    }
}

TEST_F(OptionsTest, ThePlayersChangeIsCheckedAppliedAtOnceAndKept) {
    engine::Runtime rt;
    Options::Define(Sensitivity());
    Options::Define(Cap());
    std::vector<std::pair<std::string, double>> seen;
    Options::AddListener([&](const OptionDef& d, double v) { seen.emplace_back(d.path, v); });

    // 0.0 lies below the minimum of 0.1 and 5.01 above the maximum of 5. NaN compares false with
    // both bounds, so a test for "too small or too large" alone would let it through.
    for (double bad : {0.0, 5.01, std::nan("")}) EXPECT_FALSE(Options::Set("controls.look", bad)) << bad;
    EXPECT_FALSE(Options::Set("controls.nothing", 1));
    EXPECT_FALSE(Options::SetChoice("display.cap", "45"));
    // A refused change must leave no trace, neither a call to the listener nor a stored key.
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(PrefsStore::Has("option.controls.look"));

    // Rounded to hundredths, 1.234 is stored as 123, and the value in use becomes 1.23 at once
    // instead of changing at the next start.
    ASSERT_TRUE(Options::Set("controls.look", 1.234));
    EXPECT_DOUBLE_EQ(Options::Get("controls.look"), 1.23);  // what the store keeps is what is used
    // The name is turned into its index, so "60" is stored, and passed to the listener, as 1.
    ASSERT_TRUE(Options::SetChoice("display.cap", "60"));
    EXPECT_EQ(Options::GetChoiceName("display.cap"), "60");
    EXPECT_EQ(PrefsStore::Read("option.display.cap"), 1);
    // An ASSERT, because the next lines index into the list. The count also shows one call for
    // each accepted change.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "controls.look");
    EXPECT_DOUBLE_EQ(seen[1].second, 1);
}

TEST_F(OptionsTest, ArgumentsNeedAPathAndTakeJsonOrPlainText) {
    // These lack an equals sign, have an empty path, or have an empty part at the start, the end
    // or the middle of the path.
    for (const char* bad : {"display.vsync", "=true", ".a=1", "a.=1", "a..b=1"})
        EXPECT_THROW(Settings::OverrideFromArgument(bad), engine::DataError) << bad;
    // The text after the equals sign is read as JSON where it parses, so this is the number 60.
    // Mouse1 below is not valid JSON and is kept as a string.
    Settings::OverrideFromArgument("display.cap=60");
    Settings::OverrideFromArgument("controls.bind.fire=Mouse1");
    EXPECT_EQ(*Settings::Find("display.cap"), 60);
    EXPECT_EQ(*Settings::Find("controls.bind.fire"), "Mouse1");
    EXPECT_TRUE(Settings::IsOverridden("display.cap"));
    // A number names a choice by its text.
    engine::Runtime rt;
    // The number 60 is matched against the choice texts and not taken as an index, which would be
    // outside 0 to 2.
    Options::Define(Cap());
    EXPECT_EQ(Options::GetChoiceName("display.cap"), "60");
}

}  // namespace
