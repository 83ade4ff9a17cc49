#pragma once
// Animation state machines that pose primitive-shape models.
//
// A controller (content/controllers/NAME.json, asset prefix "controller") is data:
//   {"parameters": {"Shoot": false, "Speed": 0, "Fire": "trigger"},
//    "defaultState": "Idle",
//    "states": {"Idle": {"pose": {"LeftArm": {"rotation": [0, 0, 10]}},
//                        "motion": [{"bone": "Body", "channel": "position", "axis": [0, 1, 0],
//                                    "amplitude": 0.02, "frequency": 0.5, "phase": 0}],
//                        "length": 1, "speed": 1}, ...},
//    "transitions": [{"from": "Idle", "to": "Shoot", "when": {"Shoot": true}, "duration": 0.15},
//                    {"from": "Any", "to": "Dead", "when": {"Speed": {"less": -1}}, "after": 0.5}]}
// A pose moves named bones away from their rest pose: "position" is added to the rest local
// position, "rotation" (Euler degrees) turns after the rest rotation, "scale" multiplies. Motions
// add a sine wave on one channel (degrees or units, cycles per second, phase in cycles). Bones are
// the animated object's descendants found by name ("Body", "Head", "LeftArm", "RightArm",
// "LeftLeg", "RightLeg", "Turret"...); "." is the object itself. Only channels a controller
// names are written; missing bones are skipped.
//
// Transitions fire on their first frame whose conditions all hold ("when": bools equal, numbers
// {"greater": x} / {"less": x}, triggers set; "after": seconds in the source state), and blend the
// pose over "duration" seconds. "Any" transitions never re-enter the state they lead to.
//
// IK goals: LeftFoot 0, RightFoot 1, LeftHand 2, RightHand 3, acting on the bones "LeftLeg",
// "RightLeg", "LeftArm", "RightArm" (limbs hang along their local -Y). Goals and weights keep
// their values from pass to pass until set again.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Runtime.h"

namespace engine {

/// A controller: parameters, states with their poses, and transitions. Immutable once loaded.
class AnimatorController : public Object {
public:
    enum class ParamType { Bool, Float, Trigger };
    struct Param {
        std::string name;
        ParamType type = ParamType::Bool;
        float defaultValue = 0;
    };
    enum class Channel { Position, Rotation, Scale };
    struct BonePose {
        std::optional<Vector3> position, rotation, scale;
    };
    struct Motion {
        std::string bone;
        Channel channel = Channel::Rotation;
        Vector3 axis{1, 0, 0};
        float amplitude = 0;  ///< degrees or units
        float frequency = 1;  ///< cycles per second
        float phase = 0;      ///< cycles
    };
    struct State {
        std::string name;
        std::map<std::string, BonePose> pose;
        std::vector<Motion> motion;
        float length = 1;  ///< seconds that make normalized time 1
        float speed = 1;
    };
    struct Condition {
        int param = 0;
        enum class Op { Equals, Greater, Less, Trigger } op = Op::Equals;
        float value = 0;
    };
    struct Transition {
        int from = -1;  ///< -1: any state
        int to = 0;
        std::vector<Condition> when;
        float after = 0;     ///< seconds in the source state first
        float duration = 0;  ///< blend seconds
    };
    /// Channels a controller drives on one bone.
    struct Bone {
        std::string name;
        bool position = false, rotation = false, scale = false;
    };

    /// Reads a controller; throws DataError naming `fileLabel` and the JSON path.
    static std::unique_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& fileLabel);
    /// Reads content/controllers/NAME.json style files.
    static std::unique_ptr<AnimatorController> Load(const std::filesystem::path& file);

    const std::vector<Param>& parameters() const { return params_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    const std::vector<Bone>& bones() const { return bones_; }
    /// A state's own offsets of one bone (index into bones()) and the motions (indices into the
    /// state's motion) that move it, in file order.
    struct Track {
        Vector3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
        std::vector<int> motions;
    };
    const Track& track(int state, std::size_t bone) const { return tracks_[std::size_t(state)][bone]; }
    int defaultState() const { return defaultState_; }
    int FindState(std::string_view name) const;
    int FindParam(std::string_view name) const;

private:
    std::vector<Param> params_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<Bone> bones_;
    std::vector<std::vector<Track>> tracks_;  ///< [state][bone]
    int defaultState_ = 0;
};

enum class IkGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

/// What CurrentState returns: a copy, valid for as long as it is kept.
struct AnimState {
    std::string name;
    float normalizedTime = 0;  ///< seconds in the state / its length
    float length = 1;
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
    TRIAD_COMPONENT(Animator, Behaviour)
public:
    static constexpr bool ListedWhileEnabled = true;
    static void Describe(Describer<Animator>& d);

