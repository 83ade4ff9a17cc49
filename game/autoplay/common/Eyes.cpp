#include "game/autoplay/common/Eyes.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/Viewport.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "packages/minimap/MiniMap.h"

namespace autoplay {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// Climbs from `t` through its parents, so `t` equal to `root` counts too; a null `t` gives false.
bool Below(const engine::Transform* t, const engine::Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

namespace {

SceneObject* Shown(const std::string& path) {
    SceneObject* go = SceneObject::FindByPath(path);
    if (!go || !go->active()) return nullptr;
    // Every canvas above must be switched on (a canvas switched off hides all it holds).
    for (engine::Transform* t = go->transform(); t; t = t->parent())
        if (auto* c = t->sceneObject()->Get<engine::Canvas>(); c && !c->enabled()) return nullptr;
    return go;
}

const engine::Text* LabelOf(SceneObject* go) {
    if (!go) return nullptr;
    if (auto* t = go->Get<engine::Text>()) return t;
    return go->FindInChildren<engine::Text>();
}

/// The nearest hit along the ray that is not part of `ignore`.
bool FirstHit(const Vector3& origin, const Vector3& dir, float length, const engine::Transform* ignore,
              engine::RayHit& out) {
    return engine::Physics::CastRay(origin, dir, out, length, engine::Physics::DefaultRayLayers, ignore) &&
           out.collider.get();
}

const engine::Transform* PlayerTransform() {
    SceneObject* p = Eyes::Player();
    return p ? p->transform() : nullptr;
}

}  // namespace

bool Eyes::Shows(const std::string& path) { return Shown(path) != nullptr; }

bool Eyes::Clickable(const std::string& path) {
    if (!Shown(path)) return false;
    // Showing is not enough: the event system must also find a target at the element's centre. The
    // centre it reports is not needed here.
    engine::EventSystem* es = engine::EventSystem::current();
    Vector2 centre;
    return es && bool(es->ScriptTarget(path, centre));
}

std::string Eyes::Text(const std::string& path) {
    const engine::Text* t = LabelOf(Shown(path));
    return t ? t->text : std::string();
}

// For "3 / 10" the slash is at index 2, so "3 " and " 10" are trimmed and read as 3 and 10. Both
// halves must be whole numbers and nothing else: "3 / 10 left" or an empty half gives nullopt.
std::optional<Counter> Eyes::ReadCounter(const std::string& path) {
    std::string s = Text(path);
    auto slash = s.find('/');
    if (slash == std::string::npos) return std::nullopt;
    auto number = [](std::string_view w, int& out) {
        while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
        while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
        // from_chars skips no leading spaces, hence the trimming, and it stops quietly at the
        // first character that doesn't fit, hence the check that it reached the end.
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
        return ec == std::errc() && p == w.data() + w.size();
    };
    Counter c;
    std::string_view sv(s);
    if (!number(sv.substr(0, slash), c.value) || !number(sv.substr(slash + 1), c.total)) return std::nullopt;
    return c;
}

std::optional<float> Eyes::Fill(const std::string& path) {
    SceneObject* go = Shown(path);
    if (!go) return std::nullopt;
    auto* img = go->Get<engine::Image>();
    if (!img) return std::nullopt;
    return img->fillAmount;
}

std::string Eyes::SceneName() { return engine::Scenes::Active().name(); }

engine::Camera* Eyes::ViewCamera() {
    engine::Camera* c = engine::Camera::main();
    return c && c->activeAndEnabled() ? c : nullptr;
}

Vector3 Eyes::ViewPosition() {
    engine::Camera* c = ViewCamera();
    return c ? c->transform()->position() : Vector3(0);
}

Vector3 Eyes::ViewForward() {
    engine::Camera* c = ViewCamera();
    // Without a camera the view counts as looking along +Z, which gives yaw 0 and elevation 0.
    return c ? c->transform()->forward() : Vector3(0, 0, 1);
}

float Eyes::ViewYaw() {
    Vector3 f = ViewForward();
    // x comes before z so that 0 lies along +Z: a forward of (1, 0, 0) gives 90, and (-1, 0, 0)
    // gives -90.
    return float(std::atan2(f.x, f.z) * 180.0 / M_PI);
}

float Eyes::ViewElevation() {
    Vector3 f = glm::normalize(ViewForward());
    // Rounding can leave y just past 1 even after normalizing, and asin would then return NaN; the
    // clamp prevents that.
    return float(std::asin(std::clamp(f.y, -1.f, 1.f)) * 180.0 / M_PI);
}

bool Eyes::CentreRay(engine::RayHit& hit, float maxDistance) {
    engine::Camera* c = ViewCamera();
    if (!c) return false;
    return FirstHit(c->transform()->position(), glm::normalize(c->transform()->forward()), maxDistance,
                    PlayerTransform(), hit);
}

bool Eyes::CrosshairOn(const SceneObject* object, float maxDistance) {
    engine::RayHit hit;
    if (!object || !CentreRay(hit, maxDistance)) return false;
    engine::Collider* c = hit.collider.get();
    return c && Below(c->transform(), object->transform());
}

namespace {

/// How many frames a line of sight, once looked along, stays as it was found.
constexpr long kGlanceFrames = 8;
/// How long it stays beyond that while neither the eye nor the thing has moved: a line of sight
/// changes only when one of its ends moves (or something walks across it, which the bound
/// catches).
constexpr long kStillGlanceFrames = 30;
/// How far either end may move before a kept line is looked along again, m. An edge of cover
/// anywhere along the line moves across it by no more than the farther-moved end.
constexpr float kStillDistance = 0.2f;
/// Beyond this a thing found hidden is looked for again less often, the more so the farther it
/// is (up to kFarGlanceScale times): a far figure stepping out is made out later, as by a
/// person scanning the distance. m.
constexpr float kNearSight = 20.f;
constexpr float kFarGlanceScale = 5.f;

/// The last look at one thing: which of its points was in plain sight (-1: none) and what the
/// ray met there.
struct Glance {
    long until = 0;                        ///< first frame the look is stale, whatever moved
    long stillUntil = 0;                   ///< first frame it is stale although nothing moved
    Vector3 eye{0, 0, 0}, base{0, 0, 0};   ///< where the eye and the thing stood for the look
    int point = -1;                        ///< index into the body's points, -1 when hidden
    bool part = false;                     ///< inside another thing of the tag: looked at as that one
    engine::Ref<engine::Collider> seenBy;  ///< the collider the clear ray met
};

struct Sight {
    std::unordered_map<uint64_t, Glance> glances;  ///< by the thing's object id
    long lastFrame = -1;
    std::string scene;
    SightCost cost;
};

Sight& TheSight() {
    static Sight sight;
    return sight;
}

uint64_t Key(const SceneObject* go) { return uint64_t(go->id().index) << 32 | go->id().generation; }

/// True while the look at a thing now at `base`, seen from `eye`, still stands (the line it
/// found may have gone since only if the view or the thing moved).
bool Lasts(const Glance& g, long frame, const Vector3& eye, const Vector3& base) {
    if (frame < g.until) return true;
    constexpr float kStill2 = kStillDistance * kStillDistance;
    return frame < g.stillUntil && glm::dot(eye - g.eye, eye - g.eye) < kStill2 &&
           glm::dot(base - g.base, base - g.base) < kStill2;
}

}  // namespace

SightCost Eyes::SightSpent() { return TheSight().cost; }

std::vector<Sighting> Eyes::Visible(std::string_view tag, float maxDistance) {
    std::vector<Sighting> seen;
    engine::Camera* cam = ViewCamera();
    if (!cam) return seen;
    const auto started = std::chrono::steady_clock::now();
    Sight& sight = TheSight();
    const long frame = engine::Clock::frameCount();
    const std::string& scene = engine::Scenes::Active().name();
    // A new run or scene looks afresh.
    if (frame < sight.lastFrame || scene != sight.scene) {
        sight.glances.clear();
        sight.scene = scene;
    }
    sight.lastFrame = frame;
    if (frame % 600 == 0)
        std::erase_if(sight.glances,
                      [&](const auto& kv) { return std::max(kv.second.until, kv.second.stillUntil) < frame; });
    const Vector3 eye = cam->transform()->position();
    const Vector3 ahead = glm::normalize(cam->transform()->forward());
    const engine::Transform* self = PlayerTransform();
    const float width = float(engine::Viewport::width), height = float(engine::Viewport::height);
    // Points of a standing body, chest first: whichever is in plain sight is aimed at.
    constexpr float kHeights[] = {1.25f, 1.5f, 0.95f, 0.6f};
    constexpr int kPoints = int(std::size(kHeights));
    struct Point {
        Vector3 at, screen;
        float dist = 0;
        bool inView = false;
    };
    auto look = [&](const Vector3& base, int i) {
        Point p;
        p.at = base + engine::math::up * kHeights[i];
        p.screen = cam->WorldToScreenPoint(p.at);
        p.dist = glm::length(p.at - eye);
        p.inView = p.screen.z > 0 && p.screen.x >= 0 && p.screen.y >= 0 && p.screen.x < width && p.screen.y < height &&
                   p.dist >= 1e-3f && p.dist <= maxDistance;
        return p;
    };
    auto sighting = [&](SceneObject* go, const Point& p) {
        seen.push_back({engine::Ref<SceneObject>(go), p.at, Vector2(p.screen.x, p.screen.y), p.dist});
    };
    // Nothing moves while the eyes look: the world is brought up to date once for all the rays.
    engine::Physics::QueryBatch batch;
    for (SceneObject* go : SceneObject::AllWithTag(tag)) {
        if (!go->active()) continue;
        const Vector3 base = go->transform()->position();
        // Behind the view or beyond the range (with room for the body's height): no look at all.
        const Vector3 toBase = base - eye;
        const float far = glm::length(toBase);
        if (glm::dot(toBase, ahead) < -2.f || far > maxDistance + 2.f) continue;
        // A kept look stands while it lasts, its point still in view and the collider it met
        // still there (a dead soldier's go at once); a thing kept hidden needs no projection.
        auto kept = sight.glances.find(Key(go));
        if (kept == sight.glances.end()) {
            // A thing of the tag inside another one (a soldier's arm, the levels tag every part
            // of an enemy) is part of that one: the figure is looked at, not each of its limbs.
            bool part = false;
            for (const engine::Transform* t = go->transform()->parent(); t && !part; t = t->parent())
                part = t->sceneObject()->HasTag(tag);
            kept = sight.glances.emplace(Key(go), Glance{}).first;
            kept->second.part = part;
        }
        if (kept->second.part) continue;
        if (Lasts(kept->second, frame, eye, base)) {
            const Glance& g = kept->second;
            if (g.point < 0) continue;
            const Point p = look(base, g.point);
            const engine::Collider* c = g.seenBy.get();
            if (p.inView && c && c->activeAndEnabled()) {
                sighting(go, p);
                continue;
            }
        }
        Point points[kPoints];
        bool any = false;
        for (int i = 0; i < kPoints; ++i) {
            points[i] = look(base, i);
            any = any || points[i].inView;
        }
        if (!any) continue;
        Glance& g = kept->second;
        g.point = -1;
        g.seenBy = nullptr;
        g.eye = eye;
        g.base = base;
        for (int i = 0; i < kPoints; ++i) {
            const Point& p = points[i];
            if (!p.inView) continue;
            engine::RayHit hit;
            ++sight.cost.rays;
            if (!FirstHit(eye, (p.at - eye) / p.dist, p.dist + 0.6f, self, hit)) continue;
            engine::Collider* c = hit.collider.get();
            if (!c || !Below(c->transform(), go->transform())) continue;
            g.point = i;
            g.seenBy = c;
            break;
        }
        // Spread over the frames, so the looks of things first seen together do not all fall
        // due on one frame again.
        const long spread = long(go->id().index % 3);
        const float scale = g.point < 0 ? std::clamp(far / kNearSight, 1.f, kFarGlanceScale) : 1.f;
        g.until = frame + long(float(kGlanceFrames) * scale) - spread;
        g.stillUntil = std::max(g.until, frame + kStillGlanceFrames - spread);
        if (g.point >= 0) sighting(go, points[g.point]);
    }
    std::sort(seen.begin(), seen.end(), [](const Sighting& a, const Sighting& b) { return a.distance < b.distance; });
    sight.cost.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return seen;
}

std::vector<Vector3> Eyes::Radar(std::string_view kind) {
    std::vector<Vector3> out;
    minimap::MiniMapSystem* sys = minimap::MiniMapSystem::current();
    if (!sys) return out;
    // The maps on the HUD now: each shows the contacts within its range around its target.
    std::vector<minimap::MiniMapView*> views;
    for (engine::Canvas* canvas : engine::Canvas::ScreenCanvases())
        for (auto* v : canvas->sceneObject()->AllInChildren<minimap::MiniMapView>())
            if (v->activeAndEnabled()) views.push_back(v);
    for (minimap::MiniMapView* view : views) {
        SceneObject* centre = view->target ? view->target.get() : SceneObject::FindByTag(view->targetTag);
        if (!centre) continue;
        minimap::MapProjection proj = view->projection();
        Vector3 c = centre->transform()->position();
        float yaw = engine::math::EulerAngles(centre->transform()->rotation()).y;
        for (const auto& ref : sys->markers()) {
            minimap::MiniMapMarker* m = ref.get();
            if (!m || !m->activeAndEnabled() || m->kind != kind) continue;
            Vector3 at = m->transform()->position();
            // Goals are beacons in the world as well as icons: seen at any range.
            if (kind != "Goal" && !proj.Project(at - c, yaw, m->clampToBorder).visible) continue;
            out.push_back(at);
        }
    }
    return out;
}

bool Eyes::OnScreen(const Vector3& p) {
    engine::Camera* cam = ViewCamera();
    if (!cam) return false;
    Vector3 s = cam->WorldToScreenPoint(p);
    return s.z > 0 && s.x >= 0 && s.y >= 0 && s.x < float(engine::Viewport::width) &&
           s.y < float(engine::Viewport::height);
}

SceneObject* Eyes::Beacon() {
    // The game's guiding arrows bob over the place they mark; they are known by their look, the
    // component that moves them.
    const engine::TypeInfo* arrow = engine::TypeRegistry::Find("ArrowEffect");
    if (!arrow) return nullptr;
    std::vector<SceneObject*> stack(engine::Scenes::Active().roots());
    while (!stack.empty()) {
        SceneObject* go = stack.back();
        stack.pop_back();
        if (!go->active()) continue;
        if (go->Get(*arrow) && OnScreen(go->transform()->position())) return go;
        for (engine::Transform* c : go->transform()->children()) stack.push_back(c->sceneObject());
    }
    return nullptr;
}

SceneObject* Eyes::Player() {
    SceneObject* p = SceneObject::FindByTag("Player");
    return p && p->active() ? p : nullptr;
}

Vector3 Eyes::PlayerPosition() {
    SceneObject* p = Player();
    return p ? p->transform()->position() : ViewPosition();
}

}  // namespace autoplay
