// The difficulty setting on the shipped levels: every level of every mode loads and plays with
// each difficulty the player saved, and its enemies act on the scaled values: every gun aimed at
// the player reads the difficulty's factors, and the player's tank takes the scaled damage.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ShippedScene.h"
#include "engine/core/Options.h"
#include "engine/core/Scene.h"
#include "game/flow/Difficulty.h"
#include "game/tank/Tank.h"
#include "packages/shooter/Turret.h"
#include "packages/weapons/Damage.h"

namespace difficulty_test {

using engine::SceneObject;

// (scene, mode, progress key, level, difficulty's index: 0 easy, 1 normal, 2 hard).
using Level = std::tuple<std::string, int, std::string, int, int>;

std::vector<Level> Levels() {
    std::vector<Level> out;
    for (int d = 0; d < 3; ++d)
        for (int level = 1; level <= 5; ++level) {
            out.push_back({"SniperMode", 1, "SniperlevelConditions", level, d});
            out.push_back({"InfantoryMode", 2, "InfantorylevelConditions", level, d});
            out.push_back({"TankMode", 3, "TanklevelConditions", level, d});
        }
    return out;
}

class DifficultyTest : public ::testing::TestWithParam<Level> {
protected:
    void SetUp() override {
        const auto& [scene, mode, key, level, difficulty] = GetParam();
        rt = test_support::LoadShippedScene(scene, mode,
                                            {{"SniperLevel", 5},
                                             {"InfantoryLevel", 5},
                                             {"TankLevel", 5},
                                             {"TankTutorial", 1},
                                             {key, level},
                                             {"option.gameplay.difficulty", difficulty}},
                                            true);
    }
    void TearDown() override { test_support::EndShippedScene(rt); }
    std::unique_ptr<engine::Runtime> rt;
};

TEST_P(DifficultyTest, EnemiesOfEveryLevelActOnTheSavedDifficulty) {
    const auto& [scene, mode, key, level, difficulty] = GetParam();
    constexpr const char* kNames[] = {"easy", "normal", "hard"};
    ASSERT_EQ(engine::Options::GetChoiceName("gameplay.difficulty"), kNames[difficulty]);
    const triad::Difficulty want = triad::DifficultyOf(kNames[difficulty]);
    rt->RunFor(2);  // the level plays

    if (mode != 3) {
        int guns = 0;
        for (SceneObject* root : engine::Scenes::Active().roots())
            for (shooter::Turret* t : root->AllInChildren<shooter::Turret>(true)) {
                if (!(t->targetLayers & (1 << 8))) continue;
                ++guns;
                const shooter::TurretScale s = t->Scale();
                EXPECT_FLOAT_EQ(s.damage, want.damage) << t->Path();
                EXPECT_FLOAT_EQ(s.scatter, want.spread) << t->Path();
                EXPECT_FLOAT_EQ(s.turnTime, want.delay) << t->Path();
            }
        EXPECT_GT(guns, 0) << "a level without enemy guns";
        return;
    }
    SceneObject* player = SceneObject::FindByTag("Player");
    ASSERT_NE(player, nullptr);
    auto* tank = player->Get<triad::Tank>();
    ASSERT_NE(tank, nullptr);
    // A shell from an enemy (levels 1 and 2 spawn theirs later); the player's own hits stay whole.
    SceneObject* enemy = SceneObject::Create("Shooter");
    enemy->SetTag("Enemy");
    const int before = tank->HP;
    weapons::DeliverDamage(player, {20, enemy});
    EXPECT_EQ(before - tank->HP, int(std::lround(20 * want.damage)));
    weapons::DeliverDamage(player, {20, player});
    EXPECT_EQ(before - tank->HP, int(std::lround(20 * want.damage)) + 20);
}

std::string LevelName(const ::testing::TestParamInfo<Level>& info) {
    constexpr const char* kNames[] = {"easy", "normal", "hard"};
    return std::get<0>(info.param) + std::to_string(std::get<3>(info.param)) + "_" + kNames[std::get<4>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, DifficultyTest, ::testing::ValuesIn(Levels()), LevelName);

}  // namespace difficulty_test
