// Rectangle layout: anchors, pivot, offsets and the canvas scale on several screen sizes, the
// Transform's scale and rotation on top, and a panel drawn larger on a tall screen.

#include "engine/ui/PortraitScale.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

// The fixture adds nothing to UiTest. The expected numbers in these tests rest on a 1280x720
// reference size, where one canvas unit is one pixel, and no test runs a frame, so each getter has
// to answer for values set just before.
class LayoutTest : public UiTest {};

// Compares position and size within a hundredth of a pixel. The slack is needed because the
// 1024x768 expectations are built from a scale rounded to six decimals.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

TEST_F(LayoutTest, CanvasScaleMatchesWidthAndHeightHalfway) {
    struct Case {
        int w, h;
        float match, scale;
    };
    const Case cases[] = {
        {1280, 720, 0.5f, 1.f}, {1920, 1080, 0.5f, 1.5f},     {1024, 768, 0.5f, 0.923760f},
        {1024, 768, 0.f, 0.8f}, {1024, 768, 1.f, 1.0666667f}, {640, 360, 0.5f, 0.5f},
    };
    SceneObject* go = MakeCanvas("Canvas");
    auto* canvas = go->Get<Canvas>();
    for (const Case& c : cases) {
        SetScreen(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
        EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), float(c.w), 1e-3f);
    }
}

TEST_F(LayoutTest, AnchorsAndPivotOnThreeScreens) {
    // Screen rectangles (bottom-left origin) of elements placed the usual ways, per screen size.
    SceneObject* canvas = MakeCanvas("Canvas");
    auto* topRight = MakeRect("TopRight", canvas, {-20, -20}, {100, 50}, {1, 1}, {1, 1}, {1, 1})->Get<UiRect>();
    auto* centred = MakeRect("Centre", canvas, {0, 0}, {200, 100})->Get<UiRect>();
    auto* bottomLeft = MakeRect("BottomLeft", canvas, {10, 10}, {64, 64}, {0, 0}, {0, 0}, {0, 0})->Get<UiRect>();
    auto* stretch = MakeRect("Stretch", canvas, {0, 0}, {-40, -40}, {0, 0}, {1, 1})->Get<UiRect>();
    auto* bar = MakeRect("Bar", canvas, {0, 30}, {0, 60}, {0, 0}, {1, 0}, {0.5f, 0.5f})->Get<UiRect>();

    struct Case {
        int w, h;
        Rect topRight, centre, bottomLeft, stretch, bar;
    };
    const float s = 0.923760f;  // 1024x768 scale
    const Case cases[] = {
        {1280,
         720,
         {1160, 650, 100, 50},
         {540, 310, 200, 100},
         {10, 10, 64, 64},
         {20, 20, 1240, 680},
         {0, 0, 1280, 60}},
        {1920,
         1080,
         {1740, 975, 150, 75},
         {810, 465, 300, 150},
         {15, 15, 96, 96},
         {30, 30, 1860, 1020},
         {0, 0, 1920, 90}},
        {1024,
         768,
         {1024 - 120 * s, 768 - 70 * s, 100 * s, 50 * s},
         {512 - 100 * s, 384 - 50 * s, 200 * s, 100 * s},
         {10 * s, 10 * s, 64 * s, 64 * s},
         {20 * s, 20 * s, 1024 - 40 * s, 768 - 40 * s},
         {0, 0, 1024, 60 * s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SetScreen(c.w, c.h);
        ExpectRect(topRight->GetScreenRect(), c.topRight);
        ExpectRect(centred->GetScreenRect(), c.centre);
        ExpectRect(bottomLeft->GetScreenRect(), c.bottomLeft);
        ExpectRect(stretch->GetScreenRect(), c.stretch);
        ExpectRect(bar->GetScreenRect(), c.bar);
    }
    // The element's own rectangle has its origin at the pivot.
    ExpectRect(topRight->rect(), {-100, -50, 100, 50});
}

TEST_F(LayoutTest, ChildrenFollowTheirParentAndItsTransform) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* panel = MakeRect("Panel", canvas, {100, 0}, {400, 200});
    auto* child = MakeRect("Child", panel, {0, 0}, {0, 0}, {0, 0}, {0.5f, 1}, {0, 0})->Get<UiRect>();
    ExpectRect(child->GetScreenRect(), {540, 260, 200, 200});  // left half of the panel

    panel->transform()->SetLocalScale({0.5f, 0.5f, 1});  // about the panel's pivot (its centre)
    ExpectRect(child->GetScreenRect(), {640, 310, 100, 100});

    panel->transform()->SetLocalScale({1, 1, 1});
    panel->transform()->SetLocalEulerAngles({0, 0, 90});  // counter-clockwise, as z rotations turn
    ExpectRect(child->GetScreenRect(), {640, 160, 200, 200});
    auto corners = child->GetScreenCorners();
    EXPECT_NEAR(corners[0].x, 840, 0.01f);  // the child's bottom-left corner turned to the right
    EXPECT_NEAR(corners[0].y, 160, 0.01f);

    // The transform's local position adds to the anchored position (tweens move it).
    panel->transform()->SetLocalEulerAngles({0, 0, 0});
    panel->transform()->SetLocalPosition({0, 50, 0});
    ExpectRect(panel->Get<UiRect>()->GetScreenRect(), {540, 310, 400, 200});
}

TEST_F(LayoutTest, ScreenPointsMapIntoTheElement) {
    SceneObject* canvas = MakeCanvas("Canvas");
    auto* rt_ = MakeRect("Stick", canvas, {0, 0}, {200, 200}, {0, 0}, {0, 0}, {0, 0})->Get<UiRect>();
    SetScreen(1920, 1080);
    Vector2 local;
    ASSERT_TRUE(rt_->ScreenPointToLocalPoint({150, 75}, local));
    EXPECT_NEAR(local.x, 100, 1e-3f);
    EXPECT_NEAR(local.y, 50, 1e-3f);
    EXPECT_TRUE(rt_->ContainsScreenPoint({299, 299}));
    EXPECT_FALSE(rt_->ContainsScreenPoint({301, 10}));
    // Not under a canvas: no frame at all.
    auto* loose = SceneObject::Create("Loose")->Add<UiRect>();
    EXPECT_FALSE(loose->ScreenPointToLocalPoint({0, 0}, local));
    EXPECT_EQ(loose->GetScreenRect(), Rect());
}

}  // namespace

