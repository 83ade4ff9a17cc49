/*
 * Steers a gameplay level through three pieces of process-wide state: the GameManager flags, the
 * clock's time scale and the audio listener's pause flag. Buttons, key presses and loss of focus
 * change the last two, while LevelWin and LevelFail set the flags that Decided and InPlay then
 * read to refuse further pausing. Work that needs a scene reference goes through Step, so a gap in
 * the scene data costs that step and not the rest of the method. Ads and the return to the menu
 * run as sequences timed in real seconds, because the time scale is often 0 while they wait.
 * Anything that stops the clock or the audio relies on a later button, callback or scene to start
 * it again.
 */
#include "game/flow/GamePlayScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Options.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Controls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "game/ads/Analytics.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelHooks.h"
#include "game/flow/ProgressPrefs.h"
#include "packages/adsdk/AdTypes.h"
#include "packages/weapons/CursorLock.h"

namespace triad {

namespace {

// Both the popup choice in LevelWin and the upper limit in OpenLock depend on this, in all three
// modes.
constexpr int kLastLevel = 5;
constexpr float kRestoredCharacterHealth = 100;
constexpr float kRestoredTankHP = 200;

/// The chosen level of the current mode, or nothing for a mode other than 1, 2 or 3.
std::optional<int> CurrentLevel() {
    switch (GameManager::Instance().Mode) {
        case 1: return ProgressPrefs::GetSniperCurrentLevelNumber();
        case 2: return ProgressPrefs::GetInfantoryCurrentLevelNumber();
        case 3: return ProgressPrefs::GetTankCurrentLevelNumber();
        default: return std::nullopt;
    }
}

// Reads the shared flags and not outcome_, so a win sequence that has set `win` already counts as
// decided before LevelWin is called.
bool Decided() {
    const GameManager& gm = GameManager::Instance();
    return gm.gameover || gm.timeover || gm.win;
}

/// The ad manager kept from the main menu; nullptr in a run that never built one (a gameplay
/// scene started on its own), where ad requests simply do nothing.
MobAdsNetwork* Ads() { return MobAdsNetwork::instance.get(); }

void LogGamePlay(const char* category, const char* name) { Analytics::LogEvent(category, name, 1); }

}  // namespace

engine::Ref<GamePlayScript> GamePlayScript::Static;

void GamePlayScript::Describe(engine::Describer<GamePlayScript>& d) {
    d.Field("popups", &GamePlayScript::popups)
        .Field("stories", &GamePlayScript::stories)
        .Field("controls", &GamePlayScript::controls)
        .Field("tutorials", &GamePlayScript::tutorials)
        .Field("canvas", &GamePlayScript::canvas)
        .Field("loading", &GamePlayScript::loading)
        .Field("ZeroAlphaImage", &GamePlayScript::ZeroAlphaImage)
        .Field("pause", &GamePlayScript::pause)
        .Field("map", &GamePlayScript::map)
        .Field("healthBar", &GamePlayScript::healthBar)
        .Field("crosshair", &GamePlayScript::crosshair)
        .Field("tutorial", &GamePlayScript::tutorial)
        .Field("enemyCounter", &GamePlayScript::enemyCounter)
        .Field("loadingAd", &GamePlayScript::loadingAd)
        .Field("enemyCounterText", &GamePlayScript::enemyCounterText)
        .Field("click", &GamePlayScript::click)
        .Field("rewardedAdID", &GamePlayScript::rewardedAdID);
    // RewardFailed hands the text "SetPopupFalse" to CallLater, the same text registered here, so
    // the two must be kept alike.
    d.Op("LevelWin", &GamePlayScript::LevelWin)
        .Op("LevelFail", &GamePlayScript::LevelFail)
        .Op("ShowStory", &GamePlayScript::ShowStory)
        .Op("BtnOk", &GamePlayScript::BtnOk)
        .Op("BtnNextLevel", &GamePlayScript::BtnNextLevel)
        .Op("BtnPause", &GamePlayScript::BtnPause)
        .Op("BtnResume", &GamePlayScript::BtnResume)
        .Op("BtnMenu", &GamePlayScript::BtnMenu)
        .Op("BtnReplay", &GamePlayScript::BtnReplay)
        .Op("BtnNo", &GamePlayScript::BtnNo)
        .Op("BtnRateUs", &GamePlayScript::BtnRateUs)
        .Op("BtnHealth", &GamePlayScript::BtnHealth)
        .Op("BtnNoHealth", &GamePlayScript::BtnNoHealth)
        .Op("ShowRewardedAd", &GamePlayScript::ShowRewardedAd)
        .Op("ColorChangeToOne", &GamePlayScript::ColorChangeToOne)
        .Op("AssignHealth", &GamePlayScript::AssignHealth)
        .Op("RewardFailed", &GamePlayScript::RewardFailed)
        .Op("SetPopupFalse", &GamePlayScript::SetPopupFalse);
}

GamePlayScript::GamePlayScript() : rewardedAdID(adsdk::TestAdUnits::Rewarded) {}

// The lookup sits inside Step so that an entry the scene lacks ends only this step, and the caller
// still reaches its flags, time scale and analytics.
void GamePlayScript::SetPopup(int index, bool active) {
    Step(active ? "showing a popup" : "hiding a popup", [&] { popups[std::size_t(index)]->Activate(active); });
}

void GamePlayScript::SetHudCanvas(bool on) {
    Step("switching the HUD canvas", [&] {
        // Only the Canvas component is switched, the same one InPlay checks; the HUD object itself
        // stays active.
        auto* hud = canvas->Get<engine::Canvas>();
        if (!hud) throw engine::MissingReference("the HUD object " + canvas->Path() + " has no Canvas");
        hud->SetEnabled(on);
    });
}

// ---------------------------------------------------------------- lifecycle

void GamePlayScript::OnCreate() {
    Static = this;
    // The time scale is global and LevelFail and BtnPause leave it at 0, so each level sets its
    // own starting value and does not depend on how the last one was left.
    engine::Clock::scale = 1;
    RaiseOverlays();
    // The menus put the music object back to full volume.
    Step("muting \"AudioSource\"", [] {
        // "AudioSource" is the name of a scene object here, not the component type. A missing
        // object is reported through Step, while an object without the component is passed over
        // silently.
        engine::SceneObject* music = engine::SceneObject::Find("AudioSource");
        if (!music) throw engine::MissingReference("no active object named \"AudioSource\"");
        if (auto* source = music->Get<engine::AudioSource>()) source->volume = 0;
    });
}

void GamePlayScript::OnFirstFrame() {
    if (GameManager::Instance().sound) engine::AudioListener::pause = false;
    ColorChangeToOne();
    // BtnNextLevel and AdCall put the banner up on the way to the menus; it comes down again once
    // a level starts.
    if (MobAdsNetwork* ads = Ads()) ads->HideBanner();
    if (auto level = CurrentLevel()) Analytics::LogLevelStart(*level);
}

// Collects the objects first and then moves each to the end of its parent, so the last one
// collected ends up on top. For siblings blocker, popup panel, loading, controls, the result is
// controls, blocker, popup panel, loading.
void GamePlayScript::RaiseOverlays() {
    std::vector<engine::Transform*> overlays;
    auto add = [&](engine::SceneObject* go) {
        if (go && std::find(overlays.begin(), overlays.end(), go->transform()) == overlays.end())
            overlays.push_back(go->transform());
    };
    add(ZeroAlphaImage.get());
    // The popup's parent is raised, not the popup, so the order of popups within their panel is
    // kept. The duplicate check in `add` means a panel shared by several popups is moved once.
    for (const auto& popup : popups)
        if (popup && popup->transform()->parent()) add(popup->transform()->parent()->sceneObject());
    add(loading.get());
    add(loadingAd.get());
    for (engine::Transform* t : overlays)
        if (engine::Transform* parent = t->parent()) t->SetSiblingIndex(parent->childCount());
}

bool GamePlayScript::UnderPopup(const engine::SceneObject* go) const {
    // Climbs from `go` itself to the root, so a popup counts as lying in itself and a button
    // nested at any depth is found. A null `go` gives false.
    for (const engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& popup : popups)
            if (popup.get() == t->sceneObject()) return true;
        for (const auto& story : stories)
            if (story.get() == t->sceneObject()) return true;
    }
    return false;
}

