#pragma once
// The controller of the level being played, one per gameplay scene ("SniperMode",
// "InfantoryMode", "TankMode"). Every mode reports the end of a level here: LevelWin and
// LevelFail open the result popup, store the unlock, send the level analytics and request the
// end-of-level interstitial. It also runs the gameplay screen's popups and buttons (pause,
// resume, menu, replay, next level, the sniper story, the rate-us prompt and the rewarded-video
// health offer) and writes the HUD kill counter every frame.
//
// "The current level" is the chosen level of the current mode (GameManager `Mode`) in the
// progress store; a `Mode` other than 1, 2 or 3 makes every mode-dependent step do nothing. "The
// level is decided" when GameManager `gameover`, `timeover` or `win` is true.
//
// A scene reference the scene data lacks (or a popup index it has no entry for) is logged once
// and only the step that needs it is skipped: the outcome flags, the unlock and the analytics of
// LevelWin / LevelFail never depend on the HUD being complete.

#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"

namespace triad {

class GamePlayScript : public engine::Behaviour {
    TRIAD_COMPONENT(GamePlayScript, engine::Behaviour)

public:
    static void Describe(engine::Describer<GamePlayScript>& d);
    GamePlayScript();

    // Popup indices in `popups`.
    static constexpr int kPausePopup = 0;
    static constexpr int kFailPopup = 1;
    static constexpr int kCompletePopup = 2;
    static constexpr int kLastLevelCompletePopup = 3;  ///< level 5 of a mode
    static constexpr int kRateUsPopup = 5;
    static constexpr int kHealthOfferPopup = 6;
    static constexpr int kRewardFailedPopup = 7;

    engine::Array<engine::Ref<engine::SceneObject>> popups;     ///< by the indices above (8 entries; 4 unused)
    engine::Array<engine::Ref<engine::SceneObject>> stories;    ///< story panels, index = sniper level - 1
    engine::Array<engine::Ref<engine::SceneObject>> controls;   ///< on-screen control groups (tutorials switch them)
    engine::Array<engine::Ref<engine::SceneObject>> tutorials;  ///< tutorial hint panels
    engine::Ref<engine::SceneObject> canvas;          ///< the HUD canvas (its Canvas is switched off by cut scenes)
    engine::Ref<engine::SceneObject> loading;         ///< loading panel on the way to the menu, offline
    engine::Ref<engine::SceneObject> ZeroAlphaImage;  ///< transparent touch blocker once a level is decided
    engine::Ref<engine::SceneObject> pause;           ///< the pause button
    engine::Ref<engine::SceneObject> map;             ///< the mini-map
    engine::Ref<engine::SceneObject> healthBar;       ///< not used by any operation
    engine::Ref<engine::SceneObject> crosshair;       ///< the crosshair
    engine::Ref<engine::SceneObject> tutorial;        ///< the tank tutorial panel
    engine::Ref<engine::SceneObject> enemyCounter;    ///< the kill counter panel
    engine::Ref<engine::SceneObject> loadingAd;       ///< loading panel on the way to the menu, online
    engine::Ref<engine::Text> enemyCounterText;       ///< the kill counter's text, "kills / target"
    engine::Ref<engine::AudioSource> click;           ///< button click sound
    std::string rewardedAdID;                         ///< ad unit; no operation reads it

    /// The live instance: the controller of the gameplay scene created last; set on creation.
    static engine::Ref<GamePlayScript> Static;

    // ---- called by the modes ----

    /// The level is won: HUD on, `win` set; unless the level was lost meanwhile, silences the
    /// player and the music, sends the level-complete event, runs the rate-us rule, opens the
    /// level-complete popup, unlocks the next level and shows an interstitial 0.5 real s later.
    /// Leaves the time scale as it is.
    void LevelWin();
    /// The level is lost: HUD on, `gameover` set, vibrate; unless the level was won, sends the
    /// level-fail event, opens the failure popup and shows an interstitial 0.5 real s later.
    /// Always sets the time scale to 0.
    void LevelFail();

    // ---- bound to the gameplay screen's buttons ----

