// The sprites drawn in code, and what the cache gives back of them and of the font atlas.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

// Checks generated sprites by their pixels: alpha counts show that a picture has content and soft
// edges, and whole-buffer comparisons show that a lookup or a cache read gives what a fresh
// drawing gives. GenerateSprite() serves as the fresh drawing, while Assets::Find() and
// GeneratedSprite() are the routes under test. The cache test points TRIAD_CACHE_DIR at a folder
// of its own before it loads anything, and unsets it at the end.
class SpriteTest : public UiTest {};

TEST_F(SpriteTest, EveryGeneratedSpriteIsDrawnAntiAliasedAtItsSize) {
    for (const std::string& name : GeneratedSpriteNames()) {
        SCOPED_TRACE(name);
        auto* s = Assets::Find<Sprite>("sprite:" + name);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->texture, nullptr);
        const Texture2D& t = *s->texture;
        // Sprites not named here are 128 pixels square.
        int expected = name == "white" ? 4 : name == "rounded" ? 64 : name == "scope" ? 512 : 128;
        EXPECT_EQ(t.width, expected);
        EXPECT_EQ(t.height, expected);
        EXPECT_EQ(s->size(), Vector2(float(expected)));
        int opaque = 0, clear = 0, edge = 0;
        // Pixels are four bytes with alpha last, so the walk starts at byte 3 and steps by 4.
        for (std::size_t i = 3; i < t.pixels.size(); i += 4) {
            uint8_t a = t.pixels[i];
            opaque += a == 255;
            clear += a == 0;
            edge += a > 0 && a < 255;
        }
        EXPECT_GT(opaque + edge, 0) << "blank";
        // "white" is exempt because a solid fill has neither a background nor an edge.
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

// Sprites and font atlases are made once and read back from the cache the same, also after damage.
TEST_F(SpriteTest, CachedSpritesAndAtlasesAreTheMadeOnes) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's cache.
    const fs::path dir = fs::temp_directory_path() / ("triad-ui-cache-" + std::to_string(::getpid()));
    setenv("TRIAD_CACHE_DIR", dir.c_str(), 1);
    // Cuts the last three bytes off each cached file, so the header still looks right but the data
    // ends early.
    auto damage = [&] {
        for (auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) fs::resize_file(e.path(), fs::file_size(e.path()) - 3);
    };
    const std::string ttf = Font::folder + "/DejaVuSans.ttf";
    const auto madeFont = Font::Load(ttf);
    ASSERT_NE(madeFont, nullptr);
    // Round 0 asks for the sprites first, round 1 repeats the requests over what round 0 left, and
    // round 2 repeats them over the shortened files.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) damage();
        for (const char* name : {"star", "scope"}) {
            auto got = GeneratedSprite(name);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->texture->pixels, GenerateSprite(name)->texture->pixels);
            EXPECT_EQ(got->border, GenerateSprite(name)->border);
        }
        const auto font = Font::Load(ttf);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->atlas(), nullptr);
        EXPECT_EQ(font->atlas()->pixels, madeFont->atlas()->pixels);
        TextSettings ts;
        ts.fontSize = 30;
        const TextLayout a = font->Layout("Mission 3 \xe2\x98\x85", Rect(0, 0, 300, 100), ts);
        const TextLayout b = madeFont->Layout("Mission 3 \xe2\x98\x85", Rect(0, 0, 300, 100), ts);
        ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
        // Equal atlas pixels are not enough: a glyph table read back wrongly would pick the wrong
        // part of a correct atlas.
        for (std::size_t i = 0; i < a.glyphs.size(); ++i) EXPECT_EQ(a.glyphs[i].uv, b.glyphs[i].uv);
    }
    EXPECT_EQ(GeneratedSprite("no_such_icon"), nullptr);
    unsetenv("TRIAD_CACHE_DIR");
    fs::remove_all(dir);
}

}  // namespace
