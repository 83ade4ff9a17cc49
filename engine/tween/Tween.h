#pragma once
// Tweens: timed moves, rotations and scalings of a transform, with eases, delays, loops and a
// completion call. One front end, Tweens, starts them on the one runner, TweenSystem:
//
//   Tweens::MoveTo(sceneObject(), Tweens::Args("x", x + 15.f, "speed", 1.f, "ease", Ease::linear,
//                                              "done", "MoveSoldier"));
//   Tweens::RotateAround(sceneObject(), math::right, 360, Tweens::Args("time", 2.f, "loop", Loop::loop));
//
// Timing. Tweens advance once per frame right after every component's frame hook (TweenSystem's
// phase), by game time (scaled; standing
// still at time scale 0) unless asked to ignore the time scale. A tween's start values are taken
// when its delay is over, so a delayed tween starts from wherever the object is by then. A tween
// pauses while its object is inactive and ends silently once its object is destroyed.
//
// Loops: `none` ends after one run; `loop` jumps back to the start values and runs again;
// `pingPong` runs back and forth, each way taking the full time. Every loop restart waits the
// delay again. The completion call comes at the end of every run (each way of a ping-pong).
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

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

/// Ease curves, by name.
enum class Ease {
    linear,
    easeInQuad,
    easeOutQuad,
    easeInOutQuad,
    easeInCubic,
    easeOutCubic,
    easeInOutCubic,
    easeInQuart,
    easeOutQuart,
    easeInOutQuart,
    easeInQuint,
    easeOutQuint,
    easeInOutQuint,
    easeInSine,
    easeOutSine,
    easeInOutSine,
    easeInExpo,
    easeOutExpo,
    easeInOutExpo,
    easeInCirc,
    easeOutCirc,
    easeInOutCirc,
    easeInBack,
    easeOutBack,
    easeInOutBack,
    easeInElastic,
    easeOutElastic,
    easeInOutElastic,
    easeInBounce,
    easeOutBounce,
    easeInOutBounce,
    spring,
    Count
};
/// The eased fraction of `t` (0..1); 0 at 0 and 1 at 1 for every curve.
float Eased(Ease ease, float t);
std::optional<Ease> EaseFromName(std::string_view name);

enum class Loop { none, loop, pingPong };

/// One tween request, in the runner's own terms. The front ends fill it.
struct TweenSpec {
    enum class Kind {
        Move,         ///< position to `to`
        Rotate,       ///< Euler angles to `to` (degrees)
        Scale,        ///< local scale to `to`
        RotateAround  ///< `angle` degrees about `axis` from the start rotation
    };
    Kind kind = Kind::Move;
    bool local = false;   ///< parent space (Move, Rotate, RotateAround); Scale is always local
    Vector3 to{0, 0, 0};  ///< target; only the axes in `mask` change
    std::array<bool, 3> mask{true, true, true};
    bool relative = false;  ///< `to` is an amount added to the start value
    Vector3 axis{1, 0, 0};  ///< RotateAround
    float angle = 0;        ///< RotateAround, degrees
    float time = 1;         ///< seconds per run
    float speed = 0;        ///< > 0: units (or degrees) per second instead of `time`
    float delay = 0;        ///< seconds before each run
    Ease ease = Ease::linear;
    Loop loop = Loop::none;
    int runs = -1;  ///< runs before a looping tween ends; -1 endless
    bool ignoreTimeScale = false;
    std::function<void()> onComplete;  ///< after every run
};

/// Handle of a started tween; reads as finished once the tween ends.
struct TweenHandle {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

/// The runner. Owns every tween; advances them in its Update phase.
class TweenSystem : public Subsystem {
public:
    const char* name() const override { return "tween"; }
    void Advance(float dt) override;

    /// The running instance, or nullptr (the front ends log that once).
    static TweenSystem* Get();

    /// Starts a tween on `target`. A new tween ends the started (past delay) tweens of the same
    /// kind on the same object.
    TweenHandle Start(Transform* target, TweenSpec spec);
    /// Ends a tween without its completion call.
    void Stop(TweenHandle id);
    /// Ends every tween of `go` without completion calls.
    void StopAll(const SceneObject* go);
    bool IsRunning(TweenHandle id) const;
    /// Tweens (started or waiting) on `go`.
    int Count(const SceneObject* go) const;
    /// The spec of a tween not started yet, for chained setters; nullptr once it has started.
    TweenSpec* Pending(TweenHandle id);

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
        double elapsed = 0;   ///< seconds into the current run (double: summed over many frames)
        double duration = 0;  ///< of one run, fixed at the start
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

/// Starts tweens: static calls with a list of named arguments.
///   keys: "position"/"rotation"/"scale"/"amount" (Vector3), "x", "y", "z" (numbers), "time",
///   "speed", "delay" (seconds), "ease" (Ease or its name), "loop" (Loop or "none"/"loop"/
///   "pingPong"), "runs" (int: runs before a looping tween ends; each way of a ping-pong is one),
///   "local" (bool), "realtime" (bool: ignore the time scale), "done" (an operation name, or
///   std::function<void()>), "donetarget" (SceneObject*, default the tweened object), "donearg"
///   (int). Defaults: time 1, easeOutExpo, world space. Unknown keys and wrong value types are
///   logged as errors and ignored.
class Tweens {
public:
    using Ease = engine::Ease;
    using Loop = engine::Loop;

    class Args {
    public:
        Args() = default;
        template <typename... Pairs>
        explicit Args(Pairs&&... pairs) {
            static_assert(sizeof...(Pairs) % 2 == 0, "Tweens::Args takes name, value pairs");
            add(std::forward<Pairs>(pairs)...);
        }
        Args& Add(std::string key, std::any value);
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
    static TweenHandle MoveTo(SceneObject* target, const Args& args);
    static TweenHandle MoveTo(SceneObject* target, const Vector3& position, float time);
    /// Rotates to the Euler angles "rotation" (or "x"/"y"/"z"), degrees.
    static TweenHandle RotateTo(SceneObject* target, const Args& args);
    static TweenHandle RotateTo(SceneObject* target, const Vector3& rotation, float time);
    /// Rotates by "amount" (or "x"/"y"/"z") full turns (×360 degrees); local unless "space" is "world".
    static TweenHandle RotateBy(SceneObject* target, const Args& args);
    static TweenHandle RotateBy(SceneObject* target, const Vector3& amount, float time);
    /// Scales the local scale to "scale" (or "x"/"y"/"z").
    static TweenHandle ScaleTo(SceneObject* target, const Args& args);
    static TweenHandle ScaleTo(SceneObject* target, const Vector3& scale, float time);
    /// Turns by `degrees` about `axis` (world, or the parent's space with "local") from the start
    /// rotation; "time" defaults to 1 and "ease" to linear.
    static TweenHandle RotateAround(SceneObject* target, const Vector3& axis, float degrees, const Args& args = Args());
    /// Ends every tween of `target`.
    static void Stop(SceneObject* target);
    static int Count(SceneObject* target);
};

}  // namespace engine
