// The main menu: first start behind the privacy panel, the ads started only once the policy is
// accepted, the modal guard of the back key, the sound switch and its picture, the consent
// answers, the links (store page, privacy page from the settings) and the events it sends.

#include "game/flow/MainMenu.h"

#include "engine/ui/Sprite.h"
#include "game/flow/ProgressPrefs.h"
#include "support/LogWatch.h"
#include "tests/game/flow/menu_test_fixture.h"

namespace {

using engine::PrefsStore;
using nlohmann::json;
using triad::GameManager;
using triad::MainMenu;
using triad::ProgressPrefs;

class MainMenuTest : public menu_test::MenuTest {
protected:
    // The menu as its scene holds it: panels hidden, the sound button showing `startPicture`.
    MainMenu* Menu(const char* startPicture = "sound_on") {
        // Puts the music and the ad manager into the scene before the menu's first frame, which
        // turns up the one and may start the other. The stored policy is left to the test, since
        // it decides between the privacy panel and the ads.
        music = Music();
        AdManager();
        auto* m = Make("MainMenu")->Add<MainMenu>();
        m->Dailog = Make("Dailog", false);
        m->policy = Make("Policy", false);
        m->consent = Make("Consent", false);
        m->soundButton = Make("Sound");
        picture = m->soundButton->Add<engine::Image>();
        picture->sprite = engine::Assets::Find<engine::Sprite>(startPicture);
        // Index 0 is the picture for sound on, index 1 the one for sound off.
        m->sprite = {engine::Assets::Find<engine::Sprite>("sound_on"),
                     engine::Assets::Find<engine::Sprite>("sound_off")};
        m->click = Click();
        return m;
    }
    std::string Picture() const { return engine::Assets::NameOf(picture->sprite.get()); }
    // The menu entered again: a fresh scene with a fresh copy of its objects.
    MainMenu* Reenter(const char* startPicture = "sound_on") {
        // The new scene destroys the old menu, so earlier MainMenu pointers must be replaced by
        // the returned one; `music` and `picture` are set again by Menu. The store and the
        // GameManager state carry over, which is what the tests of a second visit rely on.
        rt->NewEmptyScene("Menu");
        return Menu(startPicture);
    }

