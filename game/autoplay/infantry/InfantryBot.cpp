#include "game/autoplay/infantry/InfantryBot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/autoplay/common/Aim.h"
#include "game/autoplay/common/Eyes.h"
#include "game/autoplay/common/Hands.h"
#include "game/autoplay/common/OnFootHud.h"
#include "game/autoplay/common/OnFootRecord.h"
#include "game/autoplay/common/Steering.h"

namespace autoplay {

using engine::Vector3;

namespace {

using hud::kGrenadeCount;
using hud::kHealthBar;
using hud::kHealthButton;
constexpr float kRange = 120;       ///< m: farther soldiers are walked towards, not shot at
constexpr float kEyeHeight = 1.5f;  ///< m: where the view looks while walking

class InfantryBot : public ModeBot {
public:
    InfantryBot(int level, Skill skill) : aim_("Camera X", "Camera Y", Limited(Profile(), skill == Skill::Human)) {}

    static AimProfile Profile() {
        AimProfile p;
        p.turnRate = 200;
        p.reaction = 0.3f;
        return p;
    }

    void Play(BotFrame& f) override {
        // The hand's own draws: the machine's aim draws none, so its runs stay as they were.
        if (!seeded_ && aim_.profile().aimError > 0) aim_.Seed(f.rng()), seeded_ = true;
        Watch();
        std::vector<Sighting> seen = Eyes::Visible("Enemy", kRange);
        Hands& h = f.hands;

        if (health_ < 0.35f && !askedForHealth_ && Eyes::Clickable(kHealthButton)) {
            // Nearly down: the health offer (a rewarded video) before the next fight.
            if (h.Click(kHealthButton)) askedForHealth_ = true;
        }

        if (grenadeHold_ > 0) {
            grenadeHold_ -= f.dt;
            if (grenadeHold_ <= 0) h.Button("Grenade", false);
        }

        // Soldiers the gun could not reach for a long while are left for later.
        seen.erase(std::remove_if(seen.begin(), seen.end(),
                                  [&](const Sighting& s) {
                                      auto it = ignored_.find(s.object.get());
                                      return it != ignored_.end() && f.realTime < it->second;
                                  }),
                   seen.end());
        if (!seen.empty()) {
            last_ = seen.front();
            for (const Sighting& s : seen)
                if (s.object.get() == aim_.target()) last_ = s;
            lastSeenAt_ = f.realTime;
            Fight(f, seen);
            return;
        }
        // Just out of sight (a post between, the view swung at a wall): keep the eyes where it
        // was, hold fire, and step for a clear view.
        if (last_.object && f.realTime - lastSeenAt_ < 1.0f) {
            h.Button("Fire1", false);
            aim_.Towards(h, last_.aimPoint, f.realTime, f.dt);
            Vector3 to = last_.object->transform()->position() - Eyes::PlayerPosition();
            if (f.realTime >= flipAt_) {
                side_ = -side_;
                flipAt_ = f.realTime + 2;
            }
            engine::Vector2 stick = Steering::StickFor(Vector3(to.z * side_, 0, -to.x * side_), Eyes::ViewYaw());
            h.Axis("Horizontal", stick.x * 0.7f);
            h.Axis("Vertical", stick.y * 0.7f);
            status_ = "lost sight";
            return;
        }
        h.Button("Fire1", false);
        aim_.Track(nullptr, f.realTime);
        Advance(f);
    }

    Tally Counted() const override { return {record_.shots(), record_.hits(), record_.damageTaken()}; }

    bool WantsHealth() const override { return health_ < 0.5f; }

    std::string Status() const override { return status_; }

private:
    void Watch() {
        if (!Eyes::Player()) return;
        record_.Watch();
        if (auto fill = Eyes::Fill(kHealthBar)) health_ = *fill;
        // Healed: the offer may be taken again the next time health runs low.
        if (health_ > 0.8f) askedForHealth_ = false;
    }

