// The level set-up in every mode, and the infantry tutorial hint.

#include <functional>

#include "LevelsFixture.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "game/levels/InfantoryTutorial.h"

namespace levels_test {
namespace {

// The fade belongs to the infantry mode, and `tag` to its first level alone. The sniper cases
// expect neither.
TEST_F(LevelsTest, SetUpPlacesActivatesAndWritesTheTotalPerMode) {
    struct Case {
        int mode, level;
        bool tag, fade;
    } cases[] = {{2, 1, true, true}, {2, 3, false, true}, {1, 2, false, false}, {1, 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
        // Without a new GameManager the `tag` set by the first case would still be true in the
        // others.
        GameManager::instance.reset();
        rt->NewEmptyScene("Gameplay");
        popups.clear();
        levels.clear();
        BuildGameplay();
        Level(c.mode, c.level);
        StartController();
        // Placed on creation, before any first frame: local position, world Euler angles.
        EXPECT_EQ(player->transform()->position(), Vector3((c.level - 1) * 10.f, 0, 5));
        EXPECT_NEAR(player->transform()->eulerAngles().y, (c.level - 1) * 30.f, 1e-3f);
        rt->Frame();
        // Exactly one level root may be on.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(levels[i]->ownActive(), i == c.level - 1);
        EXPECT_EQ(GameManager::Instance().tag, c.tag);
        EXPECT_EQ(fadeGroup->alpha > 0, c.fade);
        EXPECT_EQ(GameManager::Instance().TotalEnemy, 10 + 2 * (c.level - 1));
        EXPECT_EQ(camera->transform()->position(), Vector3(0)) << "the camera is placed in tank mode only";

        // A value no level uses, since the totals run from 10 to 18, so any rewrite would show.
        GameManager::Instance().TotalEnemy = 99;
        gc->StartPlayer();
        EXPECT_EQ(GameManager::Instance().TotalEnemy, 99) << "StartPlayer leaves the total alone";
    }
}

// The navmesh is baked when the scene loads, with the levels still switched off; the level that
// is switched on brings its walls, and paths must go round them, in every mode.
TEST_F(LevelsTest, TheChosenLevelsWallsAreOnTheNavmesh) {
    // SetUp does not add navigation. Added once here, the system serves all three scenes.
    rt->AddSubsystem(std::make_unique<NavSystem>());
    auto box = [](const char* name, Vector3 at, Vector3 size) {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetPosition(at);
        go->Add<BoxCollider>()->size = size;
        return go;
    };
    // Fatal assertions need a function returning void, so this uses EXPECT. A missing path leaves
    // the length at 0, which fails the caller's check as well.
    auto across = [] {
        const NavMesh* mesh = NavSystem::current()->navMesh();
        float length = 0;
        EXPECT_TRUE(mesh && mesh->PathLength({0, 0, -10}, {0, 0, 10}, length));
        return length;
    };
    // The first element spells out the pair type that the plain braces after it are converted to.
    for (auto [mode, scene] : {std::pair{1, "SniperMode"}, {2, "InfantoryMode"}, {3, "TankMode"}}) {
        SCOPED_TRACE(scene);
        GameManager::instance.reset();
        rt->NewEmptyScene(scene);
        popups.clear();
        levels.clear();
        // Reaches 30 units each way, so there is ground beyond both ends of the 30-wide wall.
        box("Ground", {0, -0.5f, 0}, {60, 1, 60});
        BuildGameplay();
        // A wall across the way from (0, 0, -10) to (0, 0, 10), in level 1's content.
        box("Wall", {0, 1.5f, 0}, {30, 3, 1})->transform()->SetParent(levels[0]->transform(), true);
        Level(mode, 1);
        // The wall's level root is still off, so the bake leaves the wall out and the path is the
        // straight 20 units.
        ASSERT_TRUE(NavSystem::current()->Bake(rt->activeScene()));  // as at scene ready
        EXPECT_NEAR(across(), 20, 0.5f) << "straight through where the wall will stand";
        StartController();
        // One frame with the level on comes before the path is measured again.
        rt->Frame();
        ASSERT_TRUE(levels[0]->ownActive());
        // Going round an end at x = 15 takes two legs of sqrt(15 * 15 + 10 * 10), about 18 each
        // and 36 together.
        EXPECT_GT(across(), 35) << "the way goes through the wall";
    }
}

// A valid infantry level is stored first, so the mode number is the one thing that stops the
// set-up.
TEST_F(LevelsTest, AModeOutsideOneToThreeTouchesNothing) {
    BuildGameplay();
    Level(2, 2);
    GameManager::Instance().Mode = 7;
    player->transform()->SetPosition({1, 2, 3});
    StartController();
    rt->Frame();
    EXPECT_EQ(player->transform()->position(), Vector3(1, 2, 3));
    for (auto* l : levels) EXPECT_FALSE(l->ownActive());
    // Level 2 would have written 12, so 10 shows the total was left alone.
    EXPECT_EQ(GameManager::Instance().TotalEnemy, 10);
}

TEST_F(LevelsTest, NoChosenLevelLeavesTheSceneAsItIs) {
    BuildGameplay();
    // Set directly because Level would also store a level number.
    GameManager::Instance().Mode = 2;  // the store holds no infantry level yet
    player->transform()->SetPosition({1, 2, 3});
    Log::Capture cap;
    StartController();
    rt->Frame();
    EXPECT_EQ(player->transform()->position(), Vector3(1, 2, 3));
    for (auto* l : levels) EXPECT_FALSE(l->ownActive());
    // Having no level chosen is a normal state and must not be logged as an error.
    EXPECT_TRUE(cap.errors.empty());
}

TEST_F(LevelsTest, AShortPerLevelArrayIsReportedAndOnlyThatStepSkipped) {
    BuildGameplay();
    Level(2, 5);
    // Level 5 reads index 4, which no longer exists. The other arrays keep their five entries.
    gc->TotalEnemy.resize(3);
    Log::Capture cap;
    StartController();
    rt->Frame();
    // The level was still switched on, so the short array did not stop the whole set-up.
    EXPECT_TRUE(levels[4]->ownActive());
    EXPECT_TRUE(GameManager::Instance().tag == false);
    EXPECT_EQ(cap.errors.size(), 1u);
    // A second frame would bring a second report if the failed step were tried again.
    rt->Frame();
    EXPECT_EQ(cap.errors.size(), 1u) << "reported once";
}

// The tutorial blocks the help text and the spawner until it is done, but it replaces the normal
// layout on level 1 alone. Level 1 with the tutorial done starts with one kill already counted.
TEST_F(LevelsTest, TankLevelStartUp) {
    struct Case {
        const char* what;
        int level;
        bool tutorialDone;
        int kills;
        bool layoutHidden;
        bool helped;
    } cases[] = {
        {"level 1, tutorial done", 1, true, 1, false, true},
        {"level 3, tutorial done", 3, true, 0, false, true},
        {"level 1, tutorial not done", 1, false, 0, true, false},
        {"level 3, tutorial not done", 3, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameManager::instance.reset();
        rt->NewEmptyScene("TankMode");
        popups.clear();
        levels.clear();
        BuildGameplay();
        Level(3, c.level);
        ProgressPrefs::SetTankTutorial(c.tutorialDone ? 1 : 0);
        std::vector<std::pair<double, std::string>> calls;
        triad::Hooks().showTankHelpingText = [&](bool one) { calls.push_back({Now(), one ? "text 1" : "text n"}); };
        triad::Hooks().enableTankSpawner = [&](bool one) { calls.push_back({Now(), one ? "spawn 1" : "spawn n"}); };
        StartController();
        // Tank mode places the camera as soon as the controller wakes: level 3 expects (2, 10,
        // -5).
        EXPECT_EQ(camera->transform()->position(), Vector3(float(c.level - 1), 10, -5));
        rt->Frame();
        double start = Now();
        EXPECT_EQ(GameManager::Instance().Enemy, c.kills);
        EXPECT_EQ(gp->pause->ownActive(), !c.layoutHidden);
        EXPECT_EQ(gp->map->ownActive(), !c.layoutHidden);
        EXPECT_EQ(gp->crosshair->ownActive(), !c.layoutHidden);
        EXPECT_EQ(gp->enemyCounter->ownActive(), !c.layoutHidden);
        EXPECT_EQ(gp->tutorial->ownActive(), c.layoutHidden);
        for (auto& ctl : gp->controls) EXPECT_EQ(ctl->ownActive(), !c.layoutHidden);
        // Long enough for the later call, due at eight seconds.
        Run(9);
        if (!c.helped) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // Fatal on purpose, because the lines below index both entries.
        ASSERT_EQ(calls.size(), 2u);
        std::string suffix = c.level == 1 ? " 1" : " n";
        EXPECT_EQ(calls[0].second, "text" + suffix);
        EXPECT_NEAR(calls[0].first - start, 2, 0.05);
        EXPECT_EQ(calls[1].second, "spawn" + suffix);
        EXPECT_NEAR(calls[1].first - start, 8, 0.05);
    }
}

TEST_F(LevelsTest, LevelHooksReachThePlayerAndStartPlayer) {
    BuildGameplay();
    Level(2, 2);
    StartController();
    EXPECT_EQ(triad::Hooks().player(), player);
    rt->Frame();
    // Switched off by hand, so finding it on again proves the hook ran StartPlayer.
    levels[1]->Activate(false);
    triad::Hooks().startPlayer();
    EXPECT_TRUE(levels[1]->ownActive());
}

TEST_F(LevelsTest, TutorialHintShowsOncePerRunOnInfantryLevelOneOnly) {
    struct Case {
        int level;
        bool shows;
    } cases[] = {{1, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        GameManager::instance.reset();
        rt->NewEmptyScene("InfantoryMode");
        popups.clear();
        levels.clear();
        BuildGameplay();
        Level(2, c.level);
        GameManager::Instance().tag = true;  // as a level-1 start leaves it, even on later levels
        SceneObject* hint = Panel("Hint", hud->transform(), true);
        // The hint is shown by its scale and not by its active flag, so zero means hidden.
        hint->transform()->SetLocalScale({0, 0, 0});
        hint->Add<triad::InfantoryTutorial>();
        StartController();
        Run(1);
        EXPECT_EQ(hint->transform()->localScale().x, c.shows ? 1.f : 0.f);
        // Showing the hint clears `onetime`. On level 2 it stays set, because nothing was shown.
        EXPECT_EQ(GameManager::Instance().onetime, !c.shows);
        // At 7.2 s the hint has shrunk away again.
        Run(6.2);
        EXPECT_EQ(hint->transform()->localScale().x, 0.f);
    }
    // A replay of level 1 in the same run: no second hint.
    rt->NewEmptyScene("InfantoryMode");
    Level(2, 1);
    GameManager::Instance().tag = true;
    // The level 2 case ran with a new GameManager, so the flag is put back by hand to what a shown
    // hint leaves.
    GameManager::Instance().onetime = false;
    SceneObject* hint = SceneObject::Create("Hint");
    hint->transform()->SetLocalScale({0, 0, 0});
    hint->Add<triad::InfantoryTutorial>();
    Run(1);
    EXPECT_EQ(hint->transform()->localScale().x, 0.f);
}

}  // namespace
}  // namespace levels_test
