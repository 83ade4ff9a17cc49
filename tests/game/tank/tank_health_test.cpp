// How a tank level ends: the player's health bar (fill, health offer, colours, the loss), the
// kill credit, the quota win and its race with a loss or a goal, the end of the tutorial at the
// first kill of level 1, and the enemy's own bar.

#include <any>

#include "TankFixture.h"
#include "game/tank/Spawning.h"
#include "game/tank/TankHealth.h"
#include "game/tank/TankTutorial.h"
#include "support/LogWatch.h"

namespace tanktest {
namespace {

using triad::TankHealthController;
using triad::TankLevelCompletion;

// Gives the tests a small tank level: the player's tank at the origin, a manager that ties the
// controller to it, a health bar with its health offer, and the component that watches the kill
// quota. Tests then change hit points or the kill count directly, or send hits, and run frames so
// that the bar and the quota check react.
class HealthTest : public TankFixture {
protected:
    void SetUp() override {
        TankFixture::SetUp();
        Gameplay();
        // With the tutorial marked done and the level set to 2, a kill does no tutorial work and
        // the quota to reach is 4.
        ProgressPrefs::SetTankTutorial(1);
        ProgressPrefs::SetTankLevelNumber(2);
        ProgressPrefs::SetTankCurrentLevelNumber(2);
        player = MakeTank("PlayerTank", {0, 0, 0}, "Player");
        SceneObject* mgr = SceneObject::Create("TankManager");
        controller = mgr->Add<triad::TankController>();
        controller->TargetTank = player.tank;
        mgr->Add<triad::GameManagerT>();
        SceneObject* barObj = Panel("HealthBar", hud->transform(), true);
        img = barObj->Add<engine::Image>();
        offer = Panel("Offer", hud->transform(), true);
        offer->Add<engine::Image>();
        offerButton = offer->Add<engine::Button>();
        // The offer starts in its withdrawn state, button and animator off, so a change made by
        // the bar shows up in both.
        offerButton->interactable = false;
        offer->Add<engine::Animator>()->SetEnabled(false);
        bar = barObj->Add<TankHealthController>();
        bar->TankController = controller;
        bar->increaseHealth = offer;
        completion = SceneObject::Create("Completion")->Add<TankLevelCompletion>();
        rt->RunFrames(1);
    }

    /// An enemy tank killed by a hit owned by `owner`.
    void Kill(SceneObject* owner, const std::string& name = "EnemyTank") {
        TankParts e = MakeTank(name, {10, 0, 10});
        // Added before the hit goes out, because the kill is handled inside the ApplyDamage call
        // and the component must be there by then.
        e.go()->Add<triad::TankIsDead>();
        // A tank starts with 100 hit points, so a hit of 1000 kills at once. The pack carries the
        // owner, which decides who gets the credit.
        e.go()->Send("ApplyDamage", std::any(weapons::DamagePack{1000, owner}));
    }

