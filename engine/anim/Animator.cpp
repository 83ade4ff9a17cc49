#include "engine/anim/Animator.h"

#include <cmath>
#include <fstream>
#include <glm/gtx/quaternion.hpp>
#include <numbers>
#include <set>

#include "engine/core/Codec.h"
#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- controller data

namespace {

class ControllerReader {
public:
    explicit ControllerReader(std::string file) : file_(std::move(file)) {}
    [[noreturn]] void fail(const std::string& path, const std::string& msg) { throw DataError(file_, path, msg); }

    void only(const nlohmann::json& j, const std::string& at, std::initializer_list<const char*> keys) {
        if (!j.is_object()) fail(at, "expected an object");
        for (auto& [k, _] : j.items()) {
            bool ok = false;
            for (const char* key : keys) ok = ok || k == key;
            if (!ok) fail(at.empty() ? k : at + "." + k, "unknown member");
        }
    }
    float number(const nlohmann::json& j, const std::string& at) {
        if (!j.is_number()) fail(at, "expected a number, found " + detail::JsonTypeName(j));
        return j.get<float>();
    }
    Vector3 vec(const nlohmann::json& j, const std::string& at) {
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
            fail(at, "expected [x, y, z]");
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
    std::string text(const nlohmann::json& j, const std::string& at) {
        if (!j.is_string()) fail(at, "expected a string");
        return j.get<std::string>();
    }

private:
    std::string file_;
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
    ControllerReader r(fileLabel);
    auto c = std::make_unique<AnimatorController>();
    r.only(j, "", {"parameters", "defaultState", "states", "transitions"});

    if (auto p = j.find("parameters"); p != j.end()) {
        if (!p->is_object()) r.fail("parameters", "expected an object of name: default value");
        for (auto& [name, v] : p->items()) {
            Param param;
            param.name = name;
            if (v.is_boolean()) param.defaultValue = v.get<bool>() ? 1.f : 0.f;
            else if (v.is_number()) param.type = ParamType::Float, param.defaultValue = v.get<float>();
            else if (v == "trigger") param.type = ParamType::Trigger;
            else r.fail("parameters." + name, "expected true, false, a number or \"trigger\"");
            c->params_.push_back(param);
        }
    }

    auto st = j.find("states");
    if (st == j.end() || !st->is_object() || st->empty()) r.fail("states", "expected an object of states by name");
    std::map<std::string, Bone> bones;
    auto useBone = [&](const std::string& name, Channel ch) {
        Bone& b = bones[name];
        b.name = name;
        (ch == Channel::Position ? b.position : ch == Channel::Rotation ? b.rotation : b.scale) = true;
    };
    for (auto& [name, sj] : st->items()) {
        std::string at = "states." + name;
        r.only(sj, at, {"pose", "motion", "length", "speed"});
        State s;
        s.name = name;
        if (auto pose = sj.find("pose"); pose != sj.end()) {
            if (!pose->is_object()) r.fail(at + ".pose", "expected an object of poses by bone name");
            for (auto& [bone, bj] : pose->items()) {
                std::string bat = at + ".pose." + bone;
                r.only(bj, bat, {"position", "rotation", "scale"});
                BonePose bp;
                if (bj.contains("position")) bp.position = r.vec(bj["position"], bat + ".position"), useBone(bone, Channel::Position);
                if (bj.contains("rotation")) bp.rotation = r.vec(bj["rotation"], bat + ".rotation"), useBone(bone, Channel::Rotation);
                if (bj.contains("scale")) bp.scale = r.vec(bj["scale"], bat + ".scale"), useBone(bone, Channel::Scale);
                s.pose[bone] = bp;
            }
        }
        if (auto motion = sj.find("motion"); motion != sj.end()) {
            if (!motion->is_array()) r.fail(at + ".motion", "expected a list of motions");
            for (std::size_t i = 0; i < motion->size(); ++i) {
                std::string mat = at + ".motion[" + std::to_string(i) + "]";
                const auto& mj = (*motion)[i];
                r.only(mj, mat, {"bone", "channel", "axis", "amplitude", "frequency", "phase"});
                Motion m;
                if (!mj.contains("bone")) r.fail(mat + ".bone", "expected the bone's name");
                m.bone = r.text(mj["bone"], mat + ".bone");
                std::string ch = mj.contains("channel") ? r.text(mj["channel"], mat + ".channel") : "rotation";
                if (ch == "position") m.channel = Channel::Position;
                else if (ch == "rotation") m.channel = Channel::Rotation;
                else if (ch == "scale") m.channel = Channel::Scale;
                else r.fail(mat + ".channel", "expected \"position\", \"rotation\" or \"scale\"");
                if (mj.contains("axis")) m.axis = r.vec(mj["axis"], mat + ".axis");
                if (mj.contains("amplitude")) m.amplitude = r.number(mj["amplitude"], mat + ".amplitude");
                if (mj.contains("frequency")) m.frequency = r.number(mj["frequency"], mat + ".frequency");
                if (mj.contains("phase")) m.phase = r.number(mj["phase"], mat + ".phase");
                useBone(m.bone, m.channel);
                s.motion.push_back(m);
            }
        }
        if (sj.contains("length")) {
            s.length = r.number(sj["length"], at + ".length");
            if (s.length <= 0) r.fail(at + ".length", "must be above 0");
        }
        if (sj.contains("speed")) s.speed = r.number(sj["speed"], at + ".speed");
        c->states_.push_back(std::move(s));
    }
    for (auto& [_, b] : bones) c->bones_.push_back(b);

    if (auto d = j.find("defaultState"); d != j.end()) {
        c->defaultState_ = c->FindState(r.text(*d, "defaultState"));
        if (c->defaultState_ < 0) r.fail("defaultState", "no state \"" + d->get<std::string>() + "\"");
    } else if (c->states_.size() > 1) {
        r.fail("defaultState", "required when there is more than one state");
    }

    if (auto t = j.find("transitions"); t != j.end()) {
        if (!t->is_array()) r.fail("transitions", "expected a list");
        for (std::size_t i = 0; i < t->size(); ++i) {
            std::string at = "transitions[" + std::to_string(i) + "]";
            const auto& tj = (*t)[i];
            r.only(tj, at, {"from", "to", "when", "after", "duration"});
            Transition tr;
            std::string from = tj.contains("from") ? r.text(tj["from"], at + ".from") : "Any";
            if (from != "Any") {
                tr.from = c->FindState(from);
                if (tr.from < 0) r.fail(at + ".from", "no state \"" + from + "\"");
            }
            if (!tj.contains("to")) r.fail(at + ".to", "expected the target state");
            std::string to = r.text(tj["to"], at + ".to");
            tr.to = c->FindState(to);
            if (tr.to < 0) r.fail(at + ".to", "no state \"" + to + "\"");
            if (tj.contains("after")) tr.after = r.number(tj["after"], at + ".after");
            if (tj.contains("duration")) tr.duration = r.number(tj["duration"], at + ".duration");
            if (auto w = tj.find("when"); w != tj.end()) {
                if (!w->is_object()) r.fail(at + ".when", "expected an object of parameter conditions");
                for (auto& [pname, cv] : w->items()) {
                    std::string cat = at + ".when." + pname;
                    Condition cond;
                    cond.param = c->FindParam(pname);
                    if (cond.param < 0) r.fail(cat, "no parameter \"" + pname + "\"");
                    ParamType type = c->params_[std::size_t(cond.param)].type;
                    if (type == ParamType::Bool) {
                        if (!cv.is_boolean()) r.fail(cat, "a bool parameter takes true or false");
                        cond.value = cv.get<bool>() ? 1.f : 0.f;
                    } else if (type == ParamType::Trigger) {
                        if (cv != true) r.fail(cat, "a trigger takes true");
                        cond.op = Condition::Op::Trigger;
                    } else {
                        r.only(cv, cat, {"greater", "less"});
                        if (cv.size() != 1) r.fail(cat, "expected {\"greater\": x} or {\"less\": x}");
                        cond.op = cv.contains("greater") ? Condition::Op::Greater : Condition::Op::Less;
                        cond.value = r.number(cv.begin().value(), cat + "." + cv.begin().key());
                    }
                    tr.when.push_back(cond);
                }
            }
            c->transitions_.push_back(std::move(tr));
        }
    }
    return c;
}

std::unique_ptr<AnimatorController> AnimatorController::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string(), "", "cannot open the animator controller");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(file.string(), "", std::string("not valid JSON: ") + e.what());
    }
    return FromJson(j, file.string());
}

