// The gameplay controller: the win and fail paths with their guards, the unlock and rate-us
// rules, the pause and health-offer buttons, the rewarded-video callbacks, the kill counter, the
// way back to the menus and the level-start work. The HUD is built in code; the ads SDK is the
// real simulated network; scene loads go to a recording source.

#include "game/flow/GamePlayScript.h"

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/input/Controls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelHooks.h"
#include "game/flow/ProgressPrefs.h"
#include "packages/adsdk/AdsSystem.h"
#include "packages/analytics/AnalyticsSdk.h"
#include "support/LogWatch.h"

namespace {

namespace fs = std::filesystem;
using engine::Clock;
using engine::SceneObject;
using nlohmann::json;
using triad::GameManager;
using triad::GamePlayScript;
using triad::Hooks;
using triad::MobAdsNetwork;
using triad::ProgressPrefs;
using Strings = std::vector<std::string>;

// Scene loads become records: the name asked for, then an empty scene of that name.
class RecordingSource : public engine::SceneSource {
public:
    // The list is kept by reference and belongs to the fixture, so the runtime that takes over
    // this source must be gone before the list is; TearDown drops the runtime first.
    explicit RecordingSource(Strings& loads) : loads_(loads) {}
    // The name is noted when the scene is opened, before any building, and nothing is read from
    // disk, so any name at all can be loaded.
    std::unique_ptr<engine::SceneBuilder> Open(const std::string& name, engine::Scene& target) override {
        loads_.push_back(name);
        target.SetSource(name, "");
        struct Done : engine::SceneBuilder {
            // Full progress on the very first step: a load has no stages that a test would have to
            // wait through.
            float Step() override { return 1; }
        };
        return std::make_unique<Done>();
    }

private:
    Strings& loads_;
};

// Runs the controller against a HUD built in code and collects the events it sends into lists the
// tests can query. Tests with a table of cases call TearDown and SetUp themselves between rows, so
// both have to work many times over on one fixture object. After such a restart the members point
// at the new scene, while locals taken from the earlier one are dead.
class GamePlayTest : public ::testing::Test {
protected:
    // The order matters: the data folder and the store are ready before the runtime starts, and
    // the sink is added before it too, so events from the first scene onwards are caught. No frame
    // runs here, so a test can still choose the mode and the level before the controller's first
    // frame reads them.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "triad-gameplay-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, which is why the path is
        // held in a string whose buffer can be changed.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        engine::App::SetDataFolder(dir_);
        engine::PrefsStore::Open(dir_);
        // The package name comes back in the store address that the rating test expects, so the
        // two have to change together.
        engine::Settings::Set({{"store", {{"packageName", "com.triadops.game"}}},
                               {"ads",
                                {{"interstitialP1", {"triad-ads:1/301"}},
                                 {"interstitialP2", {"triad-ads:1/302"}},
                                 {"interstitialP3", {"triad-ads:1/303"}}}}});
        // Several tests play a few runs: each starts from nothing.
        popups.clear();
        stories.clear();
        loads.clear();
        design.clear();
        urls.clear();
        progression.clear();
        sdk.clear();
        vibrations = 0;
        // Sorts the event stream by kind into one list per question the tests ask. The lambda
        // holds this fixture's address, so TearDown has to remove the sink.
        sink_ = engine::EventLog::AddSink([this](const json& e) {
            if (e["kind"] == "design") design.push_back(e["id"]);
            if (e["kind"] == "progression") progression.push_back(e);
            // SDK calls marked as ignored are left out; otherwise Shows() would count a Show that
            // had no effect.
            if (e["kind"] == "adsdk" && !e.contains("ignored")) sdk.push_back(e);
            if (e["kind"] == "vibrate") ++vibrations;
            if (e["kind"] == "url") urls.push_back(e["address"]);
        });

        rt = std::make_unique<engine::Runtime>();
        rt->SetSceneSource(std::make_unique<RecordingSource>(loads));
        rt->AddSubsystem(std::make_unique<engine::InputSystem>());
        adsdk::AdNetworkConfig fast;
        // Without latency the ads are loaded within the two frames AdsUp runs, and the timing
        // tests measure the controller's own waits only.
        fast.loadLatency = 0;
        rt->AddSubsystem(std::make_unique<adsdk::AdsSystem>(fast));
        // The scene's name matters later: the replay test expects the same "SniperMode" to be
        // asked for again.
        rt->LoadSceneNow("SniperMode");
        // The load just above went through the recording source too. Dropping it lets a test
        // compare the whole list with the loads it caused itself.
        loads.clear();
        BuildScene();
    }
    // The runtime goes first, while the sink and the store are still there for whatever its
    // objects do on destruction. The folder is deleted only after the store in it is closed.
    void TearDown() override {
        rt.reset();
        engine::EventLog::RemoveSink(sink_);
        engine::PrefsStore::Close();
        fs::remove_all(dir_);
    }

    // Panels start switched off, so one found active later was opened by the code under test or by
    // the test itself.
    static SceneObject* Panel(const std::string& name, engine::Transform* parent) {
        SceneObject* go = SceneObject::Create(name, parent);
        go->Add<engine::UiRect>();
        go->Activate(false);
        return go;
    }