    engine::AudioSource* music = nullptr;
    engine::Image* picture = nullptr;
};

TEST_F(MainMenuTest, FirstStartOpensThePrivacyPanelAndKeepsAdsOffUntilAccepted) {
    // Starts from a stopped clock, so the 1 expected below shows that the menu's first frames set
    // it running again.
    engine::Clock::scale = 0;
    MainMenu* m = Menu();
    rt->RunFrames(3);
    EXPECT_EQ(engine::Clock::scale, 1);
    EXPECT_TRUE(m->policy->ownActive());
    EXPECT_TRUE(m->isPress);
    // Nobody has answered yet: the 1 is written because the policy is not accepted. With an
    // accepted policy the key stays absent, as the next test checks.
    EXPECT_EQ(PrefsStore::Read("ConsentSet", -1), 1);
    EXPECT_FALSE(Called("Initialize")) << "no ads before the policy is accepted";
    EXPECT_EQ(music->volume, 1);
    EXPECT_TRUE(analytics::Sdk::IsInitialized());

    Hold("Escape", true);
    rt->RunFrames(3);
    EXPECT_FALSE(m->Dailog->ownActive()) << "the back key does nothing behind the privacy panel";
    Hold("Escape", false);

    // No frame runs between the press and the checks, so BtnAccept itself must close the panel,
    // release isPress, store the policy and start the ads.
    m->BtnAccept();
    EXPECT_FALSE(m->policy->ownActive());
    EXPECT_FALSE(m->isPress);
    EXPECT_EQ(ProgressPrefs::GetPolicy(), 1);
    EXPECT_TRUE(Called("Initialize"));
    EXPECT_TRUE(m->click->isPlaying());
}

TEST_F(MainMenuTest, AcceptedPolicyStartsTheAdsOnTheFirstFrame) {
    ProgressPrefs::SetPolicy(1);
    MainMenu* m = Menu();
    rt->RunFrames(2);
    EXPECT_TRUE(Called("Initialize"));
    EXPECT_FALSE(m->policy->ownActive());
    EXPECT_FALSE(m->isPress);
    EXPECT_FALSE(PrefsStore::Has("ConsentSet"));
}

TEST_F(MainMenuTest, DeclineLeavesAdsOffAndTheNextVisitAsksAgain) {
    MainMenu* m = Menu();
    rt->Frame();
    m->BtnDecline();
    EXPECT_FALSE(m->policy->ownActive());
    EXPECT_FALSE(m->isPress);
    // Two more frames make sure that closing the panel did not merely put off the start of the
    // ads.
    rt->RunFrames(2);
    EXPECT_FALSE(Called("Initialize"));
    EXPECT_EQ(ProgressPrefs::GetPolicy(), 0);

    // Declining stores nothing, so Policy still reads 0 and the second visit goes through the
    // first start again.
    m = Reenter();
    rt->Frame();
    EXPECT_TRUE(m->policy->ownActive());
    EXPECT_TRUE(m->isPress);
}

TEST_F(MainMenuTest, HoldingTheBackKeyOpensTheExitDialogOnce) {
    ProgressPrefs::SetPolicy(1);
    MainMenu* m = Menu();
    rt->Frame();
    // The key stays down for five frames, so the dialog must stay open and not flip with each
    // frame.
    Hold("Escape", true);
    rt->RunFrames(5);
    EXPECT_TRUE(m->Dailog->ownActive());
    EXPECT_TRUE(m->isPress);
    EXPECT_FALSE(m->click->isPlaying()) << "opening the dialog makes no click";

    // While it is open, the privacy button and the key change nothing.
    m->BtnPrivacyPolicy();
    // isPress is still set by the exit dialog, and that keeps a second panel from opening on top
    // of it.
    EXPECT_FALSE(m->policy->ownActive());
    Hold("Escape", false);

    m->BtnNo();
    EXPECT_FALSE(m->Dailog->ownActive());
    EXPECT_FALSE(m->isPress);
    // BtnYes only raises the quit request; the runtime goes on, so the flag can be read
    // afterwards.
    m->BtnYes();
    EXPECT_TRUE(engine::App::quitRequested());
}

TEST_F(MainMenuTest, SoundSwitchPausesTheAudioAndFlipsThePicture) {
    ProgressPrefs::SetPolicy(1);
    MainMenu* m = Menu();
    rt->Frame();
    // Three things must change together: the shared `sound` flag, the listener's pause, which is
    // its opposite, and the picture. The second press brings all three back.
    m->BtnSoundHandle();
    EXPECT_FALSE(GameManager::Instance().sound);
    EXPECT_TRUE(engine::AudioListener::pause);
    EXPECT_EQ(Picture(), "sound_off");
    EXPECT_FALSE(m->click->isPlaying()) << "the sound button makes no click";
    m->BtnSoundHandle();
    EXPECT_TRUE(GameManager::Instance().sound);
    EXPECT_FALSE(engine::AudioListener::pause);
    EXPECT_EQ(Picture(), "sound_on");
}

TEST_F(MainMenuTest, WithSoundOffTheNextVisitKeepsTheScenePictureAndThePause) {
    ProgressPrefs::SetPolicy(1);
    MainMenu* m = Menu();
    rt->Frame();
    // Switches the sound off. The flag lives in GameManager and not in the menu, so it is still
    // off after the scene change.
    m->BtnSoundHandle();

    Reenter("sound_on");  // the scene data's picture
    rt->Frame();
    EXPECT_EQ(Picture(), "sound_on") << "the first frame sets the picture only when sound is on";
    EXPECT_TRUE(engine::AudioListener::pause);
}

TEST_F(MainMenuTest, ConsentAnswersStoreTheChoiceAndStartTheAds) {
    struct Case {
        void (MainMenu::*button)();
        int consentSet;
    };
    // Both answers store Consent 1 and start the ads; only ConsentSet differs. The first frame has
    // already written 1 there, so the BtnNothanks row, which must turn it into 0, is the one that
    // proves the button writes the key.
    for (Case c : {Case{&MainMenu::BtnAgree, 1}, Case{&MainMenu::BtnNothanks, 0}}) {
        SCOPED_TRACE(c.consentSet);
        TearDown();  // a fresh run for each answer: the ad manager starts only once a run
        SetUp();
        MainMenu* m = Menu();
        rt->Frame();  // ConsentSet 1: the policy is not accepted
        m->consent->Activate(true);
        (m->*c.button)();
        EXPECT_FALSE(m->consent->ownActive());
        EXPECT_FALSE(m->isPress);
        EXPECT_EQ(ProgressPrefs::GetConsent(), 1);
        EXPECT_EQ(PrefsStore::Read("ConsentSet", -1), c.consentSet);
        EXPECT_TRUE(Called("Initialize"));
    }
}

TEST_F(MainMenuTest, PlayRateAndQuitSendTheirEvents) {
    ProgressPrefs::SetPolicy(1);
    MainMenu* m = Menu();
    rt->Frame();
    m->RateUs();
    EXPECT_EQ(ProgressPrefs::GetRateUs(), 1);
    // The id in the link is the packageName that SetUp puts into the settings.
    EXPECT_EQ(urls, (std::vector<std::string>{"market://details?id=com.triadops.game"}));
    m->BtnPlay();
    // The scene is replaced in this frame, so the quit that follows finds no menu. The expected
    // list therefore ends with the play event.
    rt->Frame();
    EXPECT_EQ(opened, (std::vector<std::string>{"1_ModeSelection"}));
    rt->Quit();
    EXPECT_EQ(designs, (std::vector<std::string>{"MainMenu:RateUs:1", "MainMenu:PlayButtonClicked:1"}))
        << "the menu is gone when the application quits, so it sends no QuitGame";
}

TEST_F(MainMenuTest, AMissingClickSoundIsReportedOncePerRunNotOnEveryClick) {
    ProgressPrefs::SetPolicy(1);
    MainMenu* m = Menu();
    m->click = nullptr;
    rt->Frame();
    {
        // The watch expects exactly one error for the three presses, and the braces limit it to
        // them.
        test_support::ExpectLog once("/MainMenu#MainMenu: the click sound is not set", engine::LogLevel::Error, 1);
        for (int i = 0; i < 3; ++i) m->RateUs();
    }
    EXPECT_EQ(designs, (std::vector<std::string>(3, "MainMenu:RateUs:1"))) << "the clicks still work";
}

TEST_F(MainMenuTest, QuitWhileOnTheMenuSendsQuitGame) {
    ProgressPrefs::SetPolicy(1);
    Menu();
    rt->Frame();
    // Here the menu is still alive at the quit, unlike in the test of the play button, so QuitGame
    // is sent.
    rt->Quit();
    EXPECT_EQ(designs, (std::vector<std::string>{"MainMenu:QuitGame:1"}));
}

TEST_F(MainMenuTest, PrivacyLinkOpensOnlyAWebAddressFromTheSettings) {
    ProgressPrefs::SetPolicy(1);
    MainMenu* m = Menu();
    rt->Frame();
    // The valid address from SetUp opens first, which shows that the refusals below come from the
    // address and not from the button.
    m->BtnSiteLink();
    EXPECT_EQ(urls, (std::vector<std::string>{"https://triadops.example/privacy"}));

    // Each entry breaks a different rule: empty, a file scheme, a leading dash, a space, a line
    // break followed by an option, a script scheme, and a number in place of a string.
    const json bad[] = {"",
                        "file:///etc/passwd",
                        "-https://x.example",
                        "https://x.example/a b",
                        "https://x.example/\n--help",
                        "javascript:alert(1)",
                        42};
    for (const json& url : bad) {
        SCOPED_TRACE(url.dump());
        // Changes one key in a copy of the settings and puts the copy in place. The links and the
        // captured errors are cleared as well, so each check concerns this address alone.
        json settings = engine::Settings::Root();
        settings["privacyPolicyUrl"] = url;
        engine::Settings::Set(settings);
        urls.clear();
        cap.errors.clear();
        m->BtnSiteLink();
        EXPECT_TRUE(urls.empty());
        EXPECT_TRUE(cap.Contains("privacyPolicyUrl"));
    }
}

TEST_F(MainMenuTest, MissingMusicObjectIsReportedAndTheRestOfTheFirstFrameRuns) {
    ProgressPrefs::SetPolicy(1);
    Menu();
    // An inactive object is not found by its name, which gives the same result as a scene without
    // music. The error must not stop the ads and analytics that start in the same frame.
    music->sceneObject()->Activate(false);
    rt->Frame();
    EXPECT_TRUE(cap.Contains("\"AudioSource\""));
    EXPECT_TRUE(Called("Initialize"));
    EXPECT_TRUE(analytics::Sdk::IsInitialized());
}

}  // namespace