// If the mouse mode option is not defined, the first test is skipped and aiming is assumed.
// Stories are tested here and not in InPlay, so an open story frees the pointer but does not stop
// the pause keys from working.
bool GamePlayScript::WantsPointerCaptured() const {
    if (engine::Options::Has("controls.mouseMode") && engine::Options::GetChoiceName("controls.mouseMode") != "aim")
        return false;
    const engine::Runtime& rt = engine::Runtime::Get();
    if (!rt.focused() || rt.interrupted() || !InPlay()) return false;
    for (const auto& story : stories)
        if (story && story->active()) return false;
    return true;
}

// An open pause popup makes this false, which is what turns the next pause key into a close and
// keeps a loss of focus from pausing twice. A missing popup entry or HUD canvas does not count
// against being in play.
bool GamePlayScript::InPlay() const {
    if (Decided()) return false;
    for (const auto& popup : popups)
        if (popup && popup->active()) return false;
    // A cut scene switches the HUD off: a pause popup opened then could not be seen or pressed.
    if (canvas)
        if (auto* hud = canvas->Get<engine::Canvas>(); hud && !hud->activeAndEnabled()) return false;
    return true;
}

void GamePlayScript::OnFrame() {
    using engine::Controls;
    using engine::KeyCode;
    if (Controls::KeyHeld(KeyCode::O)) BtnOk();
    // The pause keys (P, the pad's Start) open the pause popup and close it again; the desktop's
    // Escape does too and closes any popup of the level that has a close or resume button. The
    // touch device's back key is not handled here.
    const bool pauseKey = Controls::KeyPressed(KeyCode::P) || Controls::PadPressed(engine::GamepadButton::Start);
    const bool escape = Controls::KeyPressed(KeyCode::Escape) && !Controls::EscapeIsBackKey();
    if (pauseKey || escape) {
        if (InPlay()) {
            BtnPause();
        } else if (engine::FocusNavigator* nav = engine::FocusNavigator::current()) {
            // What a cancel press would answer now: only a popup of the level that is on top (the
            // settings screen over the pause popup answers its own keys).
            engine::Button* target = nav->CancelTarget();
            // The size test must come before the indexing. The pause keys need this narrower
            // condition: with the health offer open, Escape may press its cancel button, while P
            // does nothing.
            const bool onPause = target && popups.size() > std::size_t(kPausePopup) &&
                                 UnderPopup(target->sceneObject()) && popups[kPausePopup] &&
                                 target->transform()->IsChildOf(popups[kPausePopup]->transform());
            if (target && ((escape && UnderPopup(target->sceneObject())) || (pauseKey && onPause))) {
                // Pressing the button, and not hiding the popup directly, runs whatever the button
                // is bound to, so time scale and audio are restored the same way as by a click.
                target->Press();
                Controls::IgnoreHeld();
            }
        }
    }

    const GameManager& gm = GameManager::Instance();
    // killsSeen_ keeps the maximum, so after a drop from 4 to 3 this comparison holds on every
    // frame until the count is back at 4; FirstReport limits that to one log line. It is asked
    // last so that its single report is not used up by a normal frame.
    if (gm.Enemy < killsSeen_ && engine::Runtime::Get().FirstReport("kill counter down:" + sceneObject()->Path()))
        engine::Log::Error("{}: the kill counter went down during the level, from {} to {}", sceneObject()->Path(),
                           killsSeen_, gm.Enemy);
    killsSeen_ = std::max(killsSeen_, gm.Enemy);
    int kills = gm.Enemy, target = gm.TotalEnemy;
    // Tank level 1 counts its tutorial target as the first kill; the HUD leaves it out.
    if (gm.Mode == 3 && ProgressPrefs::GetTankCurrentLevelNumber() == 1) {
        // Only the local copies change, so the shared count and target stay intact for the win
        // rules: 1 kill of 4 is shown as "0 / 3".
        --kills;
        --target;
    }
    enemyCounterText->text = fmt::format("{} / {}", kills, target);
}

