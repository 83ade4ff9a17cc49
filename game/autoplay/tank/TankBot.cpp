#include "game/autoplay/tank/TankBot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Type.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/autoplay/common/Eyes.h"
#include "game/autoplay/common/Hands.h"
#include "packages/tankkit/Radar.h"

namespace autoplay::tank {

using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
namespace m = engine::math;

namespace {

constexpr float kRad = 57.29578f;

// What a practised player has learned of the controls and the gun; the bot does not read them
// from the game. The pad turns the turret about 3 degrees and raises the gun 2 degrees per unit of
// look input in a frame; a shell leaves the muzzle at 90 m/s and falls.
constexpr float kYawPerUnit = 3;
constexpr float kPitchPerUnit = 2;
constexpr float kShellSpeed = 90;
constexpr float kAimHeight = 1.1f;  // metres above an enemy's feet: the middle of a hull
constexpr float kFieldHalf = 250;   // metres from the centre a tank may go: the ground ends at 300

// The HUD as the player sees it.
constexpr const char* kCanvas = "/GamePlay/Canvas/";

/// The HUD element at `rel` below the canvas; a bare name ("TurretPad") is looked for anywhere
/// below it, as a player finds a control wherever the layout puts it.
std::string Hud(const std::string& rel) {
    std::string direct = std::string(kCanvas) + rel;
    if (rel.find('/') != std::string::npos || SceneObject::FindByPath(direct)) return direct;
    SceneObject* canvas = SceneObject::FindByPath(std::string(kCanvas, std::strlen(kCanvas) - 1));
    if (!canvas) return direct;
    std::string found;
    auto walk = [&](auto& self, Transform* t, const std::string& path) -> void {
        for (Transform* c : t->children()) {
            if (!found.empty()) return;
            const std::string p = path + "/" + c->sceneObject()->name();
            if (c->sceneObject()->name() == rel) found = p;
            else self(self, c, p);
        }
    };
    walk(walk, canvas->transform(), std::string(kCanvas, std::strlen(kCanvas) - 1));
    return found.empty() ? direct : found;
}
bool HudShown(const std::string& rel) { return Eyes::Shows(Hud(rel)); }
std::string HudText(const std::string& rel) { return Eyes::Text(Hud(rel)); }

/// A whole number at the start of a HUD text ("5", "42%"); false when there is none.
bool LeadingInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p != s.data();
}

float Yaw(const Vector3& v) { return std::atan2(v.x, v.z) * kRad; }
float Pitch(const Vector3& v) { return std::asin(m::Clamp(v.y / std::max(m::Magnitude(v), 1e-6f), -1, 1)) * kRad; }
Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

/// The body a collider belongs to: its nearest ancestor tagged as a tank or target ("Enemy",
/// "Player"), else its root.
SceneObject* RootOf(const engine::Collider* c) {
    if (!c) return nullptr;
    for (Transform* t = c->transform(); t; t = t->parent())
        if (t->sceneObject()->tag() == "Enemy" || t->sceneObject()->tag() == "Player") return t->sceneObject();
    return c->transform()->root()->sceneObject();
}

/// The first object of the running level carrying a component of type `typeName` (the map as a
/// player knows it: the marked points and goal flags of the level).
SceneObject* FindMarked(std::string_view typeName) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find(typeName);
    if (!type) return nullptr;
    SceneObject* found = nullptr;
    auto walk = [&](auto& self, SceneObject* go) -> void {
        if (found || !go->active()) return;
        if (go->Get(*type)) {
            found = go;
            return;
        }
        for (Transform* c : go->transform()->children()) self(self, c->sceneObject());
    };
    for (SceneObject* root : engine::Scenes::Active().roots()) walk(walk, root);
    return found;
}

/// Elevation in degrees above the horizon that carries a shell over `d` metres of ground to `h`
/// metres above the muzzle on the low arc; false when out of reach.
bool Elevation(float d, float h, float& deg) {
    const float g = -engine::Physics::gravity.y;
    const float v2 = kShellSpeed * kShellSpeed;
    if (d < 0.5f || g <= 0) {
        deg = std::atan2(h, std::max(d, 1e-3f)) * kRad;
        return true;
    }
    const float disc = v2 * v2 - g * (g * d * d + 2 * h * v2);
    if (disc < 0) return false;
    deg = std::atan((v2 - std::sqrt(disc)) / (g * d)) * kRad;
    return true;
}

