/*
 * Animates position, rotation and scale of transforms over time. The Tweens calls turn loosely
 * typed arguments into a TweenSpec and hand it to TweenSystem::Start, which queues an entry.
 * Advance then steps the entries: step waits out the delay, begin captures the start and end
 * values, and apply writes the eased value to the transform. Ending a tween only marks its entry
 * dead, and Advance removes it after the pass. Tweens started during a pass wait in added_, so
 * entries_ keeps its size while it is walked.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- eases

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of the same steepness, each shifted to its own centre and raised so that they
// meet at 1. At t = 1/2.75 the first gives 7.5625 / 7.5625 = 1, and the second gives 0.25 + 0.75 =
// 1.
float outBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + .75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + .9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + .984375f;
}
float inOut(float (*in)(float), float t) { return t < .5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2; }
float inPow2(float t) { return t * t; }
float inPow3(float t) { return t * t * t; }
float inPow4(float t) { return t * t * t * t; }
float inPow5(float t) { return t * t * t * t * t; }
float inSine(float t) { return 1 - std::cos(t * kPi / 2); }
// The power alone would give about 0.001 at 0, so the start is set to 0 outright.
float inExpo(float t) { return t <= 0 ? 0 : std::pow(2.f, 10 * (t - 1)); }
float inCirc(float t) { return 1 - std::sqrt(std::max(0.f, 1 - t * t)); }
// Dips below 0 before it rises: at t = 0.5 it is about -0.088.
float inBack(float t) {
    const float s = 1.70158f;
    return t * t * ((s + 1) * t - s);
}
float inElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const float p = .3f, s = p / 4;
    // A sine of period p whose swing grows towards the end. The shift by s, a quarter period, puts
    // the sine at -1 when t = 1, so the curve arrives at exactly 1.
    return -std::pow(2.f, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p);
}
float inBounce(float t) { return 1 - outBounce(1 - t); }
// Turns an in-curve into its out-curve by running it backwards and upside down.
float out(float (*in)(float), float t) { return 1 - in(1 - t); }

// EaseFromName casts an index in this table to Ease, so the order must match the enumerators. The
// assert below checks only the number of names, not their order.
constexpr std::string_view kEaseNames[] = {
    "linear",          "easeInQuad",    "easeOutQuad",    "easeInOutQuad",    "easeInCubic",  "easeOutCubic",
    "easeInOutCubic",  "easeInQuart",   "easeOutQuart",   "easeInOutQuart",   "easeInQuint",  "easeOutQuint",
    "easeInOutQuint",  "easeInSine",    "easeOutSine",    "easeInOutSine",    "easeInExpo",   "easeOutExpo",
    "easeInOutExpo",   "easeInCirc",    "easeOutCirc",    "easeInOutCirc",    "easeInBack",   "easeOutBack",
    "easeInOutBack",   "easeInElastic", "easeOutElastic", "easeInOutElastic", "easeInBounce", "easeOutBounce",
    "easeInOutBounce", "spring"};
static_assert(std::size(kEaseNames) == std::size_t(Ease::Count));
}  // namespace

float Eased(Ease ease, float t) {
    // Pins both ends exactly, whatever rounding a curve has. It also keeps t below 1 for the
    // spring, whose pow would otherwise get a negative base.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::linear: return t;
        case Ease::easeInQuad: return inPow2(t);
        case Ease::easeOutQuad: return out(inPow2, t);
        case Ease::easeInOutQuad: return inOut(inPow2, t);
        case Ease::easeInCubic: return inPow3(t);
        case Ease::easeOutCubic: return out(inPow3, t);
        case Ease::easeInOutCubic: return inOut(inPow3, t);
        case Ease::easeInQuart: return inPow4(t);
        case Ease::easeOutQuart: return out(inPow4, t);
        case Ease::easeInOutQuart: return inOut(inPow4, t);
        case Ease::easeInQuint: return inPow5(t);
        case Ease::easeOutQuint: return out(inPow5, t);
        case Ease::easeInOutQuint: return inOut(inPow5, t);
        case Ease::easeInSine: return inSine(t);
        case Ease::easeOutSine: return std::sin(t * kPi / 2);
        case Ease::easeInOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::easeInExpo: return inExpo(t);
        case Ease::easeOutExpo: return out(inExpo, t);
        case Ease::easeInOutExpo: return inOut(inExpo, t);
        case Ease::easeInCirc: return inCirc(t);
        case Ease::easeOutCirc: return out(inCirc, t);
        case Ease::easeInOutCirc: return inOut(inCirc, t);
        case Ease::easeInBack: return inBack(t);
        case Ease::easeOutBack: return out(inBack, t);
        case Ease::easeInOutBack: return inOut(inBack, t);
        case Ease::easeInElastic: return inElastic(t);
        case Ease::easeOutElastic: return out(inElastic, t);
        case Ease::easeInOutElastic: return inOut(inElastic, t);
        case Ease::easeInBounce: return inBounce(t);
        case Ease::easeOutBounce: return outBounce(t);
        case Ease::easeInOutBounce: return inOut(inBounce, t);
        case Ease::spring:
            // A quickening sine that fades out as t nears 1, added to t itself. The last factor
            // lifts the early part, so the value can pass 1 before it settles there.
            return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) * (1 + 1.2f * (1 - t));
        case Ease::Count: break;
    }
    return t;
}

// The match is exact and case matters: argument keys are lowercased, ease names are not.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kEaseNames); ++i)
        if (kEaseNames[i] == name) return Ease(int(i));
    return std::nullopt;
}

// ---------------------------------------------------------------- runner

namespace {
void reportOnce(const std::string& text) { Runtime::ErrorOnce(text, text); }

/// The end angle of one axis: the shortest way within a turn, straight on beyond it.
float rotationGoal(float from, float to) {
    float diff = to - from;
    // From 350 to 10 the plain difference is -340, but the short way is +20, so the goal becomes
    // 370. From 0 to 720 the goal stays 720, two full turns.
    if (std::fabs(diff) <= 360.f) diff = math::DeltaAngle(from, to);
    return from + diff;
}
}  // namespace

TweenSystem* TweenSystem::Get() {
    if (!Runtime::Exists()) return nullptr;
    return Runtime::Get().GetSubsystem<TweenSystem>();
}

// A missing target gives an empty handle and queues nothing. A tween with a delay leaves the
// running ones alone here; begin replaces them when the delay is over.
TweenHandle TweenSystem::Start(Transform* target, TweenSpec spec) {
    if (!target) return {};
    Entry e;
    e.id = nextId_++;
    e.target = target;
    e.spec = std::move(spec);
    // With no delay it replaces the running tweens of its kind at once, so they do not take
    // another step this frame.
    if (e.spec.delay <= 0)
        for (auto* list : {&entries_, &added_})
            for (Entry& other : *list)
                if (other.started && other.spec.kind == e.spec.kind && other.target == e.target) other.dead = true;
    (updating_ ? added_ : entries_).push_back(std::move(e));
    // The entry has been moved away by now, so its id is worked out from the counter.
    return {nextId_ - 1};
}

// Dead entries count as gone even while they wait for removal, so a handle stops working as soon
// as its tween is stopped.
TweenSystem::Entry* TweenSystem::find(uint64_t id) {
    for (auto* list : {&entries_, &added_})
        for (Entry& e : *list)
            if (e.id == id && !e.dead) return &e;
    return nullptr;
}

// Marking instead of erasing lets a completion call stop tweens in the middle of a pass. A stopped
// tween does not run its onComplete.
void TweenSystem::Stop(TweenHandle id) {
    if (Entry* e = find(id.value)) e->dead = true;
}

void TweenSystem::StopAll(const SceneObject* go) {
    for (auto* list : {&entries_, &added_})
        for (Entry& e : *list)
            if (Transform* t = e.target.get(); t && t->sceneObject() == go) e.dead = true;
}

bool TweenSystem::IsRunning(TweenHandle id) const { return const_cast<TweenSystem*>(this)->find(id.value) != nullptr; }

// Counts waiting and paused tweens too, not just those already moving.
int TweenSystem::Count(const SceneObject* go) const {
    int n = 0;
    for (auto* list : {&entries_, &added_})
        for (const Entry& e : *list)
            if (Transform* t = e.target.get(); !e.dead && t && t->sceneObject() == go) ++n;
    return n;
}

// Gives the spec for changes as long as the tween has not begun. Use the pointer at once: an entry
// in added_ is moved to entries_ after the pass. A new delay counts for the first wait only until
// the first step on an active object.
TweenSpec* TweenSystem::Pending(TweenHandle id) {
    Entry* e = find(id.value);
    return e && !e->started ? &e->spec : nullptr;
}

// Runs on the first step after the delay, so the tween sets out from where the object is then and
// not from where it was at the Start call.
void TweenSystem::begin(Entry& e) {
    Transform* t = e.target.get();
    const TweenSpec& s = e.spec;
    e.started = true;
    // Without a loop, or with runs 0, there is one run. A negative count never reaches zero in
    // step, so such a loop goes on until it is stopped. In a pingPong each direction is one run: 2
    // means there and back.
    e.runsLeft = s.loop == Loop::none || s.runs == 0 ? 1 : s.runs;
    // A started tween replaces the running ones of its kind on the same object.
    for (auto* list : {&entries_, &added_})
        for (Entry& other : *list)
            if (&other != &e && other.started && !other.dead && other.spec.kind == s.kind && other.target == e.target)
                other.dead = true;

    switch (s.kind) {
        case TweenSpec::Kind::Move: e.from = s.local ? t->localPosition() : t->position(); break;
        case TweenSpec::Kind::Rotate: e.from = s.local ? t->localEulerAngles() : t->eulerAngles(); break;
        case TweenSpec::Kind::Scale: e.from = t->localScale(); break;
        case TweenSpec::Kind::RotateAround:
            e.fromRotation = s.local ? t->localRotation() : t->rotation();
            // This kind tweens a single number, the angle in x, from 0 to s.angle; apply turns
            // fromRotation by it.
            e.from = {0, 0, 0};
            break;
    }
    if (s.kind == TweenSpec::Kind::RotateAround) {
        e.goal = {s.angle, 0, 0};
    } else {
        for (int i = 0; i < 3; ++i) {
            float target = s.relative ? e.from[i] + s.to[i] : s.to[i];
            // An axis without a target gets its start value as goal, so it adds nothing to the
            // distance used for the speed.
            if (!s.mask[i]) target = e.from[i];
            else if (s.kind == TweenSpec::Kind::Rotate && !s.relative) target = rotationGoal(e.from[i], target);
            e.goal[i] = target;
        }
    }
    e.duration = s.time;
    // A speed takes precedence over the time: 10 m at speed 4 last 2.5 s. For rotations the
    // distance is in degrees. With no distance to cover the duration is 0, and the run ends on its
    // first step.
    if (s.speed > 0) e.duration = math::Distance(e.from, e.goal) / s.speed;
    e.elapsed = 0;
}

// `p` is the plain progress in 0..1, before easing. A reversed run passes 1 - f, which plays the
// same curve backwards.
void TweenSystem::apply(Entry& e, float p) {
    Transform* t = e.target.get();
    const TweenSpec& s = e.spec;
    float k = Eased(s.ease, p);
    // Eases may overshoot (elastic, back): interpolate unclamped.
    Vector3 v = e.from + (e.goal - e.from) * k;
    switch (s.kind) {
        case TweenSpec::Kind::Move:
            if (s.local) t->SetLocalPosition(v);
            else t->SetPosition(v);
            break;
        case TweenSpec::Kind::Rotate:
            if (s.local) t->SetLocalEulerAngles(v);
            else t->SetEulerAngles(v);
            break;
        case TweenSpec::Kind::Scale: t->SetLocalScale(v); break;
        case TweenSpec::Kind::RotateAround: {
            // The turn is applied to the stored start rotation and not to the current one, so
            // errors do not pile up over the frames. Multiplied on the right it turns about the
            // object's own axis, on the left about a world axis.
            Quaternion turn = math::AngleAxis(v.x, s.axis);
            if (s.local) t->SetLocalRotation(e.fromRotation * turn);
            else t->SetRotation(turn * e.fromRotation);
            break;
        }
    }
}

/// Advances one tween; returns false when it has ended.
bool TweenSystem::step(Entry& e, float dt) {
    Transform* t = e.target.get();
    if (!t) return false;  // its object is gone: end silently
    // An inactive object pauses its tween: neither the delay nor the run uses up time, and both go
    // on when it is active again.
    if (!t->sceneObject()->active()) return true;
    if (!e.armed) {
        e.armed = true;  // here, not at creation: chained setters may change the delay until now
        e.delayLeft = e.spec.delay;
    }
    if (e.delayLeft > 0) {
        e.delayLeft -= dt;
        // A rest of under a microsecond counts as over. With 0.010 s left and a frame of 0.016 s,
        // the tween runs for the remaining 0.006 s in this same step.
        if (e.delayLeft > 1e-6) return true;
        dt = float(std::max(0.0, -e.delayLeft));  // the rest of the frame runs the tween
        e.delayLeft = 0;
    }
    if (!e.started) begin(e);
    e.elapsed += dt;
    // The epsilon absorbs rounding of summed frame times, so a 1 s run ends on the 60th frame.
    if (e.duration > 0 && e.elapsed + 1e-6 < e.duration) {
        float f = float(e.elapsed / e.duration);
        apply(e, e.reverse ? 1 - f : f);
        return true;
    }

    // End of a run: land exactly on its end value, then loop or finish.
    double overflow = e.duration > 0 ? std::clamp(e.elapsed - e.duration, 0.0, e.duration) : 0;
    // The end value is written even when the frame overshoots it. A reversed run ends at the start
    // values.
    apply(e, e.reverse ? 0 : 1);
    if (e.runsLeft > 0) --e.runsLeft;
    bool more = e.runsLeft != 0;
    if (more) {
        if (e.spec.loop == Loop::pingPong) e.reverse = !e.reverse;
        else apply(e, 0);  // a restart jumps back to the start values
        e.elapsed = 0;
        // The delay applies before every run of a loop, not just the first.
        e.delayLeft = e.spec.delay;
        if (e.spec.delay > 0) {
            // Time past the end counts towards the wait: 0.02 s over with a delay of 0.5 leaves
            // 0.48.
            e.delayLeft -= overflow;
        } else if (overflow > 0) {
            // Carries the time past the end into the next run, so a loop does not lose a little on
            // each round: a 1 s run found at 1.2 s goes on at 0.2. The carry is at most one
            // duration, however long the frame was.
            e.elapsed = overflow;
            float f = float(e.elapsed / e.duration);
            apply(e, e.reverse ? 1 - f : f);
        }
    } else {
        // Set before the completion call, so code in it that asks IsRunning or Count no longer
        // finds this tween.
        e.dead = true;
    }
    // Last: the call may start new tweens on this object (which then join after this pass).
    if (e.spec.onComplete) {
        auto fn = e.spec.onComplete;
        Ref<Transform> keep = e.target;
        // Called at the end of every run, so a loop calls it once per round. It is skipped if the
        // target is gone by now.
        if (keep) fn();
    }
    return more;
}

// Each tween picks its clock: scaled game time, or real frame time with ignoreTimeScale. Tweens
// started during the pass take their first step in the next Advance.
void TweenSystem::Advance(float gameDt) {
    updating_ = true;
    const float realDt = Clock::realFrameTime();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].dead) continue;
        float dt = entries_[i].spec.ignoreTimeScale ? realDt : gameDt;
        // Stays false if step does not return normally, which ends a tween that failed instead of
        // running it again each frame.
        bool alive = false;
        uint64_t id = entries_[i].id;
        Runtime::Get().Guard(nullptr, "tween", [&] { alive = step(entries_[i], dt); });
        // The completion call may have ended it; `entries_` itself is not resized during the pass.
        if (!alive && entries_[i].id == id) entries_[i].dead = true;
    }
    // Cleared before the lists are merged; from here on Start adds to entries_ directly.
    updating_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    for (Entry& e : added_)
        if (!e.dead) entries_.push_back(std::move(e));
    added_.clear();
}

// ---------------------------------------------------------------- the front end

namespace {

// Returns the system only when there is also an object, so callers need one check and may use `go`
// freely afterwards.
TweenSystem* systemFor(const SceneObject* go, const char* call) {
    TweenSystem* sys = TweenSystem::Get();
    if (!sys) reportOnce(std::string("Tween: no TweenSystem is running; ") + call + " ignored");
    if (!go) reportOnce(std::string("Tween: ") + call + " on a missing object ignored");
    return go ? sys : nullptr;
}

// any_cast matches the exact type, so only float, double and int count as numbers here.
std::optional<float> asFloat(const std::any& a) {
    if (auto* f = std::any_cast<float>(&a)) return *f;
    if (auto* d = std::any_cast<double>(&a)) return float(*d);
    if (auto* i = std::any_cast<int>(&a)) return float(*i);
    return std::nullopt;
}

// Looks up arguments by type and remembers which keys were asked for. It keeps a reference to
// `args` and uses `go` in its messages, so both must be there for as long as it is.
struct ArgsReader {
    const Tweens::Args& args;
    SceneObject* go;
    const char* call;
    std::set<std::string> used;

    const std::any* get(const std::string& key) {
        auto it = args.values().find(key);
        if (it == args.values().end()) return nullptr;
        // Noted before the type is checked, so a value of the wrong type is reported once as such
        // and not again as unknown.
        used.insert(key);
        return &it->second;
    }
    void bad(const std::string& key, const char* expected) {
        reportOnce(fmt::format("Tweens.{} on {}: \"{}\" expects {}", call, go->Path(), key, expected));
    }
    std::optional<float> number(const std::string& key) {
        const std::any* a = get(key);
        if (!a) return std::nullopt;
        auto v = asFloat(*a);
        if (!v) bad(key, "a number");
        return v;
    }
    std::optional<bool> flag(const std::string& key) {
        const std::any* a = get(key);
        if (!a) return std::nullopt;
        if (auto* b = std::any_cast<bool>(a)) return *b;
        bad(key, "true or false");
        return std::nullopt;
    }
    std::optional<Vector3> vec(const std::string& key) {
        const std::any* a = get(key);
        if (!a) return std::nullopt;
        if (auto* v = std::any_cast<Vector3>(a)) return *v;
        bad(key, "a Vector3");
        return std::nullopt;
    }
    std::optional<std::string> text(const std::string& key) {
        const std::any* a = get(key);
        if (!a) return std::nullopt;
        if (auto* s = std::any_cast<std::string>(a)) return *s;
        bad(key, "a string");
        return std::nullopt;
    }
};

/// Reads the arguments into a spec; `vectorKey` names the key of the full target.
TweenSpec readArgs(SceneObject* go, const Tweens::Args& args, TweenSpec::Kind kind, const char* call,
                   const char* vectorKey, bool defaultLocal) {
    // Defaults are set first and arguments override them. A bad value is reported and leaves the
    // default in place.
    ArgsReader r{args, go, call, {}};
    TweenSpec s;
    s.kind = kind;
    s.ease = Ease::easeOutExpo;  // the front end's default curve
    s.local = defaultLocal;
    if (auto v = r.vec(vectorKey)) {
        s.to = *v;
    } else {
        // Without the full vector only the named axes move: y = 3 alone leaves x and z at their
        // start values. Next to a full vector, x, y and z are not read and are reported as
        // unknown.
        s.mask = {false, false, false};
        const char* axes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i)
            if (auto f = r.number(axes[i])) {
                s.to[i] = *f;
                s.mask[i] = true;
            }
    }
    if (auto f = r.number("time")) s.time = *f;
    if (auto f = r.number("speed")) s.speed = *f;
    if (auto f = r.number("delay")) s.delay = *f;
    if (auto b = r.flag("local")) s.local = *b;
    if (const std::any* a = r.get("runs")) {
        if (auto* n = std::any_cast<int>(a)) s.runs = *n;
        else r.bad("runs", "an int");
    }
    if (auto b = r.flag("realtime")) s.ignoreTimeScale = *b;
    // Read after "local", so it wins when both are given.
    if (auto t = r.text("space")) {
        if (*t == "world") s.local = false;
        else if (*t == "self") s.local = true;
        else r.bad("space", "\"self\" or \"world\"");
    }
    if (const std::any* a = r.get("ease")) {
        if (auto* e = std::any_cast<Ease>(a)) s.ease = *e;
        else if (auto* n = std::any_cast<std::string>(a); n && EaseFromName(*n)) s.ease = EaseFromName(*n).value();
        else r.bad("ease", "an ease name");
    }
    if (const std::any* a = r.get("loop")) {
        if (auto* l = std::any_cast<Loop>(a)) s.loop = *l;
        else if (auto* n = std::any_cast<std::string>(a); n && (*n == "none" || *n == "loop" || *n == "pingPong"))
            s.loop = *n == "none" ? Loop::none : *n == "loop" ? Loop::loop : Loop::pingPong;
        else r.bad("loop", "none, loop or pingPong");
    }

    SceneObject* callTarget = go;
    if (const std::any* a = r.get("donetarget")) {
        if (auto* g = std::any_cast<SceneObject*>(a)) callTarget = *g;
        else r.bad("donetarget", "a SceneObject*");
    }
    std::any param;
    if (const std::any* a = r.get("donearg")) param = *a;
    if (const std::any* a = r.get("done")) {
        // The value must hold exactly a std::function<void()>; a bare lambda stored in the
        // std::any does not match.
        if (auto* fn = std::any_cast<std::function<void()>>(a)) {
            s.onComplete = *fn;
        } else if (auto* op = std::any_cast<std::string>(a)) {
            // Held as a Ref and looked up again when the tween ends, so an object gone by then
            // gets no message.
            Ref<SceneObject> target = callTarget;
            std::string name = *op;
            // By name, to every component of the target that has the operation, as a message.
            s.onComplete = [target, name, param] {
                if (SceneObject* g = target.get()) g->Send(name, param);
            };
        } else {
            r.bad("done", "an operation name or a std::function<void()>");
        }
    }
    // Must come after all the reads, since whatever they have not asked for is taken as a misspelt
    // key.
    for (auto& [key, _] : args.values())
        if (!r.used.count(key))
            reportOnce(fmt::format("Tweens.{} on {}: unknown argument \"{}\"", call, go->Path(), key));
    return s;
}

TweenHandle launch(SceneObject* go, const Tweens::Args& args, TweenSpec::Kind kind, const char* call, const char* key,
                   bool defaultLocal, float amountScale = 0) {
    TweenSystem* sys = systemFor(go, call);
    if (!sys) return {};
    TweenSpec s = readArgs(go, args, kind, call, key, defaultLocal);
    // Zero means the target is absolute. Otherwise the amounts are scaled and added to the start
    // values: RotateBy passes 360, so 0.25 becomes a quarter turn of 90 degrees.
    if (amountScale != 0) {
        s.relative = true;
        s.to *= amountScale;
    }
    return sys->Start(go->transform(), std::move(s));
}

}  // namespace

// Keys are stored in lower case, so the lookups in readArgs must be spelt that way too. Adding a
// key again replaces its value.
Tweens::Args& Tweens::Args::Add(std::string key, std::any value) {
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));  // Tweens ignores case
    values_[std::move(key)] = std::move(value);
    return *this;
}

// World space unless the arguments say otherwise.
TweenHandle Tweens::MoveTo(SceneObject* target, const Args& args) {
    return launch(target, args, TweenSpec::Kind::Move, "MoveTo", "position", false);
}
TweenHandle Tweens::MoveTo(SceneObject* target, const Vector3& position, float time) {
    return MoveTo(target, Args("position", position, "time", time));
}
TweenHandle Tweens::RotateTo(SceneObject* target, const Args& args) {
    return launch(target, args, TweenSpec::Kind::Rotate, "RotateTo", "rotation", false);
}
TweenHandle Tweens::RotateTo(SceneObject* target, const Vector3& rotation, float time) {
    return RotateTo(target, Args("rotation", rotation, "time", time));
}
// Amounts are in full turns and local by default, unlike RotateTo, which takes degrees in world
// space.
TweenHandle Tweens::RotateBy(SceneObject* target, const Args& args) {
    return launch(target, args, TweenSpec::Kind::Rotate, "RotateBy", "amount", true, 360.f);
}
TweenHandle Tweens::RotateBy(SceneObject* target, const Vector3& amount, float time) {
    return RotateBy(target, Args("amount", amount, "time", time));
}
// Reads and writes the local scale whatever "space" or "local" say.
TweenHandle Tweens::ScaleTo(SceneObject* target, const Args& args) {
    return launch(target, args, TweenSpec::Kind::Scale, "ScaleTo", "scale", true);
}
TweenHandle Tweens::ScaleTo(SceneObject* target, const Vector3& scale, float time) {
    return ScaleTo(target, Args("scale", scale, "time", time));
}
TweenHandle Tweens::RotateAround(SceneObject* target, const Vector3& axis, float degrees, const Args& args) {
    TweenSystem* sys = systemFor(target, "RotateAround");
    if (!sys) return {};
    // Goes in first so that an "ease" from the caller replaces it. This makes a steady turn the
    // default, where readArgs alone would give easeOutExpo.
    Args withDefaults("ease", Ease::linear);
    for (auto& [key, value] : args.values()) withDefaults.Add(key, value);
    TweenSpec s = readArgs(target, withDefaults, TweenSpec::Kind::RotateAround, "RotateAround", "axis", false);
    // Set after readArgs, so the parameters decide the axis and the angle whatever `args` holds.
    s.axis = axis;
    s.angle = degrees;
    return sys->Start(target->transform(), std::move(s));
}
// Quietly does nothing without a system or a target, where the calls that start tweens report it.
void Tweens::Stop(SceneObject* target) {
    if (TweenSystem* sys = TweenSystem::Get(); sys && target) sys->StopAll(target);
}
int Tweens::Count(SceneObject* target) {
    TweenSystem* sys = TweenSystem::Get();
    return sys && target ? sys->Count(target) : 0;
}

}  // namespace engine