void GamePlayScript::OnLateFrame() {
    // Mouse aiming holds the pointer while the level is played and frees it for every popup, ad,
    // cut scene, story and pause, and when the window loses the focus.
    const bool want = WantsPointerCaptured();
    // Comparing with the lock's real state calls SetLocked only on a change, and also corrects a
    // change made elsewhere.
    if (weapons::CursorLock::IsLocked() != want) weapons::CursorLock::SetLocked(want);
}

void GamePlayScript::OnDisabled() {
    // The lock is process-wide and OnLateFrame no longer looks after it once this component is
    // disabled, so it has to be released here.
    if (weapons::CursorLock::IsLocked()) weapons::CursorLock::SetLocked(false);
}

void GamePlayScript::OnQuit() { LogGamePlay("Gameplay", "QuitGame"); }

void GamePlayScript::OnFocusChanged(bool focused) {
    // The InPlay test keeps a level that is already paused or decided from logging another pause
    // and queuing another ad.
    if (!focused && InPlay()) BtnPause();
}

// ---------------------------------------------------------------- outcome

void GamePlayScript::LevelWin() {
    // A cut scene may have switched the HUD off, and the result popup could not be seen without
    // it.
    SetHudCanvas(true);
    GameManager& gm = GameManager::Instance();
    gm.win = true;
    // `win` is left out of this test on purpose: it was set just above, and a win sequence may
    // have set it earlier. A level already lost keeps both flags but gets no win popup, event or
    // unlock.
    if (gm.gameover || gm.timeover) return;

    Step("muting the player", [] {
        // The hook may be unset and the player may be gone; both are normal and skipped quietly,
        // unlike a missing "Gameplay" object, which is reported.
        engine::SceneObject* player = Hooks().player ? Hooks().player() : nullptr;
        if (!player) return;
        if (auto* source = player->Get<engine::AudioSource>()) source->volume = 0;
    });
    Step("muting \"Gameplay\"", [] {
        engine::SceneObject* music = engine::SceneObject::Find("Gameplay");
        if (!music) throw engine::MissingReference("no active object named \"Gameplay\"");
        if (auto* source = music->Get<engine::AudioSource>()) source->volume = 0;
    });
    NoteOutcome("LevelWin");
    std::optional<int> level = CurrentLevel();
    if (level) Analytics::LogLevelComplete(*level);
    CheckForRateUs();
    // Levels 1 to 4 open popup 2 and level 5 opens popup 3. An unknown mode has no level and so
    // opens neither.
    if (level) SetPopup(*level == kLastLevel ? kLastLevelCompletePopup : kCompletePopup, true);
    OpenLock();
    StartSequence(ShowChart());
}

