// Fades, the intro cut scene, the end-of-level hooks and the loading tips: their timing on game
// time (standing still at time scale 0), the second fade on request, the skip button's delay by
// the "CutScene" flag, and the end cut scene's win that a lost level cancels.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/flow/CheckLevelCompletion.h"
#include "game/flow/CutScene.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/LevelHooks.h"
#include "game/flow/LoadingBar.h"
#include "game/flow/LoadingFactsText.h"
#include "game/flow/ProgressPrefs.h"

namespace {

using engine::Clock;
using engine::SceneObject;
using triad::FadeScript;
using triad::GameManager;

// Builds a fade overlay by hand in an empty scene, so the tests below can call the fade directly
// and read the canvas group's alpha and touch blocking. Alpha 1 is full black and 0 is clear. The
// cut scene and level fixtures derive from this one, because their code drives the same overlay.
class FadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is emptied before the runtime exists, so progress saved by an earlier test
        // cannot decide how this one runs.
        engine::PrefsStore::Close();  // a fresh in-memory store
        engine::PrefsStore::Clear();
        rt = std::make_unique<engine::Runtime>();
        rt->NewEmptyScene("SniperMode");

        SceneObject* overlay = SceneObject::Create("Fade");
        overlay->Add<engine::Canvas>();
        SceneObject* img = SceneObject::Create("FadeImage", overlay->transform());
        img->Add<engine::UiRect>();
        image = img->Add<engine::Image>();
        // The image starts disabled so that a test can tell that FadeOut itself turns it on.
        image->SetEnabled(false);
        group = img->Add<engine::CanvasGroup>();
        group->alpha = 0;
        group->blocksRaycasts = true;
        fade = overlay->Add<FadeScript>();
        fade->fadeImg = group;
    }
    void TearDown() override { rt.reset(); }
    // Runs to `t` seconds since the test began (1/60 s frames).
    void RunTo(double t) { rt->RunFor(t - rt->realTime()); }

    // The raw pointers below refer to objects in this runtime's scene. They are stale once
    // TearDown resets it, until SetUp assigns them again.
    std::unique_ptr<engine::Runtime> rt;
    FadeScript* fade = nullptr;
    engine::Image* image = nullptr;
    engine::CanvasGroup* group = nullptr;
};

TEST_F(FadeTest, FadeOutClearsTheOverlayLinearlyOverFiveGameSeconds) {
    EXPECT_EQ(FadeScript::Static.get(), fade);
    fade->FadeOut();
    EXPECT_TRUE(image->enabled());
    // No frame has run yet, so the overlay must go black inside the FadeOut call itself.
    EXPECT_FLOAT_EQ(group->alpha, 1);
    RunTo(2.5);
    // Halfway through, 1 - 2.5 / 5 = 0.5. One frame changes alpha by about 0.0033, so the
    // tolerance allows roughly three frames of drift.
    EXPECT_NEAR(group->alpha, 0.5, 0.01);
    EXPECT_TRUE(group->blocksRaycasts) << "touches stay blocked while it runs";
    RunTo(5.1);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->blocksRaycasts) << "a finished fade lets touches through";
}

TEST_F(FadeTest, AFadeStandsStillAtTimeScaleZero) {
    Clock::scale = 0;
    fade->FadeOut();
    // Six real seconds would outlast the whole fade if it ran on real time.
    RunTo(6);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    Clock::scale = 1;
    // Game time has moved only from 6 to 8.5, which is 2.5 seconds of fade and again gives 0.5.
    RunTo(8.5);
    EXPECT_NEAR(group->alpha, 0.5, 0.02);
}

