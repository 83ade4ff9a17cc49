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
// A state may also play a clip of keyed poses over its pose:
//   "clip": {"length": 1, "loop": true, "stride": 1.3,
//            "keys": [{"at": 0, "pose": {"LeftLeg": {"rotation": [-24, 0, 0]}}}, {"at": 0.5, ...}]}
// The channels the keys name follow a smooth curve through them (a key that leaves one out holds
// it at rest there); a looping clip runs on from its last key to its first, a held one stops on
// its last. With a stride (metres) the clip advances by the ground the animated object covers,
// one play per stride, so a walk's feet stay planted at any speed; without one, in time. The
// state's own time, its "after" exits and CurrentState's normalized time are not changed by it.
//
// A controller may inherit from another by name ("base": "soldier", a file of the same folder),
// and then gives only its differences: parameters and states by name replace the base's of that
// name or add to them, and null removes an inherited one. Transitions are named (their "name",
// or "FROM -> TO"): one of an inherited name takes the base's place, new ones are tried before
// the inherited ones, and {"remove": "NAME"} drops one. A removal that names nothing, an unknown
// base and a cycle of bases are errors naming the file and the JSON path.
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

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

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
        std::size_t boneIndex = 0;  ///< into bones()
        Channel channel = Channel::Rotation;
        Vector3 axis{1, 0, 0};
        float amplitude = 0;  ///< degrees or units
        float frequency = 1;  ///< cycles per second
        float phase = 0;      ///< cycles
    };
    /// One bone channel of a clip: its value at each key.
    struct Track {
        std::string boneName;
        Channel channel = Channel::Rotation;
        std::vector<Vector3> values;
        std::size_t bone = 0;  ///< index into bones()
    };
    /// Keyed poses played over the state's pose: smooth curves through the keys, looping or held
    /// at the last one, timed in seconds or, with a stride, by the ground the object covers.
    struct Clip {
        float length = 1;  ///< seconds of one play
        bool loop = true;
        float stride = 0;  ///< metres covered in one play; 0 plays in time
        std::vector<float> times;
        std::vector<Track> tracks;
        bool empty() const { return times.empty(); }
    };
    struct State {
        std::string name;
        std::map<std::string, BonePose> pose;
        std::vector<Motion> motion;
        Clip clip;
        std::vector<BonePose> poseByBone;  ///< `pose` by index into bones()
        float length = 1;                  ///< seconds that make normalized time 1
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

    /// A base controller's file: its JSON and the label errors name it by.
    struct BaseFile {
        nlohmann::json json;
        std::string file;
    };
    /// Finds a base controller by name; none when there is no such controller.
    using BaseLookup = std::function<std::optional<BaseFile>(const std::string& name)>;
    /// Bases read from `folder`/NAME.json.
    static BaseLookup FolderLookup(const std::filesystem::path& folder);

    /// Reads a controller, and the bases it inherits from through `bases`; throws DataError
    /// naming the file that holds the fault (`fileLabel` or a base's) and the JSON path.
    static std::unique_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& fileLabel,
                                                        const BaseLookup& bases = {});
    /// Reads content/controllers/NAME.json style files; bases come from the same folder.
    static std::unique_ptr<AnimatorController> Load(const std::filesystem::path& file);

    const std::vector<Param>& parameters() const { return params_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    const std::vector<Bone>& bones() const { return bones_; }
    int defaultState() const { return defaultState_; }
    int FindState(std::string_view name) const;
    int FindParam(std::string_view name) const;

private:
    std::vector<Param> params_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<Bone> bones_;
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

    /// False when this frame's tick left the drawn-only bones unposed (the figure out of every
    /// view); what poses only those bones (a grip, a flinch) leaves them too.
    bool posed() const { return posed_; }

    // Called by AnimationSystem. `seen` false leaves the bones `drawnOnly` accepts unposed (the
    // state machine runs all the same).
    void Tick(float dt, bool seen = true, const std::function<bool(const Transform&)>& drawnOnly = nullptr);
    void ApplyIK(const std::function<bool(const Transform&)>& drawnOnly = nullptr);
    bool WantsUpdates() const override { return false; }

private:
    struct Bound {
        Ref<Transform> transform;
        Vector3 restPosition{0, 0, 0}, restScale{1, 1, 1};
        Quaternion restRotation{1, 0, 0, 0};
        Vector3 lastRotationOffset{0, 0, 0};  ///< the rotation offset last turned into...
        Quaternion lastRotation{1, 0, 0, 0};  ///< ...this local rotation
        bool hasLast = false;
        bool position = false, rotation = false, scale = false;
        int8_t drawnOnly = -1;  ///< nothing but drawn below it: 1 yes, 0 no, -1 not asked yet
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
    /// The state's offsets of every bone, into `out` (one per bone); with `all` false, of those
    /// not left unposed only.
    void evaluate(int state, float time, float clipTime, bool all, std::vector<Offsets>& out) const;
    void applyPose(bool seen, const std::function<bool(const Transform&)>& drawnOnly);
    /// Whether `bone` is left unposed this frame; asks `drawnOnly` once and keeps the answer.
    static bool leftUnposed(const Transform* bone, int8_t& cached, bool seen,
                            const std::function<bool(const Transform&)>& drawnOnly);

    const AnimatorController* bound_ = nullptr;  ///< the controller the state below belongs to
    std::vector<Bound> bones_;
    std::vector<Offsets> current_, blended_;  ///< per bone, kept to spare an allocation a frame
    std::vector<float> params_;
    int state_ = -1, previous_ = -1;
    float stateTime_ = 0, previousTime_ = 0;
    float clipTime_ = 0, previousClipTime_ = 0;  ///< where the states' clips are
    Vector3 lastPosition_{0, 0, 0};              ///< the object's, at the last tick
    bool hasLastPosition_ = false;
    float blend_ = 0, blendTime_ = 0;  ///< seconds of the current blend, and its length
    std::array<Goal, 4> goals_{};
    std::array<Ref<Transform>, 4> ikBones_{};
    std::array<Ref<Transform>, 4> ikLower_{}, ikEnds_{};  ///< of jointed limbs; empty for one-bone ones
    std::array<int8_t, 4> ikDrawnOnly_{-1, -1, -1, -1};   ///< as Bound::drawnOnly, for the IK limbs
    bool seen_ = true;                                    ///< as passed to the last tick
    bool posed_ = true;                                   ///< every bone was posed by the last tick
};

/// The first descendant of `root` called `name` (depth first, in child order); "." is `root`.
Transform* FindBone(Transform* root, std::string_view name);

/// Bends a jointed limb (upper bone, lower bone, end) so that its end reaches `target` (or points
/// at it, when out of reach), by `weight` 0..1; the joint bends on the side the pose bends it to.
void SolveTwoBone(Transform* upper, Transform* lower, Transform* end, const Vector3& target, float weight);

/// Keeps a figure's hands on what it holds: every IK pass, before the animator's own goals, the
/// arms ("RightArm" > "RightForearm" > "RightHand", the same on the left) bend to put the hands
/// on two grip points and the hands take their turn. In the states listed in `freeStates` the
/// right hand lets go over `release` seconds (a throw), and takes hold again as fast. Only what
/// is drawn changes, so headless runs skip it.
class HandGrip : public Behaviour {
    TRIAD_COMPONENT(HandGrip, Behaviour)
public:
    static void Describe(Describer<HandGrip>& d);

    Ref<Transform> rightHand;  ///< the grip point of the right hand
    Ref<Transform> leftHand;   ///< the grip point of the left hand
    Array<std::string> freeStates;
    float release = 0.15f;

    void OnIkPass(int layerIndex) override;
    bool WantsUpdates() const override { return false; }

private:
    bool bound_ = false;
    float weight_ = 1;
    Ref<Animator> animator_;
    Ref<Transform> chain_[2][3];
};

/// Lets the animation system pose only what may be drawn. The state machines run for every
/// animator; an animated object no view may show, and farther than `nearby` from every view,
/// leaves unposed the bones `drawnOnly` accepts (a subtree of meshes, nothing play reads), and
/// their IK. Its pose returns whole the first frame it may be seen, as a pose depends on the
/// state and its times alone. With no views (nothing drawn), nothing drawn-only is posed.
struct PoseCulling {
    struct View {
        Matrix4 viewProjection{1};  ///< world to clip space
        Vector3 position{0, 0, 0};  ///< where it looks from, in world space
    };
    /// The views drawn this frame; asked once a frame.
    std::function<std::vector<View>()> views;
    /// True when nothing at or below `bone` is anything but drawn; asked once a bone (per
    /// binding of its animator), the first time it could be left unposed.
    std::function<bool(const Transform& bone)> drawnOnly;
    float radius = 2.5f;  ///< metres about the object's origin that its posed bones reach
    float nearby = 30;    ///< metres: always posed this close to a view (its shadow may show)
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