void GamePlayScript::LevelFail() {
    SetHudCanvas(true);
    GameManager& gm = GameManager::Instance();
    gm.gameover = true;
    engine::Device::Vibrate();
    // After a win only the flag, the HUD, the vibration and the stopped clock remain; the win
    // popup is not covered by a failure.
    if (!gm.win && !gm.timeover) {
        NoteOutcome("LevelFail");
        if (auto level = CurrentLevel()) Analytics::LogLevelFail(*level);
        SetPopup(kFailPopup, true);
        StartSequence(ShowChart());
    }
    // Stopping the clock does not hold up the ad just queued, since ShowChart waits in real
    // seconds.
    engine::Clock::scale = 0;
}

void GamePlayScript::NoteOutcome(const char* outcome) {
    // The first outcome is kept and later ones are only logged; the caller carries on either way.
    // The pointer is stored without copying the text, so callers must pass string literals.
    if (outcome_)
        engine::Log::Error("{}: the level ended twice: {} after {}", sceneObject()->Path(), outcome, outcome_);
    else outcome_ = outcome;
}

void GamePlayScript::OpenLock() {
    // Each mode stores its own progress, so the accessors are passed in. With level 2 the highest
    // open, winning 2 opens 3 and replaying 1 changes nothing; at 5 the first test fails, so the
    // stored value never passes kLastLevel.
    auto unlock = [](int (*getUnlocked)(), void (*setUnlocked)(int), int current) {
        int unlocked = getUnlocked();
        if (unlocked <= kLastLevel - 1 && current == unlocked) setUnlocked(unlocked + 1);
    };
    switch (GameManager::Instance().Mode) {
        case 1:
            unlock(ProgressPrefs::GetSniperLevelNumber, ProgressPrefs::SetSniperLevelNumber,
                   ProgressPrefs::GetSniperCurrentLevelNumber());
            break;
        case 2:
            unlock(ProgressPrefs::GetInfantoryLevelNumber, ProgressPrefs::SetInfantoryLevelNumber,
                   ProgressPrefs::GetInfantoryCurrentLevelNumber());
            break;
        case 3:
            unlock(ProgressPrefs::GetTankLevelNumber, ProgressPrefs::SetTankLevelNumber,
                   ProgressPrefs::GetTankCurrentLevelNumber());
            break;
        default: break;
    }
}

