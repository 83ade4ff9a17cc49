#include "game/autoplay/sniper/SniperBot.h"

#include <fmt/format.h>

#include <cmath>
#include <map>

#include "engine/core/Transform.h"
#include "game/autoplay/common/Aim.h"
#include "game/autoplay/common/Eyes.h"
#include "game/autoplay/common/Hands.h"
#include "game/autoplay/common/OnFootHud.h"
#include "game/autoplay/common/OnFootRecord.h"
#include "game/autoplay/common/Steering.h"

namespace autoplay {

using engine::SceneObject;
using engine::Vector3;

namespace {

constexpr const char* kHud = hud::kCanvas;
using hud::kHealthBar;
using hud::kHealthButton;
using hud::kScope;
using hud::kSkip;
using hud::kSwitchButton;
using hud::kZoomButton;
constexpr float kRange = 400;        ///< m, the rifle's reach
constexpr float kBulletSpeed = 160;  ///< m/s, seen from the shots' flight
constexpr float kLockHold = 0.25f;   ///< s on the target before the shot: the rifle locks on
constexpr float kLockKept = 1.2f;    ///< s a lock is trusted once the aim moves to the lead

class SniperBot : public ModeBot {
public:
    SniperBot(int level, Skill skill) : aim_("Camera X", "Camera Y", Limited(Profile(), skill == Skill::Human)) {}

    static AimProfile Profile() {
        AimProfile p;
        p.turnRate = 120;
        p.reaction = 0.35f;
        p.settle = 0.35f;
        return p;
    }

    void Play(BotFrame& f) override {
        // The hand's own draws: the machine's aim draws none, so its runs stay as they were.
        if (!seeded_ && aim_.profile().aimError > 0) aim_.Seed(f.rng()), seeded_ = true;
        Hands& h = f.hands;
        Watch();
        // The story first, then the film: read the one, skip the other.
        for (int i = 1; i <= 5; ++i) {
            std::string ok = fmt::format("/GamePlay/StoryCanvas/Story{}/Panel/Ok", i);
            if (Eyes::Clickable(ok)) {
                if (Waited(f, "story", 1.0f)) h.Click(ok);
                status_ = "reading the story";
                return;
            }
        }
        if (Eyes::Clickable(kSkip)) {
            if (Waited(f, "film", 1.0f)) h.Click(kSkip);
            status_ = "watching the cut scene";
            return;
        }
        // The bullet camera or a fade: nothing to aim with until the view is back.
        if (!Eyes::Player() || !Eyes::ViewCamera() || !Eyes::Shows(kHud)) {
            h.Button("Fire1", false);
            h.Axis("Camera X", 0);
            h.Axis("Camera Y", 0);
            h.Axis("Horizontal", 0);
            h.Axis("Vertical", 0);
            since_.clear();
            status_ = "bullet camera";
            return;
        }
        if (!Waited(f, "view", 0.5f)) return;

        if (health_ < 0.35f && !askedForHealth_ && h.Click(kHealthButton)) askedForHealth_ = true;

        // The sniper rifle, from the switch button (the body shows which gun it holds).
        SceneObject* rifle = SceneObject::FindByPath("/Player/SniperRifle");
        if (rifle && !rifle->active()) {
            if (f.realTime >= nextSwitch_ && h.Click(kSwitchButton)) nextSwitch_ = f.realTime + 1.5f;
            status_ = "taking the sniper rifle";
            return;
        }

        std::vector<Sighting> seen = Eyes::Visible("Enemy", kRange);
        if (seen.empty()) {
            h.Button("Fire1", false);
            aim_.Track(nullptr, f.realTime);
            lockedAt_ = -10;
            if (Goal(f)) return;
            Scan(f);
            if (scanned_ > 720) scanDir_ = -scanDir_, scanned_ = 360;
            return;
        }
        h.Axis("Horizontal", 0);
        h.Axis("Vertical", 0);
        scanned_ = 0;
        advancing_ = false;
        for (const Sighting& s : seen) seenAt_[s.object.get()] = s.object->transform()->position();
        Shoot(f, seen);
    }

    Tally Counted() const override { return {record_.shots(), hits_, record_.damageTaken()}; }

    bool WantsHealth() const override { return health_ < 0.5f; }
    std::string Status() const override { return status_; }

private:
    /// True once `what` has been on screen for `seconds` (the pause of a person reading).
    bool Waited(BotFrame& f, const std::string& what, float seconds) {
        auto [it, fresh] = since_.emplace(what, f.realTime);
        return f.realTime - it->second >= seconds;
    }