    // The HUD of a gameplay scene: canvas, eight popups, five stories, counter, loading panels,
    // click sound, and the two music objects the controller silences.
    void BuildScene() {
        // The replay test calls this again after a scene load; the pointers from the first build
        // belong to objects that went with the old scene.
        popups.clear();
        stories.clear();
        // The controller gets no pointer to either music object, so their names are what ties them
        // to it: rename one here and the muting checks fail.
        music = SceneObject::Create("AudioSource")->Add<engine::AudioSource>();
        gameplayMusic = SceneObject::Create("Gameplay")->Add<engine::AudioSource>();
        hud = SceneObject::Create("Canvas");
        hud->Add<engine::Canvas>();
        // Each name carries its index, which the tests rely on: 0 is pause, 1 fail, 2 win, 3 the
        // win of the last level, 5 the rating prompt, 6 the health offer and 7 the notice that no
        // video is ready.
        for (int i = 0; i < 8; ++i) popups.push_back(Panel("Popup" + std::to_string(i), hud->transform()));
        // Names count from 1 but the list counts from 0: stories[0] is "Story1".
        for (int i = 0; i < 5; ++i) stories.push_back(Panel("Story" + std::to_string(i + 1), hud->transform()));
        loading = Panel("Loading", hud->transform());
        loadingAd = Panel("LoadingAd", hud->transform());
        SceneObject* counter = SceneObject::Create("Counter", hud->transform());
        counter->Add<engine::UiRect>();
        counterText = counter->Add<engine::Text>();

        SceneObject* go = SceneObject::Create("GamePlay");
        clickSound = go->Add<engine::AudioSource>();
        clickSound->playOnCreate = false;
        // The object is already active, so the controller wakes here with its references still
        // empty. They are filled in below, before any frame runs. The layering test at the end
        // needs them at waking and therefore activates its object last.
        gp = go->Add<GamePlayScript>();
        for (auto* p : popups) gp->popups.push_back(p);
        for (auto* s : stories) gp->stories.push_back(s);
        gp->canvas = hud;
        gp->loading = loading;
        gp->loadingAd = loadingAd;
        gp->enemyCounterText = counterText;
        gp->click = clickSound;
    }

    // The ad manager of the main menu, up, with every ad loaded.
    MobAdsNetwork* AdsUp() {
        // The frame before InitializeAds gives the new component its first frame, and the
        // controller as well if it has had none, so the level-start event is already in the
        // progression list on return. Only the SDK list is emptied; tests that count progression
        // or design events clear those themselves.
        auto* m = SceneObject::Create("AdManager")->Add<MobAdsNetwork>();
        rt->Frame();
        m->InitializeAds();
        rt->RunFrames(2);
        sdk.clear();
        return m;
    }

    // Writes the highest open level and the chosen level to the store entries of the given mode. A
    // mode outside 1 to 3 changes only the shared record. Call it before the first frame when the
    // level in the start event matters.
    static void Level(int mode, int unlocked, int current) {
        GameManager::Instance().Mode = mode;
        switch (mode) {
            case 1:
                ProgressPrefs::SetSniperLevelNumber(unlocked);
                ProgressPrefs::SetSniperCurrentLevelNumber(current);
                break;
            case 2:
                ProgressPrefs::SetInfantoryLevelNumber(unlocked);
                ProgressPrefs::SetInfantoryCurrentLevelNumber(current);
                break;
            case 3:
                ProgressPrefs::SetTankLevelNumber(unlocked);
                ProgressPrefs::SetTankCurrentLevelNumber(current);
                break;
        }
    }
    // Expects a mode from 1 to 3: anything other than 1 or 2 reads the tank's entry.
    static int Unlocked(int mode) {
        return mode == 1   ? ProgressPrefs::GetSniperLevelNumber()
               : mode == 2 ? ProgressPrefs::GetInfantoryLevelNumber()
                           : ProgressPrefs::GetTankLevelNumber();
    }
    // Counts Show calls since the SDK list was last emptied, whatever kind of ad they were for.
    int Shows() const {
        return int(std::count_if(sdk.begin(), sdk.end(), [](const json& e) { return e["call"] == "Show"; }));
    }
    // Looks through everything sent since the list was last cleared, so a test that sends the same
    // event twice must clear it in between.
    bool Sent(const std::string& id) const { return std::find(design.begin(), design.end(), id) != design.end(); }
    // Reads the canvas component's switch, not the object's active flag: a cut scene or a win
    // sequence turns off the component alone.
    bool HudOn() const { return hud->Get<engine::Canvas>()->enabled(); }
    // Names in index order, going by each popup's own flag, so a popup still counts as open while
    // the canvas is switched off.
    Strings ActivePopups() const {
        Strings out;
        for (auto* p : popups)
            if (p->ownActive()) out.push_back(p->name());
        return out;
    }

