// Image geometry: fills (horizontal, vertical, radial), 9-slicing and aspect, as the pieces an
// image gives in its own space.

#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

const Rect kRect(-100, -50, 200, 100);

std::vector<UiPrimitive> Pieces(const Image& image, Rect r = kRect) {
    std::vector<UiPrimitive> out;
    image.Populate(r, 1, out);
    return out;
}

/// Area of a polygon (shoelace).
float Area(const std::vector<Vector2>& p) {
    float a = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return std::abs(a) * 0.5f;
}

class ImageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        image = SceneObject::Create("Image")->Add<Image>();
    }
    Image* image = nullptr;
};

TEST_F(ImageTest, LinearFillsClipTheQuadAndItsUv) {
    image->sprite = Assets::Find<Sprite>("circle");
    image->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Rect rect;   // expected quad
        Vector4 uv;  // (u0, vTop, u1, vBottom)
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {-100, -50, 50, 100}, {0, 0, 0.25f, 1}},
        {FillMethod::Horizontal, 1, 0.25f, {50, -50, 50, 100}, {0.75f, 0, 1, 1}},
        {FillMethod::Vertical, 0, 0.3f, {-100, -50, 200, 30}, {0, 0.7f, 1, 1}},
        {FillMethod::Vertical, 1, 0.3f, {-100, 20, 200, 30}, {0, 0, 1, 0.3f}},
        {FillMethod::Horizontal, 0, 1.7f, {-100, -50, 200, 100}, {0, 0, 1, 1}},  // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.method) * 10 + c.origin);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        auto p = Pieces(*image);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_NEAR(p[0].points[0].x, c.rect.xMin(), 1e-4f);  // bottom-left
        EXPECT_NEAR(p[0].points[0].y, c.rect.yMin(), 1e-4f);
        EXPECT_NEAR(p[0].points[2].x, c.rect.xMax(), 1e-4f);  // top-right
        EXPECT_NEAR(p[0].points[2].y, c.rect.yMax(), 1e-4f);
        EXPECT_NEAR(p[0].uvs[1].x, c.uv.x, 1e-4f);  // top-left uv
        EXPECT_NEAR(p[0].uvs[1].y, c.uv.y, 1e-4f);
        EXPECT_NEAR(p[0].uvs[3].x, c.uv.z, 1e-4f);  // bottom-right uv
        EXPECT_NEAR(p[0].uvs[3].y, c.uv.w, 1e-4f);
    }
    image->fillAmount = 0;
    EXPECT_TRUE(Pieces(*image).empty());
}

TEST_F(ImageTest, RadialFillPolygons) {
    using V = Vector2;
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        std::vector<V> points;
    };
    const Case cases[] = {
        // A clock hand from six o'clock: clockwise goes left first.
        {FillMethod::Radial360, 0, true, 0.25f, {{0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {0, 0.5f}}},
        {FillMethod::Radial360, 0, false, 0.25f, {{0.5f, 0.5f}, {0.5f, 0}, {1, 0}, {1, 0.5f}}},
        {FillMethod::Radial360, 2, true, 0.5f, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}}},
        {FillMethod::Radial360, 1, false, 0.125f, {{0.5f, 0.5f}, {1, 0.5f}, {1, 1}}},
        {FillMethod::Radial90, 0, false, 0.5f, {{0, 0}, {1, 0}, {1, 1}}},
        {FillMethod::Radial90, 2, true, 1.f, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}},
        {FillMethod::Radial180, 0, true, 0.5f, {{0.5f, 0}, {0, 0}, {0, 1}, {0.5f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.method) << " origin " << c.origin << " cw " << c.clockwise << " " << c.amount);
        auto got = RadialFillPolygon(c.method, c.origin, c.clockwise, c.amount);
        ASSERT_EQ(got.size(), c.points.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.points[i].x, 1e-4f) << i;
            EXPECT_NEAR(got[i].y, c.points[i].y, 1e-4f) << i;
        }
    }
    // The full turn covers the square; nothing for nothing.
    EXPECT_NEAR(Area(RadialFillPolygon(FillMethod::Radial360, 3, true, 1)), 1, 1e-4f);
    EXPECT_TRUE(RadialFillPolygon(FillMethod::Radial360, 0, true, 0).empty());

    // On an image: a fan over the rect, uv following the same fractions.
    image->type = ImageType::Filled;
    image->fillAmount = 0.25f;
    auto p = Pieces(*image);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].fan);
    EXPECT_EQ(p[0].points[0], V(0, 0));
    EXPECT_EQ(p[0].points[2], V(-100, -50));
    EXPECT_EQ(p[0].uvs[2], V(0, 1));  // bottom-left of the texture (v grows downwards)
}

TEST_F(ImageTest, BorderedSpritesNineSliceWithFixedCorners) {
    image->sprite = Assets::Find<Sprite>("rounded");  // 64x64, border 24
    auto p = Pieces(*image);
    ASSERT_EQ(p.size(), 9u);
    // Bottom-left corner piece: 24x24 units, uv over the 24-pixel border of the texture.
    EXPECT_EQ(p[0].points[0], Vector2(-100, -50));
    EXPECT_EQ(p[0].points[2], Vector2(-76, -26));
    EXPECT_NEAR(p[0].uvs[2].x, 24.f / 64, 1e-5f);
    EXPECT_NEAR(p[0].uvs[2].y, 40.f / 64, 1e-5f);
    // The centre piece stretches.
    EXPECT_EQ(p[4].points[0], Vector2(-76, -26));
    EXPECT_EQ(p[4].points[2], Vector2(76, 26));

    // Smaller than its borders: they shrink together; a higher multiplier makes them thinner.
    p = Pieces(*image, Rect(0, 0, 30, 100));
    EXPECT_NEAR(p[0].points[2].x, 15, 1e-4f);
    image->pixelsPerUnitMultiplier = 2;
    p = Pieces(*image);
    EXPECT_EQ(p[0].points[2], Vector2(-88, -38));
}

TEST_F(ImageTest, PreserveAspectKeepsThePivot) {
    image->sprite = Assets::Find<Sprite>("circle");  // square
    image->preserveAspect = true;
    auto p = Pieces(*image, Rect(-100, -50, 200, 100));  // pivot at the centre
    EXPECT_EQ(p[0].points[0], Vector2(-50, -50));
    EXPECT_EQ(p[0].points[2], Vector2(50, 50));
    p = Pieces(*image, Rect(0, 0, 200, 100));  // pivot at the bottom-left
    EXPECT_EQ(p[0].points[0], Vector2(0, 0));
    EXPECT_EQ(p[0].points[2], Vector2(100, 100));
    // Without a sprite: a flat white quad over the rect.
    image->sprite = nullptr;
    p = Pieces(*image);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].texture, nullptr);
    EXPECT_EQ(p[0].points[2], Vector2(100, 50));
}

}  // namespace
