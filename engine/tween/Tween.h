#pragma once
// Tweens: timed moves, rotations and scalings of a transform, with eases, delays, loops and a
// completion call. Two front ends share one runner, in the style of the usual tween libraries:
//
//   iTween::MoveTo(gameObject(), iTween::Hash("x", x + 15.f, "speed", 1.f, "easetype", iTween::EaseType::linear,
//                                             "oncomplete", "MoveSoldier"));
//   LeanTween::rotateAroundLocal(gameObject(), math::right, 360, 2).setRepeat(-1);
//
// Timing. Tweens advance once per frame right after every component's Update (TweenSystem's
// phase, where the usual engines run their tween components), by game time (scaled; standing
// still at time scale 0) unless asked to ignore the time scale. A tween's start values are taken
// when its delay is over, so a delayed tween starts from wherever the object is by then. A tween
// pauses while its object is inactive and ends silently once its object is destroyed.
//
// Loops: `none` ends after one run; `loop` jumps back to the start values and runs again;
// `pingPong` runs back and forth, each way taking the full time. Every loop restart waits the
// delay again. The completion call comes at the end of every run (each way of a ping-pong), as
// iTween's "oncomplete" does.
//
// Rotations to Euler targets: each axis moves from the current angle by the shortest way when the
// target is within a turn of it, and linearly without wrapping when it is farther (a target of
// -150000 degrees spins steadily for as long as that takes).

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

namespace engine {

/// Ease curves, by iTween's names.
enum class EaseType {
    linear, easeInQuad, easeOutQuad, easeInOutQuad, easeInCubic, easeOutCubic, easeInOutCubic,
    easeInQuart, easeOutQuart, easeInOutQuart, easeInQuint, easeOutQuint, easeInOutQuint,
    easeInSine, easeOutSine, easeInOutSine, easeInExpo, easeOutExpo, easeInOutExpo,
    easeInCirc, easeOutCirc, easeInOutCirc, easeInBack, easeOutBack, easeInOutBack,
    easeInElastic, easeOutElastic, easeInOutElastic, easeInBounce, easeOutBounce, easeInOutBounce,
    spring, Count
};
/// The eased fraction of `t` (0..1); 0 at 0 and 1 at 1 for every curve.
float Ease(EaseType ease, float t);
std::optional<EaseType> EaseFromName(std::string_view name);

enum class LoopType { none, loop, pingPong };

/// One tween request, in the runner's own terms. The front ends fill it.
struct TweenSpec {
    enum class Kind {
        Move,         ///< position to `to`
        Rotate,       ///< Euler angles to `to` (degrees)
        Scale,        ///< local scale to `to`
        RotateAround  ///< `angle` degrees about `axis` from the start rotation
    };
    Kind kind = Kind::Move;
    bool local = false;                     ///< parent space (Move, Rotate, RotateAround); Scale is always local
    Vector3 to{0, 0, 0};                    ///< target; only the axes in `mask` change
    std::array<bool, 3> mask{true, true, true};
    bool relative = false;                  ///< `to` is an amount added to the start value
    Vector3 axis{1, 0, 0};                  ///< RotateAround
    float angle = 0;                        ///< RotateAround, degrees
    float time = 1;                         ///< seconds per run
    float speed = 0;                        ///< > 0: units (or degrees) per second instead of `time`
    float delay = 0;                        ///< seconds before each run
    EaseType ease = EaseType::linear;
    LoopType loop = LoopType::none;
    int runs = -1;                          ///< runs before a looping tween ends; -1 endless
    bool ignoreTimeScale = false;
    std::function<void()> onComplete;       ///< after every run
};

/// Handle of a started tween; reads as finished once the tween ends.
struct TweenId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

/// The runner. Owns every tween; advances them in its Update phase.
class TweenSystem : public Subsystem {
public:
    const char* name() const override { return "tween"; }
    void Update(float dt) override;

    /// The running instance, or nullptr (the front ends log that once).
    static TweenSystem* Get();

    /// Starts a tween on `target`. A new tween ends the started (past delay) tweens of the same
    /// kind on the same object, as iTween does.
    TweenId Start(Transform* target, TweenSpec spec);
    /// Ends a tween without its completion call.
    void Stop(TweenId id);
    /// Ends every tween of `go` without completion calls.
    void StopAll(const GameObject* go);
    bool IsRunning(TweenId id) const;
    /// Tweens (started or waiting) on `go`.
    int Count(const GameObject* go) const;
    /// The spec of a tween not started yet, for chained setters; nullptr once it has started.
    TweenSpec* Pending(TweenId id);

private:
    struct Entry {
        uint64_t id;
        Ref<Transform> target;
        TweenSpec spec;
        bool armed = false;  ///< delay taken from the spec
        bool started = false;
        bool dead = false;
        bool reverse = false;
        double delayLeft = 0;
        double elapsed = 0;  ///< seconds into the current run (double: summed over many frames)
        double duration = 0; ///< of one run, fixed at the start
        Vector3 from{0, 0, 0}, goal{0, 0, 0};
        Quaternion fromRotation{1, 0, 0, 0};
        int runsLeft = -1;
    };
    void begin(Entry& e);
    void apply(Entry& e, float p);
    bool step(Entry& e, float dt);
    Entry* find(uint64_t id);

