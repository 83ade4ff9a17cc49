// How an infantry level ends: the health bar and defeat, the kill quotas, and level 5's bombs,
// countdown and closing explosions.

#include "LevelsFixture.h"
#include "engine/ui/Button.h"
#include "game/levels/Bombs.h"
#include "game/levels/InfantoryHealth.h"

namespace levels_test {
namespace {

using triad::InfantoryHealthController;
using triad::InfantoryLevelCompletion;

// Building is left to each test, so one test can rebuild the scene for several levels or health
// values.
class OutcomeTest : public LevelsTest {
public:
    // The mode and level are written and all references wired before the controller wakes at the
    // end.
    void Build(int level) {
        BuildGameplay();
        Level(2, level);
        SceneObject* bar = Panel("HealthFill", hud->transform(), true);
        fill = bar->Add<Image>();
        plus = Panel("Plus", hud->transform(), true);
        plusButton = plus->Add<Button>();
        plusAnim = plus->Add<Animator>();
        // An enlarged scale, as a pulse may leave it, so the later check for (1, 1, 1) proves a
        // reset.
        plus->transform()->SetLocalScale({1.2f, 1.2f, 1});
        plusButton->interactable = false;  // as the scene data leaves it: off and still
        plusAnim->SetEnabled(false);
        SceneObject* ctl = SceneObject::Create("Health");
        health = ctl->Add<InfantoryHealthController>();
        health->fillingImage = bar;
        health->increaseHealth = plus;  // `player` left empty: found by its tag
        // A root object in the world and not part of the HUD. It stays off until the bomb phase,
        // and so do the sites placed under it.
        bombPoints = Panel("BombPoints", nullptr);
        plantText = Panel("PlantText", hud->transform());
        completion = ctl->Add<InfantoryLevelCompletion>();
        completion->bombPoints = bombPoints;
        completion->plantBombText = plantText;
        StartController();
    }
    Image* fill = nullptr;
    SceneObject *plus = nullptr, *bombPoints = nullptr, *plantText = nullptr;
    Button* plusButton = nullptr;
    Animator* plusAnim = nullptr;
    InfantoryHealthController* health = nullptr;
    InfantoryLevelCompletion* completion = nullptr;
};

// The limit is inclusive: 1.0 loses and 1.01 survives, showing 1.01 / 100 = 0.0101 on the bar.
TEST_F(OutcomeTest, HealthOfOneOrLessLosesTheLevelThreeSecondsLater) {
    struct Case {
        float hp;
        bool dead;
    } cases[] = {{1.0f, true}, {0.f, true}, {1.01f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        // GameManager outlives a scene, so the previous case's gameover would carry over. The
        // vectors still point into the old scene and must be emptied before Build.
        GameManager::instance.reset();
        rt->NewEmptyScene("InfantoryMode");
        popups.clear();
        levels.clear();
        Build(1);
        // The health controller finds the player by its tag here, before the health is changed.
        rt->Frame();
        EXPECT_EQ(health->player.get(), player);
        playerHealth->currentHealth = c.hp;
        rt->Frame();
        EXPECT_EQ(GameManager::Instance().gameover, c.dead);
        EXPECT_EQ(gp->ZeroAlphaImage->ownActive(), c.dead);
        // The checks fall 2.9 s and 3.1 s after the loss, on either side of the three-second
        // delay.
        Run(2.9);
        EXPECT_FALSE(Failed());
        Run(0.2);
        EXPECT_EQ(Failed(), c.dead);
        if (!c.dead) {
            EXPECT_NEAR(fill->fillAmount, 0.0101f, 1e-4f);
        }
    }
}

// The colour depends on what came before as well as on the fill, so the steps must run in this
// order: 50 keeps the yellow set at 45, and 70 hides the button but keeps the red set at 25.
TEST_F(OutcomeTest, BarColourAndExtraHealthButtonFollowTheFill) {
    Build(2);
    rt->Frame();
    EXPECT_EQ(fill->color, InfantoryHealthController::kGreen);
    struct Step {
        float hp;
        bool plus;
        Color colour;
    } steps[] = {{80, false, InfantoryHealthController::kGreen},
                 {45, true, InfantoryHealthController::kYellow},
                 {50, true, InfantoryHealthController::kYellow},  // exactly 0.5 changes nothing
                 {25, true, InfantoryHealthController::kRed},
                 {70, false, InfantoryHealthController::kRed}};  // stays red until a restore
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hp);
        playerHealth->currentHealth = s.hp;
        rt->Frame();
        EXPECT_EQ(plusButton->interactable, s.plus);
        // The animator follows the button, so the plus sign moves just while it can be pressed.
        EXPECT_EQ(plusAnim->enabled(), s.plus);
        EXPECT_EQ(fill->color, s.colour);
    }
    EXPECT_EQ(plus->transform()->localScale(), Vector3(1, 1, 1)) << "scale reset when disabled";