/// The camera the screen shows: the last enabled one in drawing order.
engine::Camera* ScreenCamera() {
    std::vector<engine::Camera*> all = engine::Camera::allCameras();
    return all.empty() ? nullptr : all.back();
}

}  // namespace

struct TankBot::Own {
    SceneObject* tank = nullptr;
    Transform* turret = nullptr;
    Transform* muzzle = nullptr;
    engine::Camera* camera = nullptr;
    Vector3 position{0};
    Vector3 heading{0, 0, 1};  ///< the hull's flat forward
    Vector3 gunForward{0, 0, 1};
    bool gunnerView = false;
};

void TankBot::Axis(const char* name, float value) { hands_->Axis(name, value); }

bool TankBot::ReadOwn(Own& own) const {
    SceneObject* tank = SceneObject::FindByTag("Player");
    if (!tank || !tank->active()) return false;
    Transform* t = tank->transform();
    own.tank = tank;
    own.turret = t->Find("Turret");
    own.muzzle = t->Find("Turret/Gun/Muzzle");
    if (!own.turret || !own.muzzle) return false;
    own.position = t->position();
    Vector3 f = Flat(t->forward());
    own.heading = m::Magnitude(f) > 1e-4f ? m::Normalized(f) : Vector3(0, 0, 1);
    own.gunForward = own.muzzle->forward();
    own.camera = ScreenCamera();
    own.gunnerView = HudShown("Zoom");
    return true;
}

void TankBot::FindTargets(const Own& own, float dt) {
    std::vector<Target> seen;
    // On screen: an enemy inside the view that a ray from the camera meets before anything else.
    if (engine::Camera* cam = own.camera) {
        const Vector3 eye = cam->transform()->position();
        for (SceneObject* go : SceneObject::AllWithTag("Enemy")) {
            if (!go->active()) continue;
            Vector3 p = go->transform()->position() + Vector3(0, kAimHeight, 0);
            Vector3 vp = cam->WorldToViewportPoint(p);
            if (vp.z <= cam->nearClipPlane || vp.z > cam->farClipPlane || vp.x < 0 || vp.x > 1 || vp.y < 0 || vp.y > 1)
                continue;
            Vector3 to = p - eye;
            float dist = m::Magnitude(to);
            bool visible = false;
            for (const engine::RayHit& hit : engine::Physics::CastRayAll(eye, to / dist, dist + 4)) {
                SceneObject* r = RootOf(hit.collider.get());
                if (r == own.tank) continue;
                visible = r == go;
                break;
            }
            if (!visible) continue;
            Target t;
            t.object = go;
            t.position = p;
            t.onScreen = true;
            seen.push_back(t);
        }
    }
    // The radar: blips around the hull, its heading up, out to the radar's range.
    SceneObject* cameraRig = SceneObject::FindByTag("MainCamera");
    auto* radar = cameraRig ? cameraRig->Get<tankkit::Radar>() : nullptr;
    auto* display = radar ? radar->Display.get() : nullptr;
    if (display && display->sceneObject()->active()) {
        const Vector3 right(own.heading.z, 0, -own.heading.x);
        for (const Vector2& b : display->blips) {
            Vector3 p = own.position + (right * b.x + own.heading * b.y) * radar->Range + Vector3(0, kAimHeight, 0);
            bool known = false;
            for (const Target& s : seen) known = known || m::Distance(Flat(s.position), Flat(p)) < 6;
            if (known) continue;
            Target t;
            t.position = p;
            seen.push_back(t);
        }
    }
    // Motion from the last sighting of the same enemy (screen) or the nearest blip (radar).
    for (Target& t : seen) {
        const Target* before = nullptr;
        float best = 8;
        for (const Target& o : targets_) {
            if (t.object && o.object == t.object) {
                before = &o;
                break;
            }
            float d = m::Distance(o.position, t.position);
            if (!t.object && d < best) best = d, before = &o;
        }
        if (before && dt > 0) {
            Vector3 v = (t.position - before->position) / dt;
            if (m::Magnitude(v) > 15) v = before->velocity;  // a jump: another blip, not motion
            t.velocity = before->velocity + (v - before->velocity) * 0.15f;
        }
        t.distance = m::Distance(Flat(t.position), Flat(own.position));
    }
    targets_ = std::move(seen);
    // Hits, as the player sees them: the health bar over an enemy in view growing shorter.
    std::vector<std::pair<engine::Ref<SceneObject>, float>> bars;
    for (const Target& t : targets_) {
        if (!t.object) continue;
        Transform* fill = t.object->transform()->Find("HealthBar/Fill");
        auto* image = fill ? fill->sceneObject()->Get<engine::Image>() : nullptr;
        if (!image) continue;
        for (const auto& [obj, before] : healthBars_)
            if (obj == t.object && image->fillAmount < before - 1e-4f) ++tally_.hits;
        bars.emplace_back(t.object, image->fillAmount);
    }
    // An enemy destroyed while in view: its bar never shows the lethal hit, so it counts here.
    for (const auto& [obj, before] : healthBars_)
        if (!obj) ++tally_.hits;
    healthBars_ = std::move(bars);
}