void GamePlayScript::CheckForRateUs() {
    if (ProgressPrefs::GetRateUs() != 0) return;
    GameManager& gm = GameManager::Instance();
    // The count starts again at 0 after a prompt, so prompts come on wins 3, 6, 9 of a run. BtnNo
    // does not store an answer, so declining only postpones the next one.
    if (++gm.CountForRateUs >= 3) {
        gm.CountForRateUs = 0;
        SetPopup(kRateUsPopup, true);
    }
}

// ---------------------------------------------------------------- buttons

void GamePlayScript::ShowStory() {
    if (GameManager::Instance().Mode != 1) return;
    int level = ProgressPrefs::GetSniperCurrentLevelNumber();
    if (level != 1) return;
    Step("showing the story", [&] { stories[std::size_t(level - 1)]->Activate(true); });
}

void GamePlayScript::BtnOk() {
    // Each panel gets its own Step, so one missing entry does not leave the panels after it on
    // screen.
    for (std::size_t i = 0; i < stories.size(); ++i) Step("hiding the stories", [&] { stories[i]->Activate(false); });
    if (GameManager::Instance().Mode == 1 && ProgressPrefs::GetSniperCurrentLevelNumber() == 1 &&
        Hooks().startSniperCutScene)
        Hooks().startSniperCutScene();
}

void GamePlayScript::BtnNextLevel() {
    if (MobAdsNetwork* ads = Ads()) ads->ShowBanner();
    Step("playing the click", [&] { click->Play(); });
    engine::Scenes::Load("2_LevelSelection");
}

void GamePlayScript::BtnPause() {
    Step("playing the click", [&] { click->Play(); });
    engine::AudioListener::pause = true;
    // On a decided level the audio and the clock still stop, but no pause popup opens over the
    // result and no ad is queued.
    if (!Decided()) {
        LogGamePlay("GamePlay", "Pause");
        SetPopup(kPausePopup, true);
        StartSequence(AdCallOnPause());
    }
    engine::Clock::scale = 0;
}

void GamePlayScript::BtnResume() {
    engine::Clock::scale = 1;
    // The pause flag also serves as the mute, so with the sound switch off it has to stay set when
    // play resumes.
    if (GameManager::Instance().sound) engine::AudioListener::pause = false;
    Step("playing the click", [&] { click->Play(); });
    ColorChangeToOne();
    LogGamePlay("GamePlay", "Resume");
    SetPopup(kPausePopup, false);
}

void GamePlayScript::BtnMenu() {
    engine::Clock::scale = 1;
    Step("playing the click", [&] { click->Play(); });
    // Any network state except Offline counts as online, so an undetermined one gets the ad panel
    // too.
    bool online = engine::App::network() != engine::NetworkState::Offline;
    Step("showing the loading panel", [&] { (online ? loadingAd : loading)->Activate(true); });
    // The two sequences run side by side and only their delays order them: ads at 2 s, the menu at
    // 4 s. LoadLevel's wait must stay the longer one, or the scene changes before the ads are
    // requested.
    StartSequence(AdCall());
    StartSequence(LoadLevel());
}

void GamePlayScript::BtnReplay() {
    engine::Clock::scale = 1;
    Step("playing the click", [&] { click->Play(); });
    int index = engine::Scenes::Active().buildIndex();
    if (index < 0) {
        // A scene loaded from a file outside the build list has no index to reload by.
        engine::Log::Error("{}: BtnReplay: the active scene \"{}\" is not in the build list", Path(),
                           engine::Scenes::Active().name());
        return;
    }
    engine::Scenes::Load(index);
}

void GamePlayScript::BtnNo() { SetPopup(kRateUsPopup, false); }

void GamePlayScript::BtnRateUs() {
    SetPopup(kRateUsPopup, false);
    LogGamePlay("Gameplay", "RateUs");
    // Stored before the store page is requested and regardless of whether an ad manager exists;
    // from here on CheckForRateUs returns before counting.
    ProgressPrefs::SetRateUs(1);
    if (MobAdsNetwork* ads = Ads()) ads->RateUs();
}

void GamePlayScript::ColorChangeToOne() {
    // No colour is changed. With the sound switch off the audio is left as it is, not paused.
    if (GameManager::Instance().sound) engine::AudioListener::pause = false;
}

// ---------------------------------------------------------------- health offer

void GamePlayScript::BtnHealth() {
    engine::AudioListener::pause = true;
    // The offer is skipped on a decided level, but the audio and the clock stop all the same.
    if (!Decided()) SetPopup(kHealthOfferPopup, true);
    engine::Clock::scale = 0;
}

