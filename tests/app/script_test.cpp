// Input scripts: what the parser accepts and refuses, and the verbs that press at screen points
// and deal damage.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <any>
#include <filesystem>
#include <fstream>

#include "app/Script.h"
#include "app/Verbs.h"
#include "app/Wiring.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Controls.h"

namespace {

namespace fs = std::filesystem;
using triad::ParseScript;
using triad::ScriptAction;

/// Takes "ApplyDamage" as the health components do, and keeps what arrived.
class DamageProbe : public engine::Behaviour {
    TRIAD_COMPONENT(DamageProbe, Behaviour)
public:
    // Publishes the method under this name, so the damage verb can find it on an object without
    // knowing the type.
    static void Describe(engine::Describer<DamageProbe>& d) { d.Op("ApplyDamage", &DamageProbe::ApplyDamage); }
    // any_cast throws unless the argument holds exactly a float, so a verb that passed an int or a
    // double would not get through. Amounts add up over calls.
    void ApplyDamage(const std::any& arg) { taken += std::any_cast<float>(arg); }
    float taken = 0;
};

// Gives each test a temporary directory of its own, because the scripts are handed to ParseScript
// as files.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place with a unique ending, so the path has to sit in a
        // writable string and is read back from it.
        std::string tmpl = (fs::temp_directory_path() / "triad-script-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& text) {
        // The counter gives s1.script, s2.script and so on, so one test can write many scripts
        // without reusing a file.
        fs::path p = dir_ / ("s" + std::to_string(++n_) + ".script");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // file before anyone parses it.
        std::ofstream(p) << text;
        return p;
    }
    /// The error ParseScript gives, or "" when it takes the script.
    std::string ParseError(const std::string& text) {
        // Only a DataError becomes text; any other exception passes through and fails the test.
        try {
            ParseScript(Write(text));
        } catch (const engine::DataError& e) {
            return e.what();
        }
        return {};
    }

    fs::path dir_;
    int n_ = 0;
};

// Both ends of the range are allowed: 0 and 1000000 pass, -1 and 1000001 do not. "1s" and "0x10"
// begin with a valid digit, so refusing them shows that the whole word must be a plain number.
TEST_F(ScriptTest, TimesMustBeFiniteAndInRange) {
    struct Case {
        const char* time;
        bool ok;
    };
    // nan, inf and 1e308 would keep a run without --frames going for ever.
    const Case cases[] = {{"0", true},        {"2.5", true},   {"1000000", true}, {"nan", false},
                          {"inf", false},     {"-inf", false}, {"1e308", false},  {"1e400", false},
                          {"1000001", false}, {"-1", false},   {"1s", false},     {"0x10", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        std::string err = ParseError("# a comment\nat " + std::string(c.time) + " key A tap\n");
        if (c.ok) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find(".script"), std::string::npos) << err;
            EXPECT_NE(err.find("line 2"), std::string::npos) << err;
            EXPECT_NE(err.find("bad time"), std::string::npos) << err;
        }
    }
}

TEST_F(ScriptTest, QuotesAroundWordsAreRemovedButKeptForValues) {
    auto actions = ParseScript(Write("at 1 axis \"Mouse X\" 1\nat 2 expect field /A#B.c \"1\"\n"));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].args, (std::vector<std::string>{"Mouse X", "1"}));
    // The time and the verb are not part of args: here args[0] is field, args[1] is /A#B.c and
    // args[2] is the value. words uses the same index but keeps the quotes.
    EXPECT_EQ(actions[1].args[2], "1");
    EXPECT_EQ(actions[1].words[2], "\"1\"") << "expect field tells the string \"1\" from the number 1";
}

class VerbTest : public ScriptTest {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so it is called by hand; without it dir_ would be
        // empty and the scripts would land in the working directory.
        ScriptTest::SetUp();
        triad::RegisterAllTypes(triad::ContentPaths::BuiltIn());
        // The probe exists only in this test, so it is registered separately from the game's own
        // types.
        engine::TypeRegistry::Add<DamageProbe>();
        rt.NewEmptyScene();
        engine::Controls::LoadAxes(fs::path(TRIAD_CONTENT_DIR) / "input" / "axes.json");
    }

    /// Reads `words` as a script line at time 0 and runs it; returns the logged reason of a
    /// failure, or "" when the action did its job.
    std::string Run(const std::string& words) {
        // A new runner for each call keeps one line's failure out of the next, while touches and
        // axis values live on in Controls.
        triad::ScriptRunner runner;
        triad::AddVerbs(runner);
        // The parser is given the runner's verb names, so the verbs have to be added before this.
        runner.Load(ParseScript(Write("at 0 " + words + "\n"), runner.VerbNames()));
        // Set up before Tick, so that it catches what the action logs.
        engine::Log::Capture cap;
        runner.Tick(0);
        if (!runner.failed()) return {};
        // A failure that logged nothing still returns some text, so it cannot pass for success.
        return cap.errors.empty() ? "failed" : cap.errors.front();
    }

    engine::Runtime rt;
};

