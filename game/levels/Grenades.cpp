/*
 * Turns button presses into thrown or dropped grenades and gives the spawned grenades their flight
 * and explosion. A press arms a delayed fuse, a release cancels it and schedules the throw, and
 * Update drains the fuse and drops a grenade when it runs out. Both paths take from the grenade
 * count in GameManager and spawn a template at the throw point. From there ApplyThrowForce on the
 * grenade takes over, launching it by type and exploding it after contact.
 */
#include "game/levels/Grenades.h"

#include "engine/physics/Collider.h"
#include "game/flow/GameManager.h"
#include "packages/controls/CrossPlatformInput.h"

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

void MyGernadeThrower::Start() {
    if (player) anim = player->GetComponentInChildren<engine::Animator>(true);
    step_(this, "the fuse image", [&] { _filling = filling->GetComponent<engine::Image>(); });
}

// The fuse begins to drain after a full second of holding, so a quick tap throws without touching
// the fill.
engine::Routine MyGernadeThrower::StartFuse() {
    co_await engine::WaitForSeconds{1};
    isButtonDown = true;
}

void MyGernadeThrower::GernadeKeyDown() {
    if (GameManager::Instance().gernade <= 0) return;
    step_(this, "the fuse image", [&] { _filling->fillAmount = 1; });
    StartCoroutine(StartFuse());
}

void MyGernadeThrower::GernadeKeyUp() {
    GameManager& gm = GameManager::Instance();
    if (gm.gernade <= 0) return;
    isButtonDown = false;
    // Touches are blocked from the release until SetToDropGernade runs 1 s later, so a second
    // throw cannot start while this one plays.
    step_(this, "the grenade button", [&] {
        auto* image = gernadeButton->GetComponent<engine::Image>();
        if (!image) throw engine::MissingReference(gernadeButton->Path() + " has no Image");
        image->raycastTarget = false;
    });
    step_(this, "the fuse image", [&] { _filling->fillAmount = 1; });
    // The grenade is paid for at release, 0.3 s before it appears.
    --gm.gernade;
    // Cancels a StartFuse that is still waiting. Without this, a release within the first second
    // would be followed by isButtonDown turning true with no finger on the button.
    StopAllCoroutines();
    // The state is checked first because the throw must go ahead even if the player's controller
    // has no such animation.
    if (anim && anim->controller && anim->controller->FindState("MyGernadeThrow") >= 0) anim->Play("MyGernadeThrow");
    // The delay lets the arm swing before the grenade leaves the hand. Both calls are made by name
    // and rely on the Ops registered in Describe.
    Invoke("ThrowGernade", 0.3f);
    Invoke("SetToDropGernade", 1);
}

// The throw point's rotation matters as much as its position: ApplyForce pushes along the
// grenade's own axes, so this rotation sets the direction of flight.
void MyGernadeThrower::Spawn(engine::GameObject* templ) {
    step_(this, "spawning a grenade", [&] {
        if (!templ) throw engine::MissingReference("the grenade template is not set");
        engine::Transform& at = *gernadeThrowPosition->transform();
        engine::GameObject::Instantiate(templ, at.position(), at.rotation());
    });
}

void MyGernadeThrower::ThrowGernade() {
    step_(this, "the fuse image", [&] { _filling->fillAmount = 1; });
    Spawn(forceablegernade.get());
}

void MyGernadeThrower::SetToDropGernade() {
    step_(this, "the grenade button", [&] {
        if (auto* image = gernadeButton->GetComponent<engine::Image>()) image->raycastTarget = true;
    });
}

void MyGernadeThrower::Update() {
    GameManager& gm = GameManager::Instance();
    step_(this, "the fuse", [&] {
        engine::Image& fill = *_filling;
        // Scaled by frame time, so the rate does not depend on the frame rate. From 1 down to 0.05
        // at 0.1 per second takes about 9.5 s, or 10.5 s from the press with the initial delay.
        if (isButtonDown) fill.fillAmount -= kFuseRate * engine::Time::deltaTime();
        if (fill.fillAmount < kFuseEmpty && !once) {
            once = true;
            fill.fillAmount = 1;
            --gm.gernade;
            Spawn(simpleGernade.get());
        }
    });
    // Kept apart from the fuse step so that a missing counter text cannot stop the fuse. The text
    // is rewritten each frame, which picks up changes to the count made elsewhere.
    step_(this, "the grenade counter", [&] {
        auto* text = gernadeCounter->GetComponent<engine::Text>();
        if (!text) throw engine::MissingReference(gernadeCounter->Path() + " has no Text");
        text->text = std::to_string(gm.gernade);
    });
}

void GernadeButtonInput::Describe(engine::Describer<GernadeButtonInput>& d) {
    d.Field("button", &GernadeButtonInput::button);
}

void GernadeButtonInput::Update() {
    auto* thrower = GetComponent<MyGernadeThrower>();
    if (!thrower) return;
    // Press is handled before release, so a tap that falls within one frame still arrives in the
    // right order.
    if (controls::CrossPlatformInputManager::GetButtonDown(button)) thrower->GernadeKeyDown();
    if (controls::CrossPlatformInputManager::GetButtonUp(button)) thrower->GernadeKeyUp();
}

// ---------------------------------------------------------------- ApplyThrowForce

void ApplyThrowForce::Describe(engine::Describer<ApplyThrowForce>& d) {
    d.Field("_gernade", &ApplyThrowForce::_gernade).Field("explosion", &ApplyThrowForce::explosion).Op("Blast", &ApplyThrowForce::Blast);
}

// The body is fetched here because Start already needs it for the launch.
void ApplyThrowForce::Awake() {
    once = false;
    m_Rigidbody = GetComponent<engine::Rigidbody>();
}

void ApplyThrowForce::Start() {
    // Only the forceable type launches itself; the other gets no push here. The values are
    // sideways, up and forward speed, about 8.6 in total.
    if (_gernade == GernadeType::ForceableGernade) ApplyForce(LevelPlayer(), {0.7f, 5, 7}, {0, 0, 0});
}

void ApplyThrowForce::ApplyForce(engine::GameObject* originator, engine::Vector3 force, engine::Vector3 torque) {
    m_Originator = originator;
    if (!m_Rigidbody) return;
    // VelocityChange ignores mass, so a heavier grenade template flies just as fast.
    m_Rigidbody->AddRelativeForce(force, engine::ForceMode::VelocityChange);
    m_Rigidbody->AddRelativeTorque(torque, engine::ForceMode::Force);
}

void ApplyThrowForce::OnCollisionEnter(engine::Collision& collision) {
    if (once || !collision.gameObject) return;
    // The thrower's own body never lights the fuse.
    if (collision.gameObject->transform()->root()->gameObject()->CompareTag("Player")) return;
    // Later bounces are ignored, so the 1 s delay counts from the first accepted contact and Blast
    // is scheduled once.
    once = true;
    Invoke("Blast", 1);
}

void ApplyThrowForce::Blast() {
    // Spawned before the grenade is destroyed, at its last position but with no rotation, so the
    // effect stands upright however the grenade lies.
    if (explosion) engine::GameObject::Instantiate(explosion.get(), transform()->position(), engine::math::identity);
    Destroy(gameObject());
}

}  // namespace triad