void GamePlayScript::BtnNoHealth() {
    engine::Clock::scale = 1;
    if (GameManager::Instance().sound) engine::AudioListener::pause = false;
    ColorChangeToOne();
    SetPopup(kHealthOfferPopup, false);
}

void GamePlayScript::ShowRewardedAd() {
    MobAdsNetwork* ads = Ads();
    if (!ads) {
        // No ad manager means no video to show: the same answer as a video that is not ready.
        RewardFailed();
        return;
    }
    // The answer may come after this scene is gone: the callbacks hold a handle, not a pointer.
    engine::Ref<GamePlayScript> self(this);
    ads->ShowRewardedAd(
        [self] {
            // An empty handle means the level is gone, and the reward is dropped without touching
            // the next scene's clock or health.
            if (GamePlayScript* g = self.get()) g->AssignHealth();
        },
        [self] {
            if (GamePlayScript* g = self.get()) g->RewardFailed();
        });
}

void GamePlayScript::AssignHealth() {
    engine::Clock::scale = 1;
    LogGamePlay("GamePlay", "RewardGiven");
    LevelHooks& hooks = Hooks();
    engine::SceneObject* player = hooks.player ? hooks.player() : nullptr;
    // Without a player nothing is restored, yet the method still runs to BtnNoHealth, so the offer
    // closes and play resumes. Each hook is checked because it may be unset.
    if (player) {
        // Takes the hook and not the image, so the bar is looked up at this moment; an unset hook
        // or a null image is skipped.
        auto colourGreen = [](const std::function<engine::Image*()>& image) {
            if (engine::Image* bar = image ? image() : nullptr) bar->color = engine::Color::green();
        };
        int mode = GameManager::Instance().Mode;
        if (mode == 1 || mode == 2) {
            if (hooks.setCharacterHealth) hooks.setCharacterHealth(kRestoredCharacterHealth);
            colourGreen(hooks.infantoryHealthImage);
        } else if (mode == 3) {
            if (hooks.setTankHP) hooks.setTankHP(kRestoredTankHP);
            colourGreen(hooks.tankHealthImage);
        }
    }
    BtnNoHealth();
}

void GamePlayScript::RewardFailed() {
    SetPopup(kRewardFailedPopup, true);
    // The deferred call below counts game time, so at time scale 0 the notice would never go away.
    engine::Clock::scale = 1;
    LogGamePlay("GamePlay", "RewardFailed");
    CallLater("SetPopupFalse", 1);
}

void GamePlayScript::SetPopupFalse() {
    SetPopup(kRewardFailedPopup, false);
    // The health offer is still open behind the notice, so the level stops again until the player
    // answers it; BtnNoHealth or a reward starts the clock.
    engine::Clock::scale = 0;
}

// ---------------------------------------------------------------- timed sequences

engine::Routine GamePlayScript::AdCallOnPause() {
    // BtnPause sets the time scale to 0 right after starting this, so a wait in game time would
    // never finish.
    co_await engine::WaitReal{0.5};
    if (MobAdsNetwork* ads = Ads()) ads->ShowInterstitialInGame();
}

engine::Routine GamePlayScript::AdCall() {
    co_await engine::WaitReal{2};
    // The ad manager is fetched after the wait, so no pointer to it is held across the two
    // seconds.
    if (MobAdsNetwork* ads = Ads()) {
        ads->ShowBanner();
        ads->ShowInterstitialInGame();
    }
}

engine::Routine GamePlayScript::LoadLevel() {
    co_await engine::WaitReal{4};
    LogGamePlay("GamePlay", "MovedToMainMenuFromGameplay");
    engine::Scenes::Load("0_MainMenu");
}

engine::Routine GamePlayScript::ShowChart() {
    co_await engine::WaitReal{0.5};
    if (MobAdsNetwork* ads = Ads()) ads->ShowInterstitialInGame();
}

engine::Routine GamePlayScript::ShowInterstitialDelayed() {
    // Nothing in this sequence lifts the pause again; that is left to BtnResume, BtnNoHealth or
    // ColorChangeToOne, and only when the sound switch is on.
    engine::AudioListener::pause = true;
    co_await engine::WaitReal{0.5};
    if (MobAdsNetwork* ads = Ads()) ads->ShowInterstitialInGame();
}

}  // namespace triad