    // The rewarded-video restore goes through the level hooks.
    playerHealth->currentHealth = 20;
    rt->Frame();
    triad::Hooks().setCharacterHealth(100);
    // The fill alone does not bring green back, as the step at 70 showed, so the restore sets the
    // colour through the hook as well.
    triad::Hooks().infantoryHealthImage()->color = Color::green();
    rt->Frame();
    EXPECT_FLOAT_EQ(fill->fillAmount, 1);
    EXPECT_FALSE(plusButton->interactable);
    EXPECT_EQ(fill->color, InfantoryHealthController::kGreen);
}

TEST_F(OutcomeTest, EachQuotaWinsFourSecondsLaterAndUnlocksTheNext) {
    // Equal to the totals BuildGameplay gives levels 1 to 4. Level 5 is left out because its quota
    // does not end the level.
    const int quota[] = {10, 12, 14, 16};
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        // The win flag and the kill count live in GameManager, so each level starts with a new
        // one.
        GameManager::instance.reset();
        rt->NewEmptyScene("InfantoryMode");
        popups.clear();
        levels.clear();
        Build(level);
        rt->Frame();
        // One kill short, for example 9 of 10, must not win however many frames pass.
        GameManager::Instance().Enemy = quota[level - 1] - 1;
        Run(0.5);
        EXPECT_FALSE(GameManager::Instance().win);
        GameManager::Instance().Enemy = quota[level - 1];
        rt->Frame();
        EXPECT_TRUE(GameManager::Instance().win);
        EXPECT_TRUE(playerHealth->invincible);
        EXPECT_TRUE(gp->ZeroAlphaImage->ownActive());
        // The checks fall 3.9 s and 4.1 s after the quota, on either side of the four-second
        // delay.
        Run(3.9);
        EXPECT_FALSE(Won());
        Run(0.2);
        EXPECT_TRUE(Won());
        // Build stored `level` as the number reached, so one more means the win unlocked the next.
        EXPECT_EQ(ProgressPrefs::GetInfantoryLevelNumber(), level + 1);
        // A player dying after the win no longer loses.
        playerHealth->invincible = false;
        playerHealth->currentHealth = 0;
        Run(4);
        EXPECT_FALSE(Failed());
    }
}

TEST_F(OutcomeTest, LevelFiveQuotaOpensTheBombPhaseInstead) {
    Build(5);
    rt->Frame();
    // Sixteen kills open the phase although this level's total is 18.
    GameManager::Instance().Enemy = 16;
    float alphaBefore = fadeGroup->alpha;
    rt->Frame();
    EXPECT_FALSE(GameManager::Instance().win);
    EXPECT_TRUE(bombPoints->ownActive());
    EXPECT_TRUE(plantText->ownActive());
    // The player is protected here too, although nothing has been won yet.
    EXPECT_TRUE(playerHealth->invincible);
    EXPECT_GT(fadeGroup->alpha, alphaBefore - 0.01f) << "the fade ran again";
    // Longer than the four seconds a normal quota win takes to show its popup.
    Run(6);
    EXPECT_FALSE(Won());
}