TEST_F(FadeTest, TheFadeFlagAsksForASecondFadeOutOneAndAHalfSecondsLater) {
    // The flag must be up before the first fade ends, since that is when it is read and cleared.
    GameManager::Instance().Fade = true;
    fade->FadeOut();
    RunTo(5.1);
    EXPECT_FALSE(GameManager::Instance().Fade) << "cleared when the first fade ends";
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // The second fade is due at 5 + 1.5 = 6.5 seconds, so this check and the one at 6.6 stand on
    // either side of it.
    RunTo(6.45);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    RunTo(6.6);
    // About 0.1 seconds into the second fade, alpha is near 1 - 0.1 / 5 = 0.98.
    EXPECT_GT(group->alpha, 0.95) << "the second fade starts from black again";
    RunTo(12);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(FadeTest, FadeInDarkensAndBlocksTouchesFromTheStart) {
    // Both values are set to the opposite of what FadeIn should leave, so the checks after the
    // call prove that it writes them.
    group->alpha = 1;
    group->blocksRaycasts = false;
    fade->FadeIn();
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    RunTo(5.1);
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

TEST_F(FadeTest, EachFadeOutStartsFromBlackAnew) {
    fade->FadeOut();
    RunTo(4);
    // The first fade has reached about 0.2 here and still has a second to run, so two fades
    // overlap for a while.
    fade->FadeOut();
    EXPECT_FLOAT_EQ(group->alpha, 1);
    RunTo(5.5);
    // The first fade would have reached 0 by now, while the second, 1.5 seconds old, stands at
    // about 0.7.
    EXPECT_GT(group->alpha, 0.5) << "the newer fade has the last word in each frame";
}

TEST_F(FadeTest, AFadeWithoutItsImageIsReportedAndSparesTheCaller) {
    engine::Log::Capture cap;
    fade->fadeImg = nullptr;
    fade->FadeOut();  // must not throw into the caller
    EXPECT_TRUE(cap.Contains("/Fade#FadeScript: FadeOut skipped"));
}

// ---------------------------------------------------------------- intro cut scene

class CutSceneTest : public FadeTest {
protected:
    // Kept apart from SetUp so that a test can store the seen flag before the cut scene component
    // exists. The hook only counts hand-overs to play.
    void Build() {
        for (int i = 0; i < 4; ++i) {
            shots.push_back(SceneObject::Create("Shot" + std::to_string(i)));
            shots.back()->Activate(false);
        }
        swipe = SceneObject::Create("Swipe");
        swipe->Activate(false);
        skip = SceneObject::Create("Skip");
        skip->Activate(false);
        auto* cs = SceneObject::Create("CutScene")->Add<triad::CutScene>();
        for (auto* s : shots) cs->scenes.push_back(s);
        cs->swipeText = swipe;
        cs->Skip = skip;
        cut = cs;
        triad::Hooks().startPlayer = [this] { ++starts; };
    }
    // Returns the index of the one active shot, -1 when none is active, or 99 when several are.
    // With shots 1 and 2 active, the loop first stores 1 and then turns it into 99, which matches
    // no expected index.
    int Showing() const {
        int shown = -1;
        for (int i = 0; i < 4; ++i)
            if (shots[std::size_t(i)]->ownActive()) shown = shown == -1 ? i : 99;
        return shown;
    }
    std::vector<SceneObject*> shots;
    SceneObject *swipe = nullptr, *skip = nullptr;
    triad::CutScene* cut = nullptr;
    int starts = 0;
};

TEST_F(CutSceneTest, FourShotsOverFortyOneSecondsThenPlayStarts) {
    Build();
    // The times lie just before or just after each switch at 6, 17 and 23 seconds, and before the
    // end at 41, so the shots last 6, 11, 6 and 18 seconds. The swipe text appears with the third
    // shot and stays on.
    struct Step {
        double t;
        int shot;
        bool swipe, justSwitched;
    } steps[] = {{0.1, 0, false, true}, {5.9, 0, false, false}, {6.1, 1, false, true}, {16.9, 1, false, false},
                 {17.1, 2, true, true}, {23.1, 3, true, true},  {40.9, 3, true, false}};
    for (const Step& s : steps) {
        RunTo(s.t);
        SCOPED_TRACE(testing::Message() << "t " << s.t);
        EXPECT_EQ(Showing(), s.shot);
        EXPECT_EQ(swipe->ownActive(), s.swipe);
        EXPECT_EQ(starts, 0);
        if (s.justSwitched) {
            // These rows are 0.1 seconds after a switch, where a fresh five-second fade is still
            // at about 0.98.
            EXPECT_GT(group->alpha, 0.9) << "every shot fades in from black";
        }
    }
    RunTo(41.1);
    EXPECT_EQ(Showing(), -1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(triad::ProgressPrefs::GetCutScene(), 1);
}

TEST_F(CutSceneTest, TheSkipButtonWaitsSevenSecondsOnlyOnAFirstViewing) {
    for (int seen : {0, 1}) {
        SCOPED_TRACE(seen ? "seen before" : "first viewing");
        // Each viewing needs its own runtime, so that its clock starts again from zero. SetUp also
        // empties the store, which is why the flag is written after it.
        TearDown();
        SetUp();
        // Build appends to this list, and the old entries point into the scene just torn down.
        shots.clear();
        triad::ProgressPrefs::SetCutScene(seen);
        Build();
        RunTo(0.1);
        EXPECT_EQ(skip->ownActive(), seen == 1);
        RunTo(6.9);
        EXPECT_EQ(skip->ownActive(), seen == 1);
        RunTo(7.1);
        EXPECT_TRUE(skip->ownActive());
    }
}

TEST_F(CutSceneTest, SkippingStartsPlayAtOnceWhileTheShotsRunOn) {
    Build();
    RunTo(8);
    cut->SkipCutScene();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(triad::ProgressPrefs::GetCutScene(), 0) << "only watching to the end counts";
    RunTo(41.1);
    // The count goes from 1 to 2 because skipping does not stop the sequence, so the start hook
    // has to cope with a second call.
    EXPECT_EQ(starts, 2) << "the sequence still ends with its own hand-over";
}

// ---------------------------------------------------------------- end-of-level hooks

class LevelCompletionTest : public FadeTest {
protected:
    void SetUp() override {
        FadeTest::SetUp();
        SceneObject::Create("AudioSource")->Add<engine::AudioSource>();
        SceneObject::Create("Gameplay")->Add<engine::AudioSource>();
        hud = SceneObject::Create("Canvas");
        hud->Add<engine::Canvas>();
        complete = SceneObject::Create("Complete", hud->transform());
        complete->Activate(false);
        failed = SceneObject::Create("Failed", hud->transform());
        failed->Activate(false);
        auto* gp = SceneObject::Create("GamePlay")->Add<triad::GamePlayScript>();
        gp->canvas = hud;
        // The popups are found by index: 1 is the failed panel and 2 the complete panel. The other
        // six slots stay null.
        for (int i = 0; i < 8; ++i) gp->popups.push_back(i == 2 ? complete : i == 1 ? failed : nullptr);
        SceneObject* text = SceneObject::Create("Counter");
        gp->enemyCounterText = text->Add<engine::Text>();
        outro = SceneObject::Create("Outro");
        outro->Activate(false);
        check = SceneObject::Create("Check")->Add<triad::CheckLevelCompletion>();
        check->cutScene = outro;
        // Starts true so that a test can see the first frame clear it.
        check->gameWin = true;
        GameManager::Instance().Mode = 1;
        // The level being played equals the highest stored level number, so a win must raise the
        // stored number from 2 to 3.
        triad::ProgressPrefs::SetSniperCurrentLevelNumber(2);
        triad::ProgressPrefs::SetSniperLevelNumber(2);
    }
    // The HUD is hidden by disabling its Canvas component, so the object's own active state would
    // not show it.
    bool HudOn() const { return hud->Get<engine::Canvas>()->enabled(); }

    SceneObject *hud = nullptr, *complete = nullptr, *failed = nullptr, *outro = nullptr;
    triad::CheckLevelCompletion* check = nullptr;
};

TEST_F(LevelCompletionTest, TheEndCutSceneWinsTheLevelFourteenSecondsLater) {
    rt->Frame();
    EXPECT_FALSE(check->gameWin) << "cleared on the first frame";
    check->SetCutScene();
    EXPECT_FALSE(HudOn());
    EXPECT_TRUE(outro->ownActive());
    // Blackened by hand so that the later check for 0 proves the win clears the overlay.
    group->alpha = 1;
    // The wait began one frame into the test, so it ends slightly after 14 seconds, between this
    // check and the next.
    RunTo(13.9);
    EXPECT_FALSE(GameManager::Instance().win);
    RunTo(14.2);
    EXPECT_TRUE(GameManager::Instance().win);
    EXPECT_FALSE(outro->ownActive());
    EXPECT_TRUE(HudOn());
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_TRUE(complete->ownActive());
    EXPECT_EQ(triad::ProgressPrefs::GetSniperLevelNumber(), 3);
}

TEST_F(LevelCompletionTest, ALevelLostDuringTheEndCutSceneIsNotWon) {
    engine::Log::Capture cap;  // the popups the fixture leaves out
    check->SetCutScene();
    RunTo(5);
    // Only the flag is set, without GameFail, which would also put the time scale at 0.
    GameManager::Instance().gameover = true;
    // One second past the moment when the win would have come.
    RunTo(15);
    EXPECT_FALSE(GameManager::Instance().win);
    EXPECT_TRUE(outro->ownActive()) << "the end cut scene stays shown";
    EXPECT_FALSE(HudOn());
    EXPECT_FALSE(complete->ownActive());
}

TEST_F(LevelCompletionTest, GameFailLosesOnlyALevelNotWon) {
    // The won case goes first, because the second GameFail call leaves the level lost and the
    // clock stopped.
    GameManager::Instance().win = true;
    check->GameFail();
    EXPECT_FALSE(GameManager::Instance().gameover);
    EXPECT_FALSE(failed->ownActive());
    GameManager::Instance().win = false;
    check->GameFail();
    EXPECT_TRUE(GameManager::Instance().gameover);
    EXPECT_TRUE(failed->ownActive());
    EXPECT_EQ(Clock::scale, 0.f);
}

TEST_F(LevelCompletionTest, SetFadeBlacksOutAtOnce) {
    group->alpha = 0.2f;
    check->SetFade();
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

// ---------------------------------------------------------------- loading tips

TEST_F(FadeTest, OneRandomTipShowsAndChangesEveryFourSeconds) {
    // A fixed seed makes the order of tips the same on every run.
    engine::Random::InitState(3);
    std::vector<SceneObject*> tips;
    SceneObject* panel = SceneObject::Create("Loading");
    // The panel stays inactive until the list is filled, so the component has all four tips when
    // it first becomes active.
    panel->Activate(false);
    auto* facts = panel->Add<triad::LoadingFactsText>();
    for (int i = 0; i < 4; ++i) {
        tips.push_back(SceneObject::Create("Tip" + std::to_string(i), panel->transform()));
        facts->texts.push_back(tips.back());
    }
    panel->Activate(true);
    std::set<int> seen;
    for (int step = 0; step < 12; ++step) {
        // Samples fall 0.1 seconds after each expected change: 0.1, 4.1, 8.1 and so on up to 44.1.
        RunTo(0.1 + 4.0 * step);
        int shown = 0;
        for (auto* t : tips) shown += t->ownActive();
        ASSERT_EQ(shown, 1) << "at step " << step;
        // The range checks are fatal because the next line uses the value as an index.
        ASSERT_GE(facts->rand, 0);
        ASSERT_LT(facts->rand, 4);
        EXPECT_TRUE(tips[std::size_t(facts->rand)]->ownActive());
        seen.insert(facts->rand);
    }
    // A random pick may repeat the previous tip, so the test asks only for two different tips over
    // the twelve samples.
    EXPECT_GT(seen.size(), 1u) << "the tip changes over time";
}

TEST_F(FadeTest, APanelWithoutTipsRunsQuietly) {
    engine::Log::Capture cap;
    SceneObject::Create("Loading")->Add<triad::LoadingFactsText>();
    // Nine seconds reach past the changes due at 4 and 8 seconds, so the empty list is met on
    // later picks as well as the first.
    RunTo(9);
    EXPECT_TRUE(cap.errors.empty());
}

// The loading bar fills over its wait in real seconds, at time scale 0 too, and starts empty
// each time its panel shows.
TEST_F(FadeTest, LoadingBarFillsOverItsWaitEachTimeItShows) {
    SceneObject* panel = SceneObject::Create("Loading");
    panel->Activate(false);
    auto* fill = SceneObject::Create("Fill", panel->transform())->Add<engine::Image>();
    auto* bar = panel->Add<triad::LoadingBar>();
    bar->fill = fill;
    engine::Clock::scale = 0;
    panel->Activate(true);
    RunTo(1);
    // A quarter full after one second means a wait of four seconds.
    EXPECT_NEAR(fill->fillAmount, 0.25f, 0.02f);
    RunTo(5);
    // A second past the wait, the fill must stop at exactly 1 and not run on to 1.25.
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.f);
    panel->Activate(false);
    panel->Activate(true);
    // No frame runs between showing the panel and this check, so the reset must happen on
    // activation.
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.f);
    engine::Clock::scale = 1;
}

}  // namespace