// ---------------------------------------------------------------- animator

namespace {
void reportOnce(const std::string& text) { Runtime::ErrorOnce(text, text); }

Transform* findBone(Transform* root, std::string_view name) {
    if (name == ".") return root;
    for (Transform* c : root->children()) {
        if (c->gameObject()->name() == name) return c;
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
    for (int g = 0; g < 4; ++g) ikBones_[std::size_t(g)] = findBone(transform(), kIKBones[g]);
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
        reportOnce(fmt::format("Animator on {}: Play(\"{}\") without a controller", gameObject()->Path(), stateName));
        return;
    }
    int s = bound_->FindState(stateName);
    if (s < 0) {
        reportOnce(fmt::format("Animator on {}: state \"{}\" could not be found in controller {}", gameObject()->Path(),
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
                               gameObject()->Path(), call, name, bound_->name()));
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

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0 || !const_cast<Animator*>(this)->ensureBound() || state_ < 0) return info;
    const auto& s = bound_->states()[std::size_t(state_)];
    info.name = s.name;
    info.length = s.length;
    info.normalizedTime = stateTime_ / s.length;
    return info;
}

bool Animator::IsInTransition(int layer) const { return layer == 0 && previous_ >= 0; }

namespace {
std::size_t goalIndex(AvatarIKGoal g) { return std::size_t(std::clamp(int(g), 0, 3)); }
}  // namespace

void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& p) { goals_[goalIndex(goal)].position = p; }
void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& q) { goals_[goalIndex(goal)].rotation = q; }
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float w) { goals_[goalIndex(goal)].positionWeight = math::Clamp01(w); }
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float w) { goals_[goalIndex(goal)].rotationWeight = math::Clamp01(w); }
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const { return goals_[goalIndex(goal)].position; }
Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const { return goals_[goalIndex(goal)].rotation; }
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[goalIndex(goal)].positionWeight; }
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const { return goals_[goalIndex(goal)].rotationWeight; }

