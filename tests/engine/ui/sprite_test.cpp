// The sprites drawn in code at start-up.

#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

class SpriteTest : public UiTest {};

TEST_F(SpriteTest, EveryGeneratedSpriteIsDrawnAntiAliasedAtItsSize) {
    for (const std::string& name : GeneratedSpriteNames()) {
        SCOPED_TRACE(name);
        auto* s = Assets::Find<Sprite>("sprite:" + name);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->texture, nullptr);
        const Texture2D& t = *s->texture;
        int expected = name == "white" ? 4 : name == "rounded" ? 64 : name == "scope" ? 512 : 128;
        EXPECT_EQ(t.width, expected);
        EXPECT_EQ(t.height, expected);
        EXPECT_EQ(s->size(), Vector2(float(expected)));
        int opaque = 0, clear = 0, edge = 0;
        for (std::size_t i = 3; i < t.pixels.size(); i += 4) {
            uint8_t a = t.pixels[i];
            opaque += a == 255;
            clear += a == 0;
            edge += a > 0 && a < 255;
        }
        EXPECT_GT(opaque + edge, 0) << "blank";
        if (name != "white") {
            EXPECT_GT(clear, 0) << "no background";
            EXPECT_GT(edge, 0) << "hard edges";
        }
    }
    // Both spellings give the same picture.
    EXPECT_EQ(Assets::Find<Sprite>("gernade")->texture->pixels, Assets::Find<Sprite>("grenade")->texture->pixels);
    EXPECT_EQ(Assets::Find<Sprite>("rounded")->border, Vector4(24, 24, 24, 24));
    EXPECT_EQ(Assets::Find<Sprite>("no_such_icon"), nullptr);
}

TEST_F(SpriteTest, AssetsComeBackAfterAClear) {
    Sprite* before = Assets::Find<Sprite>("star");
    ASSERT_NE(before, nullptr);
    Ref<Sprite> held = before;
    Assets::Clear();
    EXPECT_FALSE(held);  // references to the old one read as missing
    InitUiAssets();
    Sprite* after = Assets::Find<Sprite>("star");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->texture->pixels, GenerateSprite("star")->texture->pixels);
    EXPECT_NE(Font::Default(), nullptr);
}

}  // namespace
