// The scripted sniper levels: level 1's cut scene and start of play, the story dialog's hand-over,
// the one-time tutorial hint, level 5's waves at exactly 4 and 7 kills, its trigger zones and its
// defeat call.

#include "SniperFixture.h"
#include "engine/physics/Collider.h"
#include "game/sniper/SniperCutScene.h"
#include "game/sniper/SniperLevels.h"
#include "support/LogWatch.h"

namespace sniper_test {
namespace {

using triad::CollideType;
using triad::SL1Script;
using triad::SL5Collider;
using triad::SL5Script;
using triad::SniperTutorial;

// Common base of the level and tutorial suites. Its one helper makes scene objects that are
// already switched off, so a later ownActive() of true shows that the code under test switched the
// part on.
class SniperLevelsTest : public SniperTest {
protected:
    SceneObject* Inactive(const std::string& name) {
        SceneObject* go = SceneObject::Create(name);
        go->Activate(false);
        return go;
    }
};

// ---------------------------------------------------------------- level 1

class Level1Test : public SniperLevelsTest {
protected:
    // Builds the fade overlay and the level object by hand. No frame runs here, so the script has
    // its enemies and cut scene set before a test's first RunTo.
    void SetUp() override {
        SniperLevelsTest::SetUp();
        SceneObject* fadeRoot = SceneObject::Create("Fade");
        fadeRoot->Add<engine::Canvas>();
        SceneObject* img = SceneObject::Create("FadeImage", fadeRoot->transform());
        img->Add<engine::UiRect>();
        img->Add<engine::Image>();
        fadeGroup = img->Add<engine::CanvasGroup>();
        // The overlay starts clear, so the alpha of 1 read right after StartGame can only come
        // from that call.
        fadeGroup->alpha = 0;
        fadeRoot->Add<triad::FadeScript>()->fadeImg = fadeGroup;

        // Both parts start off. The cut scene being on after the first frames is therefore the
        // script's doing, while the enemies must stay off until StartGame.
        enemies = Inactive("Enemies");
        cutScene = Inactive("CutScene");
        SceneObject* level = SceneObject::Create("Level1");
        script = level->Add<SL1Script>();
        script->enemies = enemies;
        script->cutScene = cutScene;
    }
    engine::Ref<engine::CanvasGroup> fadeGroup;
    SceneObject *enemies = nullptr, *cutScene = nullptr;
    engine::Ref<SL1Script> script;
};

// Two phases are compared: the state after the first frames, with the HUD, rig and player off for
// the film, and the state after StartGame, where each of them is reversed.
TEST_F(Level1Test, TheLevelOpensOnItsCutSceneAndStartGameHandsOverToPlay) {
    RunTo(0.05);
    EXPECT_EQ(SL1Script::Static.get(), script.get());
    EXPECT_FALSE(hudCanvas->enabled());
    EXPECT_FALSE(rig->ownActive());
    EXPECT_FALSE(player->ownActive());
    EXPECT_TRUE(cutScene->ownActive());
    EXPECT_FALSE(enemies->ownActive());
    EXPECT_FALSE(GameManager::Instance().tag);

    // No frame runs between this call and the checks below, so the whole hand-over must happen
    // inside StartGame and not in a later update.
    script->StartGame();
    EXPECT_TRUE(hudCanvas->enabled());
    EXPECT_FLOAT_EQ(fadeGroup->alpha, 1) << "the fade-in starts from black";
    EXPECT_FALSE(cutScene->ownActive());
    EXPECT_TRUE(player->ownActive());
    EXPECT_TRUE(rig->ownActive());
    EXPECT_TRUE(enemies->ownActive());
    EXPECT_TRUE(GameManager::Instance().tag);
    // The fade starts at about 0.05 s, so this leaves it a little over five seconds to reach zero.
    RunTo(5.2);
    EXPECT_FLOAT_EQ(fadeGroup->alpha, 0);
}

// Goes through the dialog's BtnOk rather than the script. Play is started first so that the HUD
// and player are in the state in which a player could press it.
TEST_F(Level1Test, ConfirmingTheStoryStartsTheCutSceneOnlyOnSniperLevelOne) {
    RunTo(0.05);
    script->StartGame();
    // The two false rows each change one value of the true row: the level in the second, the mode
    // in the third. Both conditions must hold for the film to start.
    struct Case {
        int mode, level;
        bool cutScene;
    } cases[] = {{1, 1, true}, {1, 2, false}, {2, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
        // Each row begins from film off and player on. Without this reset the first row's film
        // would still be running and the second row would fail.
        cutScene->Activate(false);
        player->Activate(true);
        GameManager::Instance().Mode = c.mode;
        triad::ProgressPrefs::SetSniperCurrentLevelNumber(c.level);
        gameplay->BtnOk();
        EXPECT_EQ(cutScene->ownActive(), c.cutScene);
        // The player is the film's opposite: switched off when the cut scene starts and left alone
        // when it does not.
        EXPECT_EQ(player->ownActive(), !c.cutScene);
    }
}

// The opening as the level data wires it: the story dialog opens with the cut scene and holds
// its clock; the shots then play in turn and the natural end starts play, once. Skipping stops
// the clock; the briefing button later replays the film without the story.
class CutSceneTest : public Level1Test {
protected:
    // Adds a two-shot film to the level. The cut scene object is still off here, so the shots and
    // bindings are complete before the level switches it on.
    void SetUp() override {
        Level1Test::SetUp();
        story = Inactive("Story1");
        gameplay->stories.push_back(story);
        skip = Inactive("Skip");
        // A marker that only the film's onEnd list switches on. Tests use it to tell the natural
        // end from a skip, since both leave the player active.
        ended = Inactive("Ended");
        shot1 = SceneObject::Create("Shot1", cutScene->transform());
        shot2 = SceneObject::Create("Shot2", cutScene->transform());
        director = cutScene->Add<triad::SniperCutScene>();
        // The second number is the shot's length in seconds, so the film takes 2 + 3 = 5 s once
        // nothing holds it.
        director->shots = {{shot1, 2}, {shot2, 3}};
        director->holdWhile = story;
        // ShowStory belongs in the first-start list and not in onStart: a replay must show the
        // skip button again but must not reopen the story.
        director->onFirstStart = {Call(gameplay.get(), "ShowStory")};
        director->onStart = {Show(skip, 1)};
        // The natural end reaches play through the same StartGame that a skip calls directly. A
        // skip does not go through this list, so it leaves the ended marker off.
        director->onEnd = {Call(script.get(), "StartGame"), Show(skip, 0), Show(ended, 1)};
    }
    // Makes a binding that names an operation on a component, the way level data refers to it, so
    // the tests also cover the lookup by name.
    static engine::Binding Call(engine::Component* c, const char* op) {
        engine::Binding b;
        b.target = c;
        b.call = op;
        return b;
    }
    // Makes a binding that switches a scene object, with 1 for on and 0 for off passed as the
    // argument.
    static engine::Binding Show(SceneObject* go, int on) {
        engine::Binding b;
        b.object = go;
        b.call = engine::Binding::kSetActive;
        b.arg = on;
        return b;
    }
    SceneObject *story = nullptr, *skip = nullptr, *ended = nullptr, *shot1 = nullptr, *shot2 = nullptr;
    engine::Ref<triad::SniperCutScene> director;
};

// The times follow from the story closing at 20 s: shot 1 ends at 22, shot 2 at 25. The checks sit
// about 0.1 s to either side, which leaves room for whole frames.
TEST_F(CutSceneTest, TheStoryHoldsTheFilmWhichThenEndsInPlay) {
    RunTo(0.05);
    EXPECT_TRUE(story->ownActive()) << "the story opens by itself";
    EXPECT_TRUE(skip->ownActive());
    EXPECT_TRUE(shot1->ownActive());
    EXPECT_FALSE(shot2->ownActive());
    // Twenty seconds is four times the film's length, so a clock that ignored the story would have
    // finished long before.
    RunTo(20);
    EXPECT_EQ(director->currentShot(), 0) << "held while the story is read";

    gameplay->BtnOk();
    EXPECT_FALSE(story->ownActive());
    EXPECT_TRUE(cutScene->ownActive());
    RunTo(22.1);
    EXPECT_FALSE(shot1->ownActive());
    EXPECT_TRUE(shot2->ownActive());
    // Play has not begun although the story is closed; the player waits for the end of the film.
    EXPECT_FALSE(player->ownActive());
    RunTo(24.9);
    EXPECT_FALSE(ended->ownActive());
    RunTo(25.1);
    EXPECT_TRUE(ended->ownActive()) << "the natural end";
    EXPECT_FALSE(cutScene->ownActive());
    EXPECT_FALSE(skip->ownActive());
    EXPECT_TRUE(player->ownActive());
    EXPECT_TRUE(enemies->ownActive());
    EXPECT_TRUE(GameManager::Instance().tag);

    // The marker is cleared so that the replay's own end can be seen by it.
    ended->Activate(false);
    gameplay->ShowStory();  // the briefing button during play
    gameplay->BtnOk();
    EXPECT_TRUE(cutScene->ownActive());
    EXPECT_TRUE(skip->ownActive());
    EXPECT_TRUE(shot1->ownActive()) << "the film starts over";
    EXPECT_FALSE(shot2->ownActive());
    // A few frames into the replay, enough for a wrongly repeated first-start list to have opened
    // the story.
    RunTo(25.2);
    EXPECT_FALSE(story->ownActive()) << "the story only opens the level";
    // The replay began at about 25.1 s and nothing holds it, so its five seconds are over by about
    // 30.1 s.
    RunTo(30.3);
    EXPECT_TRUE(ended->ownActive());
    EXPECT_TRUE(player->ownActive());
}

// Guards against the film's clock outliving a skip: if it ran on, its end would call StartGame a
// second time in the middle of play.
TEST_F(CutSceneTest, SkippingEndsTheFilmAtOnceAndForGood) {
    RunTo(0.05);
    gameplay->BtnOk();
    RunTo(1);
    script->StartGame();  // the skip button
    EXPECT_FALSE(cutScene->ownActive());
    EXPECT_TRUE(player->ownActive());
    // Unskipped, the film would have ended at about 5 s, so the marker has had ample time to show.
    RunTo(10);
    EXPECT_FALSE(ended->ownActive()) << "no second start of play";
    EXPECT_TRUE(player->ownActive());
}

// A shot that chases the film's round: time runs at the chase camera's 0.6 while it plays and
// is back at 1 when the shot ends by itself or the film is skipped mid-flight; a replay flies
// the round again from where it was placed.
TEST_F(CutSceneTest, AChaseShotSlowsTimeOnlyWhileItPlays) {
    shot2->Activate(false);
    SceneObject* round = SceneObject::Create("Round", shot2->transform());
    round->SetTag("Bullet");
    round->Add<triad::FlyForward>()->speed = 20;
    SceneObject* chase = SceneObject::Create("Chase", shot2->transform());
    chase->Add<engine::Camera>();
    chase->Add<triad::CameraFollow>()->offset = {0, -0.5f, -3};
    // The skipped pass comes first on purpose. The second pass then replays a film that was cut
    // short, with the round left in mid-air and time having been slowed once already.
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skipped mid-flight" : "to the end of the shot");
        RunTo(rt->realTime() + 0.05);
        gameplay->BtnOk();
        cutScene->Activate(true);  // the briefing's replay on the second pass
        // Shot 1 takes 2 s at normal speed, so this lands about 0.1 s into shot 2. Times are
        // relative to realTime() because the second pass starts much later than the first.
        RunTo(rt->realTime() + 2.1);
        ASSERT_TRUE(shot2->ownActive());
        RunTo(rt->realTime() + 1);
        EXPECT_FLOAT_EQ(Clock::scale, triad::CameraFollow::kBulletTimeScale);
        float flown = round->transform()->localPosition().z;
        EXPECT_GT(flown, 5) << "about 0.6 s of game time at 20 m/s";
        // The upper bound also proves the reset. Each pass flies roughly 12 m, so a round that
        // kept its place from the first pass would be at about 24 m in the second.
        EXPECT_LT(flown, 20);
        // The camera should trail the round by its offset of 3 m. The tolerance of 4 accepts
        // anything from 7 m behind to 1 m ahead.
        EXPECT_NEAR(chase->transform()->position().z, round->transform()->position().z - 3, 4);
        if (skip) {
            script->StartGame();
        } else {
            // Three seconds of film at 0.6 take 5 s of real time. About 1.1 s have passed, which
            // leaves some 3.9 s, and 4.5 covers that.
            RunTo(rt->realTime() + 4.5);  // the rest of the 3 s shot at 0.6
            EXPECT_FALSE(cutScene->ownActive());
        }
        EXPECT_FLOAT_EQ(Clock::scale, 1);
        // Read again half a second later, so that a chase camera still updating after the shot
        // would be caught slowing time once more.
        RunTo(rt->realTime() + 0.5);
        EXPECT_FLOAT_EQ(Clock::scale, 1);
    }
}

// ---------------------------------------------------------------- tutorial hint

class TutorialTest : public SniperLevelsTest {
protected:
    // The hint shows and hides by its scale and not by being switched on or off, so it is created
    // at scale zero, which is its hidden state.
    SceneObject* Hint() {
        SceneObject* hint = SceneObject::Create("Hint");
        hint->transform()->SetLocalScale(engine::math::zero);
        hint->Add<SniperTutorial>();
        return hint;
    }
    // The x axis stands for the whole scale.
    float Scale(SceneObject* hint) const { return hint->transform()->localScale().x; }
};

// Play starts at 1 s, so the hint should be gone about six seconds later. The checks at 6.9 and
// 7.3 bracket 7 s.
TEST_F(TutorialTest, TheHintPopsUpOnceForAboutSixSeconds) {
    SceneObject* hint = Hint();
    RunTo(1);
    EXPECT_FLOAT_EQ(Scale(hint), 0) << "not before play has started";
    GameManager::Instance().tag = true;  // StartGame
    RunTo(1.2);
    EXPECT_FLOAT_EQ(Scale(hint), 1);
    // Showing the hint uses up the one-time flag. This is what keeps it hidden at 20 s, when the
    // play flag is still true.
    EXPECT_FALSE(GameManager::Instance().onetimeSniperToturial);
    RunTo(6.9);
    EXPECT_FLOAT_EQ(Scale(hint), 1);
    RunTo(7.3);
    EXPECT_FLOAT_EQ(Scale(hint), 0);
    RunTo(20);
    EXPECT_FLOAT_EQ(Scale(hint), 0) << "once";
}

// The first row pops; each of the others changes one of its values and must not. So level 1,
// started play and the unused one-time flag are all required.
TEST_F(TutorialTest, WhenPlayAndLevelAllowIt) {
    struct Case {
        const char* what;
        int level;
        bool tag, onetime, pops;
    } cases[] = {
        {"tag already true from an earlier level-1 start: pops during the cut scene", 1, true, true, true},
        {"a replay in the same run", 1, true, false, false},
        {"another sniper level", 2, true, true, false},
        {"play not started", 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is torn down and set up by hand, because one test body runs several rows and
        // each needs a new scene. The row's values go in after SetUp and before the hint exists.
        TearDown();
        SetUp();
        triad::ProgressPrefs::SetSniperCurrentLevelNumber(c.level);
        GameManager::Instance().tag = c.tag;
        GameManager::Instance().onetimeSniperToturial = c.onetime;
        SceneObject* hint = Hint();
        // Long enough to tell: the test above sees the hint at full size within 0.2 s of play
        // starting.
        RunTo(0.3);
        EXPECT_FLOAT_EQ(Scale(hint), c.pops ? 1 : 0);
    }
}

// ---------------------------------------------------------------- level 5

class Level5Test : public SniperLevelsTest {
protected:
    // All seven parts start off, so every part seen active later was switched on either by the
    // script or by the test itself.
    void SetUp() override {
        SniperLevelsTest::SetUp();
        // The loop runs over the addresses of the members, so each field gets its own new object.
        for (auto* p : {&enemies1, &enemies2, &enemies3, &text1, &text2, &point, &arrow}) *p = Inactive("Part");
        script = SceneObject::Create("Level5")->Add<SL5Script>();
        script->enemies1 = enemies1;
        script->enemies2 = enemies2;
        script->enemies3 = enemies3;
        script->text1 = text1;
        script->text2 = text2;
        script->snippingPoint = point;
        script->followArrow = arrow;
    }
    /// A trigger zone with a marker child, and a body that walks in.
    SL5Collider* Zone(CollideType type) {
        // The tests call the zone's OnTriggerBegin themselves, so it needs neither a shape nor a
        // physics world. The marker must be child 0, where the zone test looks for it.
        SceneObject* zone = SceneObject::Create("Zone");
        SceneObject::Create("Marker", zone->transform());
        auto* z = zone->Add<SL5Collider>();
        z->collide = type;
        return z;
    }
    engine::Collider& Body(const std::string& tag) {
        SceneObject* body = SceneObject::Create("Body");
        body->SetTag(tag);
        return *body->Add<engine::SphereCollider>();
    }
    SceneObject *enemies1 = nullptr, *enemies2 = nullptr, *enemies3 = nullptr, *text1 = nullptr, *text2 = nullptr,
                *point = nullptr, *arrow = nullptr;
    engine::Ref<SL5Script> script;
};

// Sets the kill counter directly and lets the script notice it in its next frames. Text 1 is on
// from the start and goes off with the second wave.
TEST_F(Level5Test, WavesFollowTheKillCounterThroughExactlyFourAndSeven) {
    RunTo(0.05);
    EXPECT_EQ(SL5Script::Static.get(), script.get());
    EXPECT_TRUE(text1->ownActive());
    enemies1->Activate(true);  // the first zone let them out
    // The rows at 4 and 7 are the changes. Those at 3, 5 and 8 show that nothing moves before,
    // between or after them, so a wave stays once it is out.
    struct Step {
        int kills;
        bool wave1, wave2, wave3, text1, point, arrow;
    } steps[] = {
        {3, true, false, false, true, false, false}, {4, false, true, false, false, true, true},
        {5, false, true, false, false, true, true},  {7, false, false, true, false, true, true},
        {8, false, false, true, false, true, true},
    };
    double t = 0.05;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.kills << " kills");
        GameManager::Instance().Enemy = s.kills;
        RunTo(t += 0.1);
        EXPECT_EQ(enemies1->ownActive(), s.wave1);
        EXPECT_EQ(enemies2->ownActive(), s.wave2);
        EXPECT_EQ(enemies3->ownActive(), s.wave3);
        EXPECT_EQ(text1->ownActive(), s.text1);
        EXPECT_EQ(point->ownActive(), s.point);
        EXPECT_EQ(arrow->ownActive(), s.arrow);
    }
    // Each wave comes once: the counter back at 4 or 7 releases nothing again.
    enemies2->Activate(false);
    enemies3->Activate(false);
    // Going from 8 kills back to 4 makes the script log this message, so the test declares it as
    // expected.
    test_support::ExpectLog down("the kill counter went down");
    for (int kills : {4, 7}) {
        GameManager::Instance().Enemy = kills;
        RunTo(t += 0.1);
    }
    EXPECT_FALSE(enemies2->ownActive());
    EXPECT_FALSE(enemies3->ownActive());
}

// The waves hang on the counter being equal to 4 or 7 when the script looks, not on having passed
// them. Two kills counted within one frame can thus jump over a wave.
TEST_F(Level5Test, ACounterThatSkipsFourOrSevenReleasesNoWave) {
    RunTo(0.05);
    for (int kills : {3, 5, 6, 8}) {
        GameManager::Instance().Enemy = kills;
        RunTo(rt->realTime() + 0.1);
    }
    EXPECT_FALSE(enemies2->ownActive());
    EXPECT_FALSE(enemies3->ownActive());
    // The text also stays, since it is the missed fourth kill that would have removed it.
    EXPECT_TRUE(text1->ownActive());
}

// Each row visits a new zone twice, first with the body named in the row and then with the player,
// and resets the parts before each visit.
TEST_F(Level5Test, EachZoneFiresOnceAndOnlyForThePlayer) {
    RunTo(0.05);
    struct Case {
        CollideType type;
        const char* tag;
        bool wave1, text2, arrowOff, markerOff;
    } cases[] = {
        {CollideType::Collider1, "Player", true, false, false, false},
        {CollideType::Collider1, "Enemy", false, false, false, false},
        {CollideType::Collider2, "Player", false, true, true, true},
        {CollideType::Collider2, "Untagged", false, false, false, false},
        {CollideType::None, "Player", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zone " << int(c.type) << ", " << c.tag);
        // The arrow is switched on here because the second zone's effect is to switch it off; the
        // wave and the text start off for the opposite reason.
        enemies1->Activate(false);
        text2->Activate(false);
        arrow->Activate(true);
        SL5Collider* zone = Zone(c.type);
        // Gives the new zone a few frames in the scene before anything enters it.
        RunTo(rt->realTime() + 0.05);
        engine::Collider& body = Body(c.tag);
        zone->OnTriggerBegin(body);
        EXPECT_EQ(enemies1->ownActive(), c.wave1);
        EXPECT_EQ(text2->ownActive(), c.text2);
        EXPECT_EQ(!arrow->ownActive(), c.arrowOff);
        EXPECT_EQ(!zone->transform()->GetChild(0)->sceneObject()->ownActive(), c.markerOff);
        // A second visit does nothing.
        enemies1->Activate(false);
        text2->Activate(false);
        arrow->Activate(true);
        zone->OnTriggerBegin(Body("Player"));
        // A visit by the wrong body must not use the zone up. In the Enemy row the first visit
        // does nothing, so the player's visit afterwards still lets the first wave out. A zone of
        // type None does nothing either time.
        bool firedBefore = std::string(c.tag) == "Player" && c.type != CollideType::None;
        EXPECT_EQ(enemies1->ownActive(), !firedBefore && c.type == CollideType::Collider1);
        EXPECT_EQ(text2->ownActive(), !firedBefore && c.type == CollideType::Collider2);
    }
}

// The same call is made twice, with only the win flag changed between, so that flag alone decides
// whether the level is lost.
TEST_F(Level5Test, TheScenesDefeatCallLosesOnlyAnUnwonLevel) {
    engine::Log::Capture quiet;
    RunTo(0.05);
    GameManager::Instance().win = true;
    script->LevelFail();
    EXPECT_FALSE(GameManager::Instance().gameover);
    // A refused defeat must leave time running; the accepted one below stops it and opens the fail
    // popup.
    EXPECT_FLOAT_EQ(Clock::scale, 1);
    GameManager::Instance().win = false;
    script->LevelFail();
    EXPECT_TRUE(GameManager::Instance().gameover);
    EXPECT_TRUE(popups[std::size_t(triad::GamePlayScript::kFailPopup)]->ownActive());
    EXPECT_FLOAT_EQ(Clock::scale, 0);
}

}  // namespace
}  // namespace sniper_test