// Starts every test in level 5 with the bomb phase open: three sites in a row at z = 30 and the
// final point at z = -40, far enough apart that no two triggers overlap.
class BombTest : public OutcomeTest {
public:
    void SetUp() override {
        OutcomeTest::SetUp();
        Build(5);
        finalPoint = SceneObject::Create("FinalPoint");
        finalPoint->Activate(false);
        finalText = Panel("FinalText", hud->transform());
        timerPanel = Panel("TimerPopup", hud->transform());
        timerSound = timerPanel->Add<AudioSource>();
        // A looping sound does not end by itself, so when it is found silent, something stopped
        // it.
        timerSound->loop = true;
        SceneObject* timerObj = Panel("Timer", timerPanel->transform(), true);
        SceneObject* th = SceneObject::Create("TimeHandler");
        timeHandler = th->Add<triad::TimeHandler>();
        timeHandler->timerPopup = timerPanel;
        timeHandler->timer = timerObj->Add<Text>();
        SceneObject* blastObj = SceneObject::Create("Blasts");
        blastObj->Add<AudioSource>()->playOnCreate = false;
        auto* blasts = blastObj->Add<triad::Blasts>();
        for (int i = 0; i < 3; ++i) {
            scenes.push_back(SceneObject::Create("Explosion" + std::to_string(i + 1)));
            // All start hidden, so the active one shows how far the closing sequence has come.
            scenes.back()->Activate(false);
            blasts->blasts.push_back(scenes.back());
        }
        // Types 1 to 3 go to x = 0, 20 and 40. The boxes are 4 wide, which leaves 16 units free
        // between neighbours.
        for (int i = 0; i < 3; ++i) sites.push_back(Site(triad::BombSetup::CollideType(i + 1), {float(i) * 20, 0, 30}));
        finalSetup = finalPoint->Add<triad::BombSetup>();
        finalSetup->collide = triad::BombSetup::CollideType::FinalPoint;
        finalSetup->finalPointText = finalText;
        finalSetup->finalPoint = finalPoint;
        finalPoint->transform()->SetPosition({0, 0, -40});
        auto* box = finalPoint->Add<BoxCollider>();
        box->isTrigger = true;
        box->size = {4, 4, 4};
        // Level 5 starts up in this frame, before the kill count is raised. The next frame sees
        // the quota and switches the sites on.
        rt->Frame();
        GameManager::Instance().Enemy = 16;
        rt->Frame();  // bomb phase open
    }
    // Child of bombPoints, so a site cannot be triggered before the phase opens. The bomb starts
    // hidden and the marker visible.
    SceneObject* Site(triad::BombSetup::CollideType type, Vector3 at) {
        SceneObject* site = SceneObject::Create("Site", bombPoints->transform());
        site->transform()->SetPosition(at);
        auto* box = site->Add<BoxCollider>();
        box->isTrigger = true;
        box->size = {4, 4, 4};
        auto* b = site->Add<triad::BombSetup>();
        b->collide = type;
        b->bombPoint = SceneObject::Create("Marker", site->transform());
        b->bomb = SceneObject::Create("Bomb", site->transform());
        b->bomb->Activate(false);
        b->finalPointText = finalText;
        b->finalPoint = finalPoint;
        return site;
    }
    void WalkTo(Vector3 p) {
        // The player jumps there without touching anything on the way. The six frames that follow
        // let physics notice the overlap.
        player->transform()->SetPosition(p);
        Run(0.1);
    }
    std::string Countdown() const { return timeHandler->timer->text; }

    SceneObject *finalPoint = nullptr, *finalText = nullptr, *timerPanel = nullptr;
    AudioSource* timerSound = nullptr;
    triad::TimeHandler* timeHandler = nullptr;
    triad::BombSetup* finalSetup = nullptr;
    std::vector<SceneObject*> scenes, sites;
};

TEST_F(BombTest, SitesCountOnceAndTheThirdOpensTheEscape) {
    WalkTo(sites[0]->transform()->position());
    // Leaving first makes the second visit a real new entry into the trigger.
    WalkTo({0, 0, 0});
    WalkTo(sites[0]->transform()->position());  // entered twice, counts once
    EXPECT_EQ(GameManager::Instance().CountBombForInfantory, 1);
    EXPECT_TRUE(sites[0]->Get<triad::BombSetup>()->bomb->ownActive());
    // The collider is switched off once the bomb is planted, so a later visit finds nothing to
    // trigger.
    EXPECT_FALSE(sites[0]->Get<BoxCollider>()->enabled());
    WalkTo(sites[1]->transform()->position());
    EXPECT_EQ(GameManager::Instance().CountBombForInfantory, 2);
    // Longer than the countdown's minute, so a timer started too early would have run out by now.
    Run(70);  // two bombs and the player stays away: no final point, no time limit
    EXPECT_FALSE(finalPoint->ownActive());
    EXPECT_FALSE(timerPanel->ownActive());
    EXPECT_FALSE(Failed());

    // A collider other than the player plants too.
    SceneObject* crate = SceneObject::Create("Grenade");
    // Half a unit above the site's centre is well inside a box reaching two units each way.
    // Without gravity it stays there.
    crate->transform()->SetPosition(sites[2]->transform()->position() + Vector3(0, 0.5f, 0));
    crate->Add<SphereCollider>()->radius = 0.1f;
    crate->Add<Rigidbody>()->useGravity = false;
    Run(0.1);
    EXPECT_EQ(GameManager::Instance().CountBombForInfantory, 3);
    // Leaves one more frame for the third bomb to be acted on.
    rt->Frame();
    EXPECT_TRUE(finalPoint->ownActive());
    EXPECT_TRUE(finalText->ownActive());
    EXPECT_TRUE(timerPanel->ownActive());
    EXPECT_TRUE(timeHandler->startTime);
}

