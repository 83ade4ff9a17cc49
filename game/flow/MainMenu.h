#pragma once
// The main menu ("0_MainMenu"): the screen the game opens on and every way back returns to. On
// its first frame it starts the ad manager (privacy policy already accepted) or opens the privacy
// panel, applies the sound switch and starts analytics. It carries the sound switch of the whole
// game, the rate button, the privacy link, the consent answers, an exit dialog on the back key,
// and the play button that leads to mode selection.
//
// isPress is true while a modal panel (privacy panel or exit dialog) is open; the back key and
// the privacy button then do nothing.

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Sprite.h"

namespace triad {

class MainMenu : public engine::Behaviour {
    TRIAD_COMPONENT(MainMenu, engine::Behaviour)

public:
    static void Describe(engine::Describer<MainMenu>& d);

    engine::Ref<engine::SceneObject> Dailog;            ///< the exit dialog (yes / no)
    engine::Ref<engine::SceneObject> policy;            ///< the privacy panel (accept / decline, link)
    engine::Ref<engine::SceneObject> soundButton;       ///< the sound button; its Image shows the state
    engine::Ref<engine::SceneObject> consent;           ///< the ad-consent panel; the scene data opens it
    engine::Array<engine::Ref<engine::Sprite>> sprite;  ///< sound button pictures: 0 on, 1 off
    engine::Ref<engine::AudioSource> click;             ///< button click sound
    bool isPress = false;                               ///< a modal panel is open (not scene data)

    // ---- buttons (no arguments) ----

    /// Opens the exit dialog unless a modal panel is open.
    void BtnExit();
    /// Click; quits the application.
    void BtnYes();
    /// Click; closes the exit dialog.
    void BtnNo();
    /// Click; "MainMenu:PlayButtonClicked:1"; loads "1_ModeSelection".
    void BtnPlay();
    /// Opens the privacy panel unless a modal panel is open.
    void BtnPrivacyPolicy();
    /// Click; opens the privacy page (setting "privacyPolicyUrl") in the browser, without a shell.
    void BtnSiteLink();
    /// Click; stores "Policy" 1, closes the privacy panel and starts the ad manager.
    void BtnAccept();
    /// Click; closes the privacy panel. Ads stay off; the panel returns at the next menu start.
    void BtnDecline();
    /// Click; consent refused: "Consent" 1, "ConsentSet" 0; starts the ad manager.
    void BtnNothanks();
    /// Click; consent given: "Consent" 1, "ConsentSet" 1; starts the ad manager.
    void BtnAgree();
    /// Click; stores "Rate" 1, "MainMenu:RateUs:1", opens the store page.
    void RateUs();
    /// Flips the game's sound switch, the global audio pause and the button's picture. No click.
    void BtnSoundHandle();
    /// Fades the scene in from black (the scene's FadeScript).
    void SetFade();

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnQuit() override;

private:
    void SetSoundPicture(int index);
};

}  // namespace triad
