// Level selection: the first values of the level keys, locks and outlines from the store, the
// locked start that does nothing, the timed road to the gameplay scene of each mode (interstitial
// at 2 s, event and load at 4 s), the panel chosen by the network, and modes and stored values
// outside their range.

#include "game/flow/LevelSelection.h"

#include "game/flow/ProgressPrefs.h"
#include "tests/game/flow/menu_test_fixture.h"

namespace {

using engine::SceneObject;
using triad::GameManager;
using triad::LevelSelection;
using triad::ProgressPrefs;
using Shown = std::vector<bool>;

// Screen builds the whole screen in code and the tests read it back through active flags, stored
// keys and the fixture's records. Screen only fills the fields; a test has to run a frame before
// the first values, locks and outlines are there to check.
class LevelSelectionTest : public menu_test::MenuTest {
protected:
    // The mode is written before the frame that reads it. Locks start shown and outlines hidden,
    // so an open lock or a lit outline in a check was switched by the screen and not by this
    // setup.
    LevelSelection* Screen(int mode) {
        GameManager::Instance().Mode = mode;
        Music();
        auto* l = Make("LevelSelection")->Add<LevelSelection>();
        l->levels = MakeMany("Grid", 3);
        l->sniperLocks = MakeMany("SniperLock", 5, true);
        l->sniperOutlines = MakeMany("SniperOutline", 5);
        l->infantoryLocks = MakeMany("InfantoryLock", 5, true);
        l->infantoryOutlines = MakeMany("InfantoryOutline", 5);
        l->tankLocks = MakeMany("TankLock", 5, true);
        l->tankOutlines = MakeMany("TankOutline", 5);
        l->loading = Make("Loading", false);
        l->filling = FillImage("Filling")->sceneObject();
        l->loadingAd = Make("LoadingAd", false);
        l->fillingAd = FillImage("FillingAd")->sceneObject();
        l->click = Click();
        return l;
    }
    // Reads each object's own flag in list order, so index 0 stands for level 1 (or mode 1 in
    // `levels`).
    static Shown Of(const engine::Array<engine::Ref<SceneObject>>& list) {
        Shown out;
        for (auto& o : list) out.push_back(o->ownActive());
        return out;
    }
    // The ad manager up, with its interstitials loaded.
    void AdsUp() {
        // The order matters: a frame for the new manager, then the start of the ads, then two
        // frames because the simulated SDK answers a frame late. Clearing `sdk` last lets a test
        // count only the calls made after this point.
        triad::MobAdsNetwork* ads = AdManager();
        rt->Frame();
        ads->InitializeAds();
        rt->RunFrames(2);
        sdk.clear();
    }
    static const inline Shown kOnlyFirst{true, false, false, false, false};
};

TEST_F(LevelSelectionTest, EmptyStoreGetsItsFirstValuesAndOpensLevelOneOfEveryMode) {
    LevelSelection* l = Screen(2);
    rt->Frame();
    // The default of -1 tells a key that was never written from one that holds a value.
    for (const char* key : {"SniperLevel", "InfantoryLevel", "TankLevel", "SniperlevelConditions",
                            "InfantorylevelConditions", "TanklevelConditions"})
        EXPECT_EQ(engine::PrefsStore::Read(key, -1), 1) << key;
    // Mode 2 shows the second grid, index 1. Each mode's store now holds 1, so only the first lock
    // opens and levels 2 to 5 stay locked.
    EXPECT_EQ(Of(l->levels), (Shown{false, true, false}));
    Shown lockedButFirst{false, true, true, true, true};
    EXPECT_EQ(Of(l->sniperLocks), lockedButFirst);
    EXPECT_EQ(Of(l->infantoryLocks), lockedButFirst);
    EXPECT_EQ(Of(l->tankLocks), lockedButFirst);
    EXPECT_EQ(Of(l->infantoryOutlines), kOnlyFirst);
    EXPECT_EQ(Of(l->sniperOutlines), (Shown(5, false))) << "other modes' outlines are left alone";
    EXPECT_EQ(l->levelNum, 1);
}

TEST_F(LevelSelectionTest, LockedLevelCanBeHighlightedButNotStarted) {
    // Level 3 is the highest one open and level 2 the one played last. Locks 1 to 3 therefore
    // open, while the outline goes to index 1.
    ProgressPrefs::SetTankLevelNumber(3);
    ProgressPrefs::SetTankCurrentLevelNumber(2);
    LevelSelection* l = Screen(3);
    rt->Frame();
    EXPECT_EQ(Of(l->tankLocks), (Shown{false, false, false, true, true}));
    EXPECT_EQ(l->levelNum, 2) << "coming back, the outline is on the level played last";
    EXPECT_EQ(Of(l->tankOutlines), (Shown{false, true, false, false, false}));

    // Level 4 is one past the open ones: the highlight moves there, but the start must be refused.
    l->BtnLevel(4);
    EXPECT_EQ(Of(l->tankOutlines), (Shown{false, false, false, true, false}));
    // Silences whatever the level button may have started, so the check after BtnStart speaks of
    // the start alone.
    l->click->Stop();
    // Screen leaves the locked sound and notice unset, so this test supplies them. The notice
    // needs a Text below it to carry the message, which names the level before the chosen one: 4 -
    // 1 = 3.
    l->lockedSound = Click("Denied");
    l->lockedNotice = Make("Notice", false);
    auto* text = SceneObject::Create("Text", l->lockedNotice->transform())->Add<engine::Text>();
    l->BtnStart();
    EXPECT_FALSE(l->click->isPlaying()) << "a locked start makes no click";
    EXPECT_TRUE(l->lockedSound->isPlaying()) << "but answers with its own sound";
    EXPECT_TRUE(l->lockedNotice->ownActive());
    EXPECT_EQ(text->text, "Win level 3 first");
    EXPECT_FALSE(l->loadingAd->ownActive());
    EXPECT_FALSE(l->HasCall("Load"));
    EXPECT_EQ(ProgressPrefs::GetTankCurrentLevelNumber(), 2);
    // Five seconds is past both the ad at 2 s and the load at 4 s, so the empty records show that
    // the refused start left nothing waiting.
    rt->RunFor(5);
    EXPECT_FALSE(l->lockedNotice->ownActive()) << "the notice goes after a while";
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(designs.empty());
}

// The bars fill over the four seconds before the load instead of standing empty, then follow
// the load without going back.
TEST_F(LevelSelectionTest, BarsFillOverTheWaitBeforeTheLoad) {
    // Forty slices spread the load over many frames, so the loop below can watch the bar move; a
    // single slice would finish at once.
    scenes->steps = 40;
    LevelSelection* l = Screen(1);
    rt->Frame();
    auto fill = [&] { return l->fillingAd->Get<engine::Image>()->fillAmount; };
    l->BtnStart();
    rt->RunFor(1);
    // The wait fills the bar to 0.9 over 4 s: after 1 s it is 0.9 * 0.25 = 0.225, after 3 s 0.675.
    // The tolerance covers the length of a frame.
    EXPECT_NEAR(fill(), 0.9f * 0.25f, 0.02f);
    EXPECT_FLOAT_EQ(l->filling->Get<engine::Image>()->fillAmount, fill());
    rt->RunFor(2);
    EXPECT_NEAR(fill(), 0.9f * 0.75f, 0.02f);
    float last = fill();
    // The finished load replaces the scene and destroys the screen. The Ref turns false then, and
    // the loop must leave before fill() goes through the dead pointer `l`.
    engine::Ref<LevelSelection> alive = l;
    while (alive) {
        rt->Frame();
        if (!alive) break;
        EXPECT_GE(fill(), last);
        last = fill();
    }
    // The wait alone stops at 0.9, so a higher last value shows that the load's own progress took
    // over.
    EXPECT_GT(last, 0.9f);
}

TEST_F(LevelSelectionTest, StartShowsAnInterstitialAtTwoSecondsAndLoadsTheModeAtFour) {
    struct Case {
        int mode;
        const char* scene;
        const char* event;
        int (*chosen)();
    };
    const Case cases[] = {
        {1, "SniperMode", "LevelSelection:SniperModeLevelSelected:1", &ProgressPrefs::GetSniperCurrentLevelNumber},
        {2, "InfantoryMode", "LevelSelection:InfantoryModeLevelSelected:1",
         &ProgressPrefs::GetInfantoryCurrentLevelNumber},
        {3, "TankMode", "LevelSelection:TankModeLevelSelected:1", &ProgressPrefs::GetTankCurrentLevelNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Each mode needs a fresh store, runtime and records, so the fixture is restarted by hand.
        // The framework's own SetUp and TearDown still enclose the loop.
        TearDown();
        SetUp();
        // Opens level 2 of this mode, or BtnStart would refuse it. It must come after SetUp, which
        // clears the store, and before the screen's first frame.
        engine::PrefsStore::Write(c.mode == 1 ? "SniperLevel" : c.mode == 2 ? "InfantoryLevel" : "TankLevel", 2);
        AdsUp();
        LevelSelection* l = Screen(c.mode);
        rt->Frame();
        l->BtnLevel(2);
        l->BtnStart();
        l->BtnStart();  // a second tap while leaving changes nothing
        EXPECT_EQ(c.chosen(), 2);
        EXPECT_TRUE(l->loadingAd->ownActive()) << "online: the panel that warns of the ad";
        EXPECT_FALSE(l->loading->ownActive());

        // 1.95 s and then 2.05 s enclose the 2 s mark. The half second under the ad adds no game
        // time, so 1.9 s more makes 3.95 s with nothing opened, and the last 0.1 s passes 4 s.
        rt->RunFor(1.95);
        EXPECT_FALSE(Called("Show"));
        rt->RunFor(0.1);
        EXPECT_EQ(Count(sdk, "Show"), 1) << "the interstitial at 2 s";
        rt->RunFor(0.5);  // the ad stands the clock: the mode loads 4 s of game time after Start
        adsdk::AdScreen::Answer("close");
        rt->RunFor(1.9);
        EXPECT_TRUE(opened.empty());
        rt->RunFor(0.1);
        EXPECT_EQ(designs, (std::vector<std::string>{c.event}));
        EXPECT_EQ(opened, (std::vector<std::string>{c.scene}));
    }
}

TEST_F(LevelSelectionTest, OfflineStartShowsThePlainPanelAndStillAsksForTheAd) {
    AdsUp();
    LevelSelection* l = Screen(1);
    rt->Frame();
    // The network goes only after AdsUp has loaded the interstitial, so the panel choice and the
    // ad can be checked apart.
    engine::App::SetNetwork(engine::NetworkState::Offline);
    l->BtnStart();
    EXPECT_TRUE(l->loading->ownActive());
    EXPECT_FALSE(l->loadingAd->ownActive());
    rt->RunFor(2.05);
    EXPECT_EQ(Count(sdk, "Show"), 1) << "the ad already loaded still shows";
}

TEST_F(LevelSelectionTest, LoadingFillsBothBarsWithProgressPlusATenth) {
    scenes->steps = 4;
    LevelSelection* l = Screen(1);
    rt->Frame();
    // Calls the load directly, without the 4 s wait. The first of the two frames shows progress 0;
    // the second shows one slice of four, 0.25 * 0.9 = 0.225, plus 0.1.
    l->Load();
    rt->RunFrames(2);
    auto fill = [](const engine::Ref<SceneObject>& go) { return go->Get<engine::Image>()->fillAmount; };
    EXPECT_FLOAT_EQ(fill(l->filling), 0.225f + 0.1f);
    EXPECT_FLOAT_EQ(fill(l->fillingAd), 0.225f + 0.1f);
    EXPECT_TRUE(l->isOk);
}

TEST_F(LevelSelectionTest, ModeOutsideOneToThreeSkipsEveryModeStep) {
    LevelSelection* l = Screen(4);
    rt->Frame();
    EXPECT_EQ(engine::PrefsStore::Read("TankLevel", -1), 1) << "the first values are written all the same";
    EXPECT_EQ(Of(l->levels), (Shown{false, false, false}));
    EXPECT_EQ(Of(l->tankLocks), (Shown{false, true, true, true, true})) << "locks follow every mode's store";
    l->BtnLevel(1);
    l->BtnStart();
    // Without a name the question covers every pending call, so neither the ad nor the load was
    // scheduled.
    EXPECT_FALSE(l->HasCall());
    rt->RunFor(5);
    EXPECT_TRUE(opened.empty());
}

TEST_F(LevelSelectionTest, StoredValuesBeyondTheGridAreClampedToIt) {
    ProgressPrefs::SetSniperLevelNumber(9);
    ProgressPrefs::SetSniperCurrentLevelNumber(7);
    LevelSelection* l = Screen(1);
    rt->Frame();
    EXPECT_EQ(Of(l->sniperLocks), (Shown(5, false)));
    EXPECT_EQ(Of(l->sniperOutlines), (Shown(5, false))) << "no outline for a level the grid lacks";
    // 0 and 6 are the nearest numbers outside the grid of five. Both are refused, so levelNum
    // keeps the stored 7, which itself has no outline.
    for (int bad : {0, 6}) l->BtnLevel(bad);
    EXPECT_EQ(l->levelNum, 7);
    EXPECT_TRUE(cap.Contains("is not a level"));
}

TEST_F(LevelSelectionTest, BackKeyAndQuit) {
    Screen(1);
    rt->Frame();
    // Quit comes first because the back key loads another scene, after which this screen is no
    // longer there to send its event.
    rt->Quit();
    EXPECT_EQ(designs, (std::vector<std::string>{"LevelSelection:QuitGame:1"}));
    Hold("Escape", true);
    rt->Frame();
    EXPECT_EQ(opened, (std::vector<std::string>{"1_ModeSelection"}));
    Hold("Escape", false);
}

}  // namespace
