// Enemy spawning and the level props: the enemy spawner's live cap and total, the area spawner's
// box and refills, the weak spot's multiplied hits, the factory, the timed removal, the intro
// tank, the tutorial's steps and triggers, the bomb trigger and the level hooks.

#include <any>

#include "TankFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/tank/Spawning.h"
#include "game/tank/TankTutorial.h"

namespace tanktest {
namespace {

using triad::EnemySpawner;
using triad::Spawner;

using SpawnTest = TankFixture;

// The enemies are cleared away in threes to make room for more. A total of 10 gives batches of 3,
// 3, 3 and a last one of 1, after which the spawner switches itself off and ends the loop.
TEST_F(SpawnTest, TheEnemySpawnerKeepsAtMostItsCountAliveAndStopsAfterItsTotal) {
    SceneObject* tmpl = SceneObject::CreateTemplate("Foe");
    SceneObject* point = SceneObject::Create("Point");
    point->transform()->SetPosition({5, 0, 5});
    auto* s = SceneObject::Create("Spawner")->Add<EnemySpawner>();
    s->Objectman = {tmpl};
    s->spawnPositions = {point->transform()};
    s->enemyCount = 3;
    s->totalEnemy = 10;
    s->timeSpawn = 0.5f;
    int mostAlive = 0;
    for (int round = 0; round < 40 && s->Enabled; ++round) {
        // A little more than the 0.5 s interval, so a round with a free place has time for a
        // spawn. The limit of 40 rounds keeps a spawner that never stops from hanging the test.
        rt->RunFor(0.6);
        auto alive = SceneObject::AllWithTag("Enemy");
        mostAlive = std::max(mostAlive, int(alive.size()));
        if (alive.size() == 3u)
            for (SceneObject* go : alive) engine::Object::Destroy(go);
    }
    EXPECT_EQ(mostAlive, 3);
    EXPECT_EQ(s->spawned(), 10);
    EXPECT_FALSE(s->Enabled);
    // The last enemy is removed so that the live cap leaves room; the total alone must now hold
    // the spawner back for the next four intervals.
    for (SceneObject* go : SceneObject::AllWithTag("Enemy")) engine::Object::Destroy(go);
    rt->RunFor(2);
    EXPECT_TRUE(SceneObject::AllWithTag("Enemy").empty()) << "nothing after the tenth";
    // Switched on again after its total (a second start-up): off in the same frame, no spawn.
    s->Enabled = true;
    rt->RunFrames(1);
    EXPECT_FALSE(s->Enabled);
    EXPECT_EQ(s->spawned(), 10);
}

TEST_F(SpawnTest, TheEnemySpawnerCountsEveryTaggedObjectAndWaitsItsIntervalStrictly) {
    SceneObject* tmpl = SceneObject::CreateTemplate("Foe");
    SceneObject* point = SceneObject::Create("Point");
    // This object didn't come from the spawner, but it carries the tag, and the live count goes by
    // the tag.
    SceneObject::Create("Placed")->SetTag("Enemy");
    auto* s = SceneObject::Create("Spawner")->Add<EnemySpawner>();
    s->Objectman = {tmpl};
    s->spawnPositions = {point->transform()};
    s->enemyCount = 2;
    s->timeSpawn = 1;
    // At exactly 1.0 s nothing has come yet, because the elapsed time must exceed the interval;
    // 0.05 s later the copy is there.
    rt->RunFor(1.0);
    EXPECT_EQ(s->spawned(), 0);
    rt->RunFor(0.05);
    EXPECT_EQ(s->spawned(), 1);
    rt->RunFor(3);
    EXPECT_EQ(s->spawned(), 1) << "the placed enemy fills the second place";
}

// Adds a ground to the scene, as the area spawner looks for a surface below its box to set each
// copy on.
class AreaSpawnTest : public TankFixture {
protected:
    void SetUp() override {
        TankFixture::SetUp();
        SceneObject* ground = SceneObject::Create("Ground");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0 and heights in the tests
        // are heights above the ground.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->Add<engine::BoxCollider>()->size = {200, 1, 200};
        rt->RunFrames(1);
    }
};

TEST_F(AreaSpawnTest, ABoxOneWideDropsEveryCopyOnItsCentreLineOnTheGround) {
    SceneObject* prop = SceneObject::CreateTemplate("Crate");
    SceneObject* box = SceneObject::Create("Area");
    // Inactive until the template, limit and interval are set, so the spawner can't start with its
    // defaults.
    box->Activate(false);
    box->transform()->SetPosition({10, 20, 0});
    // The scale is the size of the spawn area: no spread in x at a width of 1, and 15 to either
    // side of z = 0 at a length of 30.
    box->transform()->SetLocalScale({1, 1, 30});
    auto* s = box->Add<Spawner>();
    s->Object = {prop};
    s->MaxSpwawn = 40;
    s->TimeSpawn = 0.01f;
    box->Activate(true);
    rt->RunFor(0.5);
    int copies = 0;
    for (SceneObject* root : rt->activeScene().roots())
        if (root->name() == "Crate(Clone)") {
            ++copies;
            Vector3 p = root->transform()->position();
            // Compared exactly, since a box one wide must add no offset at all to its centre at x
            // = 10.
            EXPECT_EQ(p.x, 10);
            // The box hangs at y = 20, yet the copy lies 0.1 above the ground's top: the height
            // comes from the surface, not from the box.
            EXPECT_NEAR(p.y, 0.1f, 1e-4f);
            EXPECT_GE(p.z, -15);
            EXPECT_LT(p.z, 15);
        }
    // A loose lower bound that makes sure the position checks above ran on a fair number of
    // copies.
    EXPECT_GT(copies, 10);
}

TEST_F(AreaSpawnTest, AFullSpawnerRefillsOnTheFirstFrameAfterACopyIsGone) {
    SceneObject* prop = SceneObject::CreateTemplate("Crate");
    SceneObject* box = SceneObject::Create("Area");
    box->transform()->SetPosition({0, 5, 0});
    box->transform()->SetLocalScale({10, 1, 10});
    box->Activate(false);
    auto* s = box->Add<Spawner>();
    s->Object = {prop};
    s->MaxSpwawn = 2;
    s->TimeSpawn = 1;
    box->Activate(true);
    rt->RunFrames(1);
    EXPECT_EQ(s->alive(), 0) << "counted before the first copy";
    // Long enough for both copies, with time to spare: the interval since the last one has run out
    // well before a place becomes free.
    rt->RunFor(5);
    EXPECT_EQ(s->alive(), 2);
    SceneObject* one = SceneObject::Find("Crate(Clone)");
    engine::Object::Destroy(one);
    rt->RunFrames(3);  // well within the 1 s interval
    int live = 0;
    // Counts the copies in the scene and not through alive(), whose number is taken before a spawn
    // and can lag behind by the newest copy.
    for (SceneObject* root : rt->activeScene().roots()) live += root->name() == "Crate(Clone)";
    EXPECT_EQ(live, 2) << "a copy came at once, without waiting the interval";
}

TEST_F(SpawnTest, TheWeakSpotMultipliesHitsOntoItsTankInWholePoints) {
    struct Case {
        float multiplier;
        int damage, removed;
    };
    for (Case c : {Case{2, 15, 30}, Case{1.5f, 15, 22}, Case{0.5f, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.multiplier << " x " << c.damage);
        rt->NewEmptyScene();
        TankParts p = MakeTank("Tank");
        // The spot hangs below the turret, so the hit has to find its tank further up the
        // hierarchy.
        SceneObject* spot = SceneObject::Create("WeakSpot", p.turret->transform());
        auto* hm = spot->Add<triad::HitMultiplier>();
        hm->DamageMultiplier = c.multiplier;
        rt->RunFrames(1);
        SceneObject* shooter = SceneObject::Create("Shooter");
        spot->Send("ApplyDamage", std::any(weapons::DamagePack{c.damage, shooter}));
        EXPECT_EQ(p.tank->HP, 100 - c.removed);
        // The shooter must be passed on along with the multiplied damage, otherwise a kill through
        // a weak spot would be credited to nobody.
        EXPECT_EQ(p.tank->LatestHit.get(), shooter);
    }
}

TEST_F(SpawnTest, AWeakSpotOnTheTanksOwnObjectTakesBothHitsAndOneWithoutATankIgnoresThem) {
    TankParts p = MakeTank("Tank");
    p.go()->Add<triad::HitMultiplier>();  // multiplier 2
    SceneObject* loose = SceneObject::Create("Loose");
    loose->Add<triad::HitMultiplier>();
    rt->RunFrames(1);
    p.go()->Send("ApplyDamage", std::any(weapons::DamagePack{10, nullptr}));
    // Both components on the object receive the same message: the tank takes the plain 10 and the
    // weak spot adds 2 x 10, which leaves 70.
    EXPECT_EQ(p.tank->HP, 100 - 10 - 20);
    // No tank stands above this spot; the hit must simply have no effect.
    loose->Send("ApplyDamage", std::any(10.f));
    // A tank already below zero takes no more damage, neither the direct hit nor the multiplied
    // one.
    p.tank->HP = -1;
    p.go()->Send("ApplyDamage", std::any(10.f));
    EXPECT_EQ(p.tank->HP, -1);
}

TEST_F(SpawnTest, AFactoryAtExactlyZeroStillDiesAgainAndBelowZeroIgnoresHits) {
    SceneObject* f = SceneObject::Create("Factory");
    auto* w = f->Add<triad::Warfactory>();
    SceneObject* ruin = SceneObject::CreateTemplate("Ruin");
    w->Effect = ruin;
    w->HP = 20;
    // The first hit brings HP to exactly 0 and leaves one ruin. The second, of 0 points, still
    // passes the check for HP below 0 and finds HP at 0 again, so it leaves another.
    f->Send("ApplyDamage", std::any(20.f));
    f->Send("ApplyDamage", std::any(0.f));
    int ruins = 0;
    for (SceneObject* root : rt->activeScene().roots()) ruins += root->name() == "Ruin(Clone)";
    EXPECT_EQ(ruins, 2);
    // No frame has run since the factory died, so the component can still be read and hit.
    EXPECT_EQ(w->HP, 0);
    // 0 - 5 gives -5; the next hit then finds HP below 0 and is ignored, so HP stays at -5.
    f->Send("ApplyDamage", std::any(5.f));
    f->Send("ApplyDamage", std::any(5.f));
    EXPECT_EQ(w->HP, -10 + 5) << "the second hit finds HP below 0";
}

TEST_F(SpawnTest, TimedRemovalAndTheIntroTankParkingAfterItsRoll) {
    SceneObject* smoke = SceneObject::Create("Smoke");
    smoke->Add<triad::LifeTime>()->Lifetime = 1.5f;
    SceneObject* intro = SceneObject::Create("IntroTank");
    auto* rb = intro->Add<engine::Rigidbody>();
    // There is no ground in this scene, so gravity is off to keep the tank from falling while it
    // rolls.
    rb->useGravity = false;
    auto* m = intro->Add<triad::MoveTankForward>();
    m->targetPosition = {0, 0, 50};
    rt->RunFor(1.4);
    EXPECT_NE(SceneObject::Find("Smoke"), nullptr);
    float z1 = intro->transform()->position().z;
    EXPECT_GT(z1, 0);
    // 1.4 s and then 1.6 s in all bracket the lifetime of 1.5 s.
    rt->RunFor(0.2);
    EXPECT_EQ(SceneObject::Find("Smoke"), nullptr);
    rt->RunFor(1.2);
    // After 2.8 s the roll must be over and the body kinematic, so physics can't push the tank on.
    // The test asks for it to stand still, not for a particular resting place.
    EXPECT_TRUE(rb->isKinematic);
    float parked = intro->transform()->position().z;
    rt->RunFor(1);
    EXPECT_EQ(intro->transform()->position().z, parked);
}

class TutorialTest : public TankFixture {
protected:
    void SetUp() override {
        TankFixture::SetUp();
        Gameplay();
        ProgressPrefs::SetTankCurrentLevelNumber(1);
    }
    // Builds the tutorial with the given done flag. The flag is written before the object is
    // switched on, as start-up decides by it whether the tutorial runs. The controls are put out
    // before the first frame, so any control found on later was shown by the tutorial.
    triad::TankTutorial* Tutorial(int flag) {
        ProgressPrefs::SetTankTutorial(flag);
        SceneObject* tutObj = SceneObject::Create("TankTutorial");
        tutObj->Activate(false);
        auto* tt = tutObj->Add<triad::TankTutorial>();
        for (int i = 0; i < 4; ++i) tt->texts.push_back(Panel("Text" + std::to_string(i), hud->transform()));
        for (int i = 0; i < 3; ++i) tt->fillings.push_back(Panel("Fill" + std::to_string(i), hud->transform()));
        drive = SceneObject::Create("DriveTrigger");
        drive->Add<triad::TL1Collider>()->collide = triad::CollideType::Collider1;
        tt->collider = drive;
        tutObj->Activate(true);
        for (auto& c : gp->controls) c->Activate(false);
        rt->RunFrames(1);
        return tt;
    }
    SceneObject* drive = nullptr;
};

TEST_F(TutorialTest, ADoneTutorialSwitchesTheDriveTriggerOffAndShowsNoHint) {
    triad::TankTutorial* tt = Tutorial(1);
    EXPECT_FALSE(drive->ownActive());
    // Longer than the roughly 3 s after which the joystick hint appears in a running tutorial.
    rt->RunFor(4);
    for (auto& t : tt->texts) EXPECT_FALSE(t->ownActive());
    EXPECT_FALSE(gp->controls[0]->ownActive());
}

// Three moments are checked: the welcome at once, the joystick after 2 s, and its hint after 3 s.
// The trigger then moves everything on to the swipe within a single call.
TEST_F(TutorialTest, TheTutorialWelcomesShowsTheJoystickAndAnyObjectInTheTriggerMovesOnToTheSwipe) {
    triad::TankTutorial* tt = Tutorial(0);
    EXPECT_TRUE(tt->texts[0]->ownActive());
    // The joystick takes no touches until its hint is up, so the player can't drive off during the
    // welcome.
    EXPECT_FALSE(joystickTouch->raycastTarget);
    rt->RunFor(2.05);
    EXPECT_TRUE(gp->controls[0]->ownActive());
    EXPECT_TRUE(gp->controls[0]->Get<engine::Animator>()->enabled());
    EXPECT_FALSE(tt->texts[1]->ownActive());
    rt->RunFor(1.0);
    EXPECT_FALSE(tt->texts[0]->ownActive());
    EXPECT_TRUE(tt->texts[1]->ownActive());
    EXPECT_TRUE(gp->tutorials[0]->ownActive());
    EXPECT_TRUE(joystickTouch->raycastTarget);

    // Not the player: a crate rolling in counts as well.
    SceneObject* crate = SceneObject::Create("Crate");
    auto* box = crate->Add<engine::BoxCollider>();
    auto* tl1 = drive->Get<triad::TL1Collider>();
    // Called directly; the checks that follow run without a frame, so the whole change happens
    // inside this call.
    tl1->OnTriggerBegin(*box);
    EXPECT_TRUE(tt->fillings[0]->ownActive());
    EXPECT_FALSE(tt->texts[1]->ownActive());
    EXPECT_FALSE(gp->controls[0]->ownActive());
    EXPECT_TRUE(tt->texts[2]->ownActive());
    EXPECT_TRUE(gp->controls[1]->ownActive());
    EXPECT_TRUE(gp->tutorials[1]->ownActive());
    EXPECT_TRUE(gp->crosshair->ownActive());
    // The trigger switches itself off, so a second object rolling in can't repeat the step.
    EXPECT_FALSE(drive->ownActive());
}

// A trigger of the second kind must leave the first step unfinished and itself switched on.
TEST_F(TutorialTest, OnlyTheFirstDriveTriggerOfKindOneAdvancesTheTutorial) {
    triad::TankTutorial* tt = Tutorial(0);
    SceneObject* other = SceneObject::Create("Other");
    auto* t2 = other->Add<triad::TL1Collider>();
    t2->collide = triad::CollideType::Collider2;
    rt->RunFrames(1);
    auto* box = SceneObject::Create("Crate")->Add<engine::BoxCollider>();
    t2->OnTriggerBegin(*box);
    EXPECT_FALSE(tt->fillings[0]->ownActive());
    EXPECT_TRUE(other->ownActive());
}

TEST_F(SpawnTest, APlanePassingTwiceThroughTheBombTriggerDropsTwoBombsFiveMetresBelow) {
    SceneObject* bomb = SceneObject::CreateTemplate("Bomb");
    SceneObject* trig = SceneObject::Create("BombTrigger");
    trig->transform()->SetPosition({4, 30, 9});
    auto* pt = trig->Add<triad::PlaneTrigger>();
    pt->bomb = bomb;
    SceneObject* plane = SceneObject::Create("Plane");
    plane->SetTag("Plane");
    auto* planeBox = plane->Add<engine::BoxCollider>();
    SceneObject* bird = SceneObject::Create("Bird");
    auto* birdBox = bird->Add<engine::BoxCollider>();
    // The plane passes twice with a bird in between. The bird has no Plane tag and drops nothing,
    // which leaves two bombs. The casts give the list one common element type.
    for (engine::Collider* c : {static_cast<engine::Collider*>(planeBox), static_cast<engine::Collider*>(birdBox),
                                static_cast<engine::Collider*>(planeBox)})
        pt->OnTriggerBegin(*c);
    std::vector<Vector3> drops;
    for (SceneObject* root : rt->activeScene().roots())
        if (root->name() == "Bomb(Clone)") drops.push_back(root->transform()->position());
    ASSERT_EQ(drops.size(), 2u);
    // The drop point is the trigger's position minus 5 in height, 30 - 5 = 25; the plane itself is
    // still at the origin.
    EXPECT_EQ(drops[0], Vector3(4, 25, 9));
}

// The same two hooks reach different objects: in level 1 the tutorial holds the helping text and
// the spawner, in the other levels a TankSpawnerEnabled component does.
TEST_F(SpawnTest, TheLevelHooksShowTheHelpingTextAndStartTheSpawnerOfLevelOneOrOfTheOtherLevels) {
    for (bool levelOne : {true, false}) {
        SCOPED_TRACE(levelOne ? "level 1" : "levels 2-5");
        rt->NewEmptyScene();
        SceneObject* help = Panel("Help", nullptr);
        SceneObject* spawnerObj = SceneObject::Create("Spawner");
        auto* s = spawnerObj->Add<EnemySpawner>();
        s->Enabled = false;
        if (levelOne) {
            auto* tt = SceneObject::Create("TankTutorial")->Add<triad::TankTutorial>();
            tt->helpingText = help;
            tt->enemySpawner = spawnerObj;
            tt->collider = Panel("Drive", nullptr);
            ProgressPrefs::SetTankTutorial(1);
        } else {
            auto* reg = SceneObject::Create("Registry")->Add<triad::TankSpawnerEnabled>();
            reg->helpingText = help;
            reg->enemySpawner = spawnerObj;
        }
        // The frame lets the tutorial or the registry start, so that the hooks find their target
        // when they are called next.
        rt->RunFrames(1);
        triad::Hooks().showTankHelpingText(levelOne);
        EXPECT_TRUE(help->ownActive());
        triad::Hooks().enableTankSpawner(levelOne);
        EXPECT_TRUE(s->Enabled);
    }
}

TEST_F(SpawnTest, TheHealthRewardRestoresThePlayersTankThroughItsHook) {
    TankParts p = MakeTank("PlayerTank", {0, 0, 0}, "Player");
    SceneObject* mgr = SceneObject::Create("TankManager");
    mgr->Add<triad::TankController>()->TargetTank = p.tank;
    mgr->Add<triad::GameManagerT>();
    rt->RunFrames(1);
    p.tank->HP = 12;
    // 200 is above the starting 100 and is set as it is, without a limit at the old value.
    triad::Hooks().setTankHP(200);
    EXPECT_EQ(p.tank->HP, 200);
    // A caller of this hook has to expect null, as the tank can exist without a health bar.
    EXPECT_EQ(triad::Hooks().tankHealthImage(), nullptr) << "no health bar in this scene";
}

}  // namespace
}  // namespace tanktest
