/*
 * Applies stored targets to a character and a weapon, and moves the four limb points in and out of
 * scene data. Reading, writing and copying the points share one name-to-member table, so the three
 * agree on names and order. The character side caches an animator on creation and feeds it weights
 * and targets in each IK pass. The weapon side keeps no state of its own: it looks its local pose
 * up by weapon kind at every physics step.
 */
#include "game/levels/WeaponPosing.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
using Points = triad::IKControl::IKPointsClass;
// Pairs each JSON key with the member it fills. A point added to IKPointsClass needs an entry
// here, or it is neither read, written nor copied; the key lists in the two error texts of Read
// are separate strings and have to be extended by hand.
constexpr std::pair<const char*, Ref<Transform> Points::*> kPointFields[] = {
    {"rightHand", &Points::rightHand},
    {"leftHand", &Points::leftHand},
    {"rightFoot", &Points::rightFoot},
    {"leftFoot", &Points::leftFoot},
};
}  // namespace

// Goes through the keys present in the data rather than the table, so a point that is left out
// keeps the value it already had in `v`, and a misspelt key is reported instead of being passed
// over.
void FieldCodec<Points>::Read(const nlohmann::json& j, Points& v, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object of rightHand, leftHand, rightFoot, leftFoot");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (auto& [name, member] : kPointFields)
            if (it.key() == name) {
                // The path is extended around the nested read, so that a problem inside it can be
                // located at, say, ".leftHand". Each EnterPath needs its LeavePath, or later keys
                // would be reported under the wrong path.
                ctx.EnterPath(std::string(".") + name);
                FieldCodec<Ref<Transform>>::Read(it.value(), v.*member, ctx);
                ctx.LeavePath();
                known = true;
            }
        if (!known) ctx.Fail("unknown point \"" + it.key() + "\" (one of rightHand, leftHand, rightFoot, leftFoot)");
    }
}

nlohmann::json FieldCodec<Points>::Write(const Points& v) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [name, member] : kPointFields) out[name] = FieldCodec<Ref<Transform>>::Write(v.*member);
    return out;
}

void FieldCodec<Points>::Copy(const Points& s, Points& d, const CloneMap& map) {
    for (auto& [name, member] : kPointFields) FieldCodec<Ref<Transform>>::Copy(s.*member, d.*member, map);
}

}  // namespace engine

namespace triad {

using engine::IkGoal;

void IKControl::Describe(engine::Describer<IKControl>& d) {
    d.Field("ikActive", &IKControl::ikActive)
        .Field("IKPoints", &IKControl::IKPoints)
        .Field("player", &IKControl::player)
        .Op("DisableRagdoll", &IKControl::DisableRagdoll);
}

void IKControl::OnCreate() {
    // Looked up once. A `player` assigned after creation leaves `animState` empty, and OnIkPass
    // then does nothing.
    if (player) animState = player->sceneObject()->Get<engine::Animator>();
}

void IKControl::OnIkPass(int) {
    engine::Animator* anim = player ? player->sceneObject()->Get<engine::Animator>() : nullptr;
    // Checked before the `ikActive` branch, so with a missing or disabled animator not even the
    // weights are reset.
    if (!anim || !anim->enabled() || !animState) return;
    engine::Animator& a = *animState;
    if (!ikActive) {
        a.SetIKPositionWeight(IkGoal::RightHand, 0);
        a.SetIKRotationWeight(IkGoal::RightHand, 0);
        return;
    }
    for (IkGoal g : {IkGoal::RightHand, IkGoal::LeftHand, IkGoal::RightFoot, IkGoal::LeftFoot}) {
        a.SetIKPositionWeight(g, 1);
        a.SetIKRotationWeight(g, 1);
    }
    const std::pair<engine::Transform*, IkGoal> order[] = {
        {IKPoints.leftHand.get(), IkGoal::LeftHand},
        {IKPoints.rightHand.get(), IkGoal::RightHand},
        {IKPoints.rightFoot.get(), IkGoal::RightFoot},
        {IKPoints.leftFoot.get(), IkGoal::LeftFoot},
    };
    for (auto [point, goal] : order) {
        if (!point) continue;
        a.SetIKPosition(goal, point->position());
        a.SetIKRotation(goal, point->rotation());
    }
}

void IKControl::DisableRagdoll(bool active) {
    if (!player) return;
    for (auto* rb : player->sceneObject()->AllInChildren<engine::Rigidbody>(true)) rb->isKinematic = !active;
    for (auto* c : player->sceneObject()->AllInChildren<engine::Collider>(true)) c->SetEnabled(active);
}

void WeaponPositioning::Describe(engine::Describer<WeaponPositioning>& d) {
    d.Field("weaponsType", &WeaponPositioning::weaponsType);
}

void WeaponPositioning::OnPhysicsStep() {
    struct Pose {
        engine::Vector3 position, euler;
    };
    // Indexed by the number of the weapon kind, so rows must stay in enum order. Pistol is 4 and
    // takes position (-0.058, 0.165, 0.0562) with angles (90, 0, 90). Row 0 only fills the slot of
    // None and is not applied.
    static constexpr Pose kPoses[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-0.04981324f, 0.2302674f, 0.05801934f}, {102.72f, 157.888f, 247.436f}},
        {{0.03891f, 0.2215f, 0.0417f}, {79, 42.156f, 131.8f}},
        {{0.009f, 0.009f, 0.002f}, {-19.388f, 0, 0}},
        {{-0.058f, 0.165f, 0.0562f}, {90, 0, 90}},
        {{-0.206f, 0.225f, 0.025f}, {122.4f, 243, -24}},
    };
    int i = int(weaponsType);
    // With six rows, 1 to 5 pass. None and numbers outside the table leave the weapon where it is,
    // and the table is not read out of bounds.
    if (i <= 0 || i >= int(std::size(kPoses))) return;
    transform()->SetLocalPosition(kPoses[i].position);
    transform()->SetLocalEulerAngles(kPoses[i].euler);
}

}  // namespace triad
