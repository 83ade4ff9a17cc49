/*
 * Builds animation state machines from JSON and poses bone hierarchies with them each frame.
 * Loading follows a controller's chain of bases, overlays the layers from the root down, checks
 * the result and resolves names to indices. Each frame the system first ticks the enabled
 * animators: a tick advances clocks, takes at most one transition and writes rest pose plus
 * offsets to the bones. A second pass then runs each figure's OnIkPass hooks and, after them, its
 * limb IK, which corrects the pose just written. Figures out of view may skip bones that matter
 * only for drawing, and posed_ records that.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>
#include <numbers>
#include <set>

#include "engine/core/App.h"
#include "engine/core/DataReader.h"
#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- controller data

namespace {

// The file's form; FromJson turns it into the controller (state and parameter names to indices).
struct PoseData {
    // An absent channel stays empty rather than zero, so a bone is driven only in the channels
    // some entry names. The values are offsets from the rest pose: position adds, rotation is a
    // set of Euler angles applied after the rest rotation, and scale multiplies.
    std::optional<Vector3> position, rotation, scale;
    static void Describe(Describer<PoseData>& d) {
        d.Field("position", &PoseData::position)
            .Field("rotation", &PoseData::rotation)
            .Field("scale", &PoseData::scale);
    }
};

// One sine swing of one channel of a bone: axis * amplitude * sin(2 pi * (frequency * time +
// phase)). The phase is in cycles, so 0.5 puts a limb exactly opposite one with phase 0.
struct MotionData {
    std::string bone;
    AnimatorController::Channel channel = AnimatorController::Channel::Rotation;
    Vector3 axis{1, 0, 0};
    float amplitude = 0, frequency = 1, phase = 0;
    static void Describe(Describer<MotionData>& d) {
        d.Field("bone", &MotionData::bone)
            .Required()
            .Field("channel", &MotionData::channel)
            .Field("axis", &MotionData::axis)
            .Field("amplitude", &MotionData::amplitude, Range::Any().In("degrees or units"))
            .Field("frequency", &MotionData::frequency, Range::Any().In("cycles per second"))
            .Field("phase", &MotionData::phase, Range::Any().In("cycles"));
    }
};

struct KeyData {
    float at = 0;
    std::map<std::string, PoseData> pose;
    static void Describe(Describer<KeyData>& d) {
        d.Field("at", &KeyData::at, Range::AtLeast(0).In("s")).Required().Field("pose", &KeyData::pose).Required();
    }
};

struct ClipData {
    float length = 1;
    bool loop = true;
    // When given, the clip advances with ground covered instead of time: one stride in metres
    // plays the whole length once. Absent becomes 0, which Tick takes as time-driven.
    std::optional<float> stride;
    std::vector<KeyData> keys;
    static void Describe(Describer<ClipData>& d) {
        d.Field("length", &ClipData::length, Range::Above(0).In("s"))
            .Field("loop", &ClipData::loop)
            .Field("stride", &ClipData::stride, Range::Above(0).In("m"))
            .Field("keys", &ClipData::keys)
            .Required();
    }
};

struct StateData {
    std::map<std::string, PoseData> pose;
    std::vector<MotionData> motion;
    std::optional<ClipData> clip;
    // This length is only the unit of normalizedTime in CurrentState; a clip has its own length,
    // and neither is checked against the other.
    float length = 1, speed = 1;
    static void Describe(Describer<StateData>& d) {
        d.Field("pose", &StateData::pose)
            .Field("motion", &StateData::motion)
            .Field("clip", &StateData::clip)
            .Field("length", &StateData::length, Range::Above(0).In("s"))
            .Field("speed", &StateData::speed);
    }
};

/// {"greater": x} or {"less": x}: a float parameter's condition.
struct CompareData {
    // Both are optional so that FromJson can tell which was written; it accepts exactly one of
    // them.
    std::optional<float> greater, less;
    static void Describe(Describer<CompareData>& d) {
        d.Field("greater", &CompareData::greater).Field("less", &CompareData::less);
    }
};

struct TransitionData {
    std::optional<std::string> name;    ///< how an inheriting controller names it; "FROM -> TO" by default
    std::optional<std::string> remove;  ///< only in an inheriting controller: drops the base's of that name
    // "to" is not marked as required because a removal has none; Overlay demands it of the other
    // entries.
    std::string from = "Any", to;
    // Kept as raw JSON because a parameter may be declared in a base, so its type is known only
    // after the chain is merged.
    std::map<std::string, nlohmann::json> when;  ///< by parameter; the form depends on its type
    float after = 0, duration = 0;
    static void Describe(Describer<TransitionData>& d) {
        d.Field("name", &TransitionData::name)
            .Field("remove", &TransitionData::remove)
            .Field("from", &TransitionData::from)
            .Field("to", &TransitionData::to)
            .Field("when", &TransitionData::when)
            .Field("after", &TransitionData::after, Range::AtLeast(0).In("s"))
            .Field("duration", &TransitionData::duration, Range::AtLeast(0).In("s"));
    }
};

struct ControllerData {
    std::optional<std::string> base;                   ///< the controller this one inherits from, by name
    std::map<std::string, nlohmann::json> parameters;  ///< true/false, a number or "trigger"; null removes
    std::optional<std::string> defaultState;
    // A null state reaches Overlay as an empty optional and drops the inherited one, whereas an
    // empty object is a state that drives nothing.
    std::map<std::string, std::optional<StateData>> states;  ///< null removes an inherited state
    std::vector<TransitionData> transitions;
    static void Describe(Describer<ControllerData>& d) {
        d.Field("base", &ControllerData::base)
            .Field("parameters", &ControllerData::parameters)
            .Field("defaultState", &ControllerData::defaultState)
            .Field("states", &ControllerData::states)
            .Field("transitions", &ControllerData::transitions);
    }
};

// One file of an inheritance chain, read and checked on its own.
struct Layer {
    std::string file;
    nlohmann::json json;
    ControllerData data;
};

// The controller a chain makes, each entry remembering the file (and place) it came from so
// that later checks name the file that holds the fault.
struct Merged {
    struct Param {
        nlohmann::json value;
        std::string file;
    };
    struct StateEntry {
        StateData data;
        std::string file;
    };
    struct TransitionEntry {
        TransitionData data;
        std::string name, file;
        std::size_t index = 0;  ///< in its file's "transitions"
    };
    std::map<std::string, Param> parameters;
    std::map<std::string, StateEntry> states;
    std::vector<TransitionEntry> transitions;
    std::optional<std::string> defaultState;
    std::string defaultStateFile;
};

// The default name lets an unnamed entry replace a base's entry between the same two states. Two
// transitions over the same pair in one file therefore need a "name" on at least one of them.
std::string TransitionName(const TransitionData& t) { return t.name ? *t.name : t.from + " -> " + t.to; }

// Lays `layer` over what its bases made: entries replace the inherited ones of the same name or
// are added; null (a "remove" for transitions) drops one, and must name one.
void Overlay(Merged& m, const Layer& layer, const std::string* baseName) {
    DataReader r(layer.file);
    const ControllerData& d = layer.data;
    // Words the fault for a removal that matches nothing: baseName is null for the layer at the
    // root of the chain, where there is nothing to inherit.
    auto namesNothing = [&](const std::string& what, const std::string& name) {
        return baseName ? "removes " + what + " \"" + name + "\" that the base \"" + *baseName + "\" does not have"
                        : "null removes an inherited " + what + ", and this controller has no \"base\"";
    };
    for (auto& [name, v] : d.parameters) {
        if (!v.is_null()) {
            m.parameters[name] = {v, layer.file};
        } else if (!m.parameters.erase(name)) {
            r.FailAt("parameters." + name, namesNothing("parameter", name));
        }
    }
    for (auto& [name, sd] : d.states) {
        if (sd) {
            // A state is replaced whole, not field by field: an override that gives only "speed"
            // loses the base's pose, motion and clip.
            m.states[name] = {*sd, layer.file};
        } else if (!m.states.erase(name)) {
            r.FailAt("states." + name, namesNothing("state", name));
        }
    }
    // A layer that gives no default keeps the one below. The file is stored with it, since a later
    // layer can remove that state and the fault is found only after merging.
    if (d.defaultState) m.defaultState = d.defaultState, m.defaultStateFile = layer.file;

    // The layer's own new transitions are tried before the inherited ones: a controller's own
    // rules take precedence over its base's, while a replaced one keeps its base's place.
    std::vector<Merged::TransitionEntry> fresh;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < d.transitions.size(); ++i) {
        const TransitionData& t = d.transitions[i];
        std::string at = "transitions[" + std::to_string(i) + "]";
        // Searches m.transitions only. This layer's own additions wait in fresh until the loop
        // ends, so a removal cannot hit an entry added by the same file.
        auto inherited = [&](const std::string& name) {
            return std::find_if(m.transitions.begin(), m.transitions.end(), [&](auto& e) { return e.name == name; });
        };
        if (t.remove) {
            if (t.name || !t.to.empty() || t.when.size() || t.after || t.duration)
                r.FailAt(at + ".remove", "a removal gives only \"remove\"");
            auto it = inherited(*t.remove);
            if (it == m.transitions.end()) r.FailAt(at + ".remove", namesNothing("transition", *t.remove));
            // The code relies on FailAt not returning: erasing the end iterator would be undefined
            // behaviour.
            m.transitions.erase(it);
            continue;
        }
        if (t.to.empty()) r.FailAt(at + ".to", "missing \"to\"");
        std::string name = TransitionName(t);
        if (!seen.insert(name).second)
            r.FailAt(at + (t.name ? ".name" : ""), "a second transition named \"" + name + "\" (give one a \"name\")");
        Merged::TransitionEntry e{t, name, layer.file, i};
        if (auto it = inherited(name); it != m.transitions.end()) *it = std::move(e);
        else fresh.push_back(std::move(e));
    }
    // Order is priority, since Tick takes the first match. With a base of [A, B] and a layer
    // giving [B, C], B is replaced in place and C goes in front: [C, A, B]. Several new entries
    // keep their order among themselves.
    m.transitions.insert(m.transitions.begin(), std::make_move_iterator(fresh.begin()),
                         std::make_move_iterator(fresh.end()));
}

}  // namespace

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindParam(std::string_view name) const {
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == name) return int(i);
    return -1;
}

// Works in stages that depend on each other: read the chain, overlay it from the root down, then
// build parameters, states and bones, and resolve transitions last because they refer to the
// others by index. Without a lookup, a file that names a base fails.
std::unique_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, const std::string& fileLabel,
                                                                 const BaseLookup& bases) {
    // The chain from this file down to the controller nothing is inherited from.
    std::vector<Layer> chain;
    std::vector<std::string> names;  // the bases met so far, to tell a cycle
    chain.push_back(Layer{fileLabel, j, {}});
    DataReader(fileLabel).Read(j, chain.back().data);
    while (chain.back().data.base) {
        const std::string base = *chain.back().data.base;
        DataReader r(chain.back().file);
        // names holds the bases in the order met. If A inherits B and B inherits A, it becomes [B,
        // A]; meeting B again stops the loop with "B -> A -> B", where it would otherwise load
        // files for ever.
        if (std::find(names.begin(), names.end(), base) != names.end()) {
            std::string cycle;
            for (const std::string& n : names) cycle += n + " -> ";
            r.FailAt("base", "controllers inherit in a cycle: " + cycle.append(base));
        }
        names.push_back(base);
        std::optional<BaseFile> found = bases ? bases(base) : std::nullopt;
        if (!found) r.FailAt("base", "no controller \"" + base + "\"");
        chain.push_back(Layer{found->file, std::move(found->json), {}});
        DataReader(chain.back().file).Read(chain.back().json, chain.back().data);
    }
    Merged merged;
    // Runs from the last layer, which has no base, to this file, so nearer layers win. names[i] is
    // the base of chain[i], because chain[i + 1] was loaded from it; the last layer has no such
    // entry and passes null.
    for (std::size_t i = chain.size(); i-- > 0;) Overlay(merged, chain[i], i + 1 < chain.size() ? &names[i] : nullptr);

    DataReader r(fileLabel);
    // Faults found while joining the chain's entries name the file that holds the entry, and the
    // controller that inherits it.
    auto readerFor = [&](const std::string& file) { return DataReader(file); };
    auto inherited = [&](const std::string& file) {
        return file == fileLabel ? std::string() : " (inherited by " + fileLabel + ")";
    };
    auto c = std::make_unique<AnimatorController>();

    for (auto& [name, p] : merged.parameters) {
        Param param;
        param.name = name;
        const nlohmann::json& v = p.value;
        DataReader pr = readerFor(p.file);
        // The JSON value decides the type: a boolean keeps Param's initial type and is stored as 1
        // or 0, because parameter values of all types share one float array at run time.
        if (v.is_boolean()) param.defaultValue = v.get<bool>() ? 1.f : 0.f;
        else if (v.is_number())
            param.type = ParamType::Float, pr.At("parameters." + name, [&] { pr.Read(v, param.defaultValue); });
        else if (v == "trigger") param.type = ParamType::Trigger;
        else pr.FailAt("parameters." + name, "expected true, false, a number or \"trigger\"");
        c->params_.push_back(param);
    }

    if (merged.states.empty()) r.FailAt("states", "expected an object of states by name");
    std::map<std::string, Bone> bones;
    auto useBone = [&](const std::string& name, Channel ch) {
        // Collects the union over all states: a channel used by any state is marked, and the
        // animator writes it in each of them. A state that leaves it out thus returns the bone to
        // rest instead of leaving the last state's pose behind.
        Bone& b = bones[name];
        b.name = name;
        (ch == Channel::Position ? b.position : ch == Channel::Rotation ? b.rotation : b.scale) = true;
    };
    for (auto& [name, entry] : merged.states) {
        const StateData& sd = entry.data;
        State s;
        s.name = name;
        for (auto& [bone, p] : sd.pose) {
            if (p.position) useBone(bone, Channel::Position);
            if (p.rotation) useBone(bone, Channel::Rotation);
            if (p.scale) useBone(bone, Channel::Scale);
            s.pose[bone] = BonePose{p.position, p.rotation, p.scale};
        }
        for (auto& m : sd.motion) {
            useBone(m.bone, m.channel);
            // The 0 is a placeholder for the bone index, filled in below once the full list of
            // bones is known.
            s.motion.push_back(Motion{m.bone, 0, m.channel, m.axis, m.amplitude, m.frequency, m.phase});
        }
        s.length = sd.length;
        s.speed = sd.speed;
        if (sd.clip) {
            const ClipData& clip = *sd.clip;
            DataReader cr = readerFor(entry.file);
            const std::string at = "states." + name + ".clip";
            if (clip.keys.empty()) cr.FailAt(at + ".keys", "a clip needs at least one key");
            s.clip.length = clip.length;
            s.clip.loop = clip.loop;
            s.clip.stride = clip.stride.value_or(0);
            for (std::size_t k = 0; k < clip.keys.size(); ++k) {
                const KeyData& key = clip.keys[k];
                const std::string kat = at + ".keys[" + std::to_string(k) + "].at";
                if (key.at > clip.length)
                    cr.FailAt(kat, "after the clip's length (" + fmt::format("{}", clip.length) + " s)");
                // FindSegment divides by the gap between neighbouring keys and searches them in
                // order, so equal or falling times must be refused here.
                if (k > 0 && key.at <= clip.keys[k - 1].at) cr.FailAt(kat, "keys go in rising time");
                s.clip.times.push_back(key.at);
            }
            // One track per bone and channel any key names; keys that leave it out hold the rest.
            std::map<std::pair<std::string, Channel>, std::vector<Vector3>> tracks;
            for (std::size_t k = 0; k < clip.keys.size(); ++k)
                for (auto& [bone, p] : clip.keys[k].pose) {
                    auto add = [&](Channel ch, const std::optional<Vector3>& v, Vector3 none) {
                        if (!v) return;
                        useBone(bone, ch);
                        auto& values = tracks[{bone, ch}];
                        // The first key to name a channel fills the track with the neutral value
                        // for all keys. If only the middle of three keys gives a position of (0,
                        // 2, 0), the track is (0, 0, 0), (0, 2, 0), (0, 0, 0): an omitted key
                        // means rest, not a copy of its neighbour.
                        if (values.empty()) values.assign(clip.keys.size(), none);
                        values[k] = *v;
                    };
                    add(Channel::Position, p.position, Vector3(0));
                    add(Channel::Rotation, p.rotation, Vector3(0));
                    add(Channel::Scale, p.scale, Vector3(1));
                }
            for (auto& [key, values] : tracks) s.clip.tracks.push_back(Track{key.first, key.second, std::move(values)});
        }
        c->states_.push_back(std::move(s));
    }
    // A std::map iterates by name, so the bones come out sorted and without duplicates. From here
    // on the order must not change, since the indices below point into it.
    for (auto& [_, b] : bones) c->bones_.push_back(b);
    // Poses, motions and tracks name their bone by index into bones(), the order the animator
    // binds them in, so that a frame's evaluation compares no names.
    auto boneIndex = [&](const std::string& name) {
        for (std::size_t b = 0; b < c->bones_.size(); ++b)
            if (c->bones_[b].name == name) return b;
        return std::size_t(0);  // every name above was added to bones
    };
    for (State& s : c->states_) {
        for (Track& t : s.clip.tracks) t.bone = boneIndex(t.boneName);
        for (Motion& m : s.motion) m.boneIndex = boneIndex(m.bone);
        // One slot for each bone of the controller, empty where this state gives no pose, so
        // evaluate can walk it in step with its offsets.
        s.poseByBone.assign(c->bones_.size(), BonePose{});
        for (auto& [bone, p] : s.pose) s.poseByBone[boneIndex(bone)] = p;
    }

    if (merged.defaultState) {
        c->defaultState_ = c->FindState(*merged.defaultState);
        if (c->defaultState_ < 0)
            readerFor(merged.defaultStateFile)
                .FailAt("defaultState",
                        "no state \"" + *merged.defaultState + "\"" + inherited(merged.defaultStateFile));
    } else if (c->states_.size() > 1) {
        // With a single state there is no choice to make, so the default may be left out.
        r.FailAt("defaultState", "required when there is more than one state");
    }

    for (const Merged::TransitionEntry& entry : merged.transitions) {
        const TransitionData& td = entry.data;
        DataReader tr_r = readerFor(entry.file);
        const std::string also = inherited(entry.file);
        // The index is the one in the entry's own file, not its place in the merged list, so the
        // reported path can be found in the file named with it.
        tr_r.At("transitions[" + std::to_string(entry.index) + "]", [&] {
            Transition tr;
            // "Any" leaves from at its initial value; Tick takes a negative from as matching
            // whatever state is current.
            if (td.from != "Any") {
                tr.from = c->FindState(td.from);
                if (tr.from < 0) tr_r.FailAt(".from", "no state \"" + td.from + "\"" + also);
            }
            tr.to = c->FindState(td.to);
            if (tr.to < 0) tr_r.FailAt(".to", "no state \"" + td.to + "\"" + also);
            tr.after = td.after;
            tr.duration = td.duration;
            for (auto& [pname, cv] : td.when) {
                tr_r.At(".when." + pname, [&] {
                    Condition cond;
                    cond.param = c->FindParam(pname);
                    if (cond.param < 0)
                        tr_r.Fail(std::string("no parameter \"").append(pname).append("\"").append(also));
                    // The parameter's declared type decides which form the condition must have:
                    // true or false, true alone for a trigger, or a comparison object for a float.
                    ParamType type = c->params_[std::size_t(cond.param)].type;
                    if (type == ParamType::Bool) {
                        if (!cv.is_boolean()) tr_r.Fail("a bool parameter takes true or false" + also);
                        cond.value = cv.get<bool>() ? 1.f : 0.f;
                    } else if (type == ParamType::Trigger) {
                        if (cv != true) tr_r.Fail("a trigger takes true" + also);
                        cond.op = Condition::Op::Trigger;
                    } else {
                        CompareData cmp;
                        tr_r.Read(cv, cmp);
                        // Equal flags mean both bounds or neither were given, and both cases are
                        // refused. A range needs two transitions or another parameter, as "when"
                        // holds one entry for each parameter.
                        if (cmp.greater.has_value() == cmp.less.has_value())
                            tr_r.Fail("expected {\"greater\": x} or {\"less\": x}" + also);
                        cond.op = cmp.greater ? Condition::Op::Greater : Condition::Op::Less;
                        cond.value = cmp.greater ? *cmp.greater : *cmp.less;
                    }
                    tr.when.push_back(cond);
                });
            }
            c->transitions_.push_back(std::move(tr));
        });
    }
    return c;
}

AnimatorController::BaseLookup AnimatorController::FolderLookup(const std::filesystem::path& folder) {
    // The folder is captured by value because the lookup outlives this call. Nothing is opened
    // unless the name passes the tests, which run left to right and reach the disk last.
    return [folder](const std::string& name) -> std::optional<BaseFile> {
        std::filesystem::path file = folder / (name + ".json");
        // A name is a file's stem: paths that leave the folder name nothing.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == ".." ||
            !std::filesystem::is_regular_file(file))
            return std::nullopt;
        return BaseFile{ReadJsonFile(file), file.string()};
    };
}

std::unique_ptr<AnimatorController> AnimatorController::Load(const std::filesystem::path& file) {
    // Bases are looked up in the file's own folder, so a controller and the ones it inherits from
    // must lie side by side.
    return FromJson(ReadJsonFile(file), file.string(), FolderLookup(file.parent_path()));
}

// ---------------------------------------------------------------- animator

namespace {
void reportOnce(const std::string& text) { Runtime::ErrorOnce(text, text); }

Transform* findBone(Transform* root, std::string_view name) { return FindBone(root, name); }

// Index g means the same limb in these three tables, in goals_ and in the ik arrays. goalIndex
// casts an IkGoal straight to it, so the order here must match the enum's values.
constexpr const char* kIKBones[4] = {"LeftLeg", "RightLeg", "LeftArm", "RightArm"};
constexpr const char* kIKLower[4] = {"LeftShin", "RightShin", "LeftForearm", "RightForearm"};
constexpr const char* kIKEnds[4] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
}  // namespace

// Searches depth first, testing each child before going below it, and returns the first match, so
// with duplicate names the order of children decides. The root's own name is not tested; "." is
// the way to name it. Gives null when nothing matches.
Transform* FindBone(Transform* root, std::string_view name) {
    if (name == ".") return root;
    for (Transform* c : root->children()) {
        if (c->sceneObject()->name() == name) return c;
        if (Transform* t = FindBone(c, name)) return t;
    }
    return nullptr;
}

void Animator::Describe(Describer<Animator>& d) {
    d.Field("controller", &Animator::controller);
    d.Field("speed", &Animator::speed);
    d.Field("updateMode", &Animator::updateMode);
    d.Op("Play", &Animator::Play);
    d.Op("SetTrigger", &Animator::SetTrigger);
    d.Op("Rebind", &Animator::Rebind);
}

// Called at the start of whatever needs the controller, so Play or SetFloat work before the first
// Tick. It compares pointers: swapping the controller rebinds the bones and resets the parameters
// to their defaults, dropping values set before. bound_ must be set first, as Rebind and
// resetState read it.
bool Animator::ensureBound() {
    const AnimatorController* c = controller.get();
    if (c == bound_) return c != nullptr;
    // A new (or first) controller: bind its bones and start over in its default state.
    bound_ = c;
    bones_.clear();
    if (!c) return false;
    Rebind();
    resetState();
    return true;
}

// Reads the rest pose from the transforms as they stand at this moment, and later poses are
// offsets from it. State, clocks and parameters are kept. Without a bound controller it only
// clears the list.
void Animator::Rebind() {
    bones_.clear();
    if (!bound_) return;
    for (const auto& b : bound_->bones()) {
        Bound bound;
        if (Transform* t = findBone(transform(), b.name)) {
            bound.transform = t;
            bound.restPosition = t->localPosition();
            bound.restRotation = t->localRotation();
            bound.restScale = t->localScale();
        }
        bound.position = b.position;
        bound.rotation = b.rotation;
        bound.scale = b.scale;
        // A bone missing from the hierarchy still gets an entry, with no transform: bones_ must
        // keep the same indices as the controller's bones(), which the offsets use too.
        bones_.push_back(bound);
    }
    // -1 means that drawnOnly has not been asked about the limb yet; the bones may have changed,
    // so earlier answers are dropped.
    ikDrawnOnly_.fill(-1);
    for (std::size_t g = 0; g < 4; ++g) {
        Transform* upper = findBone(transform(), kIKBones[g]);
        ikBones_[g] = upper;
        // A jointed limb has its lower bone and end below the upper one.
        Transform* lower = upper ? findBone(upper, kIKLower[g]) : nullptr;
        ikLower_[g] = lower;
        ikEnds_[g] = lower ? findBone(lower, kIKEnds[g]) : nullptr;
    }
}

void Animator::resetState() {
    params_.clear();
    // One float for each parameter in the controller's order, so an index from FindParam also
    // indexes params_.
    for (const auto& p : bound_->parameters()) params_.push_back(p.defaultValue);
    state_ = bound_->defaultState();
    previous_ = -1;
    stateTime_ = previousTime_ = blend_ = blendTime_ = 0;
    clipTime_ = previousClipTime_ = 0;
    // The next tick then counts no ground covered, instead of a jump from an old position.
    hasLastPosition_ = false;
}

// The outgoing state and its clocks are saved before they are overwritten. A blend of 0 is a cut
// and keeps no previous state. Only two states are ever mixed: entering a third in mid-blend drops
// the oldest at once.
void Animator::enter(int state, float blend) {
    previous_ = blend > 0 ? state_ : -1;
    previousTime_ = stateTime_;
    previousClipTime_ = clipTime_;
    state_ = state;
    stateTime_ = 0;
    clipTime_ = 0;
    blend_ = 0;
    blendTime_ = blend;
}

void Animator::Play(const std::string& stateName) { CrossFade(stateName, 0); }

void Animator::CrossFade(const std::string& stateName, float duration) {
    if (!ensureBound()) {
        reportOnce(fmt::format("Animator on {}: Play(\"{}\") without a controller", sceneObject()->Path(), stateName));
        return;
    }
    int s = bound_->FindState(stateName);
    if (s < 0) {
        reportOnce(fmt::format("Animator on {}: state \"{}\" could not be found in controller {}",
                               sceneObject()->Path(), stateName, bound_->name()));
        return;
    }
    enter(s, duration);
}

// Gives the index into params_, or -1 when there is no controller or the name is unknown or of
// another type; only the latter two are reported. The const_cast lets const getters bind the
// controller on first use.
int Animator::paramIndex(const std::string& name, AnimatorController::ParamType want, const char* call) const {
    if (!const_cast<Animator*>(this)->ensureBound()) return -1;
    int i = bound_->FindParam(name);
    if (i < 0 || bound_->parameters()[std::size_t(i)].type != want) {
        reportOnce(fmt::format("Animator on {}: {}: parameter \"{}\" does not exist in controller {}",
                               sceneObject()->Path(), call, name, bound_->name()));
        return -1;
    }
    return i;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (int i = paramIndex(name, AnimatorController::ParamType::Bool, "SetBool"); i >= 0)
        params_[std::size_t(i)] = value;
}
bool Animator::GetBool(const std::string& name) const {
    int i = paramIndex(name, AnimatorController::ParamType::Bool, "GetBool");
    return i >= 0 && params_[std::size_t(i)] != 0;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (int i = paramIndex(name, AnimatorController::ParamType::Float, "SetFloat"); i >= 0)
        params_[std::size_t(i)] = value;
}
float Animator::GetFloat(const std::string& name) const {
    int i = paramIndex(name, AnimatorController::ParamType::Float, "GetFloat");
    return i >= 0 ? params_[std::size_t(i)] : 0.f;
}
void Animator::SetTrigger(const std::string& name) {
    // The value stays 1 until a transition that tests the trigger is taken, or ResetTrigger clears
    // it; it does not lapse at the end of a frame.
    if (int i = paramIndex(name, AnimatorController::ParamType::Trigger, "SetTrigger"); i >= 0)
        params_[std::size_t(i)] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = paramIndex(name, AnimatorController::ParamType::Trigger, "ResetTrigger"); i >= 0)
        params_[std::size_t(i)] = 0;
}

// Reports the state being entered, even in mid-blend. Only layer 0 exists; other layers, or no
// controller, give a default AnimState.
AnimState Animator::CurrentState(int layer) const {
    AnimState info;
    if (layer != 0 || !const_cast<Animator*>(this)->ensureBound() || state_ < 0) return info;
    const auto& s = bound_->states()[std::size_t(state_)];
    info.name = s.name;
    info.length = s.length;
    // Not wrapped: 2.5 s into a state of length 2 gives 1.25. The length cannot be 0, as the
    // reader requires it to be above that.
    info.normalizedTime = stateTime_ / s.length;
    return info;
}

bool Animator::IsInTransition(int layer) const { return layer == 0 && previous_ >= 0; }

namespace {
// An out-of-range goal is clamped onto the first or last limb, so the fixed arrays are never
// overrun.
std::size_t goalIndex(IkGoal g) { return std::size_t(std::clamp(int(g), 0, 3)); }
}  // namespace

void Animator::SetIKPosition(IkGoal goal, const Vector3& p) { goals_[goalIndex(goal)].position = p; }
void Animator::SetIKRotation(IkGoal goal, const Quaternion& q) { goals_[goalIndex(goal)].rotation = q; }
void Animator::SetIKPositionWeight(IkGoal goal, float w) { goals_[goalIndex(goal)].positionWeight = math::Clamp01(w); }
void Animator::SetIKRotationWeight(IkGoal goal, float w) { goals_[goalIndex(goal)].rotationWeight = math::Clamp01(w); }
Vector3 Animator::GetIKPosition(IkGoal goal) const { return goals_[goalIndex(goal)].position; }
Quaternion Animator::GetIKRotation(IkGoal goal) const { return goals_[goalIndex(goal)].rotation; }
float Animator::GetIKPositionWeight(IkGoal goal) const { return goals_[goalIndex(goal)].positionWeight; }
float Animator::GetIKRotationWeight(IkGoal goal) const { return goals_[goalIndex(goal)].rotationWeight; }

// Clocks move first, then transitions are tested against the new times, then the pose is written.
// seen_ is kept for ApplyIK, which runs later in the frame; without a drawnOnly test the figure
// counts as seen. posed_ starts true and is cleared when some bone is skipped.
void Animator::Tick(float dt, bool seen, const std::function<bool(const Transform&)>& drawnOnly) {
    seen_ = seen || !drawnOnly;
    posed_ = true;
    if (!ensureBound() || state_ < 0) return;
    // The animator's speed scales everything below that uses dt, blends included; clips driven by
    // stride do not use it.
    dt *= speed;
    const auto& states = bound_->states();
    // Ground covered since the last tick, for clips that step with it rather than with time.
    const Vector3 at = transform()->position();
    // Height is left out, so falling or riding a lift does not move the feet.
    const float moved =
        hasLastPosition_ ? math::Magnitude(Vector3(at.x - lastPosition_.x, 0, at.z - lastPosition_.z)) : 0.f;
    lastPosition_ = at;
    hasLastPosition_ = true;
    auto advance = [&](const AnimatorController::State& s, float& clipTime) {
        if (s.clip.empty()) return;
        // With a stride of 2 m and a length of 1 s, moving 0.5 m adds 0.25 s, and a figure that
        // stands still holds its step. Otherwise time drives the clip at the state's own speed.
        clipTime += s.clip.stride > 0 ? moved / s.clip.stride * s.clip.length : dt * s.speed;
        // A looping clip wraps, so 1.3 s into a length of 1 s becomes 0.3; the other kind stops at
        // its end.
        clipTime = s.clip.loop ? std::fmod(clipTime, s.clip.length) : std::min(clipTime, s.clip.length);
    };
    // Unlike clipTime_ this clock never wraps: motions, normalizedTime and a transition's "after"
    // are measured on it.
    stateTime_ += dt * states[std::size_t(state_)].speed;
    advance(states[std::size_t(state_)], clipTime_);
    // The outgoing state keeps playing while it fades, so its limbs do not freeze. The blend runs
    // on dt without either state's speed.
    if (previous_ >= 0) {
        advance(states[std::size_t(previous_)], previousClipTime_);
        previousTime_ += dt * states[std::size_t(previous_)].speed;
        blend_ += dt;
        if (blend_ >= blendTime_) previous_ = -1;
    }

    // The first transition whose conditions hold wins; triggers it uses are consumed.
    for (const auto& t : bound_->transitions()) {
        if (t.from >= 0 && t.from != state_) continue;
        // An "Any" transition does not re-enter the state already playing; otherwise a condition
        // that stays true would restart it each tick.
        if (t.from < 0 && t.to == state_) continue;
        // The small tolerance makes up for rounding: many added frame times can fall just short of
        // "after" and would otherwise cost one more frame.
        if (stateTime_ + 1e-6f < t.after) continue;
        bool ok = true;
        for (const auto& c : t.when) {
            float v = params_[std::size_t(c.param)];
            switch (c.op) {
                case AnimatorController::Condition::Op::Equals: ok = ok && v == c.value; break;
                case AnimatorController::Condition::Op::Greater: ok = ok && v > c.value; break;
                case AnimatorController::Condition::Op::Less: ok = ok && v < c.value; break;
                case AnimatorController::Condition::Op::Trigger: ok = ok && v != 0; break;
            }
        }
        if (!ok) continue;
        // Only the transition taken uses up its triggers. One that failed on another condition
        // leaves them set, so they can still fire on a later tick.
        for (const auto& c : t.when)
            if (c.op == AnimatorController::Condition::Op::Trigger) params_[std::size_t(c.param)] = 0;
        enter(t.to, t.duration);
        // At most one transition a tick: the new state's own transitions are first tried on the
        // next one.
        break;
    }
    applyPose(seen_, drawnOnly);
}

// Tells whether a bone may be skipped this frame. cached holds -1 until a figure out of view first
// needs the answer, then 0 or 1 until Rebind, so drawnOnly is asked once for each bone.
bool Animator::leftUnposed(const Transform* bone, int8_t& cached, bool seen,
                           const std::function<bool(const Transform&)>& drawnOnly) {
    if (seen || !bone || !drawnOnly) return false;
    if (cached < 0) cached = drawnOnly(*bone) ? 1 : 0;
    return cached == 1;
}

namespace {

// Where `time` falls among a clip's keys: the key at or before it and how far on to the next
// (looping clips join their last key to their first across the clip's end, held ones stop at
// the ends).
struct Segment {
    std::ptrdiff_t key = 0;
    float u = 0;
    bool hold = false;  ///< before the first or after the last key of a held clip
};
// Expects at least one key, with times in rising order. For time 0.3 and keys at 0, 0.2 and 0.6 it
// gives key 1 and u = (0.3 - 0.2) / 0.4 = 0.25.
Segment FindSegment(const AnimatorController::Clip& clip, float time) {
    const std::vector<float>& t = clip.times;
    const std::size_t n = t.size();
    Segment s;
    if (n == 1) return {0, 0, true};
    if (time < t[0] || time >= t[n - 1]) {
        if (!clip.loop) return {time < t[0] ? 0 : std::ptrdiff_t(n) - 1, 0, true};
        // The gap across the loop's end. With length 1 and keys at 0.2 and 0.8 the span is 0.4; at
        // time 0.1, since is 0.1 + 1 - 0.8 = 0.3, so u = 0.75 on the way from the last key to the
        // first. Keys at both 0 and the length make the span 0, hence the test before dividing.
        const float span = t[0] + clip.length - t[n - 1];
        const float since = time >= t[n - 1] ? time - t[n - 1] : time + clip.length - t[n - 1];
        return {std::ptrdiff_t(n) - 1, span > 0 ? since / span : 0, false};
    }
    // upper_bound finds the first key strictly after time, so a time exactly on a key starts the
    // segment at that key with u = 0.
    s.key = std::ptrdiff_t(std::upper_bound(t.begin(), t.end(), time) - t.begin()) - 1;
    s.u = (time - t[std::size_t(s.key)]) / (t[std::size_t(s.key) + 1] - t[std::size_t(s.key)]);
    return s;
}

// A smooth curve (Catmull-Rom, uniform in the keys) through a track's values on a segment.
Vector3 SampleTrack(const AnimatorController::Clip& clip, const std::vector<Vector3>& v, const Segment& seg) {
    const auto n = std::ptrdiff_t(v.size());
    if (seg.hold) return v[std::size_t(seg.key)];
    auto key = [&](std::ptrdiff_t k) -> const Vector3& {
        // C++ keeps the sign of a remainder, so n is added before the second modulo: k = -1 with n
        // = 4 gives (-1 + 4) % 4 = 3, the last key. A held clip repeats its end keys instead.
        return v[std::size_t(clip.loop ? (k % n + n) % n : std::clamp<std::ptrdiff_t>(k, 0, n - 1))];
    };
    const Vector3 &p0 = key(seg.key - 1), &p1 = key(seg.key), &p2 = key(seg.key + 1), &p3 = key(seg.key + 2);
    const float u = seg.u, u2 = u * u, u3 = u2 * u;
    // Gives p1 at u = 0 and p2 at u = 1, so the curve passes through each key; p0 and p3 only
    // shape the slope. With 0, 0, 1, 1 and u = 0.5 it is 0.5 * (0.5 + 0.75 - 0.25) = 0.5.
    return 0.5f * ((2.f * p1) + (-p0 + p2) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                   (-p0 + 3.f * p1 - 3.f * p2 + p3) * u3);
}

}  // namespace

// Fills out with one state's offsets from rest: the fixed pose first, then the clip, then the
// motions on top. It touches no transforms, so applyPose can call it for each of two states and
// mix the results.
void Animator::evaluate(int state, float time, float clipTime, bool all, std::vector<Offsets>& out) const {
    const auto& s = bound_->states()[std::size_t(state)];
    // Sized and cleared on each call, since out is a buffer kept between frames and everything
    // below adds to what it holds.
    out.assign(bound_->bones().size(), Offsets{});
    // Only the bones that will be posed: the rest keep the identity offsets, which are not written.
    auto skipped = [&](std::size_t bone) { return !all && bone < bones_.size() && bones_[bone].drawnOnly == 1; };
    for (std::size_t b = 0; b < out.size() && b < s.poseByBone.size(); ++b) {
        const AnimatorController::BonePose& p = s.poseByBone[b];
        if (p.position) out[b].position = *p.position;
        if (p.rotation) out[b].rotation = *p.rotation;
        if (p.scale) out[b].scale = *p.scale;
    }
    if (!s.clip.empty()) {
        const Segment seg = FindSegment(s.clip, clipTime);
        for (const auto& track : s.clip.tracks) {
            if (skipped(track.bone)) continue;
            Offsets& o = out[track.bone];
            Vector3 v = SampleTrack(s.clip, track.values, seg);
            switch (track.channel) {
                case AnimatorController::Channel::Position: o.position += v; break;
                case AnimatorController::Channel::Rotation: o.rotation += v; break;
                case AnimatorController::Channel::Scale: o.scale *= v; break;
            }
        }
    }
    for (const auto& m : s.motion) {
        if (skipped(m.boneIndex)) continue;
        Offsets& o = out[m.boneIndex];
        // Uses the state's time, not the clip's. With amplitude 10, frequency 2 and phase 0.25,
        // time 0 gives 10 * sin(pi / 2) = 10, and time 0.125 gives 10 * sin(pi) = 0.
        float v = m.amplitude * std::sin(2 * std::numbers::pi_v<float> * (m.frequency * time + m.phase));
        switch (m.channel) {
            case AnimatorController::Channel::Position: o.position += m.axis * v; break;
            case AnimatorController::Channel::Rotation: o.rotation += m.axis * v; break;
            // Added to the scale rather than multiplied as a clip's is, so an amplitude of 0.1
            // swings a scale of 1 between 0.9 and 1.1.
            case AnimatorController::Channel::Scale: o.scale += m.axis * v; break;
        }
    }
}

void Animator::applyPose(bool seen, const std::function<bool(const Transform&)>& drawnOnly) {
    // Out of view, a figure whose bones are all drawn-only is not even evaluated.
    bool any = false;
    // This pass also settles each bone's cached drawnOnly answer, which evaluate and the loop
    // below read, so it must come first.
    for (Bound& b : bones_) {
        if (!b.transform) continue;
        if (leftUnposed(b.transform.get(), b.drawnOnly, seen, drawnOnly)) posed_ = false;
        else any = true;
    }
    if (!any) return;
    // The share of the new state: 0.1 s into a blend of 0.4 s gives 0.25. In the tick that starts
    // a blend it is 0, so the figure still shows the old state; with no blend it is 1.
    float w = previous_ >= 0 && blendTime_ > 0 ? math::Clamp01(blend_ / blendTime_) : 1.f;
    evaluate(state_, stateTime_, clipTime_, seen, current_);
    if (w < 1) evaluate(previous_, previousTime_, previousClipTime_, seen, blended_);
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        Bound& b = bones_[i];
        Transform* t = b.transform.get();
        if (!t || (!seen && b.drawnOnly == 1)) continue;
        Offsets o = current_[i];
        if (w < 1) {
            const Offsets& p = blended_[i];
            o.position = glm::mix(p.position, o.position, w);
            // Mixed as Euler angles, component by component, not along the shortest turn: halfway
            // from 0 to 90 is 45.
            o.rotation = glm::mix(p.rotation, o.rotation, w);
            o.scale = glm::mix(p.scale, o.scale, w);
        }
        // Writes only what changed: a held pose costs no Euler turn and dirties no transforms (an IK
        // pass may have moved the bone since, so the transform is compared, not the last write).
        if (b.position) {
            const Vector3 p = b.restPosition + o.position;
            if (t->localPosition() != p) t->SetLocalPosition(p);
        }
        if (b.rotation) {
            // Building a quaternion from angles is the costly part, so the result is kept until
            // the offset changes. hasLast covers the first frame, when there is no earlier result
            // to compare with.
            if (!b.hasLast || o.rotation != b.lastRotationOffset) {
                b.lastRotationOffset = o.rotation;
                b.lastRotation = b.restRotation * math::Euler(o.rotation);
                b.hasLast = true;
            }
            if (t->localRotation() != b.lastRotation) t->SetLocalRotation(b.lastRotation);
        }
        if (b.scale) {
            const Vector3 sc = b.restScale * o.scale;
            if (t->localScale() != sc) t->SetLocalScale(sc);
        }
    }
}

// Bends a two-bone limb so that its end moves towards target, with weight from 0 to 1 scaling both
// turns. The triangle of the two lengths and the distance gives the joint's place; the upper bone
// is swung to it, then the lower one to the target. A missing bone, no weight or a length near 0
// leaves the limb alone.
void SolveTwoBone(Transform* upper, Transform* lower, Transform* end, const Vector3& target, float weight) {
    if (!upper || !lower || !end || weight <= 0) return;
    const Vector3 a = upper->position(), b = lower->position(), c = end->position();
    const float l1 = math::Magnitude(b - a), l2 = math::Magnitude(c - b);
    Vector3 toTarget = target - a;
    const float reach = math::Magnitude(toTarget);
    if (l1 < 1e-5f || l2 < 1e-5f || reach < 1e-5f) return;
    const Vector3 u = toTarget / reach;
    // The joint bends on the side it bends to in the animated pose, so the clips choose where
    // elbows and knees point; a straight limb bends its joint forward of the upper bone.
    Vector3 side = (b - a) - u * glm::dot(b - a, u);
    if (math::Magnitude(side) < 1e-4f)
        side = upper->rotation() * Vector3(0, 0, 1) - u * glm::dot(upper->rotation() * Vector3(0, 0, 1), u);
    // The upper bone's forward axis also lies along the line, so no bending plane can be chosen.
    if (math::Magnitude(side) < 1e-4f) return;
    side = math::Normalized(side);
    // Keeps the triangle possible. With two bones of length 1 and a target 5 away, d becomes
    // 1.9999: the limb points at the target nearly straight and does not reach it.
    const float d = std::clamp(reach, std::abs(l1 - l2) + 1e-4f, l1 + l2 - 1e-4f);
    // Law of cosines for the angle at the limb's root. With both lengths 1 and d = 1, cosA is 0.5,
    // so the joint lies 0.5 along the line and 0.866 to the side. The clamp stops rounding from
    // giving the square root below a negative number.
    const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.f, 1.f);
    const Vector3 joint = a + u * (l1 * cosA) + side * (l1 * std::sqrt(1 - cosA * cosA));
    const Quaternion upperSwing = glm::rotation(math::Normalized(b - a), math::Normalized(joint - a));
    upper->SetRotation(math::Slerp(math::identity, upperSwing, weight) * upper->rotation());
    // Read again because turning the upper bone has moved the lower bone and the end with it.
    const Vector3 b2 = lower->position(), c2 = end->position();
    const Vector3 want = target - b2;
    if (math::Magnitude(want) < 1e-5f || math::Magnitude(c2 - b2) < 1e-5f) return;
    const Quaternion lowerSwing = glm::rotation(math::Normalized(c2 - b2), math::Normalized(want));
    lower->SetRotation(math::Slerp(math::identity, lowerSwing, weight) * lower->rotation());
}

// Must run after Tick, whose pose it starts from and whose seen_ it uses. Goals and weights are
// not cleared here: a limb keeps following its goal until its weights are set to 0.
void Animator::ApplyIK(const std::function<bool(const Transform&)>& drawnOnly) {
    for (std::size_t g = 0; g < 4; ++g) {
        const Goal& goal = goals_[g];
        Transform* bone = ikBones_[g].get();
        if (!bone || (goal.positionWeight <= 0 && goal.rotationWeight <= 0)) continue;
        // A limb that only shows is left as it is while the figure is out of view.
        if (leftUnposed(bone, ikDrawnOnly_[g], seen_, drawnOnly)) {
            posed_ = false;
            continue;
        }
        Transform* lower = ikLower_[g].get();
        Transform* end = ikEnds_[g].get();
        if (lower && end) {
            // A jointed limb: bend it to put its end on the goal, then turn the end.
            if (goal.positionWeight > 0) SolveTwoBone(bone, lower, end, goal.position, goal.positionWeight);
            if (goal.rotationWeight > 0)
                end->SetRotation(math::Slerp(end->rotation(), goal.rotation, goal.rotationWeight));
            continue;
        }
        Quaternion rot = bone->rotation();
        if (goal.rotationWeight > 0) rot = math::Slerp(rot, goal.rotation, goal.rotationWeight);
        if (goal.positionWeight > 0) {
            // One-bone limb: swing it so that its length (local -Y) points at the goal.
            Vector3 along = rot * Vector3(0, -1, 0);
            Vector3 want = math::Normalized(goal.position - bone->position());
            // A goal at the bone's own position gives no direction to swing to, so the bone keeps
            // its rotation.
            if (math::Magnitude(want) > 0) {
                // The shortest turn from where the limb points to the goal. Slerping from identity
                // takes only the weighted part of it, which is then applied on top of the rotation
                // so far.
                Quaternion swing = glm::rotation(math::Normalized(along), want);
                rot = math::Slerp(math::identity, swing, goal.positionWeight) * rot;
            }
        }
        bone->SetRotation(rot);
    }
}

// ---------------------------------------------------------------- hand grip

void HandGrip::Describe(Describer<HandGrip>& d) {
    d.Field("rightHand", &HandGrip::rightHand)
        .Field("leftHand", &HandGrip::leftHand)
        .Field("freeStates", &HandGrip::freeStates)
        .Field("release", &HandGrip::release, Range::AtLeast(0).In("s"));
}

// Runs between the animator's Tick and its ApplyIK, so it starts from the animated arms, and goals
// set on the animator are applied after it.
void HandGrip::OnIkPass(int) {
    // Where the hands sit is only seen: headless runs, which draw nothing, leave it.
    if (App::isHeadless()) return;
    if (!animator_) animator_ = Get<Animator>();
    Animator* anim = animator_.get();
    // Out of view the arms were left unposed: nothing to hold on to.
    if (!anim || !anim->posed()) return;
    if (!bound_) {
        // The arms are looked up once and not again. Side 0 is the right arm and side 1 the left,
        // the same order as targets below.
        bound_ = true;
        Transform* root = transform();
        for (int side = 0; side < 2; ++side) {
            const char* names[2][3] = {{"RightArm", "RightForearm", "RightHand"},
                                       {"LeftArm", "LeftForearm", "LeftHand"}};
            for (int i = 0; i < 3; ++i) chain_[side][i] = FindBone(root, names[side][i]);
        }
    }
    // Let go while the state needs the hand elsewhere (a throw), and take hold again smoothly.
    const AnimState st = anim->CurrentState(0);
    bool free = false;
    for (const std::string& s : freeStates) free = free || st.IsName(s);
    const float dt = Clock::frameTime();
    const float step = release > 0 ? dt / release : 1.f;
    // With release 0.2 s and frames of 0.05 s the step is 0.25, so letting go or taking hold lasts
    // four frames. A release of 0 switches at once.
    weight_ = math::Clamp01(weight_ + (free ? -step : step));
    const Ref<Transform>* targets[2] = {&rightHand, &leftHand};
    for (int side = 0; side < 2; ++side) {
        Transform* target = targets[side]->get();
        // Only the right hand lets go in a free state; the left stays on its target at full
        // weight.
        float w = side == 0 ? weight_ : 1.f;
        if (!target) continue;
        // The target is read inside the loop, after the right arm has moved, so a left-hand target
        // that hangs below the right hand is met at its new place.
        SolveTwoBone(chain_[side][0].get(), chain_[side][1].get(), chain_[side][2].get(), target->position(), w);
        // The hand is turned after the arm is solved, because turning the forearm carries the hand
        // with it.
        if (Transform* hand = chain_[side][2].get())
            hand->SetRotation(math::Slerp(hand->rotation(), target->rotation(), w));
    }
}

// ---------------------------------------------------------------- system

bool AnimationSystem::mayBeSeen(const Vector3& p) const {
    // Compared with squared distances, which saves a square root for each figure. Near an eye a
    // figure counts as seen whichever way the view faces.
    const float nearby2 = culling_.nearby * culling_.nearby;
    for (const Vector3& eye : eyes_) {
        const Vector3 d = p - eye;
        if (glm::dot(d, d) <= nearby2) return true;
    }
    for (const auto& planes : frusta_) {
        bool inside = true;
        for (const Vector4& pl : planes)
            if (glm::dot(Vector3(pl), p) + pl.w < -culling_.radius) {
                inside = false;
                break;
            }
        if (inside) return true;
    }
    return false;
}

// Two passes over the same list: all figures are posed before the first IK hook runs, so a hook
// that reads another figure's bones sees this frame's pose.
void AnimationSystem::Animate(float dt) {
    Runtime& rt = Runtime::Get();
    const float realDt = Clock::realFrameTime();
    // Both callbacks are needed: one tells what is in view, the other which bones may be skipped.
    // Without either, every figure counts as seen.
    const bool culling = culling_.views && culling_.drawnOnly;
    frusta_.clear();
    eyes_.clear();
    if (culling)
        for (const PoseCulling::View& v : culling_.views()) {
            // The frustum's six planes from the rows of the view-projection, facing inward.
            const Matrix4 m = glm::transpose(v.viewProjection);
            // After the transpose m[i] is a row. A visible point has -w <= x <= w in clip space,
            // so row 3 + row 0 and row 3 - row 0 are both at least 0 for it; y and z go the same
            // way.
            std::array<Vector4, 6> planes{m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
            // Dividing by the normal's length turns the plane test into a distance in world units,
            // which mayBeSeen compares with the radius. The lower bound avoids dividing by 0.
            for (auto& pl : planes) pl /= std::max(1e-12f, math::Magnitude(Vector3(pl)));
            frusta_.push_back(planes);
            eyes_.push_back(v.position);
        }
    // An empty function for the reference to bind to when culling is off; leftUnposed then skips
    // nothing.
    static const std::function<bool(const Transform&)> kNone;
    const std::function<bool(const Transform&)>& drawnOnly = culling ? culling_.drawnOnly : kNone;
    // Copies: hooks may enable animators (which then join next frame).
    std::vector<Ref<Animator>> active;
    for (Animator* a : Runtime::Enabled<Animator>()) active.emplace_back(a);
    for (auto& r : active) {
        Animator* a = r.get();
        // An earlier animator's tick may have destroyed or disabled this one since the list was
        // made, so each is tested when its turn comes.
        if (!a || !a->activeAndEnabled()) continue;
        const bool seen = !culling || mayBeSeen(a->transform()->position());
        rt.Guard(a, "animation",
                 [&] { a->Tick(a->updateMode == AnimatorUpdateMode::UnscaledTime ? realDt : dt, seen, drawnOnly); });
    }
    for (auto& r : active) {
        Animator* a = r.get();
        if (!a || !a->activeAndEnabled() || !a->controller) continue;
        SceneObject* go = a->sceneObject();
        // Walks by index and reads the size anew each time, because a hook may add components and
        // so invalidate iterators.
        for (std::size_t i = 0; i < go->components().size(); ++i) {
            Component* c = go->components()[i].get();
            if (c != a && c->activeAndEnabled()) rt.Guard(c, "OnIkPass", [&] { c->OnIkPass(0); });
        }
        // The reference is tested again, as one of the hooks just run may have destroyed the
        // animator.
        if (r) rt.Guard(a, "IK", [&] { a->ApplyIK(drawnOnly); });
    }
}

// ---------------------------------------------------------------- registration

void RegisterAnimTypes() {
    TypeRegistry::Add<Animator>();
    TypeRegistry::Add<HandGrip>();
}

void RegisterAnimAssets(const std::filesystem::path& contentDir) {
    std::filesystem::path folder = contentDir / "controllers";
    // The folder is copied into the loader, which is called long after this function has returned.
    // A name without a file gives null.
    Assets::AddLoader<AnimatorController>("controller", [folder](const std::string& name) -> std::unique_ptr<Object> {
        std::filesystem::path file = folder / (name + ".json");
        if (!std::filesystem::exists(file)) return nullptr;
        return AnimatorController::Load(file);
    });
}

}  // namespace engine