    std::vector<Entry> entries_;
    std::vector<Entry> added_;  ///< started during Update, joined after it
    bool updating_ = false;
    uint64_t nextId_ = 1;
};

/// iTween-style front end: static calls with a hash of named arguments.
///   keys: "position"/"rotation"/"scale"/"amount" (Vector3), "x", "y", "z" (numbers), "time",
///   "speed", "delay" (seconds), "easetype" (EaseType or its name), "looptype" (LoopType or
///   "none"/"loop"/"pingPong"), "islocal" (bool), "ignoretimescale" (bool), "oncomplete" (an
///   operation name, or std::function<void()>), "oncompletetarget" (GameObject*, default the
///   tweened object), "oncompleteparams" (int). Defaults as iTween's: time 1, easeOutExpo, world
///   space. Unknown keys and wrong value types are logged as errors and ignored.
class iTween {
public:
    using EaseType = engine::EaseType;
    using LoopType = engine::LoopType;

    class Hash {
    public:
        Hash() = default;
        template <typename... Args>
        explicit Hash(Args&&... args) {
            static_assert(sizeof...(Args) % 2 == 0, "iTween::Hash takes name, value pairs");
            add(std::forward<Args>(args)...);
        }
        Hash& Add(std::string key, std::any value);
        const std::map<std::string, std::any>& values() const { return values_; }

    private:
        void add() {}
        template <typename V, typename... Rest>
        void add(const char* key, V&& value, Rest&&... rest) {
            Add(key, wrap(std::forward<V>(value)));
            add(std::forward<Rest>(rest)...);
        }
        template <typename V>
        static std::any wrap(V&& v) {
            using D = std::decay_t<V>;
            if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) return std::string(v);
            else return D(std::forward<V>(v));
        }
        std::map<std::string, std::any> values_;
    };

    /// Moves to "position" (or "x"/"y"/"z").
    static TweenId MoveTo(GameObject* target, const Hash& args);
    static TweenId MoveTo(GameObject* target, const Vector3& position, float time);
    /// Rotates to the Euler angles "rotation" (or "x"/"y"/"z"), degrees.
    static TweenId RotateTo(GameObject* target, const Hash& args);
    static TweenId RotateTo(GameObject* target, const Vector3& rotation, float time);
    /// Rotates by "amount" (or "x"/"y"/"z") full turns (×360 degrees); local unless "space" is "world".
    static TweenId RotateBy(GameObject* target, const Hash& args);
    static TweenId RotateBy(GameObject* target, const Vector3& amount, float time);
    /// Scales the local scale to "scale" (or "x"/"y"/"z").
    static TweenId ScaleTo(GameObject* target, const Hash& args);
    static TweenId ScaleTo(GameObject* target, const Vector3& scale, float time);
    /// Ends every tween of `target`.
    static void Stop(GameObject* target);
    static int Count(GameObject* target);
};

/// LeanTween-style front end: a call per motion returning a descriptor whose setters refine it
/// before its first frame. Ease linear and no loop unless set.
enum class LeanTweenType {
    notUsed, linear, easeOutQuad, easeInQuad, easeInOutQuad, easeInCubic, easeOutCubic, easeInOutCubic,
    easeInQuart, easeOutQuart, easeInOutQuart, easeInQuint, easeOutQuint, easeInOutQuint, easeInSine,
    easeOutSine, easeInOutSine, easeInExpo, easeOutExpo, easeInOutExpo, easeInCirc, easeOutCirc,
    easeInOutCirc, easeInBounce, easeOutBounce, easeInOutBounce, easeInBack, easeOutBack, easeInOutBack,
    easeInElastic, easeOutElastic, easeInOutElastic, easeSpring, once, clamp, pingPong
};

class LTDescr {
public:
    LTDescr() = default;
    explicit LTDescr(TweenId id) : id_(id) {}
    LTDescr& setEase(LeanTweenType ease);
    LTDescr& setDelay(float seconds);
    /// Restart from the start `loops` times (-1: forever).
    LTDescr& setLoopClamp(int loops = -1);
    /// Back and forth `loops` times (-1: forever); one loop is there and back.
    LTDescr& setLoopPingPong(int loops = -1);
    /// Repeat `repeats` times (-1: forever), restarting unless ping-pong was chosen.
    LTDescr& setRepeat(int repeats);
    LTDescr& setLoopType(LeanTweenType type);
    LTDescr& setOnComplete(std::function<void()> fn);
    LTDescr& setIgnoreTimeScale(bool ignore);
    TweenId id() const { return id_; }
    int uniqueId() const { return int(id_.value); }

private:
    TweenSpec* spec() const;
    TweenId id_;
};

class LeanTween {
public:
    static LTDescr move(GameObject* go, const Vector3& to, float time);
    static LTDescr moveLocal(GameObject* go, const Vector3& to, float time);
    static LTDescr moveX(GameObject* go, float to, float time);
    static LTDescr moveY(GameObject* go, float to, float time);
    static LTDescr moveZ(GameObject* go, float to, float time);
    /// Euler angles, world / local.
    static LTDescr rotate(GameObject* go, const Vector3& to, float time);
    static LTDescr rotateLocal(GameObject* go, const Vector3& to, float time);
    /// Adds `add` degrees about a world / local `axis`.
    static LTDescr rotateAround(GameObject* go, const Vector3& axis, float add, float time);
    static LTDescr rotateAroundLocal(GameObject* go, const Vector3& axis, float add, float time);
    static LTDescr scale(GameObject* go, const Vector3& to, float time);
    static void cancel(GameObject* go);
    static bool isTweening(GameObject* go);
};

}  // namespace engine
