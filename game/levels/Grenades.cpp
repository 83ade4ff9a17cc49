/*
 * Turns a press and release of the grenade button into a throw, or drops a grenade from the hand
 * when the button is held too long. GernadeButtonInput forwards the button's edges to the
 * MyGernadeThrower on its own object, which lowers the shared count in GameManager and spawns one
 * of two templates. From then on the spawned ApplyThrowForce acts alone: it launches itself if it
 * is the forceable kind, waits for a contact and blasts.
 */
#include "game/levels/Grenades.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/flow/GameManager.h"
#include "packages/controls/OnScreenInput.h"

namespace triad {

void MyGernadeThrower::Describe(engine::Describer<MyGernadeThrower>& d) {
    d.Field("player", &MyGernadeThrower::player)
        .Field("forceablegernade", &MyGernadeThrower::forceablegernade)
        .Field("simpleGernade", &MyGernadeThrower::simpleGernade)
        .Field("gernadeThrowPosition", &MyGernadeThrower::gernadeThrowPosition)
        .Field("filling", &MyGernadeThrower::filling)
        .Field("gernadeCounter", &MyGernadeThrower::gernadeCounter)
        .Field("gernadeButton", &MyGernadeThrower::gernadeButton)
        .Field("isButtonDown", &MyGernadeThrower::isButtonDown)
        .Op("GernadeKeyDown", &MyGernadeThrower::GernadeKeyDown)
        .Op("GernadeKeyUp", &MyGernadeThrower::GernadeKeyUp)
        .Op("ThrowGernade", &MyGernadeThrower::ThrowGernade)
        .Op("SetToDropGernade", &MyGernadeThrower::SetToDropGernade);
}

void MyGernadeThrower::OnFirstFrame() {
    if (player) anim = player->FindInChildren<engine::Animator>(true);
    step_(this, "the fuse image", [&] { _filling = filling->Get<engine::Image>(); });
}

// The one-second wait separates a tap from a hold: a release within that second ends this routine
// through StopSequences, so isButtonDown stays false and the fuse does not run.
engine::Routine MyGernadeThrower::StartFuse() {
    co_await engine::Wait{1};
    isButtonDown = true;
}

void MyGernadeThrower::GernadeKeyDown() {
    if (GameManager::Instance().gernade <= 0) return;
    step_(this, "the fuse image", [&] { _filling->fillAmount = 1; });
    StartSequence(StartFuse());
}

// Takes the grenade off the count at once but spawns it 0.3 s later, when the throw animation is
// under way. The button's image ignores touches until SetToDropGernade turns them on again after 1
// s.
void MyGernadeThrower::GernadeKeyUp() {
    GameManager& gm = GameManager::Instance();
    if (gm.gernade <= 0) return;
    isButtonDown = false;
    step_(this, "the grenade button", [&] {
        auto* image = gernadeButton->Get<engine::Image>();
        if (!image) throw engine::MissingReference(gernadeButton->Path() + " has no Image");
        image->raycastTarget = false;
    });
    step_(this, "the fuse image", [&] { _filling->fillAmount = 1; });
    --gm.gernade;
    // Stops a StartFuse that is still waiting; otherwise it would set isButtonDown after the
    // release and the fuse would burn with nobody holding the button.
    StopSequences();
    // An animator without this state just skips the animation; the throw still goes ahead.
    if (anim && anim->controller && anim->controller->FindState("MyGernadeThrow") >= 0) anim->Play("MyGernadeThrow");
    CallLater("ThrowGernade", 0.3f);
    CallLater("SetToDropGernade", 1);
}

// The throw point's rotation matters as well as its position, because ApplyForce pushes a grenade
// relative to its own axes.
void MyGernadeThrower::Spawn(engine::SceneObject* templ) {
    step_(this, "spawning a grenade", [&] {
        if (!templ) throw engine::MissingReference("the grenade template is not set");
        engine::Transform& at = *gernadeThrowPosition->transform();
        engine::SceneObject::Spawn(templ, at.position(), at.rotation());
    });
}

void MyGernadeThrower::ThrowGernade() {
    step_(this, "the fuse image", [&] { _filling->fillAmount = 1; });
    Spawn(forceablegernade.get());
}

void MyGernadeThrower::SetToDropGernade() {
    step_(this, "the grenade button", [&] {
        if (auto* image = gernadeButton->Get<engine::Image>()) image->raycastTarget = true;
    });
}

void MyGernadeThrower::OnFrame() {
    GameManager& gm = GameManager::Instance();
    step_(this, "the fuse", [&] {
        engine::Image& fill = *_filling;
        // The fuse runs down to empty and stays there until the release.
        if (isButtonDown) fill.fillAmount = std::max(0.f, fill.fillAmount - kFuseRate * engine::Clock::frameTime());
        // A full image loses 0.1 a second and so passes 0.05 after about 9.5 s, on top of the
        // one-second wait in StartFuse. The drop uses simpleGernade, and once allows it a single
        // time per component.
        if (fill.fillAmount < kFuseEmpty && !once) {
            once = true;
            fill.fillAmount = 1;
            --gm.gernade;
            Spawn(simpleGernade.get());
        }
    });
    step_(this, "the grenade counter", [&] {
        auto* text = gernadeCounter->Get<engine::Text>();
        if (!text) throw engine::MissingReference(gernadeCounter->Path() + " has no Text");
        text->text = std::to_string(gm.gernade);
    });
}

void GernadeButtonInput::Describe(engine::Describer<GernadeButtonInput>& d) {
    d.Field("button", &GernadeButtonInput::button);
}

void GernadeButtonInput::OnFrame() {
    auto* thrower = Get<MyGernadeThrower>();
    if (!thrower) return;
    if (controls::OnScreenInput::ButtonPressed(button)) thrower->GernadeKeyDown();
    if (controls::OnScreenInput::ButtonReleased(button)) thrower->GernadeKeyUp();
}

// ---------------------------------------------------------------- ApplyThrowForce

void ApplyThrowForce::Describe(engine::Describer<ApplyThrowForce>& d) {
    d.Field("_gernade", &ApplyThrowForce::_gernade)
        .Field("explosion", &ApplyThrowForce::explosion)
        .Op("Blast", &ApplyThrowForce::Blast);
}

void ApplyThrowForce::OnCreate() {
    once = false;
    m_Rigidbody = Get<engine::Rigidbody>();
}

void ApplyThrowForce::OnFirstFrame() {
    // A SimpeGernade gets no push here and simply starts from where it was spawned.
    if (_gernade == GernadeType::ForceableGernade) ApplyForce(LevelPlayer(), {0.7f, 5, 7}, {0, 0, 0});
}

void ApplyThrowForce::ApplyForce(engine::SceneObject* originator, engine::Vector3 force, engine::Vector3 torque) {
    m_Originator = originator;
    if (!m_Rigidbody) return;
    m_Rigidbody->AddRelativeForce(force, engine::ForceMode::VelocityChange);
    m_Rigidbody->AddRelativeTorque(torque, engine::ForceMode::Force);
}

// The first contact that passes the tests sets once, so later bounces do not schedule a second
// Blast. A contact with the player leaves once unset, and the next contact can still start the
// countdown.
void ApplyThrowForce::OnContactBegin(engine::Collision& collision) {
    if (once || !collision.sceneObject) return;
    // The thrower's own body never lights the fuse.
    if (collision.sceneObject->transform()->root()->sceneObject()->HasTag("Player")) return;
    once = true;
    CallLater("Blast", 1);
}

// The explosion takes its place from this object, so it is spawned before the grenade is
// destroyed. With no explosion set, the grenade just disappears.
void ApplyThrowForce::Blast() {
    if (explosion) engine::SceneObject::Spawn(explosion.get(), transform()->position(), engine::math::identity);
    Destroy(sceneObject());
}

}  // namespace triad
