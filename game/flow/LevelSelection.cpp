/*
 * Runs the level selection screen: it shows the current mode's grid with its locks and chosen
 * level, takes the presses, and loads the mode's scene after a timed wait. kModeInfo holds what
 * differs between modes, so the methods share one path for all three. levelNum carries the
 * selection from CheckLevelAtStart or BtnLevel to BtnStart, which stores it and schedules AdCall
 * and Load by name. OnFrame then moves the loading bars, first from waitStart_ and later from the
 * background load that Load leaves in `bar`.
 */
#include "game/flow/LevelSelection.h"

#include <algorithm>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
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

constexpr int kLevels = 5;                     // per mode
// The ad call falls inside the wait, two seconds before the load begins.
constexpr float kAdDelay = 2, kLoadDelay = 4;  // seconds of game time from Start
constexpr float kWaitShare = 0.9f;             // of the bar the wait before the load fills

// What each mode's screen steps need, by mode number - 1.
struct ModeInfo {
    const char* scene;
    const char* eventName;
    int (*unlocked)();
    int (*chosen)();
    void (*setChosen)(int);
    // Pointers to members, since the table exists without a screen object; the methods apply them
    // with this->*.
    LevelSelection::Objects LevelSelection::*locks;
    LevelSelection::Objects LevelSelection::*outlines;
};

// The order is the mode number: Mode 2 reads entry 1. A new mode needs its entry in that place and
// a wider range check in CurrentMode.
const ModeInfo kModeInfo[] = {
    {"SniperMode", "SniperModeLevelSelected", &ProgressPrefs::GetSniperLevelNumber,
     &ProgressPrefs::GetSniperCurrentLevelNumber, &ProgressPrefs::SetSniperCurrentLevelNumber,
     &LevelSelection::sniperLocks, &LevelSelection::sniperOutlines},
    {"InfantoryMode", "InfantoryModeLevelSelected", &ProgressPrefs::GetInfantoryLevelNumber,
     &ProgressPrefs::GetInfantoryCurrentLevelNumber, &ProgressPrefs::SetInfantoryCurrentLevelNumber,
     &LevelSelection::infantoryLocks, &LevelSelection::infantoryOutlines},
    {"TankMode", "TankModeLevelSelected", &ProgressPrefs::GetTankLevelNumber, &ProgressPrefs::GetTankCurrentLevelNumber,
     &ProgressPrefs::SetTankCurrentLevelNumber, &LevelSelection::tankLocks, &LevelSelection::tankOutlines},
};

// The current mode's entry, or nullptr for a Mode other than 1, 2 or 3.
const ModeInfo* CurrentMode() {
    int mode = GameManager::Instance().Mode;
    return mode >= 1 && mode <= 3 ? &kModeInfo[mode - 1] : nullptr;
}

void SetFill(const engine::Ref<engine::SceneObject>& go, float amount) {
    // An object without an Image is passed over, but the reference itself must be set.
    if (auto* image = go->Get<engine::Image>()) image->fillAmount = amount;
}

}  // namespace

void LevelSelection::Describe(engine::Describer<LevelSelection>& d) {
    // These strings are the names the fields are known by outside the class, so they must stay as
    // they are when a member is renamed.
    d.Field("levels", &LevelSelection::levels)
        .Field("sniperLocks", &LevelSelection::sniperLocks)
        .Field("sniperOutlines", &LevelSelection::sniperOutlines)
        .Field("infantoryLocks", &LevelSelection::infantoryLocks)
        .Field("infantoryOutlines", &LevelSelection::infantoryOutlines)
        .Field("tankLocks", &LevelSelection::tankLocks)
        .Field("tankOutlines", &LevelSelection::tankOutlines)
        .Field("loading", &LevelSelection::loading)
        .Field("filling", &LevelSelection::filling)
        .Field("loadingAd", &LevelSelection::loadingAd)
        .Field("fillingAd", &LevelSelection::fillingAd)
        .Field("click", &LevelSelection::click)
        .Field("isOk", &LevelSelection::isOk)
        .Field("levelNum", &LevelSelection::levelNum)
        .Field("lockedSound", &LevelSelection::lockedSound)
        .Field("lockedNotice", &LevelSelection::lockedNotice)
        .Field("noticeSeconds", &LevelSelection::noticeSeconds, engine::Range::AtLeast(0));
    // CallLater, CancelCalls and HasCall use "AdCall", "Load" and "HideNotice" as text, so a
    // changed name has to change there too.
    d.Op("BtnBack", &LevelSelection::BtnBack)
        .Op("BtnLevel", &LevelSelection::BtnLevel)
        .Op("BtnStart", &LevelSelection::BtnStart)
        .Op("AdCall", &LevelSelection::AdCall)
        .Op("Load", &LevelSelection::Load)
        .Op("SetFade", &LevelSelection::SetFade)
        .Op("HideNotice", &LevelSelection::HideNotice)
        .Op("CheckLevelAtStart", &LevelSelection::CheckLevelAtStart);
}