    void Watch() {
        if (!Eyes::Player()) return;
        record_.Watch();
        // A sniper round kills whatever it hits: a shot is a hit when the kill counter rises
        // before the next one (the bullet camera shows it land).
        if (auto c = Eyes::ReadCounter("/GamePlay/Canvas/EnemyCounter/Text")) {
            if (shotPending_ && c->value > killsAtShot_) {
                ++hits_;
                shotPending_ = false;
                seenAt_.erase(shotAt_);
            }
            kills_ = c->value;
        }
        if (auto fill = Eyes::Fill(kHealthBar)) health_ = *fill;
        // Healed: the offer may be taken again the next time health runs low.
        if (health_ > 0.8f) askedForHealth_ = false;
    }

    void Shoot(BotFrame& f, const std::vector<Sighting>& seen) {
        Hands& h = f.hands;
        const Sighting* pick = &seen.front();
        for (const Sighting& s : seen)
            if (s.object.get() == aim_.target()) pick = &s;
        SceneObject* target = pick->object.get();
        if (target != aim_.target()) {
            lockedAt_ = -10;
            onSince_ = -1;
            velocity_ = Vector3(0);
            lastSeenAt_ = pick->aimPoint;
            haveLast_ = false;
        }
        aim_.Track(target, f.realTime);
        // How it moves, from where it was seen a frame ago.
        if (haveLast_ && f.gameDt > 1e-4f) {
            Vector3 v = (pick->aimPoint - lastSeenAt_) / f.gameDt;
            v.y = 0;
            if (glm::length(v) < 8) velocity_ = velocity_ * 0.8f + v * 0.2f;
        }
        lastSeenAt_ = pick->aimPoint;
        haveLast_ = true;

        const bool zoomed = Eyes::Shows(kScope);
        const bool locked = f.realTime - lockedAt_ < kLockKept;
        Vector3 point = pick->aimPoint;
        // Locked on: lead a walking target by the bullet's flight time.
        if (locked) point += velocity_ * (pick->distance / kBulletSpeed);
        aim_.Towards(h, point, f.realTime, f.dt);

        if (!zoomed) {
            if (aim_.error() < 6 && Eyes::Clickable(kZoomButton) && f.realTime >= nextZoom_) {
                h.Click(kZoomButton);
                nextZoom_ = f.realTime + 1.0f;
            }
            status_ = fmt::format("finding a target at {:.0f} m", pick->distance);
            return;
        }
        // The crosshair held on the body for a moment locks the rifle on.
        if (Eyes::CrosshairOn(target, kRange)) {
            if (onSince_ < 0) onSince_ = f.realTime;
            if (f.realTime - onSince_ >= std::max(kLockHold, aim_.profile().confirm) && aim_.Reacted(f.realTime))
                lockedAt_ = f.realTime;
        } else {
            onSince_ = -1;
        }
        status_ = fmt::format("{} at {:.0f} m", locked ? "locked" : "aiming", pick->distance);
        if (locked && aim_.error() < 0.6f && f.realTime >= nextShot_) {
            h.Tap("Fire1");
            shotPending_ = true;
            killsAtShot_ = kills_;
            shotAt_ = target;
            nextShot_ = f.realTime + 1.6f;
            lockedAt_ = -10;
            onSince_ = -1;
        }
    }

    /// Where the level sends the player: a guiding arrow in sight (remembered once seen, until it
    /// goes). Walks there.
    bool Goal(BotFrame& f) {
        if (f.realTime >= nextBeaconLook_) {
            nextBeaconLook_ = f.realTime + 0.5f;
            if (!beacon_ || !beacon_->active()) beacon_ = engine::Ref<SceneObject>(Eyes::Beacon());
        }
        SceneObject* b = beacon_.get();
        if (!b || !b->active()) {
            beacon_ = {};
            return Advance(f);
        }
        Vector3 at = b->transform()->position();
        Vector3 me = Eyes::PlayerPosition();
        if (!steer_.hasPath() || glm::distance(steer_.goal(), at) > 1 || f.realTime >= replanAt_) {
            steer_.Plan(me, at);
            replanAt_ = f.realTime + 2;
        }
        status_ = fmt::format("to the marked point, {:.0f} m", glm::distance(me, at));
        Walk(f, 0.3f);
        return true;
    }