    fs::path dir_;
    int sink_ = 0;
    // Owns the scene and so every object the raw pointers below refer to; they are valid until a
    // scene load or TearDown.
    std::unique_ptr<engine::Runtime> rt;
    Strings loads, design, urls;
    std::vector<json> progression, sdk;
    int vibrations = 0;

    engine::AudioSource *music = nullptr, *gameplayMusic = nullptr, *clickSound = nullptr;
    SceneObject *hud = nullptr, *loading = nullptr, *loadingAd = nullptr;
    std::vector<SceneObject*> popups, stories;
    engine::Text* counterText = nullptr;
    GamePlayScript* gp = nullptr;
};

TEST_F(GamePlayTest, CreationAndFirstFrameResetTimeMuteMusicHideBannerAndSendLevelStart) {
    Level(2, 3, 2);
    // Written after the fixture's controller has been created, so the scale of 1 checked below
    // cannot be left over from that creation.
    Clock::scale = 0;  // a pause left over from the scene before
    engine::AudioListener::pause = true;
    music->volume = 1;
    // A second controller: the one created last is the live one.
    auto* second = SceneObject::Create("GamePlay2")->Add<GamePlayScript>();
    // The second controller has its first frame too and gets just the counter text; its popups and
    // canvas stay empty.
    second->enemyCounterText = counterText;
    EXPECT_EQ(GamePlayScript::Static.get(), second);
    MobAdsNetwork* ads = AdsUp();  // runs the controllers' first frame too
    EXPECT_EQ(Clock::scale, 1.f) << "set on creation";
    EXPECT_EQ(music->volume, 0.f) << "the menus turn \"AudioSource\" up again";
    EXPECT_FALSE(engine::AudioListener::pause) << "sound is on";
    EXPECT_EQ(ads->statusOfBanner, triad::BannerStatus::Hide);
    // Two controllers are in the scene and both get a first frame, so the number of start events
    // is left open and only the first one is examined.
    ASSERT_FALSE(progression.empty());
    EXPECT_EQ(progression[0]["status"], "start");
    EXPECT_EQ(progression[0]["score"], 2) << "the infantry level chosen";
}

TEST_F(GamePlayTest, NoLevelStartEventForAModeOutsideOneToThree) {
    // SetUp ran no frame, so this is the mode the controller finds on its first one.
    GameManager::Instance().Mode = 4;
    rt->Frame();
    EXPECT_TRUE(progression.empty());
}