// A panel drawn larger in a window taller than wide grows about its anchor with its parts and
// their fonts, leaves an animated transform scale alone, and is what the scene said again once
// the window is wide.
namespace {
class PortraitScaleTest : public UiTest {};

TEST_F(PortraitScaleTest, GrowsAboutItsAnchorOnATallScreenAndBack) {
    SetScreen(1280, 720);
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* panel = MakeRect("Panel", canvas, {20, 110}, {262, 190}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f});
    SceneObject* label = MakeRect("Label", panel, {0, 10}, {236, 170});
    auto* text = label->Add<Text>();
    text->fontSize = 24;
    text->resizeTextMaxSize = 30;
    auto* scale = panel->Add<PortraitScale>();
    panel->transform()->SetLocalScale({0.5f, 0.5f, 1});  // mid pop-up
    rt.Frame();
    EXPECT_FALSE(scale->applied());
    EXPECT_EQ(panel->Get<UiRect>()->size, Vector2(262, 190));

    SetScreen(720, 1280);
    rt.Frame();
    EXPECT_TRUE(scale->applied());
    EXPECT_EQ(panel->Get<UiRect>()->size, Vector2(393, 285));
    EXPECT_EQ(panel->Get<UiRect>()->offset, Vector2(30, 165));
    EXPECT_EQ(label->Get<UiRect>()->size, Vector2(354, 255));
    EXPECT_EQ(label->Get<UiRect>()->offset, Vector2(0, 15));
    EXPECT_EQ(text->fontSize, 36);
    EXPECT_EQ(text->resizeTextMaxSize, 45);
    EXPECT_EQ(panel->transform()->localScale(), Vector3(0.5f, 0.5f, 1)) << "the animation's scale is its own";

    SetScreen(1280, 720);
    rt.Frame();
    EXPECT_FALSE(scale->applied());
    EXPECT_EQ(panel->Get<UiRect>()->size, Vector2(262, 190));
    EXPECT_EQ(panel->Get<UiRect>()->offset, Vector2(20, 110));
    EXPECT_EQ(text->fontSize, 24);
}
}  // namespace
