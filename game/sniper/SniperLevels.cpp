/*
 * Runs the scripted parts of sniper levels 1 and 5 by switching prepared scene objects on and off.
 * Level 1 goes from StartCutScene to StartGame, which sets the shared tag that SniperTutorial
 * waits for. On level 5 the trigger zones and SL5Script's polling of the kill counter take turns:
 * a zone releases the first wave, kills release the next two, and another zone reports the arrival
 * at the sniping point. The zones reach SL5Script through its Static, so its first frame has to
 * come before they fire.
 */
#include "game/sniper/SniperLevels.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/ProgressPrefs.h"
#include "game/sniper/SniperLinks.h"

namespace triad {

namespace {
// Running totals of the kill counter, not kills per wave: the second wave comes at 4 and the third
// at 7, three kills later. The level's quota in SniperLevelCompletion is 8, one kill beyond that.
constexpr int kSecondWaveKills = 4;
constexpr int kThirdWaveKills = 7;
constexpr float kHintPopSeconds = 0.1f;
constexpr float kHintShowSeconds = 6;
}  // namespace

// ---------------------------------------------------------------- SL1Script

engine::Ref<SL1Script> SL1Script::Static;

void SL1Script::Describe(engine::Describer<SL1Script>& d) {
    d.Field("enemies", &SL1Script::enemies).Field("cutScene", &SL1Script::cutScene);
    d.Op("StartCutScene", &SL1Script::StartCutScene).Op("StartGame", &SL1Script::StartGame);
}

void SL1Script::OnFirstFrame() {
    Static = this;
    StartCutScene();
}

// Sets fixed on and off states without toggling, so a second run from the story dialog ends in the
// same picture. StartGame reverses each of these switches.
void SL1Script::StartCutScene() {
    Step("hiding the HUD", [] { HudCanvas().SetEnabled(false); });
    Step("switching the main camera rig off", [] { MainCameraRig().Activate(false); });
    Step("switching the player off", [] { Player().Activate(false); });
    Step("showing the cut scene", [&] { cutScene->Activate(true); });
}

void SL1Script::StartGame() {
    Step("showing the HUD", [] { HudCanvas().SetEnabled(true); });
    Step("fading in", [] { FadeScript::Static->FadeOut(); });
    Step("hiding the cut scene", [&] { cutScene->Activate(false); });
    Step("switching the player on", [] { Player().Activate(true); });
    Step("switching the main camera rig on", [] { MainCameraRig().Activate(true); });
    Step("releasing the enemies", [&] { enemies->Activate(true); });
    // Set outside the guarded steps, so play counts as started even if one of them was skipped.
    GameManager::Instance().tag = true;
}

// ---------------------------------------------------------------- SL5Script

engine::Ref<SL5Script> SL5Script::Static;

void SL5Script::Describe(engine::Describer<SL5Script>& d) {
    d.Field("enemies1", &SL5Script::enemies1)
        .Field("enemies2", &SL5Script::enemies2)
        .Field("enemies3", &SL5Script::enemies3)
        .Field("text1", &SL5Script::text1)
        .Field("text2", &SL5Script::text2)
        .Field("snippingPoint", &SL5Script::snippingPoint)
        .Field("followArrow", &SL5Script::followArrow)
        .Field("joystick", &SL5Script::joystick);
    d.Op("SetSnippingPosition", &SL5Script::SetSnippingPosition).Op("LevelFail", &SL5Script::LevelFail);
}

void SL5Script::OnFirstFrame() {
    Static = this;
    onetime = false;
    Step("showing the first instruction", [&] { text1->Activate(true); });
}

void SL5Script::OnFrame() {
    // Equality, not >=: kills come one at a time, so the counter passes through each value.
    const int kills = GameManager::Instance().Enemy;
    // The counter can rest at 4 for many frames; onetime limits the release to the first of them.
    if (kills == kSecondWaveKills && !onetime) {
        onetime = true;
        Step("hiding the first instruction", [&] { text1->Activate(false); });
        Step("ending the first wave", [&] { enemies1->Activate(false); });
        Step("releasing the second wave", [&] { enemies2->Activate(true); });
        Step("showing the sniping point", [&] { snippingPoint->Activate(true); });
        Step("showing the arrow", [&] { followArrow->Activate(true); });
    }
    // Tested apart from the second wave's condition, with a flag of its own, because the counter
    // also rests at 7 for many frames.
    if (kills == kThirdWaveKills && !twotime) {
        twotime = true;
        Step("ending the second wave", [&] { enemies2->Activate(false); });
        Step("releasing the third wave", [&] { enemies3->Activate(true); });
    }
}

// Called by the Collider2 zone. The first instruction needs no hiding here, since the fourth kill
// that brings up the sniping point has already done it.
void SL5Script::SetSnippingPosition() {
    Step("hiding the arrow", [&] { followArrow->Activate(false); });
    Step("showing the second instruction", [&] { text2->Activate(true); });
}

void SL5Script::LevelFail() {
    // The win flag is set 4 s before LevelWin is called, so a defeat reported in that gap is
    // dropped.
    if (GameManager::Instance().win) return;
    Step("failing the level", [] { GamePlayScript::Static->LevelFail(); });
}

// ---------------------------------------------------------------- SL5Collider

void SL5Collider::Describe(engine::Describer<SL5Collider>& d) { d.Field("collide", &SL5Collider::collide); }

void SL5Collider::OnFirstFrame() { once = false; }

void SL5Collider::OnTriggerBegin(engine::Collider& other) {
    if (once || !other.sceneObject()->HasTag("Player")) return;
    switch (collide) {
        case CollideType::Collider1:
            // Marked before the step runs, so entering the zone again does nothing, even if the
            // step failed.
            once = true;
            Step("releasing the first wave", [] { SL5Script::Static->enemies1->Activate(true); });
            break;
        case CollideType::Collider2:
            once = true;
            // Kept apart from the next step, so a zone without a marker child still reports that
            // the sniping point was reached.
            Step("hiding the zone's marker", [&] {
                if (transform()->childCount() == 0)
                    throw engine::MissingReference("the zone " + sceneObject()->Path() + " has no child");
                transform()->GetChild(0)->sceneObject()->Activate(false);
            });
            Step("reaching the sniping point", [] { SL5Script::Static->SetSnippingPosition(); });
            break;
        // A zone left at the default does nothing and is not marked as fired.
        case CollideType::None: break;
    }
}

// ---------------------------------------------------------------- SniperTutorial

void SniperTutorial::Describe(engine::Describer<SniperTutorial>& d) { d.Op("ScaleZero", &SniperTutorial::ScaleZero); }

void SniperTutorial::OnFrame() {
    GameManager& gm = GameManager::Instance();
    // The tag comes from SL1Script::StartGame, so the hint waits until the cut scene is over.
    if (ProgressPrefs::GetSniperCurrentLevelNumber() != 1 || !gm.tag || !gm.onetimeSniperToturial) return;
    using engine::Tweens;
    // The tween calls ScaleZero by its registered name when it completes; a renamed method has to
    // be changed here and in Describe.
    Tweens::ScaleTo(sceneObject(), Tweens::Args("scale", engine::math::one, "time", kHintPopSeconds, "delay", 0.f,
                                                "ease", Tweens::Ease::linear, "done", "ScaleZero"));
    // Cleared in the same frame the tween starts; otherwise each following frame would start
    // another. The flag lives in GameManager, not in this component, so a new instance sees it as
    // spent too.
    gm.onetimeSniperToturial = false;
}

void SniperTutorial::ScaleZero() {
    using engine::Tweens;
    // The delay counts from the end of the pop-up: 0.1 s growing, 6 s shown and 0.1 s shrinking
    // make 6.2 s in all. No "done" is given, so the chain ends here.
    Tweens::ScaleTo(sceneObject(), Tweens::Args("scale", engine::math::zero, "time", kHintPopSeconds, "delay",
                                                kHintShowSeconds, "ease", Tweens::Ease::linear));
}

}  // namespace triad