    TankParts player;
    triad::TankController* controller = nullptr;
    TankHealthController* bar = nullptr;
    TankLevelCompletion* completion = nullptr;
    engine::Image* img = nullptr;
    SceneObject* offer = nullptr;
    engine::Button* offerButton = nullptr;
};

// The maximum is 100 here, so 45 hit points give a fill of 0.45. Each case first drives the bar to
// a known state, then applies its own hit points for one frame. The cases sit on and beside the
// limits 0.3, 0.5 and 0.6 because the comparisons are strict there.
TEST_F(HealthTest, TheBarShowsHitPointsOverItsMaximumOffersHealthBelowHalfAndColoursByThirds) {
    struct Case {
        int hp;
        bool offerBefore;
        engine::Color colourBefore;
        float fill;
        bool offerAfter;
        engine::Color colourAfter;
    };
    const engine::Color G = engine::Color::green(), Y = engine::Color::yellow(), R = engine::Color::red();
    const Case cases[] = {
        {150, false, G, 1.5f, false, G},                                 // more than full: 1.5, drawn full
        {50, false, G, 0.5f, false, Y},                                  // exactly half: not offered...
        {50, true, G, 0.5f, true, Y},                                    // ...and not withdrawn
        {45, false, G, 0.45f, true, Y},  {70, true, Y, 0.7f, false, Y},  // above 0.6 a yellow bar stays yellow
        {60, false, G, 0.6f, false, G},                                  // exactly 0.6 and 0.3: no change
        {30, true, Y, 0.3f, true, Y},    {29, true, Y, 0.29f, true, R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "HP " << c.hp << " offered before " << c.offerBefore);
        // Put the bar into the "before" state through its own rule, then set the case's HP.
        player.tank->HP = c.offerBefore ? 10 : 90;
        rt->RunFrames(1);
        // Set after the preparing frame, since that frame colours the bar by its own rule: 10 hit
        // points are below 0.3 and would leave it red, while the cases start from green or yellow.
        img->color = c.colourBefore;
        // An odd scale, as a running animation could leave it, so that the reset to 1 on
        // withdrawal can be seen.
        offer->transform()->SetLocalScale({1.3f, 1.3f, 1});
        player.tank->HP = c.hp;
        rt->RunFrames(1);
        EXPECT_NEAR(img->fillAmount, c.fill, 1e-6f);
        EXPECT_EQ(bar->offerShown(), c.offerAfter);
        EXPECT_EQ(offerButton->interactable, c.offerAfter);
        EXPECT_EQ(offer->Get<engine::Animator>()->enabled(), c.offerAfter);
        // Of these cases only HP 70 withdraws an offer that was shown, so the scale is checked
        // there.
        if (c.offerBefore && !c.offerAfter) {
            EXPECT_EQ(offer->transform()->localScale(), Vector3(1, 1, 1));
        }
        EXPECT_EQ(img->color, c.colourAfter);
    }
}

TEST_F(HealthTest, AtZeroHitPointsTheBarKeepsItsLastValueUntilTheTankIsGone) {
    player.tank->HP = 40;
    rt->RunFrames(1);
    // Written straight to the tank instead of sent as a hit, so no death is handled and the object
    // stays in the scene. Zero hit points alone neither empty the bar nor lose the level; the
    // tank's removal does.
    player.tank->HP = 0;
    rt->RunFrames(1);
    EXPECT_NEAR(img->fillAmount, 0.4f, 1e-6f);
    EXPECT_FALSE(GameManager::Instance().gameover);
}

TEST_F(HealthTest, ALostTankFailsTheLevelThreeSecondsLaterOnce) {
    // A bare float is accepted as damage too, next to the DamagePack used in Kill.
    player.go()->Send("ApplyDamage", std::any(500.f));
    rt->RunFrames(2);
    EXPECT_EQ(img->fillAmount, 0);
    EXPECT_TRUE(GameManager::Instance().gameover);
    EXPECT_TRUE(gp->ZeroAlphaImage->ownActive());
    // 2.9 s and then 0.2 s more bracket the three second delay: no popup just before it, the popup
    // just after.
    rt->RunFor(2.9);
    EXPECT_FALSE(popups[triad::GamePlayScript::kFailPopup]->ownActive());
    rt->RunFor(0.2);
    EXPECT_TRUE(popups[triad::GamePlayScript::kFailPopup]->ownActive());
    // The tank stays gone on every later frame, so a loss decided anew per frame would be reported
    // more than once.
    EXPECT_EQ(Count("fail"), 1);
}

TEST_F(HealthTest, KillsCountOnlyWhenThePlayersTankDealtTheLastHit) {
    SceneObject* otherEnemy = SceneObject::Create("OtherEnemy");
    test_support::ExpectLog down("the kill counter went down");  // each case starts from no kills
    struct Case {
        SceneObject* owner;
        int kills;
    };
    // A hit by the player's tank, a hit by another object and a hit without an owner: the last two
    // must add nothing to either counter.
    for (Case c : {Case{player.go(), 1}, Case{otherEnemy, 0}, Case{nullptr, 0}}) {
        GameManager::Instance().Enemy = 0;
        triad::TankGame::PlayerScore = 0;
        Kill(c.owner);
        // Read with no frame in between: the credit is given during the ApplyDamage call itself.
        EXPECT_EQ(GameManager::Instance().Enemy, c.kills);
        EXPECT_EQ(triad::TankGame::PlayerScore, c.kills);
        rt->RunFrames(1);
    }
    // Without the tank game manager nothing is credited.
    triad::TankGame::TankGameManager = nullptr;
    GameManager::Instance().Enemy = 0;
    Kill(player.go());
    EXPECT_EQ(GameManager::Instance().Enemy, 0);
}

TEST_F(HealthTest, TheQuotaOfEachLevelWinsFourSecondsLater) {
    const int quotas[] = {3, 4, 6, 8, 10};
    // Quotas exist for levels 1 to 5; the levels just outside that range, 0 and 6, give 0.
    for (int level = 1; level <= 5; ++level) EXPECT_EQ(TankLevelCompletion::Quota(level), quotas[level - 1]);
    EXPECT_EQ(TankLevelCompletion::Quota(0), 0);
    EXPECT_EQ(TankLevelCompletion::Quota(6), 0);

    GameManager::Instance().Enemy = 3;
    rt->RunFrames(2);
    EXPECT_FALSE(GameManager::Instance().win) << "level 2 needs 4";
    GameManager::Instance().Enemy = 4;
    rt->RunFrames(1);
    // The win flag is set as soon as the quota is met, but completion is reported four seconds
    // later. A loss or a reached goal can fall into that gap, which the next two tests cover.
    EXPECT_TRUE(GameManager::Instance().win);
    EXPECT_TRUE(gp->ZeroAlphaImage->ownActive());
    rt->RunFor(3.9);
    EXPECT_EQ(Count("complete"), 0);
    rt->RunFor(0.2);
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_EQ(ProgressPrefs::GetTankLevelNumber(), 3);
}

TEST_F(HealthTest, TheFirstOutcomeDecidedEndsTheLevelAndOnlyOnce) {
    struct Case {
        const char* name;
        bool winFirst;
    };
    for (Case c : {Case{"quota, then the tank is lost", true}, Case{"tank lost, then the quota", false}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh scene and fresh game state, so the fixture is torn down and set
        // up by hand. The calls stay paired, because the test framework makes the first SetUp and
        // the last TearDown.
        TearDown();
        SetUp();
        progression.clear();
        if (c.winFirst) {
            GameManager::Instance().Enemy = 4;
            rt->RunFrames(1);
            rt->RunFor(1);
            // One second into the four second wait: the tank is lost while the win is still
            // pending, and the win must stand.
            engine::Object::Destroy(player.go());
        } else {
            engine::Object::Destroy(player.go());
            rt->RunFrames(2);
            GameManager::Instance().Enemy = 4;
        }
        // Six seconds outlast both the three second loss delay and the four second win delay, so a
        // second outcome would have been reported by now.
        rt->RunFor(6);
        EXPECT_EQ(Count("complete"), c.winFirst ? 1 : 0);
        EXPECT_EQ(Count("fail"), c.winFirst ? 0 : 1);
    }
}

TEST_F(HealthTest, AGoalReachedDuringTheQuotaWinsWaitEndsTheLevelOnce) {
    SceneObject* goal = SceneObject::Create("Goal");
    goal->Add<engine::AudioSource>()->playOnCreate = false;
    Panel("Marker", goal->transform(), true);
    auto* wc = goal->Add<triad::WinCollider>();
    SceneObject* turret = SceneObject::Create("EnemyTurret");
    wc->turrets.push_back(turret);
    GameManager::Instance().Enemy = 4;
    rt->RunFrames(2);
    rt->RunFor(1);
    auto* c = player.go()->Add<engine::BoxCollider>();
    // The trigger is called by hand with the player's collider, so no physics step is needed and
    // the goal's effects can be checked at once.
    wc->OnTriggerBegin(*c);
    EXPECT_FALSE(turret->ownActive());
    EXPECT_FALSE(goal->transform()->GetChild(0)->sceneObject()->ownActive());
    EXPECT_FALSE(gp->Get<engine::Canvas>()->enabled());
    rt->RunFor(3.1);  // the quota's LevelWin fell due at 4 s; the goal's at 4 s too
    EXPECT_TRUE(gp->Get<engine::Canvas>()->enabled());
    // Extra time to catch a second completion that arrives late.
    rt->RunFor(2);
    EXPECT_EQ(Count("complete"), 1);
}

TEST_F(HealthTest, TheGoalIgnoresEverythingButThePlayerAndAnythingAfterADefeat) {
    SceneObject* goal = SceneObject::Create("Goal");
    auto* wc = goal->Add<triad::WinCollider>();
    rt->RunFrames(1);
    TankParts enemy = MakeTank("Intruder", {3, 0, 0}, "Enemy");
    auto* part = SceneObject::Create("Part", player.go()->transform());
    auto* enemyBox = enemy.go()->Add<engine::BoxCollider>();
    wc->OnTriggerBegin(*enemyBox);
    EXPECT_FALSE(GameManager::Instance().win);
    GameManager::Instance().gameover = true;
    // The box sits on a child of the player's tank, which belongs to the player, so the defeat
    // flag is what must stop the win here.
    wc->OnTriggerBegin(*part->Add<engine::BoxCollider>());
    EXPECT_FALSE(GameManager::Instance().win) << "the player's part, but the level is lost";
}

TEST_F(HealthTest, AFirstKillInTheLevelOneTutorialEndsTheTutorialWithoutWinningAndStartsTheSpawnerLater) {
    ProgressPrefs::SetTankTutorial(0);
    ProgressPrefs::SetTankCurrentLevelNumber(1);
    SceneObject* tutObj = SceneObject::Create("TankTutorial");
    // Kept inactive while its lists and references are filled, then switched on, so that it starts
    // with everything in place.
    tutObj->Activate(false);
    auto* tt = tutObj->Add<triad::TankTutorial>();
    for (int i = 0; i < 4; ++i) tt->texts.push_back(Panel("Text" + std::to_string(i), hud->transform()));
    for (int i = 0; i < 3; ++i) tt->fillings.push_back(Panel("Fill" + std::to_string(i), hud->transform()));
    tt->helpingText = Panel("Help", hud->transform());
    SceneObject* spawnerObj = SceneObject::Create("Spawner");
    auto* spawner = spawnerObj->Add<triad::EnemySpawner>();
    spawner->Enabled = false;
    tt->enemySpawner = spawnerObj;
    tt->collider = Panel("Drive", nullptr, true);
    tutObj->Activate(true);
    // The controls go off and the tutorial panel on, the reverse of what the end of the tutorial
    // must leave behind.
    for (auto& c : gp->controls) c->Activate(false);
    gp->tutorial->Activate(true);
    rt->RunFrames(1);

    engine::Log::Capture quiet;  // no fade overlay in this scene
    Kill(player.go());
    rt->RunFrames(1);
    EXPECT_EQ(ProgressPrefs::GetTankTutorial(), 1);
    EXPECT_TRUE(tt->fillings[2]->ownActive());
    EXPECT_FALSE(GameManager::Instance().win) << "one kill of three";
    // 1.9 s and then 0.2 s bracket the two second delay of the helping text and the return of the
    // controls.
    rt->RunFor(1.9);
    EXPECT_FALSE(tt->helpingText->ownActive());
    rt->RunFor(0.2);
    EXPECT_TRUE(tt->helpingText->ownActive());
    EXPECT_FALSE(gp->tutorial->ownActive());
    for (auto& c : gp->controls) EXPECT_TRUE(c->ownActive());
    EXPECT_TRUE(gp->pause->ownActive());
    EXPECT_FALSE(spawner->Enabled);
    // 1.9 + 0.2 + 5.9 makes 8 s, and the single frame run after the kill carries the clock just
    // past it.
    rt->RunFor(5.9);
    EXPECT_TRUE(spawner->Enabled) << "8 s after the kill";
    EXPECT_TRUE(quiet.Contains("fading in"));
}

TEST_F(HealthTest, TheEnemyBarFollowsItsTanksShareOfItsFirstHitPoints) {
    TankParts e = MakeTank("EnemyTank", {10, 0, 0});
    // The bar takes the first hit points it sees as its maximum, so the tank is switched off until
    // 80 is set. Later 20 of 80 shows as 0.25.
    e.go()->Activate(false);
    SceneObject* barObj = SceneObject::Create("Bar", e.go()->transform());
    auto* fill = SceneObject::Create("Fill", barObj->transform())->Add<engine::Image>();
    barObj->Add<triad::EnemyTankHealthController>()->filling = fill;
    e.tank->HP = 80;
    e.go()->Activate(true);
    rt->RunFrames(1);
    EXPECT_EQ(fill->fillAmount, 1);
    e.tank->HP = 20;
    rt->RunFrames(1);
    EXPECT_NEAR(fill->fillAmount, 0.25f, 1e-6f);
    // Below zero the fill keeps its last value, like the player's bar at zero.
    e.tank->HP = -5;
    rt->RunFrames(1);
    EXPECT_NEAR(fill->fillAmount, 0.25f, 1e-6f);
}

}  // namespace
}  // namespace tanktest
