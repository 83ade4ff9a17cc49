// World-space canvases drawn facing the camera: placed at the projected point, sized by their
// world size at that distance, farthest first, nothing behind the camera, and never in the
// screen UI's list.

#include "engine/ui/WorldCanvas.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

class WorldCanvasTest : public UiTest {
protected:
    /// A 160x20-unit bar at `at`, a hundredth of a metre a unit (1.6 m by 0.2 m), with a
    /// fill that covers its left half.
    SceneObject* Bar(const std::string& name, Vector3 at, Color fill) {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetPosition(at);
        go->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
        go->Add<Canvas>()->renderMode = RenderMode::WorldSpace;
        go->Add<UiRect>()->size = {160, 20};
        go->Add<Image>()->color = Color::black();
        SceneObject* f = MakeRect("Fill", go, {0, 0}, {0, 0}, {0, 0}, {0.5f, 1});
        f->Add<Image>()->color = fill;
        return go;
    }
    /// A pinhole looking down +z from the origin: 500 pixels a metre at 1 m, centre (640, 360);
    /// the depth a hundredth of the distance.
    static bool Project(const Transform& canvas, WorldCanvasPlace& place) {
        const Vector3 p = canvas.position();
        if (p.z <= 0.1f) return false;
        place.pixelsPerMetre = 500 / p.z;
        place.screen = {640 + p.x * place.pixelsPerMetre, 360 + p.y * place.pixelsPerMetre};
        place.depth = p.z / 100;
        return true;
    }
};

TEST_F(WorldCanvasTest, PlacedAndSizedByDistanceFarthestFirstNothingBehindTheCamera) {
    Bar("Near", {2, 0, 10}, Color::green());
    Bar("Far", {0, 1, 20}, Color::red());
    Bar("Behind", {0, 0, -5}, Color::blue());
    rt.Frame();
    for (const DrawItem& i : ui->drawList().items)
        EXPECT_NE(i.quad.color, Color::green()) << "a world canvas is not drawn as screen UI";

    DrawList list;
    BuildWorldCanvases(list, Project);
    ASSERT_EQ(list.items.size(), 4u) << "two graphics for each bar in front of the camera";
    EXPECT_EQ(list.items[1].quad.color, Color::red()) << "the far bar first";
    EXPECT_EQ(list.items[3].quad.color, Color::green());
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(list.items[i].quad.depth, i < 2 ? 0.2f : 0.1f) << "every graphic at its canvas's depth";
    // Near bar: 50 px a metre at 10 m, so 80 x 10 px around (740, 360), y from the top.
    const DrawQuad& back = list.items[2].quad;
    EXPECT_NEAR(back.min.x, 700, 1e-3f);
    EXPECT_NEAR(back.max.x, 780, 1e-3f);
    EXPECT_NEAR(back.min.y, 355, 1e-3f);
    EXPECT_NEAR(back.max.y, 365, 1e-3f);
    const DrawQuad& fill = list.items[3].quad;
    EXPECT_NEAR(fill.max.x, 740, 1e-3f) << "the fill spans the left half";
    // Far bar: 25 px a metre, 40 x 5 px, 1 m up: its centre 25 px above the middle.
    const DrawQuad& far = list.items[0].quad;
    EXPECT_NEAR(far.max.x - far.min.x, 40, 1e-3f);
    EXPECT_NEAR((far.min.y + far.max.y) / 2, 335, 1e-3f);
}

}  // namespace
