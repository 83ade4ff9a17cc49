#pragma once
// The mode selection screen ("1_ModeSelection"): the player picks sniper (1), infantry (2) or
// tank (3). Mode cards sit on two pages flipped with a left and a right button; the highlighted
// card carries an outline; select stores the mode in the shared state (its only writer) and
// loads "2_LevelSelection" in the background behind a loading panel with a progress bar.

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"

namespace triad {

class ModeSelection : public engine::Behaviour {
    TRIAD_COMPONENT(ModeSelection, engine::Behaviour)

public:
    static void Describe(engine::Describer<ModeSelection>& d);

    std::shared_ptr<engine::SceneLoad> bar;                    ///< the background load of "2_LevelSelection"
    engine::Array<engine::Ref<engine::SceneObject>> modes;     ///< the card pages: 0 first, 1 second
    engine::Array<engine::Ref<engine::SceneObject>> outlines;  ///< card outlines, index = mode - 1
    engine::Ref<engine::SceneObject> loadingMenu;              ///< the loading panel
    engine::Ref<engine::SceneObject> filling;                  ///< its progress bar (a filled Image)
    engine::Ref<engine::SceneObject> left;                     ///< the button that shows the first page
    engine::Ref<engine::SceneObject> right;                    ///< the button that shows the second page
    engine::Ref<engine::AudioSource> click;                    ///< button click sound
    int levelNum = 0;                                          ///< the highlighted mode, 1..3
    bool isOk = false;                                         ///< the background load has been started

    /// Click; loads "0_MainMenu".
    void BtnBack();
    /// Click; highlights mode `num` (1 sniper, 2 infantry, 3 tank).
    void BtnMode(int num);
    /// Click; stores the highlighted mode, shows the loading panel, sends
    /// "ModeSelection:ModeSelected N:1" and starts loading "2_LevelSelection". Once only.
    void BtnSelect();
    /// Click; shows the first page; the highlight moves onto it (the card chosen there last, else
    /// its first), so Select starts a mode the player sees.
    void BtnLeft();
    /// Click; shows the second page, the highlight following as for BtnLeft.
    void BtnRight();
    /// Fades the scene in from black (the scene's FadeScript).
    void SetFade();

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnQuit() override;

private:
    static constexpr int kPages = 2;
    void ShowOutline(int mode);
    void SetPage(int page);
    /// The page (index into modes) whose cards hold mode `mode`'s outline; -1 for none.
    int PageOf(int mode) const;
    /// Moves the highlight onto page `page` when it is on another one.
    void FollowPage(int page);
    int lastOnPage_[kPages] = {0, 0};  ///< the card highlighted last on each page
};

}  // namespace triad