TEST_F(GamePlayTest, LevelWinUnlocksOnlyTheHighestOpenLevelAndPicksThePopup) {
    // A level opens only when the one played equals the highest open one. With 3 open and 3 played
    // the entry becomes 4; with 3 open and 2 played it stays 3; with 5 open and 5 played it stays
    // at the limit of 5.
    struct Case {
        int mode, unlocked, current, wantUnlocked;
        const char* popup;
    } cases[] = {
        {1, 3, 3, 4, "Popup2"},  // the highest open level: the next one opens
        {2, 3, 2, 3, "Popup2"},  // an earlier level: nothing opens
        {3, 5, 5, 5, "Popup3"},  // the last level: its own popup, nothing beyond 5
        {3, 4, 4, 5, "Popup2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " unlocked " << c.unlocked << " current " << c.current);
        TearDown();
        SetUp();
        Level(c.mode, c.unlocked, c.current);
        SceneObject* player = SceneObject::Create("Player");
        auto* playerSound = player->Add<engine::AudioSource>();
        // The hook captures a player from this row's scene, so it has to be set again after each
        // restart.
        Hooks().player = [player] { return player; };
        AdsUp();
        hud->Get<engine::Canvas>()->SetEnabled(false);  // a win sequence switched the HUD off

        gp->LevelWin();
        EXPECT_TRUE(GameManager::Instance().win);
        EXPECT_TRUE(HudOn());
        EXPECT_EQ(Unlocked(c.mode), c.wantUnlocked);
        EXPECT_EQ(ActivePopups(), Strings{c.popup});
        EXPECT_EQ(playerSound->volume, 0.f);
        EXPECT_EQ(gameplayMusic->volume, 0.f);
        // One start event from the first frame inside AdsUp, then one for the win.
        ASSERT_EQ(progression.size(), 2u);
        EXPECT_EQ(progression[1]["status"], "complete");
        EXPECT_EQ(progression[1]["score"], c.current);
        EXPECT_TRUE(Sent("LevelComplete:levelNumber:" + std::to_string(c.current)));
        EXPECT_EQ(Clock::scale, 1.f) << "the scene keeps running behind the popup";

        // Two steps bracket the delay: at 0.4 s nothing may have been shown, at 0.6 s exactly one
        // ad must have been.
        rt->RunFor(0.4);
        EXPECT_EQ(Shows(), 0);
        rt->RunFor(0.2);
        EXPECT_EQ(Shows(), 1) << "the interstitial 0.5 real s after the win";
    }
}

TEST_F(GamePlayTest, LevelWinAfterTheLevelIsLostOnlySetsWinAndTheHud) {
    Level(1, 2, 2);
    AdsUp();
    progression.clear();
    design.clear();
    // The flag is set directly instead of through LevelFail, which would also open its popup, send
    // its event and stop the clock, and so blur what LevelWin does here.
    GameManager::Instance().gameover = true;
    hud->Get<engine::Canvas>()->SetEnabled(false);
    gp->LevelWin();
    // Well past the 0.5 s an interstitial takes to follow a win, so a count of zero shows that
    // none was scheduled.
    rt->RunFor(1);
    EXPECT_TRUE(GameManager::Instance().win);
    EXPECT_TRUE(HudOn());
    EXPECT_TRUE(ActivePopups().empty());
    EXPECT_EQ(ProgressPrefs::GetSniperLevelNumber(), 2);
    EXPECT_TRUE(progression.empty());
    EXPECT_TRUE(design.empty());
    EXPECT_EQ(Shows(), 0);
    EXPECT_EQ(GameManager::Instance().CountForRateUs, 0) << "no rate-us count either";
}

// A level reports one outcome: a second one that gets through the rules' guards is an error line
// (the event stream's error event), and the first outcome stands.
TEST_F(GamePlayTest, ASecondOutcomeOfTheSameLevelIsReportedAsAnError) {
    using Outcome = void (*)(GamePlayScript&);
    // Lambdas without captures convert to plain function pointers, which lets one table row hold
    // both calls.
    const Outcome win = [](GamePlayScript& g) { g.LevelWin(); };
    const Outcome fail = [](GamePlayScript& g) { g.LevelFail(); };
    struct Case {
        const char* name;
        Outcome first, second;
        const char* error;  ///< nullptr: the second call is absorbed by the rules
    } cases[] = {
        {"win twice", win, win, "the level ended twice: LevelWin after LevelWin"},
        {"fail twice", fail, fail, "the level ended twice: LevelFail after LevelFail"},
        {"fail after a win", win, fail, nullptr},
        {"win after a fail", fail, win, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Level(3, 2, 2);
        c.first(*gp);
        if (c.error) {
            // The watch lives for this block only, so its count of one applies to the second call
            // and not to the first.
            test_support::ExpectLog twice(c.error, engine::LogLevel::Error, 1);
            c.second(*gp);
        } else {
            c.second(*gp);
        }
    }
}

TEST_F(GamePlayTest, LevelFailShowsItsPopupUnlessWonButAlwaysVibratesAndStops) {
    for (bool wonBefore : {false, true}) {
        SCOPED_TRACE(wonBefore ? "after a win" : "undecided");
        TearDown();
        SetUp();
        Level(3, 2, 2);
        AdsUp();
        // Drops the start event that AdsUp's first frame sent; the single event checked below is
        // then the failure itself.
        progression.clear();
        // Set by hand so that a win's own popup, event and ad do not mix with what the failure
        // does.
        GameManager::Instance().win = wonBefore;
        hud->Get<engine::Canvas>()->SetEnabled(false);
        gp->LevelFail();
        EXPECT_TRUE(GameManager::Instance().gameover);
        EXPECT_TRUE(HudOn());
        EXPECT_EQ(vibrations, 1);
        EXPECT_EQ(Clock::scale, 0.f);
        rt->RunFor(0.6);  // real time: the ad comes during the pause
        if (wonBefore) {
            EXPECT_TRUE(ActivePopups().empty());
            EXPECT_TRUE(progression.empty());
            EXPECT_EQ(Shows(), 0);
        } else {
            EXPECT_EQ(ActivePopups(), Strings{"Popup1"});
            ASSERT_EQ(progression.size(), 1u);
            EXPECT_EQ(progression[0]["status"], "fail");
            EXPECT_EQ(progression[0]["score"], 2);
            EXPECT_EQ(Shows(), 1);
        }
    }
}

TEST_F(GamePlayTest, EveryThirdWinOfARunAsksForARatingUntilThePlayerRates) {
    AdsUp();
    test_support::ExpectLog again("the level ended twice");  // one controller stands for a run's levels
    std::vector<int> promptedAt;
    for (int win = 1; win <= 9; ++win) {
        // Does what the level-start reset does between levels: win is cleared while CountForRateUs
        // is left alone, which is how the count reaches three across levels.
        GameManager::Instance().win = false;
        // Closed by hand so that an open prompt after the call was opened by this very win. Left
        // open after win 3, it would also be noted for 4 and 5.
        popups[5]->Activate(false);
        gp->LevelWin();
        if (popups[5]->ownActive()) promptedAt.push_back(win);
    }
    EXPECT_EQ(promptedAt, (std::vector<int>{3, 6, 9}));

    gp->BtnRateUs();
    EXPECT_FALSE(popups[5]->ownActive());
    EXPECT_EQ(ProgressPrefs::GetRateUs(), 1);
    EXPECT_TRUE(Sent("Gameplay:RateUs:1")) << "\"Gameplay\", not \"GamePlay\"";
    EXPECT_EQ(urls, Strings{"market://details?id=com.triadops.game"});
    // Six wins in a row cover two full rounds of three, so a prompt that ignored the stored rating
    // would have to turn up.
    for (int win = 0; win < 6; ++win) {
        GameManager::Instance().win = false;
        gp->LevelWin();
        EXPECT_FALSE(popups[5]->ownActive());
    }
}

TEST_F(GamePlayTest, BtnNoClosesTheRatePromptAndTheCountStartsAgain) {
    test_support::ExpectLog again("the level ended twice");  // one controller stands for a run's levels
    // No frame runs in between: the prompt is up by the time the third LevelWin call returns.
    for (int i = 0; i < 3; ++i) gp->LevelWin();
    ASSERT_TRUE(popups[5]->ownActive());
    gp->BtnNo();
    EXPECT_FALSE(popups[5]->ownActive());
    EXPECT_EQ(GameManager::Instance().CountForRateUs, 0);
}

TEST_F(GamePlayTest, PauseAndHealthOfferShowNothingOnceDecidedButStillPause) {
    struct Case {
        const char* name;
        bool pause;  // else the health button
        const char* popup;
        const char* event;
    } cases[] = {
        {"pause", true, "Popup0", "GamePlay:Pause:1"},
        {"health", false, "Popup6", nullptr},
    };
    for (const Case& c : cases)
        for (const char* decidedBy : {"", "gameover", "win"}) {
            SCOPED_TRACE(std::string(c.name) + " decided by " + decidedBy);
            TearDown();
            SetUp();
            AdsUp();
            GameManager& gm = GameManager::Instance();
            // Both flags are written in each round; the empty string leaves both false, which is
            // the undecided level.
            gm.gameover = std::string(decidedBy) == "gameover";
            gm.win = std::string(decidedBy) == "win";
            if (c.pause) gp->BtnPause();
            else gp->BtnHealth();
            EXPECT_EQ(Clock::scale, 0.f);
            EXPECT_TRUE(engine::AudioListener::pause);
            // RunFor counts real time, so the 0.5 s wait for the ad passes although the time scale
            // is 0.
            rt->RunFor(0.6);
            bool decided = *decidedBy != 0;
            EXPECT_EQ(ActivePopups(), decided ? Strings{} : Strings{c.popup});
            // The health row names no event, and its ad count is left unchecked along with it.
            if (c.event) {
                EXPECT_EQ(Sent(c.event), !decided);
                EXPECT_EQ(Shows(), decided ? 0 : 1) << "the pause interstitial 0.5 real s later";
            }
        }
}

TEST_F(GamePlayTest, ResumeRestoresTimeAndSoundOnlyWhenTheSwitchIsOn) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        TearDown();
        SetUp();
        GameManager::Instance().sound = sound;
        // Gives the controller its first frame, which sets the listener from the sound switch,
        // before the pause is pressed.
        rt->Frame();
        gp->BtnPause();
        gp->BtnResume();
        EXPECT_EQ(Clock::scale, 1.f);
        // Resuming follows the player's switch instead of simply lifting the pause: with sound off
        // the listener stays paused.
        EXPECT_EQ(engine::AudioListener::pause, !sound);
        EXPECT_TRUE(ActivePopups().empty());
        EXPECT_TRUE(Sent("GamePlay:Resume:1"));
    }
}

