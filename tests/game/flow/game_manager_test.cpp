// The shared game state: creation values, reading fields by name, and the level-start reset in
// code and through loaded scenes (first entry, the menus, a replay).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "game/flow/GameManager.h"
#include "game/flow/ResetVariables.h"

namespace {

using nlohmann::json;
using triad::GameManager;
using triad::ResetVariables;

// One row per field, in declaration order: its value on creation, its value after the level-start
// reset (none: the reset leaves it), and a change away from the creation value.
struct FieldRow {
    const char* name;
    json creation;
    std::optional<json> reset;
    std::function<void(GameManager&)> change;
    json changed;
};

const std::vector<FieldRow>& Fields() {
    static const std::vector<FieldRow> rows = {
        {"gameover", false, false, [](GameManager& g) { g.gameover = true; }, true},
        {"timeover", false, false, [](GameManager& g) { g.timeover = true; }, true},
        {"win", false, false, [](GameManager& g) { g.win = true; }, true},
        {"b_ExitDialogEnable", false, {}, [](GameManager& g) { g.b_ExitDialogEnable = true; }, true},
        {"tag", false, {}, [](GameManager& g) { g.tag = true; }, true},
        {"onetime", true, {}, [](GameManager& g) { g.onetime = false; }, false},
        {"Fade", false, false, [](GameManager& g) { g.Fade = true; }, true},
        {"MobileControls", true, true, [](GameManager& g) { g.MobileControls = false; }, false},
        {"CountForRateUs", 0, {}, [](GameManager& g) { g.CountForRateUs = 2; }, 2},
        {"Mode", 1, {}, [](GameManager& g) { g.Mode = 3; }, 3},
        {"TotalEnemy", 10, {}, [](GameManager& g) { g.TotalEnemy = 25; }, 25},
        {"Enemy", 0, 0, [](GameManager& g) { g.Enemy = 12; }, 12},
        {"gernade", 3, 3, [](GameManager& g) { g.gernade = -1; }, -1},
        {"headshots", 0, {}, [](GameManager& g) { g.headshots = 4; }, 4},
        {"CountBombForInfantory", 0, 0, [](GameManager& g) { g.CountBombForInfantory = 3; }, 3},
        {"onetimeSniperToturial", true, {}, [](GameManager& g) { g.onetimeSniperToturial = false; }, false},
        {"isSwipe", false, {}, [](GameManager& g) { g.isSwipe = true; }, true},
        {"isEnemyLocked", false, false, [](GameManager& g) { g.isEnemyLocked = true; }, true},
        {"isZoom", false, false, [](GameManager& g) { g.isZoom = true; }, true},
        {"sound", true, {}, [](GameManager& g) { g.sound = false; }, false},
    };
    return rows;
}

json Read(const char* name) {
    json v;
    EXPECT_TRUE(GameManager::ReadField(name, v)) << name;
    return v;
}

// Every test starts a new run (tests/support): no record exists until something reads it.
class GameManagerTest : public ::testing::Test {};

TEST_F(GameManagerTest, FieldNamesListEveryFieldInDeclarationOrder) {
    std::vector<std::string_view> want;
    for (const FieldRow& r : Fields()) want.push_back(r.name);
    EXPECT_EQ(GameManager::FieldNames(), want);
}

TEST_F(GameManagerTest, FirstReadCreatesTheRecordWithCreationValues) {
    EXPECT_EQ(GameManager::instance, nullptr);
    // Reading a field by name is a first use like any other.
    EXPECT_EQ(Read("gernade"), 3);
    ASSERT_NE(GameManager::instance, nullptr);
    GameManager* first = GameManager::instance.get();
    EXPECT_EQ(&GameManager::Instance(), first);
    for (const FieldRow& r : Fields()) EXPECT_EQ(Read(r.name), r.creation) << r.name;
    EXPECT_EQ(GameManager::instance.get(), first);
}

TEST_F(GameManagerTest, EachNameReadsItsOwnField) {
    for (const FieldRow& changed : Fields()) {
        GameManager::instance.reset();
        changed.change(GameManager::Instance());
        for (const FieldRow& r : Fields())
            EXPECT_EQ(Read(r.name), &r == &changed ? r.changed : r.creation)
                << "after changing " << changed.name << ", reading " << r.name;
    }
}

TEST_F(GameManagerTest, UnknownNamesAreRefusedAndLeaveTheOutputAlone) {
    for (const char* bad : {"", "enemy", "Gernade", "grenade", "Enemy ", "instance", "Instance", "GameManager.Enemy"}) {
        json out = "untouched";
        EXPECT_FALSE(GameManager::ReadField(bad, out)) << '"' << bad << '"';
        EXPECT_EQ(out, "untouched") << '"' << bad << '"';
    }
}

TEST_F(GameManagerTest, ResetRestoresPerLevelFieldsAndKeepsRunLongOnes) {
    engine::Runtime rt;
    rt.NewEmptyScene();
    GameManager& gm = GameManager::Instance();
    for (const FieldRow& r : Fields()) r.change(gm);

    engine::SceneObject::Create("Reset")->Add<ResetVariables>();

    for (const FieldRow& r : Fields()) EXPECT_EQ(Read(r.name), r.reset.value_or(r.changed)) << r.name;
    EXPECT_EQ(&GameManager::Instance(), &gm);
}

// Stands for the level set-up: its first-frame writes must survive the reset.
class SetupProbe : public engine::Behaviour {
    TRIAD_COMPONENT(SetupProbe, engine::Behaviour)

public:
    void OnFirstFrame() override {
        GameManager::Instance().TotalEnemy = 7;
        GameManager::Instance().Enemy = 1;
    }
};

class ResetSceneTest : public GameManagerTest {
protected:
    void SetUp() override {
        GameManagerTest::SetUp();
        triad::RegisterFlowStateTypes();
        engine::TypeRegistry::Add<SetupProbe>();
        dir_ = std::filesystem::temp_directory_path() / ("triad-flowstate-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "scenes");
        std::filesystem::create_directories(dir_ / "templates");
        // The set-up comes first in scene order: the reset still runs before its first frame.
        Write("InfantoryMode", R"({"name": "InfantoryMode", "objects": [
            {"name": "Game", "components": [{"type": "SetupProbe"}]},
            {"name": "Reset", "components": [{"type": "ResetVariables"}]}]})");
        Write("0_MainMenu", R"({"name": "0_MainMenu", "objects": [{"name": "Canvas"}]})");
        rt_.SetSceneSource(std::make_unique<engine::SceneFiles>(dir_));
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        GameManagerTest::TearDown();
    }
    void Write(const std::string& scene, const std::string& text) {
        std::ofstream(dir_ / "scenes" / (scene + ".json")) << text;
    }
    void Load(const std::string& scene) {
        engine::Scenes::Load(scene);
        rt_.RunFrames(2);
        ASSERT_EQ(engine::Scenes::Active().name(), scene);
    }

