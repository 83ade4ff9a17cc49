// Plays the gameplay fixture and scenes through the headless game, one script a case. The
// progress store is seeded before the run; afterwards the event file must hold the wanted events
// in order, none of the forbidden ones, at least one passed expectation and no error line.

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/PrefsStore.h"

// Launches the built game as a child process once per table row and judges the run from the JSON
// lines it leaves behind. The test process and the child meet only in a private temporary
// directory: Plays writes progress values to data, Run points the child at the same place, and the
// child writes events.jsonl beside it. Summary turns parsed events into short strings, so a row
// can state its expectations as plain text. The order is fixed: seed and close the store, run the
// child to its end, then read the events.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Strings = std::vector<std::string>;

// The fixture goes to --scene as a file path, while the other rows pass a bare scene name. The
// test-name function at the bottom compares against this value to tell the two apart.
const std::string kFixture = std::string(GAMEPLAY_E2E_DIR) + "/fixtures/GameplayFixture.json";

// Rows fill this struct by position, so a new field belongs at the end. The two string lists share
// a type: swapping want and forbid would still compile and turn the checks round.
struct Case {
    std::string scene;
    std::string script;
    std::vector<std::pair<std::string, int>> prefs;  // seeded before the run
    Strings want;                                    // in this order, others between
    Strings forbid;
};

// The script names the case; keeps gtest from dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.script; }

// One line per event the checks speak about; empty for the rest.
std::string Summary(const json& e) {
    const std::string kind = e.value("kind", "");
    if (kind == "design") return "design " + e.value("id", "");
    // The number comes from the event's score field, which rows match as the level: "progression
    // complete 3" goes with "levelNumber:3". An event without a score reads as -1 and so matches
    // no row.
    if (kind == "progression")
        return "progression " + e.value("status", "") + " " + std::to_string(e.value("score", -1));
    // The mere presence of an "ignored" key drops the call, whatever its value. Otherwise call and
    // format are joined, so Show with format rewarded becomes "adsdk Show rewarded".
    if (kind == "adsdk" && !e.contains("ignored")) return "adsdk " + e.value("call", "") + " " + e.value("format", "");
    if (kind == "vibrate") return "vibrate";
    if (kind == "scene") return "scene " + e.value("name", "");
    if (kind == "url") return "url " + e.value("address", "");
    return {};
}

