// Which draw items an opaque quad above covers whole (the renderer leaves them out).

#include <gtest/gtest.h>

#include "engine/ui/DrawList.h"

using namespace engine;

namespace {

DrawQuad Quad(Vector2 min, Vector2 max, float alpha = 1, const Texture2D* tex = nullptr, Vector4 uv = {0, 0, 1, 1}) {
    DrawQuad q;
    q.min = min;
    q.max = max;
    q.uv = uv;
    q.color = {0.2f, 0.4f, 0.6f, alpha};
    q.texture = tex;
    return q;
}

std::vector<uint8_t> Hidden(const DrawList& list) {
    std::vector<uint8_t> hidden;
    UiCoverCache cache;
    std::size_t n = FindHiddenItems(list, hidden, cache);
    EXPECT_EQ(n, std::size_t(std::count(hidden.begin(), hidden.end(), 1)));
    return hidden;
}

TEST(HiddenItems, OnlyWhatAnOpaqueQuadAboveSpansWholeIsLeftOut) {
    const DrawQuad cover = Quad({100, 100}, {500, 400});
    DrawFan inside;
    inside.points = {{300, 250}, {350, 250}, {300, 200}};
    DrawFan across;
    across.points = {{300, 250}, {600, 250}, {300, 200}};
    struct Case {
        const char* what;
        DrawItem below;
        bool hidden;
    };
    const std::vector<Case> cases = {
        {"inside", {DrawItem::Kind::Quad, Quad({150, 150}, {300, 300}), {}}, true},
        {"the same rectangle", {DrawItem::Kind::Quad, Quad({100, 100}, {500, 400}), {}}, true},
        {"a full-screen dimmer", {DrawItem::Kind::Quad, Quad({0, 0}, {1280, 720}, 0.6f), {}}, false},
        {"one pixel out", {DrawItem::Kind::Quad, Quad({99, 150}, {300, 300}), {}}, false},
        {"a fan inside", {DrawItem::Kind::Fan, {}, inside}, true},
        {"a fan reaching out", {DrawItem::Kind::Fan, {}, across}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        list.items.push_back(c.below);
        list.AddQuad(cover);
        EXPECT_EQ(Hidden(list), (std::vector<uint8_t>{uint8_t(c.hidden), 0}));
    }
}

TEST(HiddenItems, TranslucentDepthTestedClippedOrEarlierQuadsCoverNothing) {
    const DrawQuad small = Quad({150, 150}, {300, 300});
    DrawList list;
    list.AddQuad(Quad({100, 100}, {500, 400}));         // drawn before: covers nothing
    list.AddQuad(small);                                // over the first: stays
    list.AddQuad(Quad({100, 100}, {500, 400}, 0.99f));  // not opaque
    DrawQuad deep = Quad({100, 100}, {500, 400});
    deep.depth = 0.5f;  // the scene in front may hide it
    list.AddQuad(deep);
    DrawQuad clipped = Quad({100, 100}, {500, 400});
    clipped.clip = {100, 100, 200, 400};  // draws only the left quarter
    list.AddQuad(clipped);
    EXPECT_EQ(Hidden(list), (std::vector<uint8_t>{0, 0, 0, 0, 0}));

    // A clipped cover still hides what lies inside its clip; a hidden quad hides nothing more.
    DrawList clip;
    clip.AddQuad(Quad({110, 110}, {190, 390}));
    clip.AddQuad(clipped);
    EXPECT_EQ(Hidden(clip), (std::vector<uint8_t>{1, 0}));
}

TEST(HiddenItems, ATexturedQuadCoversOnlyWhereEveryTexelItSamplesIsOpaque) {
    // 16x16: opaque but for a transparent ring of texels along the edge (a rounded panel).
    Texture2D panel(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &panel.pixels[(std::size_t(y) * 16 + x) * 4];
            p[0] = p[1] = p[2] = 200;
            p[3] = (x == 0 || y == 0 || x == 15 || y == 15) ? 0 : 255;
        }
    const DrawQuad below = Quad({150, 150}, {300, 300});
    struct Case {
        const char* what;
        Vector4 uv;
        bool hidden;
    };
    const std::vector<Case> cases = {
        {"the centre texels", {4 / 16.f, 4 / 16.f, 12 / 16.f, 12 / 16.f}, true},
        {"up to the transparent edge", {0, 0, 1, 1}, false},
        {"a texel from the edge: filtering reads it", {1 / 16.f, 4 / 16.f, 12 / 16.f, 12 / 16.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        list.AddQuad(below);
        list.AddQuad(Quad({100, 100}, {500, 400}, 1, &panel, c.uv));
        EXPECT_EQ(Hidden(list)[0], uint8_t(c.hidden));
    }
    // Small textured quads (icons, glyphs) are not worth reading texels for.
    DrawList icons;
    icons.AddQuad(Quad({110, 110}, {120, 120}));
    icons.AddQuad(Quad({100, 100}, {150, 150}, 1, &panel, {4 / 16.f, 4 / 16.f, 12 / 16.f, 12 / 16.f}));
    EXPECT_EQ(Hidden(icons)[0], 0);
    // New pixels: looked at again.
    UiCoverCache cache;
    const Vector4 centre{4 / 16.f, 4 / 16.f, 12 / 16.f, 12 / 16.f};
    EXPECT_TRUE(OpaqueRegion(panel, centre, cache));
    panel.pixels[(8 * 16 + 8) * 4 + 3] = 254;
    ++panel.version;
    EXPECT_FALSE(OpaqueRegion(panel, centre, cache));
}

}  // namespace