bool TankBot::Ignored(const Target& t) const {
    for (const auto& [at, left] : ignored_)
        if (m::Distance(Flat(at), Flat(t.position)) < 8) return true;
    return false;
}

float TankBot::Priority(const Target& t) { return t.onScreen ? t.distance : t.distance * 1.6f; }

bool TankBot::PickTarget(const Own&, Target& out) {
    const Target* keep = nullptr;
    const Target* best = nullptr;
    for (const Target& t : targets_) {
        if (Ignored(t)) continue;
        bool same = hasCurrent_ &&
                    ((current_ && t.object == current_) || (!current_ && m::Distance(t.position, currentPos_) < 8));
        if (same) keep = &t;
        // The nearest first, one only on the radar counted farther: it may sit behind cover.
        if (!best || Priority(t) < Priority(*best)) best = &t;
    }
    // Stay on the one being fought unless another is much nearer, or it is only a blip and one
    // in sight is about as near.
    const Target* pick = keep;
    if (!pick || (best && Priority(*best) < Priority(*keep) * 0.6f) ||
        (best && best->onScreen && !keep->onScreen && Priority(*best) < Priority(*keep)))
        pick = best;
    if (!pick) {
        hasCurrent_ = false;
        current_ = nullptr;
        return false;
    }
    if (pick != keep) {
        reaction_ = config_.reactionSeconds * std::uniform_real_distribution<float>(0.7f, 1.3f)(*rng_);
        blockedClock_ = 0;
    }
    hasCurrent_ = true;
    current_ = pick->object;
    currentPos_ = pick->position;
    out = *pick;
    return true;
}

bool TankBot::AimAt(const Own& own, const Target& t, float dt) {
    const Vector3 muzzle = own.muzzle->position();
    const Vector3 pivot = own.turret->position();
    // Lead a moving target by the shell's flight time.
    Vector3 aim = t.position;
    float elevation = 0;
    for (int i = 0; i < 2; ++i) {
        float d = m::Magnitude(Flat(aim - muzzle));
        if (!Elevation(d, aim.y - muzzle.y, elevation)) elevation = 30;
        float flight = d / (kShellSpeed * std::cos(elevation / kRad));
        aim = t.position + t.velocity * flight;
    }
    jitterClock_ -= dt;
    if (jitterClock_ <= 0) {
        std::uniform_real_distribution<float> j(-config_.aimJitter, config_.aimJitter);
        jitter_ = {j(*rng_), j(*rng_)};
        jitterClock_ = 0.5f;
    }
    const float yawErr = m::DeltaAngle(Yaw(own.gunForward), Yaw(aim - pivot) + jitter_.x);
    const float pitchErr = elevation + jitter_.y - Pitch(own.gunForward);
    float x = 0, y = 0;
    if (reaction_ > 0) {
        reaction_ -= dt;
    } else if (dt > 0) {
        const float maxX = config_.turretRate * dt / kYawPerUnit, maxY = config_.pitchRate * dt / kPitchPerUnit;
        x = m::Clamp(yawErr / kYawPerUnit, -maxX, maxX);
        y = m::Clamp(pitchErr / kPitchPerUnit, -maxY, maxY);
    }
    Axis("TCamera X", x);
    Axis("TCamera Y", y);
    // On target when the error is within a part of the hull's width at that range.
    const float d = std::max(t.distance, 1.f);
    const float yawTol = std::max(0.35f, std::atan(1.2f / d) * kRad);
    const float pitchTol = std::max(0.3f, std::atan(0.7f / d) * kRad);
    if (reaction_ > 0 || t.distance > config_.fireRange || std::fabs(yawErr) > yawTol ||
        std::fabs(pitchErr) > pitchTol) {
        onTargetClock_ = 0;
        return false;
    }
    // A person pulls the trigger a reaction time after seeing the aim is on.
    onTargetClock_ += dt;
    if (onTargetClock_ < config_.confirmSeconds) return false;
    // Fire discipline: nothing but an enemy (or open ground past it) in the line of fire.
    const Vector3 to = aim - muzzle;
    const float len = m::Magnitude(to);
    engine::RayHit hit;
    if (engine::Physics::CastRay(muzzle, to / len, hit, len + 4)) {
        SceneObject* r = RootOf(hit.collider.get());
        if (r != own.tank && (!r || r->tag() != "Enemy") && hit.distance < len - 4) {
            // Behind cover: after a while look for another target and leave this one be.
            blockedClock_ += dt;
            if (blockedClock_ > 2) {
                ignored_.emplace_back(t.position, 8.f);
                hasCurrent_ = false;
                blockedClock_ = 0;
            }
            return false;
        }
    }
    return true;
}