TEST_F(VerbTest, AxisNamesInQuotesAreFound) {
    EXPECT_EQ(Run("axis \"Mouse X\" 1"), "");
    engine::Controls::NextFrame(1.f / 60);
    EXPECT_FLOAT_EQ(engine::Controls::Axis("Mouse X"), 1);
    EXPECT_NE(Run("axis \"Mouse X\" nan").find("bad axis value"), std::string::npos);
    EXPECT_NE(Run("axis \"No Such\" 1").find("unknown axis \"No Such\""), std::string::npos);
}

TEST_F(VerbTest, DamageReachesTheObjectsReceivers) {
    engine::SceneObject* soldier = engine::SceneObject::Create("Soldier");
    auto* probe = soldier->Add<DamageProbe>();
    // Has no probe, so it stands for an object that is found but takes no damage.
    engine::SceneObject::Create("Crate");
    EXPECT_EQ(Run("damage /Soldier 40"), "");
    EXPECT_EQ(Run("damage \"/Soldier\" 2.5"), "");
    EXPECT_FLOAT_EQ(probe->taken, 42.5f);
    struct Bad {
        const char* line;
        const char* says;
    };
    const Bad bad[] = {
        {"damage /Nobody 10", "no object at /Nobody"}, {"damage /Crate 10", "nothing on /Crate takes damage"},
        {"damage /Soldier nan", "bad damage amount"},  {"damage /Soldier -5", "bad damage amount"},
        {"damage /Soldier", "usage: damage"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.line);
        EXPECT_NE(Run(b.line).find(b.says), std::string::npos);
    }
    // The refused lines dealt nothing: an accepted -5 would have left 37.5, and an accepted nan
    // would have turned the sum into nan.
    EXPECT_FLOAT_EQ(probe->taken, 42.5f);
}

TEST_F(VerbTest, PressAndTapAreTouchesAtScreenPoints) {
    EXPECT_EQ(Run("press 100 200 down"), "");
    // The last word is the finger's number, which is 0 when left out, so two fingers are now held
    // at once.
    EXPECT_EQ(Run("press 900 50 down 1"), "");
    engine::Controls::NextFrame(1.f / 60);
    ASSERT_EQ(engine::Controls::touchCount(), 2);
    EXPECT_EQ(engine::Controls::TouchAt(0).position, engine::Vector2(100, 200));
    EXPECT_EQ(engine::Controls::TouchAt(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(engine::Controls::TouchAt(1).position, engine::Vector2(900, 50));
    // Down again moves the held finger; up lets go where it is said.
    EXPECT_EQ(Run("press 130 200 down"), "");
    engine::Controls::NextFrame(1.f / 60);
    EXPECT_EQ(engine::Controls::TouchAt(0).phase, engine::TouchPhase::Moved);
    // The move is measured from the last position: 130 - 100 = 30 across and 200 - 200 = 0 in
    // height.
    EXPECT_EQ(engine::Controls::TouchAt(0).deltaPosition, engine::Vector2(30, 0));
    EXPECT_EQ(Run("press 130 200 up"), "");
    EXPECT_EQ(Run("press 900 50 up 1"), "");
    engine::Controls::NextFrame(1.f / 60);
    EXPECT_EQ(engine::Controls::TouchAt(0).phase, engine::TouchPhase::Ended);
    // A finished touch is reported for one frame as Ended and is gone in the next.
    engine::Controls::NextFrame(1.f / 60);
    EXPECT_EQ(engine::Controls::touchCount(), 0);

    // A tap is down for one frame and up the next.
    EXPECT_EQ(Run("tap 640 360"), "");
    engine::Controls::NextFrame(1.f / 60);
    ASSERT_EQ(engine::Controls::touchCount(), 1);
    EXPECT_EQ(engine::Controls::TouchAt(0).phase, engine::TouchPhase::Began);
    // The runner that ran the tap was destroyed when Run returned, so the release comes from
    // Controls and needs no further Tick.
    engine::Controls::NextFrame(1.f / 60);
    ASSERT_EQ(engine::Controls::touchCount(), 1);
    EXPECT_EQ(engine::Controls::TouchAt(0).phase, engine::TouchPhase::Ended);

    // Each line breaks one rule: no direction, a word for a number, a value that is not finite, a
    // finger number out of range, and an unknown direction.
    for (const char* line :
         {"press 1 2", "press x 2 down", "press 1 inf down", "press 1 2 down 10", "press 1 2 sideways"})
        EXPECT_NE(Run(line).find("usage: press"), std::string::npos) << line;
    EXPECT_NE(Run("tap nan 1").find("usage: tap"), std::string::npos);
}

}  // namespace
