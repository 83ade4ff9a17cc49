/*
 * Runs the menu from its first frame through its button handlers, which share two pieces of state.
 * `isPress` is set before a panel opens and cleared by the handlers that close one, so a second
 * panel does not open on top; the game manager's `sound` flips together with the audio listener's
 * pause. Ads are initialised on the first frame when the policy is already accepted, otherwise
 * from the handlers that take the policy or consent answer. The site link is checked before it is
 * opened, and a bad setting is reported as a failed link.
 */
#include "game/flow/MainMenu.h"

#include <algorithm>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/input/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/ads/Analytics.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/MenuTypes.h"
#include "game/flow/ProgressPrefs.h"

namespace triad {

namespace {

constexpr const char* kConsentSetKey = "ConsentSet";  // written straight into the store
constexpr const char* kPrivacySetting = "privacyPolicyUrl";
constexpr const char* kPrivacyLink = "the privacy policy";

// A web address fit for the system opener: http(s), no spaces or control characters. Anything
// else in the setting is a configuration mistake, not something to hand to another program.
bool WebAddress(const std::string& url) {
    // Searching backwards from position 0 can match only at the front, so this is a prefix test.
    bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // Taking each byte as unsigned keeps values from 0x80 up out of the control range; as signed
    // chars they would be negative and count as below a space.
    bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
    return scheme && clean && url.size() > 8;
}

}  // namespace

void MainMenu::Describe(engine::Describer<MainMenu>& d) {
    d.Field("Dailog", &MainMenu::Dailog)
        .Field("policy", &MainMenu::policy)
        .Field("soundButton", &MainMenu::soundButton)
        .Field("consent", &MainMenu::consent)
        .Field("sprite", &MainMenu::sprite)
        .Field("click", &MainMenu::click)
        .Field("isPress", &MainMenu::isPress);
    d.Op("BtnPlay", &MainMenu::BtnPlay)
        .Op("BtnPrivacyPolicy", &MainMenu::BtnPrivacyPolicy)
        .Op("BtnExit", &MainMenu::BtnExit)
        .Op("BtnYes", &MainMenu::BtnYes)
        .Op("BtnNo", &MainMenu::BtnNo)
        .Op("RateUs", &MainMenu::RateUs)
        .Op("BtnSiteLink", &MainMenu::BtnSiteLink)
        .Op("BtnAccept", &MainMenu::BtnAccept)
        .Op("BtnDecline", &MainMenu::BtnDecline)
        .Op("BtnSoundHandle", &MainMenu::BtnSoundHandle)
        .Op("BtnNothanks", &MainMenu::BtnNothanks)
        .Op("BtnAgree", &MainMenu::BtnAgree)
        .Op("SetFade", &MainMenu::SetFade);
}

void MainMenu::OnFirstFrame() {
    // The scale is global, so a value set by an earlier scene could otherwise still hold here.
    engine::Clock::scale = 1;
    GameManager& gm = GameManager::Instance();
    if (gm.sound) {
        engine::AudioListener::pause = false;
        SetSoundPicture(0);
    }
    // With sound off the picture is left as the scene data has it.
    isPress = false;
    menu::SetMusicVolume(1, *this);
    if (ProgressPrefs::GetPolicy() != 0) {
        if (MobAdsNetwork* ads = menu::AdManager(*this, "InitializeAds")) ads->InitializeAds();
    } else {
        // Set before the panel shows, so the back key polled in OnFrame cannot open the exit
        // dialog over it.
        isPress = true;
        policy->Activate(true);
        engine::PrefsStore::Write(kConsentSetKey, 1);
    }
    Analytics::initialize(1);
}

void MainMenu::OnFrame() {
    // BackHeld stays true on every frame of a long press; the first call sets `isPress`, which
    // turns the repeats into no-ops.
    if (menu::BackHeld()) BtnExit();
}

void MainMenu::OnQuit() { Analytics::LogEvent("MainMenu", "QuitGame", 1); }

// Expects `soundButton` to be set and `sprite` to hold an entry for `index`: callers pass 0 for
// sound on and 1 for off. A button without an Image is logged and keeps its look.
void MainMenu::SetSoundPicture(int index) {
    auto* image = soundButton->Get<engine::Image>();
    if (!image) {
        engine::Log::Error("{}: the sound button {} has no Image to show the sound state", Path(), soundButton->Path());
        return;
    }
    image->sprite = sprite[std::size_t(index)];
}

// ---------------------------------------------------------------- exit dialog

void MainMenu::BtnExit() {
    if (isPress) return;
    isPress = true;
    Dailog->Activate(true);
}

void MainMenu::BtnYes() {
    menu::PlayClick(click, *this);
    engine::App::Quit();
}

void MainMenu::BtnNo() {
    menu::PlayClick(click, *this);
    isPress = false;
    Dailog->Activate(false);
}

// ---------------------------------------------------------------- play, rate, sound

void MainMenu::BtnPlay() {
    menu::PlayClick(click, *this);
    Analytics::LogEvent("MainMenu", "PlayButtonClicked", 1);
    engine::Scenes::Load("1_ModeSelection");
}

void MainMenu::RateUs() {
    menu::PlayClick(click, *this);
    // Stored before the ad manager is looked up, so the rating counts as done even when there is
    // no manager to open the store page.
    ProgressPrefs::SetRateUs(1);
    Analytics::LogEvent("MainMenu", "RateUs", 1);
    if (MobAdsNetwork* ads = menu::AdManager(*this, "RateUs")) ads->RateUs();
}

// Changes the listener's pause and the stored switch before the picture, so the sound still flips
// when the button has no Image.
void MainMenu::BtnSoundHandle() {
    GameManager& gm = GameManager::Instance();
    if (gm.sound) {
        engine::AudioListener::pause = true;
        gm.sound = false;
        SetSoundPicture(1);
    } else {
        engine::AudioListener::pause = false;
        gm.sound = true;
        SetSoundPicture(0);
    }
}

// `FadeScript::Static` is used without a null check, so the scene must have its fade in place by
// the time this runs.
void MainMenu::SetFade() { FadeScript::Static->FadeOut(); }

// ---------------------------------------------------------------- privacy policy and consent

void MainMenu::BtnPrivacyPolicy() {
    if (isPress) return;
    menu::PlayClick(click, *this);
    isPress = true;
    policy->Activate(true);
}

void MainMenu::BtnSiteLink() {
    menu::PlayClick(click, *this);
    std::string url;
    try {
        // An absent setting yields the empty default, which WebAddress rejects below; a DataError
        // takes the catch branch, where no address is known and an empty one is reported.
        url = engine::Settings::Get<std::string>(kPrivacySetting, "");
    } catch (const engine::DataError& e) {
        engine::Log::Error("{}: {}", Path(), e.what());
        engine::App::ReportFailedLink({"", kPrivacyLink});
        return;
    }
    if (!WebAddress(url)) {
        engine::Log::Error("{}: the setting \"{}\" must be an http(s) address without spaces, found \"{}\"", Path(),
                           kPrivacySetting, url);
        engine::App::ReportFailedLink({url, kPrivacyLink});
        return;
    }
    engine::App::OpenAddress(url, kPrivacyLink);
}

void MainMenu::BtnAccept() {
    menu::PlayClick(click, *this);
    isPress = false;
    // This is the value OnFirstFrame tests, so later menu starts initialise ads directly and leave
    // the panel closed.
    ProgressPrefs::SetPolicy(1);
    policy->Activate(false);
    if (MobAdsNetwork* ads = menu::AdManager(*this, "InitializeAds")) ads->InitializeAds();
}

void MainMenu::BtnDecline() {
    menu::PlayClick(click, *this);
    isPress = false;
    policy->Activate(false);
}

void MainMenu::BtnNothanks() {
    menu::PlayClick(click, *this);
    isPress = false;
    consent->Activate(false);
    // Both consent answers store 1 here, so this value alone does not tell them apart; the
    // "ConsentSet" entry does, with 0 for refusal and 1 for agreement. Both are written before ads
    // are initialised.
    ProgressPrefs::SetConsent(1);
    engine::PrefsStore::Write(kConsentSetKey, 0);
    if (MobAdsNetwork* ads = menu::AdManager(*this, "InitializeAds")) ads->InitializeAds();
}

void MainMenu::BtnAgree() {
    menu::PlayClick(click, *this);
    isPress = false;
    consent->Activate(false);
    ProgressPrefs::SetConsent(1);
    engine::PrefsStore::Write(kConsentSetKey, 1);
    if (MobAdsNetwork* ads = menu::AdManager(*this, "InitializeAds")) ads->InitializeAds();
}

}  // namespace triad