void TankBot::AimHome(const Own& own, float dt) {
    // Nothing to fight: the turret back over the hull's nose, the gun level.
    const float yawErr = m::DeltaAngle(Yaw(own.gunForward), Yaw(own.heading));
    const float pitchErr = -Pitch(own.gunForward);
    const float maxX = config_.turretRate * 0.5f * dt / kYawPerUnit, maxY = config_.pitchRate * dt / kPitchPerUnit;
    Axis("TCamera X", m::Clamp(yawErr / kYawPerUnit, -maxX, maxX));
    Axis("TCamera Y", m::Clamp(pitchErr / kPitchPerUnit, -maxY, maxY));
}

void TankBot::Fire(bool on) { hands_->Button("Fire1", on); }

void TankBot::UseGunnerView(bool on) {
    // "Fire2" switches views on its press; the view shows it (the gunner's sight overlay). A
    // moment between switches lets the screen catch up.
    if (on == HudShown("Zoom") || viewClock_ < 0.5f) return;
    hands_->Tap("Fire2");
    viewClock_ = 0;
}

void TankBot::AskForHealth(bool fighting) {
    // In the red with a fight on: the health offer (a rewarded video), once a level.
    std::optional<float> fill = Eyes::Fill(Hud("HealthBar/Fill"));
    wantsHealth_ = fill && *fill < 0.45f;
    if (wantsHealth_ && fighting && !askedForHealth_ && Eyes::Clickable(Hud("HealthBar/Plus")))
        askedForHealth_ = hands_->Click(Hud("HealthBar/Plus"));
}

void TankBot::Halt() {
    Axis("THorizontal", 0);
    Axis("TVertical", 0);
    stuckClock_ = 0;
}

void TankBot::Drive(const Own& own, const Vector3& goal, float arriveRadius, float dt) {
    Vector3 to = Flat(goal - own.position);
    float dist = m::Magnitude(to);
    if (dist < arriveRadius) {
        Halt();
        return;
    }
    if (reverseClock_ > 0) {
        // Backing off whatever stopped the tank, turning away from it.
        reverseClock_ -= dt;
        Axis("THorizontal", reverseTurn_);
        Axis("TVertical", -1);
        stuckFrom_ = own.position;
        stuckClock_ = 0;
        return;
    }
    // Look ahead along a few headings, nearest the goal's first: the first whose way is clear
    // for the hull's width is taken.
    const float goalYaw = Yaw(to);
    const float look = std::min(dist, 14.f);
    float chosen = goalYaw;
    for (float off : {0.f, 15.f, -15.f, 30.f, -30.f, 45.f, -45.f, 65.f, -65.f, 90.f, -90.f}) {
        float yaw = goalYaw + off;
        Vector3 dir(std::sin(yaw / kRad), 0, std::cos(yaw / kRad));
        Vector3 side(dir.z, 0, -dir.x);
        bool clear = true;
        for (float s : {-1.8f, 0.f, 1.8f}) {
            Vector3 from = own.position + Vector3(0, 1, 0) + side * s;
            for (const engine::RayHit& hit : engine::Physics::CastRayAll(from, dir, look)) {
                if (RootOf(hit.collider.get()) == own.tank) continue;
                clear = false;
                break;
            }
            if (!clear) break;
        }
        if (clear) {
            chosen = yaw;
            break;
        }
    }
    const float err = m::DeltaAngle(Yaw(own.heading), chosen);
    Axis("THorizontal", m::Clamp(err / 25, -1, 1));
    Axis("TVertical", std::fabs(err) < 50 ? 1.f : 0.25f);
    // Stuck: pushing for two seconds without getting anywhere.
    stuckClock_ += dt;
    if (stuckClock_ > 2) {
        if (m::Distance(Flat(own.position), Flat(stuckFrom_)) < 1.5f) {
            reverseClock_ = 1.5f;
            reverseTurn_ = err >= 0 ? -1.f : 1.f;
        }
        stuckFrom_ = own.position;
        stuckClock_ = 0;
    }
}

