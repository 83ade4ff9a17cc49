#pragma once
// Soldiers' hands and weapons: IKControl pins hands and feet to four target points while
// `ikActive` is on; WeaponPositioning forces a weapon model into its kind's pose every physics step.

#include <array>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"

namespace triad {

class IKControl : public engine::Behaviour {
    TRIAD_COMPONENT(IKControl, engine::Behaviour)

public:
    static void Describe(engine::Describer<IKControl>& d);

    /// The four target points; any may be empty.
    struct IKPointsClass {
        engine::Ref<engine::Transform> rightHand, leftHand, rightFoot, leftFoot;
    };

    bool ikActive = false;  ///< pin hands and feet
    IKPointsClass IKPoints;
    engine::Ref<engine::Transform> player;  ///< the character whose animation is corrected

    void OnCreate() override;
    void OnIkPass(int layerIndex) override;
    bool WantsUpdates() const override { return false; }

private:
    /// Ragdoll switch reached by name from animation events: bodies physical and colliders on
    /// when `active`, kinematic and off otherwise.
    void DisableRagdoll(bool active);

    engine::Ref<engine::Animator> animState;
};

class WeaponPositioning : public engine::Behaviour {
    TRIAD_COMPONENT(WeaponPositioning, engine::Behaviour)

public:
    static void Describe(engine::Describer<WeaponPositioning>& d);

    enum class PostioningWeapons { None = 0, Rifle = 1, AssaultRifle = 2, MG = 3, Pistol = 4, Sniper = 5 };
    PostioningWeapons weaponsType = PostioningWeapons::None;

    void OnPhysicsStep() override;
};

}  // namespace triad

template <>
struct engine::EnumNames<triad::WeaponPositioning::PostioningWeapons> {
    static constexpr std::array<std::string_view, 6> values{"None", "Rifle", "AssaultRifle", "MG", "Pistol", "Sniper"};
};

template <>
struct engine::FieldCodec<triad::IKControl::IKPointsClass> {
    using V = triad::IKControl::IKPointsClass;
    static void Read(const nlohmann::json& j, V& v, LoadContext& ctx);
    static nlohmann::json Write(const V& v);
    static void Copy(const V& s, V& d, const CloneMap& map);
};
