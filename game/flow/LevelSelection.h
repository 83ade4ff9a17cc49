#pragma once
// The level selection screen ("2_LevelSelection"): the level grid of the mode chosen on the mode
// screen, a lock over every level not yet unlocked and an outline around the highlighted one.
// Start stores the highlighted level as the mode's chosen level, requests an interstitial after
// 2 s and loads the mode's gameplay scene after 4 s, behind a loading panel. Its first frame also
// gives the progress store's six level keys their first value, 1.
//
//   Mode  scene            event name                    chosen-level key           unlocked key
//   1     "SniperMode"     "SniperModeLevelSelected"     "SniperlevelConditions"    "SniperLevel"
//   2     "InfantoryMode"  "InfantoryModeLevelSelected"  "InfantorylevelConditions" "InfantoryLevel"
//   3     "TankMode"       "TankModeLevelSelected"       "TanklevelConditions"      "TankLevel"
//
// For a Mode other than 1, 2 or 3 the mode-dependent steps do nothing.

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"

namespace triad {

class LevelSelection : public engine::Behaviour {
    TRIAD_COMPONENT(LevelSelection, engine::Behaviour)

public:
    static void Describe(engine::Describer<LevelSelection>& d);

    using Objects = engine::Array<engine::Ref<engine::SceneObject>>;

    std::shared_ptr<engine::SceneLoad> bar;         ///< the background load of the gameplay scene
    Objects levels;                                 ///< the level grid of each mode, index = mode - 1
    Objects sniperLocks;                            ///< lock overlays of the sniper levels, index = level - 1
    Objects sniperOutlines;                         ///< highlight outlines of the sniper levels
    Objects infantoryLocks;                         ///< lock overlays of the infantry levels
    Objects infantoryOutlines;                      ///< highlight outlines of the infantry levels
    Objects tankLocks;                              ///< lock overlays of the tank levels
    Objects tankOutlines;                           ///< highlight outlines of the tank levels
    engine::Ref<engine::SceneObject> loading;       ///< loading panel shown without network
    engine::Ref<engine::SceneObject> filling;       ///< progress bar of `loading` (a filled Image)
    engine::Ref<engine::SceneObject> loadingAd;     ///< loading panel shown with network
    engine::Ref<engine::SceneObject> fillingAd;     ///< progress bar of `loadingAd`
    engine::Ref<engine::AudioSource> click;         ///< button click sound
    bool isOk = false;                              ///< the background load has been started
    int levelNum = 0;                               ///< the highlighted level, 1..5
    engine::Ref<engine::AudioSource> lockedSound;   ///< played when Start is pressed on a locked level
    engine::Ref<engine::SceneObject> lockedNotice;  ///< "Win level N first" (a Text on it or below), shown a while
    float noticeSeconds = 2.5f;                     ///< how long the notice stays

    /// Click; loads "1_ModeSelection".
    void BtnBack();
    /// Click; highlights level `num` of the current mode (locked levels too).
    void BtnLevel(int num);
    /// Starts the highlighted level if it is unlocked: stores it as the chosen level, shows the
    /// loading panel, and runs AdCall after 2 s and Load after 4 s (game time); the loading bars
    /// fill over that wait. A locked level only answers with lockedSound and lockedNotice ("Win
    /// level N first", N the level that opens it); a start already under way does nothing.
    void BtnStart();
    /// Hides lockedNotice (run as a deferred call).
    void HideNotice();
    /// The ad manager's ShowInterstitialInGame.
    void AdCall();
    /// Sends "LevelSelection:<Mode>ModeLevelSelected:1" and loads the mode's gameplay scene.
    void Load();
    /// Fades the scene in from black (the scene's FadeScript).
    void SetFade();
    /// The entry check of the first frame: first values of the level keys, the mode's grid, the
    /// locks of every mode's unlocked levels hidden, the outline on the chosen level.
    void CheckLevelAtStart();

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnQuit() override;

private:
    void ShowOutline(Objects& outlines, int level);
    float waitStart_ = -1;  ///< game time Start was pressed; the bars fill over the wait from it
};

}  // namespace triad
