// The mini-map: where markers land on the map, turning with the followed object, and icons that
// go when their markers go.

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "packages/minimap/MiniMap.h"

namespace {

using namespace engine;
using minimap::MapProjection;
using minimap::MiniMapMarker;
using minimap::MiniMapView;

// Checks the projection arithmetic by itself, with no scene or frames. A marker's offset from the
// target is turned by the heading, scaled by radius / range, then hidden or pinned if it falls
// outside the map's shape. For the corner {40, 0, 40} that gives (80, 80): inside a square of
// half-side 100, but about 113 from the centre, so outside the circle.
TEST(MapProjectionTest, PlacesPointsAroundTheTarget) {
    struct Case {
        const char* name;
        Vector3 offset;
        float yaw;
        bool round, rotate, clamp;
        bool visible;
        // Compared only when the point is visible; hidden cases hold {0, 0} as filler.
        Vector2 at;
    };
    // range 50 drawn in radius 100: 10 world units are 20 canvas units.
    const Case cases[] = {
        {"ahead is up", {0, 0, 10}, 0, true, true, false, true, {0, 20}},
        {"right is right", {10, 0, 0}, 0, true, true, false, true, {20, 0}},
        {"facing east, east is up", {10, 0, 0}, 90, true, true, false, true, {0, 20}},
        {"facing east, north is left", {0, 0, 10}, 90, true, true, false, true, {-20, 0}},
        {"facing south, north is down", {0, 0, 10}, 180, true, true, false, true, {0, -20}},
        {"facing west, south is left", {0, 0, -10}, -90, true, true, false, true, {-20, 0}},
        {"height does not count", {0, 30, 10}, 0, true, true, false, true, {0, 20}},
        {"on the rim", {0, 0, 50}, 0, true, true, false, true, {0, 100}},
        {"beyond the range: hidden", {0, 0, 80}, 0, true, true, false, false, {0, 0}},
        {"beyond the range: pinned", {0, 0, 80}, 0, true, true, true, true, {0, 100}},
        {"square corner inside", {40, 0, 40}, 0, false, true, false, true, {80, 80}},
        {"round map: the same corner is out", {40, 0, 40}, 0, true, true, false, false, {0, 0}},
        {"square pins to its edge", {100, 0, 50}, 0, false, true, true, true, {100, 50}},
        {"north up ignores the heading", {0, 0, 10}, 90, true, false, false, true, {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapProjection p;
        p.range = 50;
        p.radius = 100;
        p.round = c.round;
        p.rotate = c.rotate;
        // Pinning keeps the direction: on the square map {100, 0, 50} scales to (200, 100) and is
        // halved to (100, 50). Cutting each axis separately would give (100, 100) and point the
        // wrong way.
        minimap::MapPoint got = p.Project(c.offset, c.yaw, c.clamp);
        EXPECT_EQ(got.visible, c.visible);
        if (!c.visible) continue;
        EXPECT_NEAR(got.position.x, c.at.x, 1e-3);
        EXPECT_NEAR(got.position.y, c.at.y, 1e-3);
    }
}

class MiniMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test, but a static initialiser runs once per process, so the
        // types are registered a single time.
        static bool types = [] {
            RegisterUiTypes();
            InitUiAssets();
            minimap::RegisterMiniMapTypes();
            return true;
        }();
        (void)types;
        rt.AddSubsystem(std::make_unique<minimap::MiniMapSystem>());
        rt.NewEmptyScene();
        // The player is never handed to the map view, yet the tests expect it at the centre, so
        // the view has to find it by itself.
        player = SceneObject::Create("Player");
        player->SetTag("Player");
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->Add<Canvas>();
        SceneObject* mapGo = SceneObject::Create("Map", canvas->transform());
        mapGo->Add<UiRect>()->size = {200, 200};
        mapGo->Add<Image>();
        SceneObject* bg = SceneObject::Create("Compass", mapGo->transform());
        map = mapGo->Add<MiniMapView>();
        map->range = 50;
        // With no border the 200-wide map has a radius of 100, so range 50 gives 2 canvas units
        // per world unit, as in the projection test.
        map->border = 0;
        map->mapBackground = bg->Add<UiRect>();
    }
    MiniMapMarker* Enemy(const std::string& name, Vector3 at) {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetPosition(at);
        return go->Add<MiniMapMarker>();
    }
    // A marker without an icon yields a point far off the map, so a position check fails instead
    // of dereferencing null.
    Vector2 IconAt(const MiniMapMarker* m) {
        SceneObject* icon = map->IconOf(m);
        return icon ? icon->Get<UiRect>()->offset : Vector2{-999, -999};
    }

    Runtime rt;
    SceneObject* player = nullptr;
    MiniMapView* map = nullptr;
};

TEST_F(MiniMapTest, IconsFollowTheirMarkersAndTurnWithThePlayer) {
    player->transform()->SetPosition({5, 0, 5});
    player->transform()->SetEulerAngles({0, 90, 0});  // facing +X
    // 10 units along +X from the player at x = 5, which should come out as 20 canvas units.
    MiniMapMarker* east = Enemy("East", {15, 0, 5});
    MiniMapMarker* far = Enemy("Far", {5, 0, 200});
    rt.Frame();
    EXPECT_NEAR(IconAt(east).x, 0, 1e-3);
    EXPECT_NEAR(IconAt(east).y, 20, 1e-3);  // ahead: above the centre
    // Being out of range only switches the icon off; the object must still exist.
    ASSERT_NE(map->IconOf(far), nullptr);
    EXPECT_FALSE(map->IconOf(far)->ownActive());  // out of range
    // A positive z angle turns the background counter-clockwise, so north points left when the
    // player faces east, in step with the icons.
    EXPECT_NEAR(map->mapBackground->transform()->localEulerAngles().z, 90, 1e-3);

    player->transform()->SetEulerAngles({0, 0, 0});
    east->transform()->SetPosition({5, 0, -5});  // now behind
    rt.Frame();
    EXPECT_NEAR(IconAt(east).x, 0, 1e-3);
    EXPECT_NEAR(IconAt(east).y, -20, 1e-3);
    // The icon is an image that never takes the pointer, coloured as its marker.
    auto* img = map->IconOf(east)->Get<Image>();
    EXPECT_FALSE(img->raycastTarget);
    EXPECT_EQ(img->color, east->color);
}

TEST_F(MiniMapTest, IconsGoWithTheirMarkers) {
    MiniMapMarker* killed = Enemy("Killed", {0, 0, 10});
    MiniMapMarker* removed = Enemy("Removed", {0, 0, 12});
    MiniMapMarker* hidden = Enemy("Hidden", {0, 0, 14});
    MiniMapMarker* kept = Enemy("Kept", {0, 0, 16});
    MiniMapMarker* mine = player->Add<MiniMapMarker>();
    rt.Frame();
    // Four enemies plus the player's own marker: icons that are switched off count too.
    ASSERT_EQ(map->iconCount(), 5);
    EXPECT_FALSE(map->IconOf(mine)->ownActive());  // the player is the map's centre
    // A Ref tests false once its object is destroyed, where a raw pointer would dangle.
    Ref<SceneObject> killedIcon = map->IconOf(killed);

    Object::Destroy(killed);                  // the marker component, as the death rule does
    Object::Destroy(removed->sceneObject());  // the whole object
    hidden->SetEnabled(false);
    rt.RunFrames(2);
    // Left are the icons of Kept and of the player's own marker.
    EXPECT_EQ(map->iconCount(), 2);
    EXPECT_FALSE(killedIcon);
    EXPECT_NE(map->IconOf(kept), nullptr);
    // Switched on again, it is back.
    hidden->SetEnabled(true);
    rt.Frame();
    EXPECT_NE(map->IconOf(hidden), nullptr);
    EXPECT_EQ(map->iconCount(), 3);
}

}  // namespace