    /// True when a shot from the rifle's muzzle would reach `target` at `point`: the view may
    /// see over a wall that the gun, lower and to the side, would hit (its shots would show on
    /// the wall).
    static bool MuzzleClear(const engine::SceneObject* target, const Vector3& point) {
        engine::SceneObject* muzzle = engine::SceneObject::FindByPath("/Player/Rifle/Muzzle");
        engine::SceneObject* player = Eyes::Player();
        if (!muzzle || !player) return true;
        Vector3 from = muzzle->transform()->position();
        Vector3 d = point - from;
        float len = glm::length(d);
        if (len < 1e-3f) return true;
        engine::RayHit hit;
        if (!engine::Physics::CastRay(from, d / len, hit, len + 0.5f, engine::Physics::DefaultRayLayers,
                                      player->transform()))
            return true;
        engine::Collider* c = hit.collider.get();
        return !c || Below(c->transform(), target->transform());
    }

    void Fight(BotFrame& f, const std::vector<Sighting>& seen) {
        Hands& h = f.hands;
        // Stay on the soldier already engaged while it is in sight; else the nearest.
        const Sighting* pick = &seen.front();
        for (const Sighting& s : seen)
            if (s.object.get() == aim_.target()) pick = &s;
        if (pick->object.get() != aim_.target()) {
            engagedSince_ = f.realTime;
            blockedFor_ = 0;
        }
        aim_.Track(pick->object.get(), f.realTime);
        aim_.Towards(h, pick->aimPoint, f.realTime, f.dt);
        const bool clear = MuzzleClear(pick->object.get(), pick->aimPoint);
        blockedFor_ = clear ? 0 : blockedFor_ + f.dt;
        bool fire = clear && ShouldFire(aim_, f.realTime, kRange);
        h.Button("Fire1", fire);
        // Stand and shoot: walking spoils the aim. Close in on a far target, one behind cover
        // the gun cannot reach, or one that has stood up to the fire for a long while.
        const bool stale = f.realTime - engagedSince_ > 6;
        if (blockedFor_ > 8) {
            ignored_[pick->object.get()] = f.realTime + 15;
            blockedFor_ = 0;
        }
        const Vector3 me = Eyes::PlayerPosition();
        Vector3 away = me - pick->object->transform()->position();
        away.y = 0;
        const float apart = glm::length(away);
        if (apart < 3) {
            // At arm's length every step of either body swings the aim round: back off a few
            // paces and shoot from there.
            engine::Vector2 stick = Steering::StickFor(away, Eyes::ViewYaw());
            h.Axis("Horizontal", stick.x);
            h.Axis("Vertical", stick.y);
        } else if (pick->distance > 40 || blockedFor_ > 0.5f || (stale && apart > 8)) {
            if (!steer_.hasPath() || f.realTime >= replanAt_) {
                steer_.Plan(me, pick->object->transform()->position());
                replanAt_ = f.realTime + 1;
            }
            if (steer_.hasPath() && !steer_.arrived()) {
                Walk(f, blockedFor_ > 0.5f ? 0.8f : 0.6f);
            } else {
                // No way to it on the map: step to the side for another line.
                if (f.realTime >= flipAt_) {
                    side_ = -side_;
                    flipAt_ = f.realTime + 2;
                }
                Vector3 to = pick->object->transform()->position() - me;
                engine::Vector2 stick = Steering::StickFor(Vector3(to.z * side_, 0, -to.x * side_), Eyes::ViewYaw());
                h.Axis("Horizontal", stick.x);
                h.Axis("Vertical", stick.y);
            }
        } else {
            h.Axis("Horizontal", 0);
            h.Axis("Vertical", 0);
        }
        status_ = fmt::format("fighting at {:.0f} m{}", pick->distance, clear ? "" : " (no line)");
        MaybeGrenade(f, seen);
    }