TEST_F(BombTest, CountdownRunsFrom0058AndExpiryFailsTwelveSecondsLater) {
    for (auto* s : sites) WalkTo(s->transform()->position());
    // The origin lies outside the sites and the final point, so nothing ends the level before the
    // time runs out.
    WalkTo({0, 0, 0});
    // The escape opened during the walk; find the countdown's first text by starting over.
    EXPECT_EQ(GameManager::Instance().CountBombForInfantory, 3);
    // One frame later 59 - 1/60 is about 58.98, shown as 00:58 because the fraction is dropped.
    timeHandler->count = 59;
    rt->Frame();
    EXPECT_EQ(Countdown(), "00:58");
    double expired = -1;
    // The limit is on scene time, so a countdown that never ends fails the assertion below instead
    // of looping forever.
    while (Now() < 200 && expired < 0) {
        rt->Frame();
        if (timeHandler->timeover) expired = Now();
        else EXPECT_EQ(Countdown().substr(0, 3), "00:");
    }
    ASSERT_GT(expired, 0);
    EXPECT_EQ(Countdown(), "00:00");
    // The player, the camera, the map and the whole HUD give way to the explosions.
    EXPECT_FALSE(player->ownActive());
    EXPECT_FALSE(camera->ownActive());
    EXPECT_FALSE(gp->map->ownActive());
    EXPECT_FALSE(hud->Get<Canvas>()->enabled());
    EXPECT_TRUE(scenes[0]->ownActive());
    // The first explosion has the screen for four seconds. With three of them the sequence lasts
    // twelve.
    Run(4.05);
    EXPECT_FALSE(scenes[0]->ownActive());
    EXPECT_TRUE(scenes[1]->ownActive());
    // 4.05 + 7.85 = 11.9 s since expiry, just before the result. The next 0.2 s passes the twelfth
    // second.
    Run(7.85);
    EXPECT_FALSE(Failed());
    Run(0.2);
    EXPECT_TRUE(Failed());
    EXPECT_FALSE(Won());
}

TEST_F(BombTest, ReachingTheFinalPointInTimeWinsTwelveSecondsLater) {
    for (auto* s : sites) WalkTo(s->transform()->position());
    WalkTo({0, 0, 0});
    // Short enough to run out during the 11.5 s wait below, so timeover staying false proves the
    // clock stopped.
    timeHandler->count = 10.5f;
    WalkTo(finalPoint->transform()->position());
    EXPECT_TRUE(GameManager::Instance().win);
    EXPECT_FALSE(timeHandler->startTime);
    EXPECT_FALSE(timerSound->isPlaying());
    float frozen = timeHandler->count;
    // About 11.6 s after arrival at most, so no popup yet. The next 0.6 s passes the twelve-second
    // mark.
    Run(11.5);
    EXPECT_FLOAT_EQ(timeHandler->count, frozen) << "the countdown froze";
    EXPECT_FALSE(timeHandler->timeover);
    EXPECT_FALSE(Won());
    Run(0.6);
    EXPECT_TRUE(Won());
    EXPECT_FALSE(Failed());
}

// Needs no gameplay scene, just the component, its places and a tagged template to count.
TEST_F(LevelsTest, RandomBlastGoesOffEveryIntervalAtOneOfItsPlaces) {
    SceneObject* templ = SceneObject::CreateTemplate("Boom");
    templ->SetTag("Boom");
    SceneObject* go = SceneObject::Create("RandomBlast");
    auto* rb = go->Add<triad::RandomBlast>();
    rb->blast = templ;
    rb->time = 2;
    for (int i = 0; i < 5; ++i) {
        SceneObject* p = SceneObject::Create("P" + std::to_string(i));
        p->transform()->SetPosition({float(i) * 7, 0, 0});
        rb->positions.push_back(p);
    }
    auto count = [] { return int(SceneObject::AllWithTag("Boom").size()); };
    Run(1.95);
    EXPECT_EQ(count(), 0);
    Run(0.1);
    EXPECT_EQ(count(), 1);
    // Brings the time to 10.05 s, so blasts at 2, 4, 6, 8 and 10 s make five. Spawned objects stay
    // in the scene, so the count adds up.
    Run(8);
    EXPECT_EQ(count(), 5);
}

}  // namespace
}  // namespace levels_test
