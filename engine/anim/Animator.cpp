#include "engine/anim/Animator.h"

#include <cmath>
#include <glm/gtx/quaternion.hpp>
#include <numbers>
#include <set>

#include "engine/core/DataReader.h"
#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- controller data

namespace {

// The file's form; FromJson turns it into the controller (state and parameter names to indices).
struct PoseData {
    std::optional<Vector3> position, rotation, scale;
    static void Describe(Describer<PoseData>& d) {
        d.Field("position", &PoseData::position).Field("rotation", &PoseData::rotation).Field("scale", &PoseData::scale);
    }
};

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

struct StateData {
    std::map<std::string, PoseData> pose;
    std::vector<MotionData> motion;
    float length = 1, speed = 1;
    static void Describe(Describer<StateData>& d) {
        d.Field("pose", &StateData::pose)
            .Field("motion", &StateData::motion)
            .Field("length", &StateData::length, Range::Above(0).In("s"))
            .Field("speed", &StateData::speed);
    }
};

/// {"greater": x} or {"less": x}: a float parameter's condition.
struct CompareData {
    std::optional<float> greater, less;
    static void Describe(Describer<CompareData>& d) {
        d.Field("greater", &CompareData::greater).Field("less", &CompareData::less);
    }
};

struct TransitionData {
    std::string from = "Any", to;
    std::map<std::string, nlohmann::json> when;  ///< by parameter; the form depends on its type
    float after = 0, duration = 0;
    static void Describe(Describer<TransitionData>& d) {
        d.Field("from", &TransitionData::from)
            .Field("to", &TransitionData::to)
            .Required()
            .Field("when", &TransitionData::when)
            .Field("after", &TransitionData::after, Range::AtLeast(0).In("s"))
            .Field("duration", &TransitionData::duration, Range::AtLeast(0).In("s"));
    }
};

struct ControllerData {
    std::map<std::string, nlohmann::json> parameters;  ///< true/false, a number or "trigger"
    std::optional<std::string> defaultState;
    std::map<std::string, StateData> states;
    std::vector<TransitionData> transitions;
    static void Describe(Describer<ControllerData>& d) {
        d.Field("parameters", &ControllerData::parameters)
            .Field("defaultState", &ControllerData::defaultState)
            .Field("states", &ControllerData::states)
            .Required()
            .Field("transitions", &ControllerData::transitions);
    }
};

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

std::unique_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, const std::string& fileLabel) {
    DataReader r(fileLabel);
    ControllerData data;
    r.Read(j, data);
    auto c = std::make_unique<AnimatorController>();

    for (auto& [name, v] : data.parameters) {
        Param param;
        param.name = name;
        if (v.is_boolean()) param.defaultValue = v.get<bool>() ? 1.f : 0.f;
        else if (v.is_number()) param.type = ParamType::Float, r.At("parameters." + name, [&] { r.Read(v, param.defaultValue); });
        else if (v == "trigger") param.type = ParamType::Trigger;
        else r.FailAt("parameters." + name, "expected true, false, a number or \"trigger\"");
        c->params_.push_back(param);
    }

    if (data.states.empty()) r.FailAt("states", "expected an object of states by name");
    std::map<std::string, Bone> bones;
    auto useBone = [&](const std::string& name, Channel ch) {
        Bone& b = bones[name];
        b.name = name;
        (ch == Channel::Position ? b.position : ch == Channel::Rotation ? b.rotation : b.scale) = true;
    };
    for (auto& [name, sd] : data.states) {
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
            s.motion.push_back(Motion{m.bone, m.channel, m.axis, m.amplitude, m.frequency, m.phase});
        }
        s.length = sd.length;
        s.speed = sd.speed;
        c->states_.push_back(std::move(s));
    }
    for (auto& [_, b] : bones) c->bones_.push_back(b);
    // Each state's pose and motions per bone, so posing a frame looks nothing up by name.
    for (const State& st : c->states_) {
        std::vector<Track> tracks(c->bones_.size());
        for (std::size_t b = 0; b < c->bones_.size(); ++b) {
            Track& t = tracks[b];
            const std::string& name = c->bones_[b].name;
            if (auto it = st.pose.find(name); it != st.pose.end()) {
                if (it->second.position) t.position = *it->second.position;
                if (it->second.rotation) t.rotation = *it->second.rotation;
                if (it->second.scale) t.scale = *it->second.scale;
            }
            for (std::size_t m = 0; m < st.motion.size(); ++m)
                if (st.motion[m].bone == name) t.motions.push_back(int(m));
        }
        c->tracks_.push_back(std::move(tracks));
    }

    if (data.defaultState) {
        c->defaultState_ = c->FindState(*data.defaultState);
        if (c->defaultState_ < 0) r.FailAt("defaultState", "no state \"" + *data.defaultState + "\"");
    } else if (c->states_.size() > 1) {
        r.FailAt("defaultState", "required when there is more than one state");
    }

    for (std::size_t i = 0; i < data.transitions.size(); ++i) {
        const TransitionData& td = data.transitions[i];
        r.At("transitions[" + std::to_string(i) + "]", [&] {
            Transition tr;
            if (td.from != "Any") {
                tr.from = c->FindState(td.from);
                if (tr.from < 0) r.FailAt(".from", "no state \"" + td.from + "\"");
            }
            tr.to = c->FindState(td.to);
            if (tr.to < 0) r.FailAt(".to", "no state \"" + td.to + "\"");
            tr.after = td.after;
            tr.duration = td.duration;
            for (auto& [pname, cv] : td.when) {
                r.At(".when." + pname, [&] {
                    Condition cond;
                    cond.param = c->FindParam(pname);
                    if (cond.param < 0) r.Fail("no parameter \"" + pname + "\"");
                    ParamType type = c->params_[std::size_t(cond.param)].type;
                    if (type == ParamType::Bool) {
                        if (!cv.is_boolean()) r.Fail("a bool parameter takes true or false");
                        cond.value = cv.get<bool>() ? 1.f : 0.f;
                    } else if (type == ParamType::Trigger) {
                        if (cv != true) r.Fail("a trigger takes true");
                        cond.op = Condition::Op::Trigger;
                    } else {
                        CompareData cmp;
                        r.Read(cv, cmp);
                        if (cmp.greater.has_value() == cmp.less.has_value())
                            r.Fail("expected {\"greater\": x} or {\"less\": x}");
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

std::unique_ptr<AnimatorController> AnimatorController::Load(const std::filesystem::path& file) {
    return FromJson(ReadJsonFile(file), file.string());
}

// ---------------------------------------------------------------- animator

namespace {
void reportOnce(const std::string& text) { Runtime::ErrorOnce(text, text); }

Transform* findBone(Transform* root, std::string_view name) {
    if (name == ".") return root;
    for (Transform* c : root->children()) {
        if (c->sceneObject()->name() == name) return c;
        if (Transform* t = findBone(c, name)) return t;
    }
    return nullptr;
}

constexpr const char* kIKBones[4] = {"LeftLeg", "RightLeg", "LeftArm", "RightArm"};
}  // namespace

void Animator::Describe(Describer<Animator>& d) {
    d.Field("controller", &Animator::controller);
    d.Field("speed", &Animator::speed);
    d.Field("updateMode", &Animator::updateMode);
    d.Op("Play", &Animator::Play);
    d.Op("SetTrigger", &Animator::SetTrigger);
    d.Op("Rebind", &Animator::Rebind);
}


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
        bones_.push_back(bound);
    }
    for (int g = 0; g < 4; ++g) {
        ikBones_[std::size_t(g)] = findBone(transform(), kIKBones[g]);
        ikBound_[std::size_t(g)] = SIZE_MAX;
        for (std::size_t i = 0; i < bones_.size(); ++i)
            if (bones_[i].transform && bones_[i].transform.get() == ikBones_[std::size_t(g)].get())
                ikBound_[std::size_t(g)] = i;
    }
}

void Animator::resetState() {
    params_.clear();
    for (const auto& p : bound_->parameters()) params_.push_back(p.defaultValue);
    state_ = bound_->defaultState();
    previous_ = -1;
    stateTime_ = previousTime_ = blend_ = blendTime_ = 0;
}

void Animator::enter(int state, float blend) {
    previous_ = blend > 0 ? state_ : -1;
    previousTime_ = stateTime_;
    state_ = state;
    stateTime_ = 0;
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
        reportOnce(fmt::format("Animator on {}: state \"{}\" could not be found in controller {}", sceneObject()->Path(),
                               stateName, bound_->name()));
        return;
    }
    enter(s, duration);
}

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
    if (int i = paramIndex(name, AnimatorController::ParamType::Bool, "SetBool"); i >= 0) params_[std::size_t(i)] = value;
}
bool Animator::GetBool(const std::string& name) const {
    int i = paramIndex(name, AnimatorController::ParamType::Bool, "GetBool");
    return i >= 0 && params_[std::size_t(i)] != 0;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (int i = paramIndex(name, AnimatorController::ParamType::Float, "SetFloat"); i >= 0) params_[std::size_t(i)] = value;
}
float Animator::GetFloat(const std::string& name) const {
    int i = paramIndex(name, AnimatorController::ParamType::Float, "GetFloat");
    return i >= 0 ? params_[std::size_t(i)] : 0.f;
}
void Animator::SetTrigger(const std::string& name) {
    if (int i = paramIndex(name, AnimatorController::ParamType::Trigger, "SetTrigger"); i >= 0) params_[std::size_t(i)] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = paramIndex(name, AnimatorController::ParamType::Trigger, "ResetTrigger"); i >= 0) params_[std::size_t(i)] = 0;
}

AnimState Animator::CurrentState(int layer) const {
    AnimState info;
    if (layer != 0 || !const_cast<Animator*>(this)->ensureBound() || state_ < 0) return info;
    const auto& s = bound_->states()[std::size_t(state_)];
    info.name = s.name;
    info.length = s.length;
    info.normalizedTime = stateTime_ / s.length;
    return info;
}

bool Animator::IsInTransition(int layer) const { return layer == 0 && previous_ >= 0; }

namespace {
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

void Animator::Tick(float dt, bool seen, const std::function<bool(const Transform&)>& drawnOnly) {
    if (!ensureBound() || state_ < 0) return;
    dt *= speed;
    const auto& states = bound_->states();
    stateTime_ += dt * states[std::size_t(state_)].speed;
    if (previous_ >= 0) {
        previousTime_ += dt * states[std::size_t(previous_)].speed;
        blend_ += dt;
        if (blend_ >= blendTime_) previous_ = -1;
    }

    // The first transition whose conditions hold wins; triggers it uses are consumed.
    for (const auto& t : bound_->transitions()) {
        if (t.from >= 0 && t.from != state_) continue;
        if (t.from < 0 && t.to == state_) continue;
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
        for (const auto& c : t.when)
            if (c.op == AnimatorController::Condition::Op::Trigger) params_[std::size_t(c.param)] = 0;
        enter(t.to, t.duration);
        break;
    }
    applyPose(seen, drawnOnly);
}

bool Animator::skipped(Bound& b, bool seen, const std::function<bool(const Transform&)>& drawnOnly) {
    if (seen || !drawnOnly) return false;
    if (b.drawnOnly < 0) b.drawnOnly = drawnOnly(*b.transform) ? 1 : 0;
    return b.drawnOnly == 1;
}

Animator::Offsets Animator::evaluate(int state, float time, std::size_t bone) const {
    const auto& s = bound_->states()[std::size_t(state)];
    const AnimatorController::Track& track = bound_->track(state, bone);
    Offsets o{track.position, track.rotation, track.scale};
    for (int mi : track.motions) {
        const auto& m = s.motion[std::size_t(mi)];
        float v = m.amplitude * std::sin(2 * std::numbers::pi_v<float> * (m.frequency * time + m.phase));
        switch (m.channel) {
            case AnimatorController::Channel::Position: o.position += m.axis * v; break;
            case AnimatorController::Channel::Rotation: o.rotation += m.axis * v; break;
            case AnimatorController::Channel::Scale: o.scale += m.axis * v; break;
        }
    }
    return o;
}

void Animator::applyPose(bool seen, const std::function<bool(const Transform&)>& drawnOnly) {
    float w = previous_ >= 0 && blendTime_ > 0 ? math::Clamp01(blend_ / blendTime_) : 1.f;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        Bound& b = bones_[i];
        Transform* t = b.transform.get();
        if (!t || skipped(b, seen, drawnOnly)) continue;
        Offsets o = evaluate(state_, stateTime_, i);
        if (w < 1) {
            Offsets p = evaluate(previous_, previousTime_, i);
            o.position = glm::mix(p.position, o.position, w);
            o.rotation = glm::mix(p.rotation, o.rotation, w);
            o.scale = glm::mix(p.scale, o.scale, w);
        }
        // One write a bone: its subtree is marked changed once, and not at all when the pose
        // holds still.
        t->SetLocalPose(b.position ? b.restPosition + o.position : t->localPosition(),
                        b.rotation ? b.restRotation * math::Euler(o.rotation) : t->localRotation(),
                        b.scale ? b.restScale * o.scale : t->localScale());
    }
}

void Animator::ApplyIK(bool seen) {
    for (std::size_t g = 0; g < 4; ++g) {
        const Goal& goal = goals_[g];
        Transform* bone = ikBones_[g].get();
        if (!bone || (goal.positionWeight <= 0 && goal.rotationWeight <= 0)) continue;
        // A limb left unposed this frame is left as it is by IK too.
        if (!seen && ikBound_[g] < bones_.size() && bones_[ikBound_[g]].drawnOnly == 1) continue;
        Quaternion rot = bone->rotation();
        if (goal.rotationWeight > 0) rot = math::Slerp(rot, goal.rotation, goal.rotationWeight);
        if (goal.positionWeight > 0) {
            // One-bone limb: swing it so that its length (local -Y) points at the goal.
            Vector3 along = rot * Vector3(0, -1, 0);
            Vector3 want = math::Normalized(goal.position - bone->position());
            if (math::Magnitude(want) > 0) {
                Quaternion swing = glm::rotation(math::Normalized(along), want);
                rot = math::Slerp(math::identity, swing, goal.positionWeight) * rot;
            }
        }
        bone->SetRotation(rot);
    }
}

// ---------------------------------------------------------------- system

bool AnimationSystem::mayBeSeen(const Vector3& p) const {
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

void AnimationSystem::Animate(float dt) {
    Runtime& rt = Runtime::Get();
    const float realDt = Clock::realFrameTime();
    const bool culling = culling_.views && culling_.drawnOnly;
    frusta_.clear();
    eyes_.clear();
    if (culling)
        for (const PoseCulling::View& v : culling_.views()) {
            const Matrix4 m = glm::transpose(v.viewProjection);
            std::array<Vector4, 6> planes{m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
            for (auto& pl : planes) pl /= std::max(1e-12f, glm::length(Vector3(pl)));
            frusta_.push_back(planes);
            eyes_.push_back(v.position);
        }
    // Copies: hooks may enable animators (which then join next frame).
    std::vector<Ref<Animator>> active;
    std::vector<char> seen;
    for (Animator* a : Runtime::Enabled<Animator>()) active.emplace_back(a);
    seen.assign(active.size(), 1);
    for (std::size_t i = 0; i < active.size(); ++i) {
        Animator* a = active[i].get();
        if (!a || !a->activeAndEnabled()) continue;
        if (culling) seen[i] = mayBeSeen(a->transform()->position()) ? 1 : 0;
        rt.Guard(a, "animation", [&] {
            a->Tick(a->updateMode == AnimatorUpdateMode::UnscaledTime ? realDt : dt, seen[i] != 0, culling_.drawnOnly);
        });
    }
    for (std::size_t i = 0; i < active.size(); ++i) {
        auto& r = active[i];
        Animator* a = r.get();
        if (!a || !a->activeAndEnabled() || !a->controller) continue;
        SceneObject* go = a->sceneObject();
        for (std::size_t k = 0; k < go->components().size(); ++k) {
            Component* c = go->components()[k].get();
            if (c != a && c->activeAndEnabled()) rt.Guard(c, "OnIkPass", [&] { c->OnIkPass(0); });
        }
        if (r) rt.Guard(a, "IK", [&] { a->ApplyIK(seen[i] != 0); });
    }
}

// ---------------------------------------------------------------- registration

void RegisterAnimTypes() { TypeRegistry::Add<Animator>(); }

void RegisterAnimAssets(const std::filesystem::path& contentDir) {
    std::filesystem::path folder = contentDir / "controllers";
    Assets::AddLoader<AnimatorController>("controller", [folder](const std::string& name) -> std::unique_ptr<Object> {
        std::filesystem::path file = folder / (name + ".json");
        if (!std::filesystem::exists(file)) return nullptr;
        return AnimatorController::Load(file);
    });
}

}  // namespace engine