    /// Nobody in sight after a full look around: walk towards where soldiers were last seen (or
    /// on along the way the level started facing), then look again.
    bool Advance(BotFrame& f) {
        const Vector3 me = Eyes::PlayerPosition();
        if (!started_) {
            started_ = true;
            startPos_ = me;
            startYaw_ = Eyes::ViewYaw();
        }
        if (!advancing_) {
            if (scanned_ < 360) return false;
            Vector3 towards;
            if (!seenAt_.empty()) {
                towards = Vector3(0);
                for (auto& [obj, p] : seenAt_) towards += p;
                towards /= float(seenAt_.size());
            } else {
                towards = me + StartHeading() * 40.f;
            }
            // A stretch of the way, never into the soldiers' midst.
            Vector3 d = towards - me;
            d.y = 0;
            float len = glm::length(d);
            const float stretch = std::min(20.f, len - 30.f);
            Vector3 goal = me + d / std::max(len, 1e-3f) * stretch, on;
            // A step of a metre or two changes nothing: then the view needs another angle.
            if (stretch >= 5 && Steering::OnMesh(goal, 6, on) && steer_.Plan(me, on)) {
                advancing_ = true;
            } else if (!Sidestep(me, len > 1 ? d / len : StartHeading())) {
                scanned_ = 0;
                return false;
            }
        }
        Walk(f, 1.0f);
        status_ = fmt::format("moving up, {:.0f} m to go", glm::distance(me, steer_.goal()));
        if (steer_.arrived() || !steer_.hasPath()) {
            advancing_ = false;
            scanned_ = 0;
            steer_.Clear();
        }
        return true;
    }

    /// Close enough and still nobody in sight: something stands between (a wall, a corner). Steps
    /// to one side of the way there for another line of sight, the other side the next time.
    bool Sidestep(const Vector3& me, const Vector3& ahead) {
        for (int tries = 0; tries < 2; ++tries) {
            side_ = -side_;
            Vector3 across(ahead.z * side_, 0, -ahead.x * side_);
            Vector3 on;
            if (Steering::OnMesh(me + across * 10.f, 6, on) && steer_.Plan(me, on)) {
                advancing_ = true;
                return true;
            }
        }
        return false;
    }

    Vector3 StartHeading() const {
        float yaw = startYaw_ * float(M_PI) / 180.f;
        return Vector3(std::sin(yaw), 0, std::cos(yaw));
    }

    void Walk(BotFrame& f, float arrive) {
        Hands& h = f.hands;
        const Vector3 me = Eyes::PlayerPosition();
        engine::Vector2 stick = steer_.Stick(me, Eyes::ViewYaw(), f.gameDt, arrive);
        h.Axis("Horizontal", stick.x);
        h.Axis("Vertical", stick.y);
        const auto& corners = steer_.corners();
        Vector3 ahead = corners.empty() ? me : corners.back();
        for (const Vector3& c : corners)
            if (glm::distance(Vector3(c.x, 0, c.z), Vector3(me.x, 0, me.z)) > 2.5f) {
                ahead = c;
                break;
            }
        aim_.Towards(h, ahead + Vector3(0, 1.5f, 0), f.realTime, f.dt);
    }

    /// Nobody in sight: look around, level, turning at an easy pace.
    void Scan(BotFrame& f) {
        Hands& h = f.hands;
        h.Axis("Horizontal", 0);
        h.Axis("Vertical", 0);
        float elevation = Eyes::ViewElevation();
        aim_.Turn(h, scanDir_ * 40 * f.dt * 4, (-2 - elevation) * 0.3f, f.dt);
        scanned_ += 40 * f.dt;
        status_ = "looking for targets";
    }

    Aim aim_;
    bool seeded_ = false;
    Steering steer_;
    std::map<std::string, float> since_;
    float nextSwitch_ = 0, nextZoom_ = 0, nextShot_ = 0;
    float lockedAt_ = -10, onSince_ = -1;
    Vector3 velocity_{0}, lastSeenAt_{0};
    bool haveLast_ = false;
    float scanned_ = 0, scanDir_ = 1;
    bool advancing_ = false, started_ = false;
    float side_ = 1;
    Vector3 startPos_{0};
    float startYaw_ = 0;
    float replanAt_ = 0, nextBeaconLook_ = 0;
    engine::Ref<SceneObject> beacon_;
    std::map<const SceneObject*, Vector3> seenAt_;
    const SceneObject* shotAt_ = nullptr;
    float health_ = 1;
    bool askedForHealth_ = false;
    OnFootRecord record_;
    int hits_ = 0;
    int kills_ = 0, killsAtShot_ = 0;
    bool shotPending_ = false;
    std::string status_;
};

}  // namespace

std::unique_ptr<ModeBot> MakeSniperBot(int level, Skill skill) { return std::make_unique<SniperBot>(level, skill); }

}  // namespace autoplay