class GameplayE2E : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the path has to sit in a writable string, and
        // dir_ is taken from it only afterwards. A new directory per test keeps progress and
        // events from leaking between rows.
        std::string tmpl = (fs::temp_directory_path() / "triad-gameplay-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    // Runs after failed tests too, so the failure messages and the child's own output are what
    // remains of a run.
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game without a shell; returns its exit code.
    int Run(const Case& c) {
        // The strings must outlive the spawn and the vector must not grow after this, because argv
        // holds raw pointers into them. The seed is the same for each row.
        Strings args{TRIAD_BINARY, "--headless",
                     "--content",  TRIAD_CONTENT_DIR,
                     "--scene",    c.scene,
                     "--script",   std::string(GAMEPLAY_E2E_DIR) + "/" + c.script,
                     "--seed",     "5",
                     "--data-dir", (dir_ / "data").string(),
                     "--events",   (dir_ / "events.jsonl").string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // The argument array has to end in a null pointer; that is how its length is found.
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn takes argv[0] as a path and does no PATH search. It returns an error number,
        // with 0 for success. With no file actions given, the child shares this process's output
        // streams, which is where a failed run explains itself.
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        // A child ended by a signal has no exit code; -1 makes a crash fail the check for 0 just
        // as a failed launch does.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_P(GameplayE2E, Plays) {
    const Case& c = GetParam();
    engine::PrefsStore::Open(dir_ / "data");
    for (auto& [key, value] : c.prefs) engine::PrefsStore::Write(key, value);
    // Closed before the launch so that the two processes do not have the same store open at once.
    engine::PrefsStore::Close();

    ASSERT_EQ(Run(c), 0) << "the run failed; see its output above";

    std::ifstream in(dir_ / "events.jsonl");
    ASSERT_TRUE(in) << "no event file";
    Strings seen, errors;
    int passed = 0;
    // Each line must be a complete JSON value: parse throws on a broken or blank one, which fails
    // the test.
    for (std::string line; std::getline(in, line);) {
        json e = json::parse(line);
        if (e["kind"] == "expect" && e.value("ok", false)) ++passed;
        if (e["kind"] == "log" && e.value("level", "") == "error") errors.push_back(e.value("text", ""));
        if (std::string s = Summary(e); !s.empty()) seen.push_back(s);
    }
    // Guards against a script that runs to its end without having checked anything.
    EXPECT_GT(passed, 0) << "no expectation was checked";
    EXPECT_TRUE(errors.empty()) << "first error: " << (errors.empty() ? "" : errors.front());

    // Walks both lists once, forwards. With seen A, X, B and wanted A, B, the index goes 0 to 1,
    // skips X, matches B at 2 and ends at 3. Stepping past each match means a repeated entry needs
    // its own event: the two interstitial shows in back_to_menu cannot be met by one.
    std::size_t at = 0;
    for (const std::string& w : c.want) {
        while (at < seen.size() && seen[at] != w) ++at;
        ASSERT_LT(at, seen.size()) << "missing, or out of order: " << w;
        ++at;
    }
    // Looks through the whole run, before and after the wanted events, and compares complete
    // strings: forbidding "progression fail 3" says nothing about a failure with another number.
    for (const std::string& f : c.forbid)
        EXPECT_EQ(std::find(seen.begin(), seen.end(), f), seen.end()) << "unexpected: " << f;
}

// Shared by the win and fail rows, so both start from level 3 and differ only in how the script
// ends it.
const std::vector<std::pair<std::string, int>> kSniperLevel3{{"SniperLevel", 3}, {"SniperlevelConditions", 3}};

// Read each row as scene, script, seeded progress, wanted, forbidden. Empty progress means a store
// with nothing written to it. Rows for opposite outcomes forbid each other's events, as the reward
// and win or fail rows do, so a run that reports both endings fails.
INSTANTIATE_TEST_SUITE_P(
    Flows, GameplayE2E,
    ::testing::Values(
        Case{kFixture,
             "reward_earned.script",
             {},
             {"adsdk Show rewarded", "adsdk OnUserEarnedReward rewarded", "design GamePlay:RewardGiven:1"},
             {"design GamePlay:RewardFailed:1"}},
        Case{kFixture,
             "reward_not_ready.script",
             {},
             {"design GamePlay:RewardFailed:1"},
             {"design GamePlay:RewardGiven:1", "adsdk Show rewarded"}},
        Case{kFixture,
             "reward_closed.script",
             {},
             {"adsdk Show rewarded", "adsdk OnAdClosed rewarded"},
             {"design GamePlay:RewardGiven:1", "design GamePlay:RewardFailed:1"}},
        Case{kFixture,
             "level_win.script",
             kSniperLevel3,
             {"progression start 3", "progression complete 3", "design LevelComplete:levelNumber:3",
              "adsdk Show interstitial"},
             {"vibrate", "progression fail 3"}},
        Case{kFixture,
             "level_fail.script",
             kSniperLevel3,
             {"progression start 3", "vibrate", "progression fail 3", "design LevelFail:levelNumber:3",
              "adsdk Show interstitial"},
             {"progression complete 3"}},
        Case{kFixture,
             "pause_resume.script",
             {},
             {"design GamePlay:Pause:1", "adsdk Show interstitial", "design GamePlay:Resume:1"},
             {}},
        Case{kFixture,
             "key_pause.script",
             {},
             {"design GamePlay:Pause:1", "design GamePlay:Resume:1", "design GamePlay:Pause:1",
              "adsdk Show interstitial", "adsdk OnAdClosed interstitial", "design GamePlay:Resume:1",
              "design GamePlay:Pause:1", "design GamePlay:Resume:1"},
             {}},
        Case{kFixture,
             "focus_pause.script",
             {},
             {"design GamePlay:Pause:1", "adsdk Show interstitial", "adsdk OnAdClosed interstitial",
              "design GamePlay:Resume:1", "adsdk Show interstitial", "adsdk OnAdClosed interstitial"},
             {}},
        Case{kFixture,
             "back_to_menu.script",
             {},
             {"design GamePlay:Pause:1", "adsdk Show interstitial", "adsdk Show interstitial",
              "design GamePlay:MovedToMainMenuFromGameplay:1", "scene 0_MainMenu"},
             {}},
        Case{"SniperMode", "scene_smoke.script", {}, {"scene SniperMode", "progression start 0"}, {}},
        Case{"InfantoryMode", "scene_smoke.script", {}, {"scene InfantoryMode", "progression start 0"}, {}},
        // The tank scene needs the mode chosen on the way in: it is played from the main menu.
        Case{"0_MainMenu",
             "tank_tutorial.script",
             {},
             {"scene 1_ModeSelection", "scene 2_LevelSelection", "scene TankMode", "progression start 1",
              "progression complete 1", "design LevelComplete:levelNumber:1"},
             {"progression fail 1"}},
        Case{"0_MainMenu",
             "tank_defeat.script",
             {},
             {"scene TankMode", "progression start 1", "vibrate", "progression fail 1",
              "design LevelFail:levelNumber:1"},
             {"progression complete 1"}},
        Case{"0_MainMenu",
             "tank_goal.script",
             {{"TankLevel", 3}, {"TankTutorial", 1}},
             {"scene TankMode", "progression start 3", "progression complete 3", "design LevelComplete:levelNumber:3"},
             {"progression fail 3"}},
        Case{"0_MainMenu",
             "tank_weapon_name.script",
             {{"TankLevel", 3}, {"TankTutorial", 1}},
             {"scene TankMode", "progression start 3"},
             {}},
        Case{"0_MainMenu",
             "hud_overlays.script",
             {{"TankLevel", 3}, {"TankTutorial", 1}},
             {"scene TankMode", "progression start 3", "design GamePlay:Pause:1", "design GamePlay:Resume:1"},
             {}},
        Case{
            "0_MainMenu",
            "sniper_level1.script",
            {},
            {"scene SniperMode", "progression start 1", "progression complete 1", "design LevelComplete:levelNumber:1"},
            {"progression fail 1"}},
        Case{"0_MainMenu",
             "sniper_cutscene.script",
             {},
             {"scene SniperMode", "progression start 1"},
             {"progression fail 1"}},
        Case{"0_MainMenu",
             "sniper_locked_miss.script",
             {},
             {"scene SniperMode", "progression start 1"},
             {"progression fail 1"}},
        Case{"0_MainMenu",
             "sniper_scope_right_click.script",
             {},
             {"scene SniperMode", "progression start 1"},
             {"progression fail 1"}},
        Case{
            "0_MainMenu",
            "sniper_level5.script",
            {{"SniperLevel", 5}, {"SniperlevelConditions", 5}},
            {"scene SniperMode", "progression start 5", "progression complete 5", "design LevelComplete:levelNumber:5"},
            {"progression fail 5"}},
        // Infantry level 5's bomb phase, played from the main menu with level 5 open.
        Case{"0_MainMenu",
             "level_start_ad.script",
             {},
             {"adsdk Show interstitial", "adsdk OnAdClosed interstitial", "scene InfantoryMode", "progression start 1",
              "progression fail 1", "adsdk Show interstitial", "adsdk OnAdOpening interstitial"},
             {}},
        Case{"0_MainMenu",
             "infantry_bombs.script",
             {{"InfantoryLevel", 5}, {"InfantorylevelConditions", 5}},
             {"scene InfantoryMode", "progression start 5", "progression complete 5",
              "design LevelComplete:levelNumber:5"},
             {"progression fail 5"}}),
    [](const ::testing::TestParamInfo<Case>& p) {
        // gtest needs unique names made of letters, digits and underscores, so the extension is
        // cut off and the fixture's path is left out. The scene prefix separates the two
        // scene_smoke rows: SniperMode_scene_smoke and InfantoryMode_scene_smoke.
        std::string name = p.param.script.substr(0, p.param.script.find('.'));
        if (p.param.scene != kFixture) name = p.param.scene + "_" + name;
        return name;
    });

}  // namespace