void LevelSelection::OnFirstFrame() {
    // The waits in BtnStart are counted in game time, so the scale has to be back at 1 for them to
    // last as long as stated.
    engine::Clock::scale = 1;
    if (GameManager::Instance().sound) engine::AudioListener::pause = false;
    // A starting value for when no mode is current; otherwise CheckLevelAtStart replaces it with
    // the stored choice.
    levelNum = 1;
    menu::SetMusicVolume(1, *this);
    CheckLevelAtStart();
}

void LevelSelection::CheckLevelAtStart() {
    // First visit after installation: level 1 of every mode unlocked and chosen.
    struct Key {
        int (*get)();
        void (*set)(int);
    };
    const Key keys[] = {
        {&ProgressPrefs::GetSniperLevelNumber, &ProgressPrefs::SetSniperLevelNumber},
        {&ProgressPrefs::GetInfantoryLevelNumber, &ProgressPrefs::SetInfantoryLevelNumber},
        {&ProgressPrefs::GetTankLevelNumber, &ProgressPrefs::SetTankLevelNumber},
        {&ProgressPrefs::GetSniperCurrentLevelNumber, &ProgressPrefs::SetSniperCurrentLevelNumber},
        {&ProgressPrefs::GetInfantoryCurrentLevelNumber, &ProgressPrefs::SetInfantoryCurrentLevelNumber},
        {&ProgressPrefs::GetTankCurrentLevelNumber, &ProgressPrefs::SetTankCurrentLevelNumber},
    };
    // Zero counts as "nothing stored yet". Other values are left alone, so running this again does
    // not touch the player's progress.
    for (const Key& k : keys)
        if (k.get() == 0) k.set(1);

    const ModeInfo* current = CurrentMode();
    int mode = GameManager::Instance().Mode;
    if (current) levels[std::size_t(mode - 1)]->Activate(true);

    // Every mode's unlocked levels lose their locks; the other locks keep the scene data's state.
    // A stored value beyond the grid opens the whole grid and nothing more.
    for (const ModeInfo& m : kModeInfo) {
        Objects& locks = this->*m.locks;
        // With 3 unlocked, locks 0 to 2 go off; with 9 stored and 5 locks, the limit is 5.
        int open = std::min(m.unlocked(), locks.Length());
        for (int i = 0; i < open; ++i) locks[std::size_t(i)]->Activate(false);
    }

    // The locks above are handled for all modes, but a chosen level and its outline need a current
    // one.
    if (!current) return;
    levelNum = current->chosen();
    ShowOutline(this->*current->outlines, levelNum);
}

void LevelSelection::OnFrame() {
    if (menu::BackHeld()) BtnBack();
    // The bars fill over the wait before the load, then follow the load (never going back).
    float amount = -1;
    // A negative waitStart_ means no wait is running. Two seconds after the start the bar stands
    // at 0.9 * 2 / 4 = 0.45, and from four seconds on at 0.9.
    if (waitStart_ >= 0)
        amount = kWaitShare * std::clamp((engine::Clock::gameTime() - waitStart_) / kLoadDelay, 0.f, 1.f);
    // The larger value wins: progress 0.3 gives 0.4, so the bar stays at 0.9 until progress passes
    // 0.8.
    if (isOk && bar) amount = std::max(amount, bar->isDone() ? 1.f : bar->progress() + 0.1f);
    if (amount >= 0) {
        // Both bars are set, so this code need not know which of the two panels BtnStart opened.
        SetFill(filling, amount);
        SetFill(fillingAd, amount);
    }
}