    void ShowStory();       ///< sniper level 1 only: its story panel
    void BtnOk();           ///< hides the stories; sniper level 1: starts its cut scene
    void BtnNextLevel();    ///< banner, click, "2_LevelSelection"
    void BtnPause();        ///< audio paused, time scale 0; the pause popup unless decided
    void BtnResume();       ///< time scale 1, audio back (sound on), pause popup hidden
    void BtnMenu();         ///< loading panel; banner + interstitial at 2 s, "0_MainMenu" at 4 s (real)
    void BtnReplay();       ///< time scale 1; reloads the active scene by build index
    void BtnNo();           ///< hides the rate-us prompt
    void BtnRateUs();       ///< hides the prompt, remembers "Rate", opens the store page
    void BtnHealth();       ///< audio paused, time scale 0; the health offer unless decided
    void BtnNoHealth();     ///< closes the health offer and resumes
    void ShowRewardedAd();  ///< asks for the rewarded video (AssignHealth / RewardFailed)
    /// Unpauses the global audio when the sound switch is on.
    void ColorChangeToOne();

    // ---- rewarded-video callbacks (from the ad manager's handlers) ----

    /// Reward earned: time scale 1, event, health restored for the current mode (when the player
    /// still exists), then BtnNoHealth.
    void AssignHealth();
    /// No video or it failed: the notice popup for 1 s of game time at time scale 1, then the
    /// notice hides and the time scale returns to 0 (SetPopupFalse).
    void RewardFailed();
    /// Hides the reward-failed notice and sets the time scale to 0 (run as a deferred call).
    void SetPopupFalse();

    // ---- timed sequences, in real seconds ----

    engine::Routine AdCallOnPause();            ///< 0.5 s, then ShowInterstitialInGame
    engine::Routine AdCall();                   ///< 2 s, then ShowBanner and ShowInterstitialInGame
    engine::Routine LoadLevel();                ///< 4 s, then the menu event and "0_MainMenu"
    engine::Routine ShowChart();                ///< 0.5 s, then ShowInterstitialInGame
    engine::Routine ShowInterstitialDelayed();  ///< audio paused; 0.5 s, then ShowInterstitialInGame

    void OnCreate() override;
    void OnFirstFrame() override;
    /// P, the pad's Start or Escape pause the level (BtnPause) while it is being played; P and
    /// Start close the pause popup again (its Resume), Escape closes any popup of the level that
    /// has a cancel button (Resume, No, Ok). The touch device's back key is left alone.
    void OnFrame() override;
    /// Captures the pointer (mouse aiming, "controls.mouseMode" aim) while the level is played
    /// and the window has the focus; frees it otherwise.
    void OnLateFrame() override;
    /// Frees the pointer when the level goes.
    void OnDisabled() override;
    void OnQuit() override;
    /// Losing the focus (or being minimised) pauses the level as P does.
    void OnFocusChanged(bool focused) override;

private:
    /// The level is under way: not decided, no popup (pause, result, offer...) open and the HUD
    /// showing (a cut scene hides it).
    bool InPlay() const;
    /// Mouse aiming is chosen and the level is played: no popup, story, cut scene or ad on screen,
    /// and the window has the focus.
    bool WantsPointerCaptured() const;
    /// `go` lies in one of the popups or stories.
    bool UnderPopup(const engine::SceneObject* go) const;
    /// Unlocks the next level of the current mode when the current level is the highest open one.
    void OpenLock();
    /// Every third win of a run shows the rate-us prompt, until the player has rated.
    void CheckForRateUs();
    /// Shows or hides popups[index]; a missing entry is reported once and skipped.
    void SetPopup(int index, bool active);
    /// Switches the Canvas component of `canvas`.
    void SetHudCanvas(bool on);
    /// Puts the touch blocker, the popups and the loading panels after the HUD's other parts, in
    /// that order: the scene adds its on-screen controls after them, and a later sibling is drawn
    /// on top and takes the touch.
    void RaiseOverlays();
    /// Records the level's outcome; a second one for the same level is reported as an error.
    void NoteOutcome(const char* outcome);

    const char* outcome_ = nullptr;  ///< "LevelWin" or "LevelFail" once the level has ended
    int killsSeen_ = 0;              ///< the highest kill count of this level so far
};

}  // namespace triad