void TankBot::Retreat(const Own& own, const Vector3& from, float dt) {
    // Away from the threat, out of its gun's reach; in reverse when the nose faces it, so the
    // turret keeps it in view over the front armour.
    Vector3 away = Flat(own.position - from);
    away = m::Magnitude(away) > 1e-3f ? m::Normalized(away) : -own.heading;
    // Not off the edge of the field: slide along it instead.
    const Vector3 p = own.position + away * 20.f;
    if (std::fabs(p.x) > kFieldHalf) away.x = 0;
    if (std::fabs(p.z) > kFieldHalf) away.z = 0;
    if (m::Magnitude(away) < 1e-3f) {
        Halt();
        return;
    }
    away = m::Normalized(away);
    if (glm::dot(own.heading, away) < 0) {
        const Vector3 back = -own.heading;
        bool clear = true;
        for (const engine::RayHit& hit : engine::Physics::CastRayAll(own.position + Vector3(0, 1, 0), back, 8))
            if (RootOf(hit.collider.get()) != own.tank) clear = false;
        if (!clear) {
            Drive(own, own.position + Vector3(away.z, 0, -away.x) * 15.f, 0, dt);
            return;
        }
        const float err = m::DeltaAngle(Yaw(back), Yaw(away));
        Axis("THorizontal", m::Clamp(err / 25, -1, 1));
        Axis("TVertical", -1);
        return;
    }
    Drive(own, own.position + away * 20.f, 0, dt);
}

void TankBot::CountShotsAndDamage() {
    int ammo = 0;
    std::string a = HudText("TankHUD/Ammo");
    if (!a.empty() && a.back() != '%' && LeadingInt(a, ammo)) {
        if (lastAmmo_ >= 0 && ammo < lastAmmo_) tally_.shots += lastAmmo_ - ammo;
        lastAmmo_ = ammo;
    } else if (!a.empty() && a.back() == '%' && lastAmmo_ > 0) {
        // The last round went and the reload began in the same frame.
        tally_.shots += lastAmmo_;
        lastAmmo_ = 0;
    }
    int hp = 0;
    if (LeadingInt(HudText("TankHUD/HP"), hp)) {
        if (lastHp_ >= 0 && hp < lastHp_) tally_.damageTaken += lastHp_ - hp;
        lastHp_ = hp;
    }
}

void TankBot::Swipe(float dt) {
    // A finger across the turret pad: the swipe the tutorial asks for, again if nothing came of it.
    swipeClock_ -= dt > 0 ? dt : 1.f / 60;
    if (swipeClock_ > 0) return;
    // Without a finger (the keyboard alone) the turret is turned by the look input instead.
    if (!hands_->Drag(Hud("TurretPad"), 60, 0)) {
        Axis("TCamera X", 0.5f);
        swipeClock_ = 0.25f;
        return;
    }
    swipeClock_ = 2;
}

void TankBot::TutorialStep(const Own& own, float dt) {
    if (HudShown("TankTutorialTexts/FireHint")) tutorial_ = Tutorial::Fire;
    else if (HudShown("TankTutorialTexts/SwipeHint") && HudShown("TurretPad")) tutorial_ = Tutorial::Swipe;
    else if (HudShown("TankTutorialTexts/DriveHint") && HudShown("DriveStick")) tutorial_ = Tutorial::Drive;
    else if (tutorial_ != Tutorial::Fire) tutorial_ = Tutorial::Waiting;

    switch (tutorial_) {
        case Tutorial::Waiting:
            phase_ = "tutorial: reading";
            Halt();
            Fire(false);
            Axis("TCamera X", 0);
            Axis("TCamera Y", 0);
            return;
        case Tutorial::Drive: {
            phase_ = "tutorial: drive";
            SceneObject* mark = FindMarked("TL1Collider");
            if (mark) Drive(own, mark->transform()->position(), 0, dt);
            else Halt();
            return;
        }
        case Tutorial::Swipe:
            phase_ = "tutorial: swipe";
            Halt();
            Swipe(dt);
            return;
        case Tutorial::Fire:
        case Tutorial::Off: {
            phase_ = "tutorial: fire";
            Halt();
            Target t;
            bool aimed = PickTarget(own, t) && AimAt(own, t, dt);
            if (!hasCurrent_) AimHome(own, dt);
            Fire(aimed);
            return;
        }
    }
}