void LevelSelection::OnQuit() { Analytics::LogEvent("LevelSelection", "QuitGame", 1); }

void LevelSelection::ShowOutline(Objects& outlines, int level) {
    // All go off first, so at most one outline is lit afterwards. Level 3 lights index 2.
    for (auto& o : outlines) o->Activate(false);
    // A chosen level outside the grid (a store edited by hand) leaves every outline off.
    if (level >= 1 && level <= outlines.Length()) outlines[std::size_t(level - 1)]->Activate(true);
}

void LevelSelection::BtnBack() {
    menu::PlayClick(click, *this);
    engine::Scenes::Load("1_ModeSelection");
}

void LevelSelection::BtnLevel(int num) {
    menu::PlayClick(click, *this);
    if (num < 1 || num > kLevels) {
        // A button bound to a level that does not exist: the highlight stays where it is.
        engine::Log::Error("{}: BtnLevel({}) is not a level (1 to {})", Path(), num, kLevels);
        return;
    }
    // A locked level can be selected and highlighted too; the lock is checked only in BtnStart.
    levelNum = num;
    if (const ModeInfo* current = CurrentMode()) ShowOutline(this->*current->outlines, levelNum);
}

void LevelSelection::BtnStart() {
    const ModeInfo* current = CurrentMode();
    if (!current) return;
    // With 3 levels unlocked and level 4 selected, the notice reads "Win level 3 first".
    if (current->unlocked() < levelNum) {
        // Locked: no click and no start, but the player hears and reads why.
        if (lockedSound) lockedSound->Play();
        if (lockedNotice) {
            if (auto* text = lockedNotice->FindInChildren<engine::Text>(true))
                text->text = "Win level " + std::to_string(levelNum - 1) + " first";
            lockedNotice->Activate(true);
            // A second press while the notice is up drops the earlier hide call, which would
            // otherwise cut the new display time short.
            CancelCalls("HideNotice");
            CallLater("HideNotice", noticeSeconds);
        }
        return;
    }
    // HasCall covers the four seconds before Load runs, and isOk the time after it. Without both,
    // another press would schedule a second load.
    if (isOk || HasCall("Load")) return;  // already on the way to the level
    menu::PlayClick(click, *this);
    // Load passes on only a scene name, so the level number has to be stored before the scene
    // changes.
    current->setChosen(levelNum);
    HideNotice();
    // The network decides only which panel is shown; AdCall is scheduled in both cases.
    if (menu::NetworkReachable()) loadingAd->Activate(true);
    else loading->Activate(true);
    waitStart_ = engine::Clock::gameTime();
    CallLater("AdCall", kAdDelay);
    CallLater("Load", kLoadDelay);
}

void LevelSelection::HideNotice() {
    if (lockedNotice) lockedNotice->Activate(false);
}

void LevelSelection::AdCall() {
    // Without an ad manager nothing is shown. The load has its own timer and does not wait for the
    // ad.
    if (MobAdsNetwork* ads = menu::AdManager(*this, "ShowInterstitialInGame")) ads->ShowInterstitialInGame();
}

void LevelSelection::Load() {
    const ModeInfo* current = CurrentMode();
    if (!current) return;
    Analytics::LogEvent("LevelSelection", current->eventName, 1);
    // From here on OnFrame can follow the load's progress through `bar`, once isOk is set as well.
    bar = engine::Scenes::LoadInBackground(current->scene);
    isOk = true;
}

// Needs a FadeScript in the scene, because Static is used without a check.
void LevelSelection::SetFade() { FadeScript::Static->FadeOut(); }

}  // namespace triad