TEST_F(GamePlayTest, KillCounterLeavesOutTheTutorialKillOnTankLevelOneOnly) {
    // On tank level one, one kill is taken off both numbers, so 1 of 5 reads "0 / 4". The second
    // row changes only the level and the third has level one in another mode; both show the plain
    // numbers, so mode and level must match together.
    struct Case {
        int mode, level, kills, target;
        const char* text;
    } cases[] = {
        {3, 1, 1, 5, "0 / 4"},
        {3, 2, 1, 5, "1 / 5"},
        {1, 1, 3, 10, "3 / 10"},
        {2, 1, 12, 12, "12 / 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The rows share one run: the text is made anew from the shared record on a frame, so new
        // values and a single frame are enough.
        Level(c.mode, 5, c.level);
        GameManager::Instance().Enemy = c.kills;
        GameManager::Instance().TotalEnemy = c.target;
        rt->Frame();
        EXPECT_EQ(counterText->text, c.text);
    }
}

TEST_F(GamePlayTest, RewardEarnedRestoresTheModesHealthAndResumes) {
    struct Case {
        int mode;
        float character, tank;
        bool infantoryGreen, tankGreen;
    } cases[] = {
        {1, 100, -1, true, false},
        {2, 100, -1, true, false},
        {3, -1, 200, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        TearDown();
        SetUp();
        GameManager::Instance().Mode = c.mode;
        SceneObject* player = SceneObject::Create("Player");
        // No reward gives -1, so a value still at -1 means that hook was not called.
        float character = -1, tank = -1;
        engine::Image* infantoryBar = SceneObject::Create("Bar")->Add<engine::Image>();
        engine::Image* tankBar = SceneObject::Create("TankBar")->Add<engine::Image>();
        // White to begin with, so a green bar can only come from the reward.
        infantoryBar->color = tankBar->color = engine::Color::white();
        Hooks().player = [player] { return player; };
        // The health hooks refer to locals of this row, so they are good for this pass only and
        // each pass installs its own.
        Hooks().setCharacterHealth = [&](float h) { character = h; };
        Hooks().setTankHP = [&](float h) { tank = h; };
        Hooks().infantoryHealthImage = [infantoryBar] { return infantoryBar; };
        Hooks().tankHealthImage = [tankBar] { return tankBar; };
        AdsUp();

        gp->BtnHealth();
        gp->ShowRewardedAd();
        ASSERT_TRUE(adsdk::AdScreen::covered());
        EXPECT_EQ(Clock::scale, 0.f) << "the offer stays open at time scale 0 while the video plays";
        ASSERT_TRUE(adsdk::AdScreen::Answer("reward"));
        // The answer is given to the ad screen; the frame lets the reward reach the controller.
        rt->Frame();
        EXPECT_EQ(character, c.character);
        EXPECT_EQ(tank, c.tank);
        EXPECT_EQ(infantoryBar->color == engine::Color::green(), c.infantoryGreen);
        EXPECT_EQ(tankBar->color == engine::Color::green(), c.tankGreen);
        EXPECT_TRUE(Sent("GamePlay:RewardGiven:1"));
        EXPECT_EQ(Clock::scale, 1.f);
        EXPECT_FALSE(popups[6]->ownActive());
        EXPECT_FALSE(engine::AudioListener::pause);
    }
}

TEST_F(GamePlayTest, RewardForAPlayerDestroyedMeanwhileRestoresNothingButCloses) {
    bool restored = false;
    Hooks().player = [] { return nullptr; };
    // A new run starts in mode 1, whose reward goes to the character's health, so this is the hook
    // a mistaken restore would call.
    Hooks().setCharacterHealth = [&](float) { restored = true; };
    gp->BtnHealth();
    // Called directly in place of the reward callback; no ad manager is needed for this case.
    gp->AssignHealth();
    EXPECT_FALSE(restored);
    EXPECT_FALSE(popups[6]->ownActive());
    EXPECT_EQ(Clock::scale, 1.f);
}

TEST_F(GamePlayTest, AVideoThatIsNotReadyShowsTheNoticeForOneSecondThenPausesAgain) {
    // No ad manager was ever made: there is no video, as when none is loaded.
    gp->BtnHealth();
    gp->ShowRewardedAd();
    EXPECT_TRUE(popups[7]->ownActive());
    EXPECT_EQ(Clock::scale, 1.f);
    EXPECT_TRUE(Sent("GamePlay:RewardFailed:1"));
    // The notice must still be up at 0.9 s and gone by 1.1 s, which pins its one second from both
    // sides.
    rt->RunFor(0.9);
    EXPECT_TRUE(popups[7]->ownActive());
    rt->RunFor(0.2);
    EXPECT_FALSE(popups[7]->ownActive());
    EXPECT_EQ(Clock::scale, 0.f);
    EXPECT_TRUE(popups[6]->ownActive()) << "the offer stays usable";
}

TEST_F(GamePlayTest, AVideoClosedEarlyOrFailingToShow) {
    for (const char* answer : {"close", "fail"}) {
        SCOPED_TRACE(answer);
        TearDown();
        SetUp();
        AdsUp();
        gp->BtnHealth();
        gp->ShowRewardedAd();
        ASSERT_TRUE(adsdk::AdScreen::Answer(answer));
        rt->Frame();
        EXPECT_FALSE(Sent("GamePlay:RewardGiven:1"));
        EXPECT_TRUE(popups[6]->ownActive());
        // Closing early leaves everything as the offer had it, time scale 0 included. A video that
        // fails to show takes the same way as one that was never ready: the notice and the failure
        // event.
        if (std::string(answer) == "close") {
            EXPECT_FALSE(popups[7]->ownActive()) << "closing early calls neither callback";
            EXPECT_EQ(Clock::scale, 0.f);
        } else {
            EXPECT_TRUE(popups[7]->ownActive());
            EXPECT_TRUE(Sent("GamePlay:RewardFailed:1"));
        }
    }
}

TEST_F(GamePlayTest, ARewardArrivingAfterTheSceneIsGoneDoesNothing) {
    AdsUp();
    gp->ShowRewardedAd();
    engine::Scenes::Load("2_LevelSelection");
    // The frame carries out the load. The new scene is empty, so the controller is destroyed and
    // Static, which does not keep it alive, turns empty.
    rt->Frame();
    ASSERT_FALSE(GamePlayScript::Static);
    // The video outlives the scene it was started from and can still be answered, so the reward
    // really does arrive with no controller to take it.
    ASSERT_TRUE(adsdk::AdScreen::Answer("reward"));
    rt->Frame();
    EXPECT_FALSE(Sent("GamePlay:RewardGiven:1"));
}

TEST_F(GamePlayTest, MenuShowsTheLoadingPanelForTheNetworkAndLeavesAfterFourRealSeconds) {
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        TearDown();
        SetUp();
        MobAdsNetwork* ads = AdsUp();
        // Hidden explicitly, so the change to Show further down has to come from the way out to
        // the menu.
        ads->HideBanner();
        // Set after AdsUp, so the ads are loaded in both rounds and the network state alone
        // decides which panel appears.
        engine::App::SetNetwork(online ? engine::NetworkState::Carrier : engine::NetworkState::Offline);
        gp->BtnPause();
        gp->BtnMenu();
        EXPECT_EQ(Clock::scale, 1.f);
        EXPECT_EQ(loadingAd->ownActive(), online);
        EXPECT_EQ(loading->ownActive(), !online);
        Clock::scale = 0;  // real-time waits: a pause does not hold the way out
        // The four runs add up to 1.9, 2.1, 3.9 and 4.1 s, just before and just after each of the
        // two deadlines at 2 s and 4 s.
        rt->RunFor(1.9);
        EXPECT_EQ(ads->statusOfBanner, triad::BannerStatus::Hide);
        rt->RunFor(0.2);
        EXPECT_EQ(ads->statusOfBanner, triad::BannerStatus::Show) << "banner and interstitial at 2 s";
        rt->RunFor(1.8);
        EXPECT_TRUE(loads.empty());
        rt->RunFor(0.2);
        EXPECT_EQ(loads, Strings{"0_MainMenu"});
        EXPECT_TRUE(Sent("GamePlay:MovedToMainMenuFromGameplay:1"));
    }
}

TEST_F(GamePlayTest, ReplayReloadsTheRunningSceneAndNextLevelGoesToLevelSelection) {
    MobAdsNetwork* ads = AdsUp();
    gp->BtnPause();
    gp->BtnReplay();
    EXPECT_EQ(Clock::scale, 1.f);
    rt->Frame();
    EXPECT_EQ(loads, Strings{"SniperMode"}) << "by its build index";

    // The replayed scene came up empty and took the HUD and the controller with it, so both are
    // built again. The ad manager survives the load, which is why its pointer is still used at the
    // end.
    BuildScene();
    rt->Frame();  // its first frame hides the banner
    gp->BtnNextLevel();
    rt->Frame();
    // The list keeps growing through the test: the first entry is the replay, the second the
    // next-level button.
    EXPECT_EQ(loads, (Strings{"SniperMode", "2_LevelSelection"}));
    EXPECT_EQ(ads->statusOfBanner, triad::BannerStatus::Show);
}

TEST_F(GamePlayTest, StoriesBelongToSniperLevelOne) {
    int cutScenes = 0;
    Hooks().startSniperCutScene = [&] { ++cutScenes; };
    struct Case {
        int mode, level;
        bool story;
    } cases[] = {{1, 1, true}, {1, 2, false}, {2, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
        Level(c.mode, 5, c.level);
        cutScenes = 0;
        gp->ShowStory();
        EXPECT_EQ(stories[0]->ownActive(), c.story);
        // Opened by hand so that the OK button has a story other than the first to close; it must
        // close them all, in every mode.
        stories[1]->Activate(true);
        gp->BtnOk();
        for (auto* s : stories) EXPECT_FALSE(s->ownActive());
        EXPECT_EQ(cutScenes, c.story ? 1 : 0);
    }
}

// P, the pad's Start, Escape and the window losing the focus pause a level being played, as the
// pause button does; the touch device's back key does not, and none of them acts once a popup is open or while a cut
// scene has the HUD switched off.
TEST_F(GamePlayTest, PStartAndFocusLossPauseOnlyALevelInPlay) {
    using Trigger = void (*)(engine::Runtime&);
    struct Case {
        const char* name;
        Trigger trigger;
        bool pauses;
    } cases[] = {
        {"P",
         [](engine::Runtime& r) {
             // The key is down for exactly one frame and let go afterwards, so that the same key
             // can be pressed again in a later run.
             engine::Controls::ScriptKey("P", true), r.Frame(), engine::Controls::ScriptKey("P", false);
         },
         true},
        {"pad Start",
         [](engine::Runtime& r) {
             SDL_Event e{};
             e.type = SDL_CONTROLLERBUTTONDOWN;
             // The button stays set in the event while only its type is rewritten below, so the
             // release matches the press.
             e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
             engine::Controls::HandleEvent(e);
             r.Frame();
             e.type = SDL_CONTROLLERBUTTONUP;
             engine::Controls::HandleEvent(e);
         },
         true},
        {"focus lost", [](engine::Runtime& r) { r.SetFocused(false), r.Frame(), r.SetFocused(true); }, true},
        {"Escape",
         [](engine::Runtime& r) {
             engine::Controls::ScriptKey("Escape", true), r.Frame(), engine::Controls::ScriptKey("Escape", false);
         },
         true},
        {"the device's back key",
         [](engine::Runtime& r) {
             SDL_Event e{};
             e.type = SDL_KEYDOWN;
             e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
             engine::Controls::HandleEvent(e);
             r.Frame();
             e.type = SDL_KEYUP;
             engine::Controls::HandleEvent(e);
         },
         false},
    };
    for (const Case& c : cases)
        for (const char* before : {"", "won", "paused", "in a cut scene"}) {
            // Five triggers times four states make twenty runs. Only four of them may pause: the
            // pausing triggers with the level in plain play.
            SCOPED_TRACE(std::string(c.name) + (*before ? std::string(" when ") + before : ""));
            TearDown();
            SetUp();
            Level(1, 3, 3);
            rt->Frame();
            if (std::string(before) == "won") gp->LevelWin();  // leaves the time scale at 1
            if (std::string(before) == "paused") gp->BtnPause();
            if (std::string(before) == "in a cut scene") hud->Get<engine::Canvas>()->SetEnabled(false);
            // Taken before the trigger, as the states differ: a won level shows Popup2, a paused
            // one Popup0 and a cut scene none. A trigger that must not act has to leave exactly
            // that list.
            Strings popupsBefore = ActivePopups();
            // The "paused" state has already sent the pause event and silenced the listener; both
            // are wiped so that the checks see the trigger's effect alone.
            design.clear();
            engine::AudioListener::pause = false;
            c.trigger(*rt);
            rt->Frame();
            bool pauses = c.pauses && !*before;
            EXPECT_EQ(Sent("GamePlay:Pause:1"), pauses);
            EXPECT_EQ(ActivePopups(), pauses ? Strings{"Popup0"} : popupsBefore);
            if (pauses) {
                EXPECT_EQ(Clock::scale, 0.f);
                EXPECT_TRUE(engine::AudioListener::pause) << "the music pauses with the level";
            } else if (std::string(before) != "paused") {
                EXPECT_EQ(Clock::scale, 1.f);
            }
        }
}

// A scene adds its on-screen controls to the HUD after the template's own parts: the touch
// blocker, the popups and the loading panels still end up on top of them, in that order.
TEST_F(GamePlayTest, TheBlockerPopupsAndLoadingPanelsLieAboveTheScenesControls) {
    // The popups sit inside a layer of their own, so it is the layer that has to move above the
    // controls, and not each popup.
    SceneObject* layer = SceneObject::Create("Popups", hud->transform());
    SceneObject* blocker = Panel("ZeroAlphaImage", hud->transform());
    SceneObject* controller = SceneObject::Create("Controller");
    controller->Activate(false);  // wakes once its references are set, as a loaded scene does
    GamePlayScript* script = controller->Add<GamePlayScript>();
    for (const char* name : {"Pause", "Fail"}) script->popups.push_back(Panel(name, layer->transform()));
    script->ZeroAlphaImage = blocker;
    script->loading = loading;
    script->loadingAd = loadingAd;
    // Added last, so without any reordering it would lie on top of everything else.
    SceneObject::Create("Pad", hud->transform());
    controller->Activate(true);
    Strings order;
    // Later children are drawn over earlier ones, so the end of this list is the top of the HUD.
    for (engine::Transform* child : hud->transform()->children()) order.push_back(child->sceneObject()->name());
    ASSERT_GE(order.size(), 5u);
    // Only the last five are compared: the fixture's own popups, stories and counter are children
    // of the same canvas and come before them.
    EXPECT_EQ(Strings(order.end() - 5, order.end()),
              (Strings{"Pad", "ZeroAlphaImage", "Popups", "Loading", "LoadingAd"}));
}

TEST_F(GamePlayTest, HoldingTheKeyOPressesOkEveryFrame) {
    int cutScenes = 0;
    Hooks().startSniperCutScene = [&] { ++cutScenes; };
    Level(1, 1, 1);
    engine::Controls::ScriptKey("O", true);
    // Three frames with the key held give three presses, and the two frames after its release add
    // none, so the controller looks at the key being down and not at the moment it goes down.
    rt->RunFrames(3);
    engine::Controls::ScriptKey("O", false);
    rt->RunFrames(2);
    EXPECT_EQ(cutScenes, 3);
}

TEST_F(GamePlayTest, AHudWithoutItsPopupsStillDecidesTheLevel) {
    engine::Log::Capture cap;
    Level(1, 1, 1);
    gp->popups.clear();
    gp->canvas = nullptr;
    gp->LevelWin();
    // Pressed twice on purpose: the second attempt to hide a popup that is not there must not add
    // a second error line.
    gp->BtnResume();
    gp->BtnResume();
    EXPECT_TRUE(GameManager::Instance().win);
    EXPECT_EQ(ProgressPrefs::GetSniperLevelNumber(), 2) << "the unlock does not hang on the HUD";
    // No frame has run in this test, so there is no start event and the completion stands alone.
    ASSERT_EQ(progression.size(), 1u);
    EXPECT_EQ(progression[0]["status"], "complete");
    int popupErrors = int(std::count_if(cap.errors.begin(), cap.errors.end(), [](const std::string& e) {
        return e.find("hiding a popup") != std::string::npos;
    }));
    EXPECT_EQ(popupErrors, 1) << "reported once, with the object's path";
    EXPECT_TRUE(cap.Contains("/GamePlay#GamePlayScript"));
}

TEST_F(GamePlayTest, QuittingSendsTheQuitEvent) {
    // Gives the controller its first frame, so it is fully running when the quit comes.
    rt->Frame();
    rt->Quit();
    EXPECT_TRUE(Sent("Gameplay:QuitGame:1"));
}

}  // namespace