void TankBot::Play(BotFrame& f) {
    hands_ = &f.hands;
    rng_ = &f.rng;
    const float dt = f.gameDt;
    Own own;
    if (!ReadOwn(own) || engine::Clock::scale == 0 || HudShown("ZeroAlphaImage")) {
        // Not in play, or the level already decided: hands off.
        hands_->ReleaseAll();
        phase_ = "waiting";
        return;
    }
    if (own.tank != tankSeen_.get()) {
        // A new level (or the same one again): forget the last one.
        tankSeen_ = own.tank;
        idleClock_ = 0;
        targets_.clear();
        hasCurrent_ = false;
        lastAmmo_ = lastHp_ = -1;
        tutorial_ = Tutorial::Off;
        healthBars_.clear();
        ignored_.clear();
        askedForHealth_ = false;
    }
    viewClock_ += dt;
    for (auto& [at, left] : ignored_) left -= dt;
    std::erase_if(ignored_, [](const auto& e) { return e.second <= 0; });
    CountShotsAndDamage();
    FindTargets(own, dt);

    // The tutorial runs while one of its hints is up.
    bool tutorial = false;
    for (const char* hint : {"Welcome", "DriveHint", "SwipeHint", "FireHint"})
        tutorial = tutorial || HudShown(std::string("TankTutorialTexts/") + hint);
    if (tutorial) {
        TutorialStep(own, dt);
        return;
    }

    Target t;
    const bool fighting = PickTarget(own, t);
    bool aimed = false;
    if (fighting) aimed = AimAt(own, t, dt);
    else AimHome(own, dt);
    const bool reloading = !HudText("TankHUD/Ammo").empty() && HudText("TankHUD/Ammo").back() == '%';
    Fire(aimed && !reloading);
    AskForHealth(fighting);

    // The goal flag, while its marker still stands.
    SceneObject* goal = FindMarked("WinCollider");
    if (goal && goal->transform()->childCount() > 0 && !goal->transform()->GetChild(0)->sceneObject()->ownActive())
        goal = nullptr;
    bool still = true;
    if (goal) {
        // The hint says destroy the tanks or reach the flag: the flag is the shorter way. The tank
        // keeps going and fights on the move; standing among the spawn points would only let
        // the waves close in.
        phase_ = "goal";
        Drive(own, goal->transform()->position(), 0, dt);
        still = false;
    } else if (fighting && t.distance < config_.keepAway) {
        phase_ = "back off";
        Retreat(own, t.position, dt);
        still = false;
        idleClock_ = 0;
    } else if (fighting) {
        phase_ = "fight";
        Halt();
        idleClock_ = 0;
    } else {
        // Nothing in sight: hold, then go looking towards where the enemies come from.
        idleClock_ += dt;
        phase_ = "watch";
        if (idleClock_ > 12) {
            Vector3 ahead = own.position + own.heading * 40.f;
            Drive(own, ahead, 0, dt);
            still = false;
            if (idleClock_ > 18) idleClock_ = 0;
        } else {
            Halt();
        }
    }
    UseGunnerView(still && fighting && t.onScreen && t.distance > config_.gunnerRange);
}

}  // namespace autoplay::tank

namespace autoplay {
std::unique_ptr<ModeBot> MakeTankBot(int, Skill skill) {
    tank::TankBotConfig config;
    if (skill == Skill::Human) {
        config.reactionSeconds = HumanLimits::kReaction;
        config.confirmSeconds = HumanLimits::kConfirm;
        // Uniform within +-a: a standard deviation of a / sqrt(3).
        config.aimJitter = HumanLimits::kAimError * 1.7320508f;
    }
    return std::make_unique<tank::TankBot>(config);
}
}  // namespace autoplay