void Animator::Tick(float dt) {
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
    applyPose();
}

Animator::Offsets Animator::evaluate(int state, float time, std::size_t bone) const {
    Offsets o;
    const auto& s = bound_->states()[std::size_t(state)];
    const std::string& name = bound_->bones()[bone].name;
    if (auto it = s.pose.find(name); it != s.pose.end()) {
        if (it->second.position) o.position = *it->second.position;
        if (it->second.rotation) o.rotation = *it->second.rotation;
        if (it->second.scale) o.scale = *it->second.scale;
    }
    for (const auto& m : s.motion) {
        if (m.bone != name) continue;
        float v = m.amplitude * std::sin(2 * std::numbers::pi_v<float> * (m.frequency * time + m.phase));
        switch (m.channel) {
            case AnimatorController::Channel::Position: o.position += m.axis * v; break;
            case AnimatorController::Channel::Rotation: o.rotation += m.axis * v; break;
            case AnimatorController::Channel::Scale: o.scale += m.axis * v; break;
        }
    }
    return o;
}

void Animator::applyPose() {
    float w = previous_ >= 0 && blendTime_ > 0 ? math::Clamp01(blend_ / blendTime_) : 1.f;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        Bound& b = bones_[i];
        Transform* t = b.transform.get();
        if (!t) continue;
        Offsets o = evaluate(state_, stateTime_, i);
        if (w < 1) {
            Offsets p = evaluate(previous_, previousTime_, i);
            o.position = glm::mix(p.position, o.position, w);
            o.rotation = glm::mix(p.rotation, o.rotation, w);
            o.scale = glm::mix(p.scale, o.scale, w);
        }
        if (b.position) t->SetLocalPosition(b.restPosition + o.position);
        if (b.rotation) t->SetLocalRotation(b.restRotation * math::Euler(o.rotation));
        if (b.scale) t->SetLocalScale(b.restScale * o.scale);
    }
}

void Animator::ApplyIK() {
    for (std::size_t g = 0; g < 4; ++g) {
        const Goal& goal = goals_[g];
        Transform* bone = ikBones_[g].get();
        if (!bone || (goal.positionWeight <= 0 && goal.rotationWeight <= 0)) continue;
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

void AnimationSystem::Animate(float dt) {
    Runtime& rt = Runtime::Get();
    const float realDt = Time::unscaledDeltaTime();
    // Copies: hooks may enable animators (which then join next frame).
    std::vector<Ref<Animator>> active;
    for (Animator* a : Runtime::Enabled<Animator>()) active.emplace_back(a);
    for (auto& r : active) {
        Animator* a = r.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        rt.Guard(a, "animation", [&] { a->Tick(a->updateMode == AnimatorUpdateMode::UnscaledTime ? realDt : dt); });
    }
    for (auto& r : active) {
        Animator* a = r.get();
        if (!a || !a->isActiveAndEnabled() || !a->controller) continue;
        GameObject* go = a->gameObject();
        for (std::size_t i = 0; i < go->components().size(); ++i) {
            Component* c = go->components()[i].get();
            if (c != a && c->isActiveAndEnabled()) rt.Guard(c, "OnAnimatorIK", [&] { c->OnAnimatorIK(0); });
        }
        if (r) rt.Guard(a, "IK", [&] { a->ApplyIK(); });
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
