#pragma once
// The mini-map: markers on scene objects (enemies, friends, goals) and a map view on the HUD that
// shows the markers within a range around a followed object, turning with it.
//
// A marker is a component on the object it marks (or on a child of it): its world position is
// where the icon goes, its kind, colour, sprite and size are scene data. Destroying the marker
// component, or its object, or switching it off removes its icon from every map at the next
// frame; nothing else needs telling.
//
// The markers are listed by the MiniMapSystem service; without one (a test runtime that did not
// add it) markers are inert.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"

namespace minimap {

class MiniMapMarker;

/// The markers of the running scenes, in the order they were switched on.
class MiniMapSystem : public engine::Subsystem {
public:
    /// The running frame loop's mini-map service, or nullptr.
    static MiniMapSystem* current();
    const char* name() const override { return "minimap"; }

    void Add(MiniMapMarker* m);
    void Remove(MiniMapMarker* m);
    /// Markers switched on now; entries of destroyed markers read as missing.
    const std::vector<engine::Ref<MiniMapMarker>>& markers() const { return markers_; }

private:
    std::vector<engine::Ref<MiniMapMarker>> markers_;
};

/// Marks its object on the mini-map.
class MiniMapMarker : public engine::Behaviour {
    TRIAD_COMPONENT(MiniMapMarker, Behaviour)

public:
    static void Describe(engine::Describer<MiniMapMarker>& d);

    std::string kind = "Enemy";                 ///< what it marks ("Enemy", "Friend", "Goal"...), for readers
    engine::Color color{0.9f, 0.15f, 0.1f, 1};  ///< the icon's colour
    engine::Ref<engine::Sprite> sprite;         ///< the icon; a dot ("circle") when unset
    float size = 14;                            ///< icon size, canvas units (> 0)
    bool showDirection = false;                 ///< the icon turns with the marked object's heading
    bool clampToBorder = false;                 ///< out of range: pinned to the map's rim instead of hidden

    void OnEnabled() override;
    void OnDisabled() override;
    ~MiniMapMarker() override;
    bool WantsUpdates() const override { return false; }
};

/// Where a point lands on a map: `position` in canvas units from the map's centre (y up = ahead
/// when the map turns with its target, north otherwise); `visible` false when it lies beyond the
/// range and is not pinned to the rim.
struct MapPoint {
    engine::Vector2 position{0, 0};
    bool visible = true;
    bool pinned = false;  ///< beyond the range, drawn on the rim
};

/// How a map projects: the world range it shows, the radius it draws it in, its shape.
struct MapProjection {
    float range = 60;    ///< world units from the centre to the rim (> 0)
    float radius = 100;  ///< canvas units from the centre to the rim
    bool round = true;   ///< a disc; else a square whose half side is the radius
    bool rotate = true;  ///< the target's heading points up; else north (+Z) points up

    /// Projects the world offset `offset` (marker minus target) seen from a target whose
    /// heading is `yawDegrees` (about +Y, clockwise seen from above, 0 along +Z).
    MapPoint Project(engine::Vector3 offset, float yawDegrees, bool clampToBorder) const;
};

/// The map on the HUD: put it on a UI element (its rectangle is the map). Each marker gets an
/// icon, an Image made under `iconRoot` (the view's own element by default) that follows it.
class MiniMapView : public engine::Behaviour {
    TRIAD_COMPONENT(MiniMapView, Behaviour)

public:
    static void Describe(engine::Describer<MiniMapView>& d);

    engine::Ref<engine::SceneObject> target;  ///< the followed object; unset: the first tagged targetTag
    std::string targetTag = "Player";
    float range = 60;                           ///< world units shown from the centre to the rim (> 0)
    bool rotateWithTarget = true;               ///< ahead is up; else north is up
    bool round = true;                          ///< a round map; else square
    float border = 6;                           ///< canvas units kept free inside the rim
    engine::Ref<engine::UiRect> iconRoot;       ///< where icons are made: an element inside the map
    engine::Ref<engine::UiRect> mapBackground;  ///< turns with the world (a compass, a grid); optional
    engine::Ref<engine::UiRect> playerIcon;     ///< turns with the target when north is up; optional

    void OnLateFrame() override;

    /// The map's projection for its current rectangle.
    MapProjection projection() const;
    /// The icon shown for a marker, or nullptr (none yet, or removed).
    engine::SceneObject* IconOf(const MiniMapMarker* marker) const;
    int iconCount() const { return int(icons_.size()); }

private:
    struct Icon {
        engine::Ref<MiniMapMarker> marker;
        engine::Ref<engine::SceneObject> icon;
    };
    engine::SceneObject* FollowedObject();
    engine::SceneObject* MakeIcon(MiniMapMarker& m);

    std::vector<Icon> icons_;
};

/// Registers the mini-map's component types (idempotent).
void RegisterMiniMapTypes();

}  // namespace minimap
