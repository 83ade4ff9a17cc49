/*
 * Leads the player through the first steps of the tank tutorial, and handles a goal trigger and a
 * bomb trigger. TankTutorial moves on by timed calls until the joystick accepts touches;
 * TL1Collider then takes over on trigger entry and swaps the drive step for the swipe step,
 * reaching the tutorial's objects through TankTutorial::Static. Scene changes that may lack a
 * reference run inside tank::Step, so one missing object costs one step and the later ones still
 * run. WinCollider and PlaneTrigger work without the tutorial.
 */
#include "game/tank/TankTutorial.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/ProgressPrefs.h"
#include "game/tank/TankController.h"
#include "game/tank/TankUtil.h"
#include "packages/weapons/ObjectPool.h"

namespace triad {

namespace {
constexpr float kWelcomeSeconds = 2;
constexpr float kJoystickSeconds = 1;
constexpr float kGoalSeconds = 3;
constexpr float kBombDrop = 5;  // metres below the trigger

/// The joystick's touch image (child 1 of controls element 0).
engine::Graphic& JoystickTouch() {
    engine::SceneObject& stick = *GamePlayScript::Static->controls[0];
    // Throws instead of returning null, so callers run it inside tank::Step, which logs the
    // missing image and skips that step.
    auto* g = stick.transform()->GetChild(1)->sceneObject()->Get<engine::Graphic>();
    if (!g) throw engine::MissingReference("the joystick's child 1 has no image");
    return *g;
}

// The object is activated before its animator is switched; an object without an Animator is just
// shown or hidden.
void SwitchWithAnimator(engine::SceneObject& go, bool on) {
    go.Activate(on);
    if (auto* a = go.Get<engine::Animator>()) a->SetEnabled(on);
}

/// The HUD's canvas: the one on the gameplay controller's object, else that of its HUD object.
engine::Canvas& ControllerCanvas() {
    GamePlayScript& gp = *GamePlayScript::Static;
    auto* c = gp.sceneObject()->Get<engine::Canvas>();
    if (!c && gp.canvas) c = gp.canvas->Get<engine::Canvas>();
    if (!c) throw engine::MissingReference("neither the gameplay controller's object nor its HUD has a Canvas");
    return *c;
}
}  // namespace

// ---------------------------------------------------------------- TankTutorial

void TankTutorial::Describe(engine::Describer<TankTutorial>& d) {
    d.Field("texts", &TankTutorial::texts)
        .Field("fillings", &TankTutorial::fillings)
        .Field("enemyTank", &TankTutorial::enemyTank)
        .Field("enemySpawner", &TankTutorial::enemySpawner)
        .Field("helpingText", &TankTutorial::helpingText)
        .Field("collider", &TankTutorial::collider);
    // CallLater asks for StartTutorial and EnableJoystick by these strings, so a renamed method
    // needs both places changed.
    d.Op("Tutorial", &TankTutorial::Tutorial)
        .Op("StartTutorial", &TankTutorial::StartTutorial)
        .Op("EnableJoystick", &TankTutorial::EnableJoystick);
}

// Timeline of a first run: at 0 s the welcome shows and the joystick ignores touches, at 2 s the
// joystick appears, at 3 s the drive hint replaces the welcome and touches work.
void TankTutorial::OnFirstFrame() {
    // Set before the early return, because TL1Collider and the level hooks look the tutorial up
    // here even when it has already been completed.
    Static = this;
    if (ProgressPrefs::GetTankTutorial() != 0) {
        // With the drive trigger inactive and no call scheduled, a finished tutorial does not
        // start again.
        tank::Step(this, "switching the drive trigger off", [&] { collider->Activate(false); });
        return;
    }
    Tutorial();
    tank::Step(this, "holding the joystick", [] { JoystickTouch().raycastTarget = false; });
    tank::Step(this, "showing the welcome", [&] { texts[0]->Activate(true); });
}

void TankTutorial::Tutorial() { CallLater("StartTutorial", kWelcomeSeconds); }

void TankTutorial::StartTutorial() {
    tank::Step(this, "showing the joystick", [] { SwitchWithAnimator(*GamePlayScript::Static->controls[0], true); });
    CallLater("EnableJoystick", kJoystickSeconds);
}

void TankTutorial::EnableJoystick() {
    tank::Step(this, "hiding the welcome", [&] { texts[0]->Activate(false); });
    tank::Step(this, "showing the drive hint", [&] { texts[1]->Activate(true); });
    tank::Step(this, "showing the joystick pointer", [] { GamePlayScript::Static->tutorials[0]->Activate(true); });
    // Undoes the hold set in OnFirstFrame; until this runs the joystick can be visible without
    // reacting.
    tank::Step(this, "releasing the joystick", [] { JoystickTouch().raycastTarget = true; });
}

// ---------------------------------------------------------------- TL1Collider

void TL1Collider::Describe(engine::Describer<TL1Collider>& d) { d.Field("collide", &TL1Collider::collide); }

void TL1Collider::OnFirstFrame() { once = false; }

void TL1Collider::OnTriggerBegin(engine::Collider&) {
    // Only a trigger set to Collider1 advances the tutorial, and only one time; the other values
    // are ignored.
    if (collide != CollideType::Collider1 || once) return;
    TankTutorial* tt = TankTutorial::Static.get();
    if (!tt) {
        // Nothing to advance without the tutorial; the next entry tries again.
        tank::Step(this, "advancing the tutorial",
                   [] { throw engine::MissingReference("no TankTutorial has started"); });
        return;
    }
    // Set only once a tutorial was found, so the early return above leaves the trigger usable.
    // From here on a skipped step is not repeated.
    once = true;
    tank::Step(this, "marking the drive done", [&] { tt->fillings[0]->Activate(true); });
    tank::Step(this, "hiding the drive hint", [&] { tt->texts[1]->Activate(false); });
    tank::Step(this, "hiding the joystick pointer", [] { GamePlayScript::Static->tutorials[0]->Activate(false); });
    tank::Step(this, "hiding the joystick", [] { SwitchWithAnimator(*GamePlayScript::Static->controls[0], false); });
    tank::Step(this, "showing the swipe hint", [&] { tt->texts[2]->Activate(true); });
    tank::Step(this, "showing the swipe area", [] { GamePlayScript::Static->controls[1]->Activate(true); });
    tank::Step(this, "showing the swipe pointer", [] { GamePlayScript::Static->tutorials[1]->Activate(true); });
    tank::Step(this, "showing the crosshair", [] { GamePlayScript::Static->crosshair->Activate(true); });
    // Comes last, after the steps that run on behalf of this component.
    sceneObject()->Activate(false);
}

// ---------------------------------------------------------------- WinCollider

void WinCollider::Describe(engine::Describer<WinCollider>& d) { d.Field("turrets", &WinCollider::turrets); }

void WinCollider::OnFirstFrame() { once = false; }

void WinCollider::OnTriggerBegin(engine::Collider& other) {
    // Takes the root of whatever entered, so a collider on a child part of the tank counts as the
    // tank itself.
    StartSequence(Reached(other.transform()->root()->sceneObject()));
}

// Runs as a coroutine because the win is announced only after a wait. It ends at once for a null
// root, a root without the Player tag, a second entry or a level that is already over.
engine::Routine WinCollider::Reached(engine::Ref<engine::SceneObject> root) {
    GameManager& gm = GameManager::Instance();
    if (!root || !root->HasTag("Player") || once || gm.gameover) co_return;
    // Set before the wait, so a second collider of the same tank entering during those 3 seconds
    // cannot start another win.
    once = true;
    if (auto* audio = Get<engine::AudioSource>()) audio->Play();
    for (auto& t : turrets)
        if (t) t->Activate(false);
    if (transform()->childCount() > 0) transform()->GetChild(0)->sceneObject()->Activate(false);
    // Marks the level as won right away, while EndLevel follows only after the wait; code that
    // checks win in between already sees the result.
    gm.win = true;
    tank::Step(this, "blocking touches", [] { GamePlayScript::Static->ZeroAlphaImage->Activate(true); });
    tank::Step(this, "hiding the HUD", [] { ControllerCanvas().SetEnabled(false); });
    co_await engine::Wait{kGoalSeconds};
    // Pairs with the switch-off before the wait; without it the canvas would stay disabled when
    // the level ends.
    tank::Step(this, "showing the HUD", [] { ControllerCanvas().SetEnabled(true); });
    tank::Step(this, "winning the level", [] { tank::EndLevel(true); });
}

// ---------------------------------------------------------------- PlaneTrigger

void PlaneTrigger::Describe(engine::Describer<PlaneTrigger>& d) { d.Field("bomb", &PlaneTrigger::bomb); }

void PlaneTrigger::OnTriggerBegin(engine::Collider& other) {
    // Checks the tag on the collider's own object, not on its root as WinCollider does. Without a
    // bomb template nothing is dropped.
    if (!other.sceneObject()->HasTag("Plane") || !bomb) return;
    // A trigger at height 40 spawns the bomb at height 35, unrotated. No flag limits this, so each
    // entry of a plane drops another bomb.
    weapons::ObjectPool::Spawn(bomb.get(), transform()->position() - engine::Vector3(0, kBombDrop, 0),
                               engine::math::identity);
}

}  // namespace triad
