#pragma once
// Grenades: the grenade button (press, hold, release) with its fuse fill and counter, and the
// grenade templates that launch themselves and go off 1 s after their first non-player contact.

#include <array>
#include <string>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelSupport.h"

namespace triad {

class MyGernadeThrower : public engine::Behaviour {
    TRIAD_COMPONENT(MyGernadeThrower, engine::Behaviour)

public:
    static void Describe(engine::Describer<MyGernadeThrower>& d);

    engine::Ref<engine::SceneObject> player;                ///< its animator plays the throw
    engine::Ref<engine::SceneObject> forceablegernade;      ///< thrown grenade template
    engine::Ref<engine::SceneObject> simpleGernade;         ///< grenade dropped from the hand
    engine::Ref<engine::SceneObject> gernadeThrowPosition;  ///< throw point
    engine::Ref<engine::SceneObject> filling;               ///< fuse image on the button
    engine::Ref<engine::SceneObject> gernadeCounter;        ///< text of grenades left
    engine::Ref<engine::SceneObject> gernadeButton;         ///< its image takes the touches

    static constexpr float kFuseRate = 0.1f;    ///< fill per second
    static constexpr float kFuseEmpty = 0.05f;  ///< the grenade drops below this fill

    void GernadeKeyDown();
    void GernadeKeyUp();

    void OnFirstFrame() override;
    void OnFrame() override;

    bool isButtonDown = false;  ///< the fuse is running

private:
    void ThrowGernade();
    void SetToDropGernade();
    engine::Routine StartFuse();
    void Spawn(engine::SceneObject* templ);

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Image> _filling;
    bool once = false;
    StepGuard step_;
};

/// Passes the on-screen grenade button (named "Grenade"; on a desktop also a key) to the
/// thrower on the same object: its press and release are GernadeKeyDown and GernadeKeyUp.
class GernadeButtonInput : public engine::Behaviour {
    TRIAD_COMPONENT(GernadeButtonInput, engine::Behaviour)

public:
    static void Describe(engine::Describer<GernadeButtonInput>& d);
    std::string button = "Grenade";
    void OnFrame() override;
};

class ApplyThrowForce : public engine::Behaviour {
    TRIAD_COMPONENT(ApplyThrowForce, engine::Behaviour)

public:
    static void Describe(engine::Describer<ApplyThrowForce>& d);

    enum class GernadeType { ForceableGernade = 0, SimpeGernade = 1 };
    GernadeType _gernade = GernadeType::ForceableGernade;
    engine::Ref<engine::SceneObject> explosion;  ///< spawned when it goes off

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnContactBegin(engine::Collision& collision) override;
    bool WantsUpdates() const override { return false; }

    bool lit() const { return once; }

private:
    void ApplyForce(engine::SceneObject* originator, engine::Vector3 force, engine::Vector3 torque);
    void Blast();

    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::SceneObject> m_Originator;
    bool once = false;
};

}  // namespace triad

template <>
struct engine::EnumNames<triad::ApplyThrowForce::GernadeType> {
    static constexpr std::array<std::string_view, 2> values{"ForceableGernade", "SimpeGernade"};
};
