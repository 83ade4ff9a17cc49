/*
 * Keeps a list of the switched-on markers and turns it, once per late frame, into icons on a HUD
 * map. Markers enter and leave the service's list themselves; the view compares that list with its
 * own icons, makes the absent ones, then sends each marker's offset from the followed object
 * through the projection to place or hide its icon. The view drops dead icon entries before
 * anything else in the frame, because the placing loop uses marker and icon without testing them
 * again.
 */
#include "packages/minimap/MiniMap.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/Codec.h"
#include "engine/ui/Graphic.h"

namespace minimap {

using engine::SceneObject;
using engine::UiRect;
using engine::Vector2;
using engine::Vector3;

// ---------------------------------------------------------------- service

MiniMapSystem* MiniMapSystem::current() {
    // Get() is reached only when a runtime exists, so a marker enabled or destroyed without one
    // receives nullptr and skips the service.
    return engine::Runtime::Exists() ? engine::Runtime::Get().GetSubsystem<MiniMapSystem>() : nullptr;
}

// Clears out entries of destroyed markers first, then ignores a marker already listed, so
// switching one on twice still gives one entry and one icon per map.
void MiniMapSystem::Add(MiniMapMarker* m) {
    std::erase_if(markers_, [](const engine::Ref<MiniMapMarker>& r) { return !r; });
    for (auto& r : markers_)
        if (r.get() == m) return;
    markers_.emplace_back(m);
}

void MiniMapSystem::Remove(MiniMapMarker* m) {
    // Drops dead entries along with `m`. That also covers the call from the marker's destructor,
    // whether its reference still resolves at that point or already reads as missing.
    std::erase_if(markers_, [m](const engine::Ref<MiniMapMarker>& r) { return !r || r.get() == m; });
}

// ---------------------------------------------------------------- marker

void MiniMapMarker::Describe(engine::Describer<MiniMapMarker>& d) {
    d.Field("kind", &MiniMapMarker::kind)
        .Field("color", &MiniMapMarker::color)
        .Field("sprite", &MiniMapMarker::sprite)
        .Field("size", &MiniMapMarker::size)
        .Field("showDirection", &MiniMapMarker::showDirection)
        .Field("clampToBorder", &MiniMapMarker::clampToBorder);
}

void MiniMapMarker::OnEnabled() {
    if (MiniMapSystem* sys = MiniMapSystem::current()) sys->Add(this);
}
void MiniMapMarker::OnDisabled() {
    if (MiniMapSystem* sys = MiniMapSystem::current()) sys->Remove(this);
}
MiniMapMarker::~MiniMapMarker() {
    if (MiniMapSystem* sys = MiniMapSystem::current()) sys->Remove(this);
}

// ---------------------------------------------------------------- projection

MapPoint MapProjection::Project(Vector3 offset, float yawDegrees, bool clampToBorder) const {
    MapPoint out;
    // Height is dropped: world X and Z become the map's x and y.
    Vector2 local{offset.x, offset.z};
    if (rotate) {
        // The target's right and forward on the ground plane; forward is up on the map.
        const float a = glm::radians(yawDegrees);
        // At yaw 90, fwd is (1, 0) and right is (0, -1), so a marker 10 units along +X becomes (0,
        // 10): straight ahead, drawn upwards.
        const Vector2 fwd{std::sin(a), std::cos(a)};
        const Vector2 right{std::cos(a), -std::sin(a)};
        local = {glm::dot(local, right), glm::dot(local, fwd)};
    }
    // Keeps the divisions below finite when range is zero or negative.
    const float r = std::max(range, 1e-3f);
    // A square map measures by the larger axis. With range 60, an offset of (50, 50) is 70.7 away
    // and outside a round map, but 50 away and inside a square one.
    const float dist = round ? glm::length(local) : std::max(std::fabs(local.x), std::fabs(local.y));
    if (dist > r) {
        if (!clampToBorder) {
            // The position stays (0, 0) here, so callers must test `visible` before using it.
            out.visible = false;
            return out;
        }
        // Scaling both axes alike keeps the direction: with range 60, (0, 120) becomes (0, 60),
        // exactly on the rim.
        local *= r / dist;
        out.pinned = true;
    }
    // World units become canvas units: with range 60 and radius 100, a marker 30 units ahead lands
    // at (0, 50).
    out.position = local / r * radius;
    return out;
}

// ---------------------------------------------------------------- view

void MiniMapView::Describe(engine::Describer<MiniMapView>& d) {
    d.Field("target", &MiniMapView::target)
        .Field("targetTag", &MiniMapView::targetTag)
        .Field("range", &MiniMapView::range)
        .Field("rotateWithTarget", &MiniMapView::rotateWithTarget)
        .Field("round", &MiniMapView::round)
        .Field("border", &MiniMapView::border)
        .Field("iconRoot", &MiniMapView::iconRoot)
        .Field("mapBackground", &MiniMapView::mapBackground)
        .Field("playerIcon", &MiniMapView::playerIcon);
}

MapProjection MiniMapView::projection() const {
    MapProjection p;
    p.range = range;
    p.round = round;
    p.rotate = rotateWithTarget;
    const UiRect* rect = Get<UiRect>();
    const engine::Rect r = rect ? rect->rect() : engine::Rect{};
    // Half the shorter side less the border, so a 200 by 160 element with border 6 gives 74.
    // Without a rectangle the radius is 0 and points collapse onto the centre.
    p.radius = std::max(0.f, std::min(r.width, r.height) * 0.5f - border);
    return p;
}

SceneObject* MiniMapView::FollowedObject() {
    if (SceneObject* t = target.get()) return t;
    // The tag is searched again on each call, so a target that appears later is picked up without
    // further setup.
    return targetTag.empty() ? nullptr : SceneObject::FindByTag(targetTag);
}

SceneObject* MiniMapView::IconOf(const MiniMapMarker* marker) const {
    for (const Icon& i : icons_)
        if (i.marker.get() == marker) return i.icon.get();
    return nullptr;
}

// Returns nullptr when there is no element to hold the icon. The caller then stores no entry, so
// the counts still differ and the next frame tries again.
SceneObject* MiniMapView::MakeIcon(MiniMapMarker& m) {
    UiRect* root = iconRoot.get();
    if (!root) root = Get<UiRect>();
    if (!root) return nullptr;
    SceneObject* go = SceneObject::Create("Marker " + m.sceneObject()->name(), root->transform());
    auto* rect = go->Add<UiRect>();
    rect->size = {m.size, m.size};
    auto* img = go->Add<engine::Image>();
    img->color = m.color;
    img->sprite = m.sprite.get() ? m.sprite.get() : engine::Assets::Find<engine::Sprite>("circle");
    img->raycastTarget = false;  // the map never takes a touch from the controls under it
    return go;
}

void MiniMapView::OnLateFrame() {
    // Icons of markers that are gone or switched off go first.
    for (auto it = icons_.begin(); it != icons_.end();) {
        // An icon destroyed from elsewhere also loses its entry here, and the step below makes a
        // new one if its marker is still listed.
        if (!it->marker || !it->marker->activeAndEnabled() || !it->icon) {
            if (SceneObject* icon = it->icon.get()) engine::Object::Destroy(icon);
            it = icons_.erase(it);
        } else {
            ++it;
        }
    }
    MiniMapSystem* sys = MiniMapSystem::current();
    SceneObject* followed = FollowedObject();
    // Every marker with its icon already (the steady state): nothing to look up.
    if (sys && sys->markers().size() != icons_.size()) {
        std::unordered_set<const MiniMapMarker*> shown;
        for (const Icon& i : icons_) shown.insert(i.marker.get());
        for (const auto& ref : sys->markers()) {
            MiniMapMarker* m = ref.get();
            if (!m || !m->activeAndEnabled() || shown.count(m)) continue;
            if (SceneObject* icon = MakeIcon(*m)) icons_.push_back({ref, icon});
        }
    }

    const float yaw = followed ? followed->transform()->eulerAngles().y : 0.f;
    if (UiRect* bg = mapBackground.get()) bg->transform()->SetLocalEulerAngles({0, 0, rotateWithTarget ? yaw : 0.f});
    // Headings run clockwise while a positive turn about Z runs counter-clockwise, hence the
    // minus: facing east (90) turns the icon by -90, to point right.
    if (UiRect* me = playerIcon.get()) me->transform()->SetLocalEulerAngles({0, 0, rotateWithTarget ? 0.f : -yaw});

    const MapProjection proj = projection();
    const Vector3 centre = followed ? followed->transform()->position() : Vector3{0, 0, 0};
    for (const Icon& i : icons_) {
        MiniMapMarker* m = i.marker.get();
        SceneObject* icon = i.icon.get();
        MapPoint p = proj.Project(m->transform()->position() - centre, yaw, m->clampToBorder);
        // The followed object's own marker is the centre of the map, shown by playerIcon; the
        // walk up its parents only for a marker that would show (most lie off the map).
        bool show =
            followed && p.visible && m->sceneObject() != followed && !m->transform()->IsChildOf(followed->transform());
        if (icon->ownActive() != show) icon->Activate(show);
        if (!show) continue;
        if (auto* rect = icon->Get<UiRect>()) {
            rect->offset = p.position;
            // Size and colour are copied each frame, so changes to the marker show at once; the
            // sprite is read only when the icon is made.
            rect->size = {m->size, m->size};
        }
        float turn = 0;
        if (m->showDirection) {
            float heading = m->transform()->eulerAngles().y;
            // On a turning map only the difference counts: heading 120 seen at yaw 90 gives -30,
            // an icon leaning 30 degrees to the right of up.
            turn = -(rotateWithTarget ? heading - yaw : heading);
        }
        icon->transform()->SetLocalEulerAngles({0, 0, turn});
        if (auto* img = icon->Get<engine::Image>()) img->color = m->color;
    }
}

// ---------------------------------------------------------------- registration

void RegisterMiniMapTypes() {
    engine::TypeRegistry::Add<MiniMapMarker>();
    engine::TypeRegistry::Add<MiniMapView>();
}

}  // namespace minimap