    void MaybeGrenade(BotFrame& f, const std::vector<Sighting>& seen) {
        if (grenadeHold_ > 0 || f.realTime < nextGrenade_) return;
        auto left = Eyes::ReadCounter(kGrenadeCount);
        std::string count = Eyes::Text(kGrenadeCount);
        if (count.empty() || count == "0") return;
        // Three or more soldiers close together, at throwing distance, in front.
        for (const Sighting& a : seen) {
            if (a.distance < 10 || a.distance > 28) continue;
            int near = 0;
            for (const Sighting& b : seen)
                if (glm::distance(a.aimPoint, b.aimPoint) < 6) ++near;
            if (near >= 3 && aim_.error() < 5) {
                f.hands.Button("Grenade", true);
                grenadeHold_ = 0.25f;
                nextGrenade_ = f.realTime + 8;
                (void)left;
                return;
            }
        }
    }

    void Advance(BotFrame& f) {
        const Vector3 me = Eyes::PlayerPosition();
        // Goals on the map (bomb sites, the final point) once they show; else the nearest enemy
        // contact; else the farthest corner not yet walked.
        std::vector<Vector3> goals = Eyes::Radar("Goal");
        std::vector<Vector3> enemies = Eyes::Radar("Enemy");
        const std::vector<Vector3>& pool = !goals.empty() ? goals : enemies;
        if (!pool.empty()) {
            Vector3 best = pool.front();
            float bestLen = 1e9f;
            for (const Vector3& p : pool) {
                float len = Steering::PathLength(me, p);
                if (len < 0) len = glm::distance(me, p) + 1000;
                if (len < bestLen) bestLen = len, best = p;
            }
            if (!steer_.hasPath() || glm::distance(steer_.goal(), best) > 3 || f.realTime >= replanAt_) {
                steer_.Plan(me, best);
                replanAt_ = f.realTime + 2;
            }
            status_ = fmt::format("{} {:.0f} m", goals.empty() ? "to contact" : "to goal", bestLen);
        } else if (!steer_.hasPath() || steer_.arrived()) {
            Explore(f, me);
        }
        Walk(f, 1.0f);
    }

    void Explore(BotFrame& f, const Vector3& me) {
        // No contact on the map: a point on the mesh some way ahead, turned a little each time.
        std::uniform_real_distribution<float> turn(-70, 70);
        float yaw = (Eyes::ViewYaw() + turn(f.rng)) * float(M_PI) / 180.f;
        Vector3 want = me + Vector3(std::sin(yaw), 0, std::cos(yaw)) * 30.f, on;
        if (Steering::OnMesh(want, 15, on)) steer_.Plan(me, on);
        status_ = "looking for contacts";
    }

    void Walk(BotFrame& f, float speed) {
        Hands& h = f.hands;
        const Vector3 me = Eyes::PlayerPosition();
        if (!steer_.hasPath()) {
            h.Axis("Horizontal", 0);
            h.Axis("Vertical", 0);
            return;
        }
        engine::Vector2 stick = steer_.Stick(me, Eyes::ViewYaw(), f.gameDt, 1.2f) * speed;
        h.Axis("Horizontal", stick.x);
        h.Axis("Vertical", stick.y);
        if (aim_.target()) return;
        // Look where the path goes, so whatever waits there is seen.
        const auto& corners = steer_.corners();
        Vector3 ahead = corners.empty() ? me : corners.back();
        for (const Vector3& c : corners)
            if (glm::distance(Vector3(c.x, 0, c.z), Vector3(me.x, 0, me.z)) > 2.5f) {
                ahead = c;
                break;
            }
        aim_.Towards(h, ahead + Vector3(0, kEyeHeight, 0), f.realTime, f.dt);
    }

    Aim aim_;
    bool seeded_ = false;
    Steering steer_;
    float replanAt_ = 0;
    float engagedSince_ = 0, blockedFor_ = 0;
    float side_ = 1, flipAt_ = 0;
    Sighting last_;
    float lastSeenAt_ = -100;
    std::map<const engine::SceneObject*, float> ignored_;
    float health_ = 1;
    bool askedForHealth_ = false;
    float grenadeHold_ = 0;
    float nextGrenade_ = 0;
    OnFootRecord record_;
    std::string status_;
};

}  // namespace

std::unique_ptr<ModeBot> MakeInfantryBot(int level, Skill skill) { return std::make_unique<InfantryBot>(level, skill); }

}  // namespace autoplay