    std::filesystem::path dir_;
    engine::Runtime rt_;
};

TEST_F(ResetSceneTest, LevelWonThenMenusThenReplayResetsOnlyInTheGameplayScene) {
    rt_.LoadSceneNow("0_MainMenu");
    GameManager& gm = GameManager::Instance();
    gm.Mode = 2;
    gm.gernade = 0;  // left over from an earlier level

    Load("InfantoryMode");
    EXPECT_EQ(gm.gernade, 3);
    EXPECT_EQ(gm.Enemy, 1);  // written on the first frame, after the reset
    EXPECT_EQ(gm.TotalEnemy, 7);

    // The level is won; the tutorial hint was shown on the way.
    gm.Enemy = 12;
    gm.win = true;
    gm.gernade = 1;
    gm.tag = true;
    gm.onetime = false;
    gm.CountForRateUs = 1;

    // The menus leave the level's outcome as it was.
    Load("0_MainMenu");
    EXPECT_TRUE(gm.win);
    EXPECT_EQ(gm.Enemy, 12);
    EXPECT_EQ(gm.gernade, 1);

    // Replay: the per-level fields start over; the hint stays shown and the rate-us count runs on.
    Load("InfantoryMode");
    EXPECT_FALSE(gm.win);
    EXPECT_EQ(gm.Enemy, 1);
    EXPECT_EQ(gm.gernade, 3);
    EXPECT_TRUE(gm.tag);
    EXPECT_FALSE(gm.onetime);
    EXPECT_EQ(gm.CountForRateUs, 1);
    EXPECT_EQ(gm.Mode, 2);
    EXPECT_EQ(&GameManager::Instance(), &gm);  // scene loads never replace the record
}

}  // namespace