    Ref<AnimatorController> controller;
    float speed = 1;  ///< playback speed multiplier
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    /// Switches to the state at once (no blend). An unknown state is logged once and ignored.
    void Play(const std::string& stateName);
    /// Blends into the state over `duration` seconds.
    void CrossFade(const std::string& stateName, float duration);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// The state playing on `layer` (only layer 0 exists).
    AnimState CurrentState(int layer) const;
    bool IsInTransition(int layer) const;

    void SetIKPosition(IkGoal goal, const Vector3& position);
    void SetIKRotation(IkGoal goal, const Quaternion& rotation);
    /// 0..1; kept until set again.
    void SetIKPositionWeight(IkGoal goal, float weight);
    void SetIKRotationWeight(IkGoal goal, float weight);
    Vector3 GetIKPosition(IkGoal goal) const;
    Quaternion GetIKRotation(IkGoal goal) const;
    float GetIKPositionWeight(IkGoal goal) const;
    float GetIKRotationWeight(IkGoal goal) const;

    /// Takes the bones' current local values as their rest pose again.
    void Rebind();

    // Called by AnimationSystem. `seen` false leaves the bones `drawnOnly` marks unposed (the
    // state machine runs all the same).
    void Tick(float dt, bool seen = true, const std::function<bool(const Transform&)>& drawnOnly = nullptr);
    void ApplyIK(bool seen = true);
    bool WantsUpdates() const override { return false; }

private:
    struct Bound {
        Ref<Transform> transform;
        Vector3 restPosition{0, 0, 0}, restScale{1, 1, 1};
        Quaternion restRotation{1, 0, 0, 0};
        bool position = false, rotation = false, scale = false;
        int8_t drawnOnly = -1;  ///< its subtree is only drawn: 1 yes, 0 no, -1 not asked yet
    };
    struct Offsets {
        Vector3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
    };
    struct Goal {
        Vector3 position{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };

    bool ensureBound();
    void resetState();
    void enter(int state, float blend);
    int paramIndex(const std::string& name, AnimatorController::ParamType want, const char* call) const;
    Offsets evaluate(int state, float time, std::size_t bone) const;
    void applyPose(bool seen, const std::function<bool(const Transform&)>& drawnOnly);
    bool skipped(Bound& b, bool seen, const std::function<bool(const Transform&)>& drawnOnly);

    const AnimatorController* bound_ = nullptr;  ///< the controller the state below belongs to
    std::vector<Bound> bones_;
    std::vector<float> params_;
    int state_ = -1, previous_ = -1;
    float stateTime_ = 0, previousTime_ = 0;
    float blend_ = 0, blendTime_ = 0;  ///< seconds of the current blend, and its length
    std::array<Goal, 4> goals_{};
    std::array<Ref<Transform>, 4> ikBones_{};
    std::array<std::size_t, 4> ikBound_{SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};  ///< each IK bone's index in bones_
};

/// Lets the animation system pose only what may be drawn. The state machines run for every
/// animator; an animated object no camera may see, and farther than `nearby` from every camera,
/// leaves unposed the bones `drawnOnly` accepts (a subtree of meshes, nothing play reads). Its
/// pose returns whole the first frame it may be seen, as a pose depends on the state and its
/// time alone.
struct PoseCulling {
    struct View {
        Matrix4 viewProjection{1};  ///< world to clip space
        Vector3 position{0, 0, 0};
    };
    /// The views drawn this frame; asked once a frame.
    std::function<std::vector<View>()> views;
    /// True when nothing below `bone` (itself included) is anything but drawn; asked once a bone
    /// when its animator first leaves it unposed.
    std::function<bool(const Transform& bone)> drawnOnly;
    float radius = 2.5f;  ///< metres about the object's origin that its posed bones reach
    float nearby = 30;    ///< metres: always posed this close to a camera (its shadow is in view)
};

/// Runs every enabled animator in phase 6, then the IK pass: OnIkPass(0) on the components of
/// each animated object, then the IK goals.
class AnimationSystem : public Subsystem {
public:
    AnimationSystem() = default;
    explicit AnimationSystem(PoseCulling culling) : culling_(std::move(culling)) {}
    const char* name() const override { return "animation"; }
    void Animate(float dt) override;

private:
    bool mayBeSeen(const Vector3& position) const;
    PoseCulling culling_;
    std::vector<std::array<Vector4, 6>> frusta_;  ///< this frame's views, inward unit planes
    std::vector<Vector3> eyes_;                   ///< and where they look from
};

void RegisterAnimTypes();
/// Lets controllers be found by name in `contentDir`/controllers (idempotent).
void RegisterAnimAssets(const std::filesystem::path& contentDir);

template <>
struct EnumNames<AnimatorController::Channel> {
    static constexpr std::array<std::string_view, 3> values{"position", "rotation", "scale"};
    static constexpr const char* kind = "channel";
};

template <>
struct EnumNames<AnimatorUpdateMode> {
    static constexpr std::array<std::string_view, 2> values{"Normal", "UnscaledTime"};
};

}  // namespace engine
