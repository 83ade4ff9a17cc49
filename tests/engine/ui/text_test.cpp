// Text layout with the DejaVu font: alignment in the rect, wrapping, line height, truncation and
// best fit. Runs headless: layout needs no display.

#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

// Compares Font::Layout and the Text component with numbers worked out from the font's own
// metrics, so the expectations follow the font instead of fixed pixel counts. The tests that lay
// out text build a TextSettings, pass it with a string and a rect, and read back the lines, glyph
// quads and sizes. The fixture supplies the shared font; the component test then checks its
// best-fit result by laying out the same text directly through that font. Coordinates run upward:
// the first line has the largest baseline, and the rect's bottom is 0.
class TextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        font = Font::Default();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it again.
        ASSERT_NE(font, nullptr) << "DejaVu Sans is missing";
    }
    Font* font = nullptr;
};

TEST_F(TextTest, NineAlignmentsPlaceTheLineInTheRect) {
    const Rect r(0, 0, 400, 200);
    TextSettings s;
    s.fontSize = 20;
    const float w = font->LineWidth("Play", 20);
    // Descent is a negative number. With an ascent of 18 and a descent of -5, the upper baseline
    // is 200 - 18 = 182, the lower one is 5, and the middle one is 100 + 23 / 2 - 18 = 93.5.
    const float asc = font->Ascent(20), desc = font->Descent(20);
    ASSERT_GT(w, 20);
    struct Case {
        TextAnchor anchor;
        float left, baseline;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 200 - asc},
        {TextAnchor::UpperCenter, 200 - w / 2, 200 - asc},
        {TextAnchor::UpperRight, 400 - w, 200 - asc},
        {TextAnchor::MiddleLeft, 0, 100 + (asc - desc) / 2 - asc},
        {TextAnchor::MiddleCenter, 200 - w / 2, 100 + (asc - desc) / 2 - asc},
        {TextAnchor::MiddleRight, 400 - w, 100 + (asc - desc) / 2 - asc},
        {TextAnchor::LowerLeft, 0, -desc},
        {TextAnchor::LowerCenter, 200 - w / 2, -desc},
        {TextAnchor::LowerRight, 400 - w, -desc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        s.alignment = c.anchor;
        TextLayout l = font->Layout("Play", r, s);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_NEAR(l.lines[0].left, c.left, 1e-3f);
        EXPECT_NEAR(l.lines[0].right - l.lines[0].left, w, 1e-3f);
        EXPECT_NEAR(l.lines[0].baseline, c.baseline, 1e-3f);
        ASSERT_EQ(l.glyphs.size(), 4u);
        // Glyphs sit inside the line's box.
        for (const GlyphQuad& g : l.glyphs) {
            // The 2-unit slack is there because a glyph's quad may reach a little past the advance
            // widths that LineWidth adds up.
            EXPECT_GE(g.rect.xMin(), c.left - 2);
            EXPECT_LE(g.rect.xMax(), c.left + w + 2);
            EXPECT_LE(g.rect.yMax(), c.baseline + asc + 1e-3f);
        }
    }
}

TEST_F(TextTest, WrapsAtSpacesAndBreaksLongWords) {
    TextSettings s;
    s.fontSize = 20;
    const float space = font->LineWidth(" ", 20);
    const float one = font->LineWidth("level", 20);
    // If a word is 40 wide and a space 6, the rect is 83 wide while two words need 86. Each line
    // below must measure exactly one word, so the space at the break adds no width.
    Rect r(0, 0, one * 2 + space * 0.5f, 500);  // room for one word a line, not two
    TextLayout l = font->Layout("level level level", r, s);
    ASSERT_EQ(l.lines.size(), 3u);
    for (const TextLine& line : l.lines) EXPECT_NEAR(line.right - line.left, one, 1e-3f);
    EXPECT_NEAR(l.lines[0].baseline - l.lines[1].baseline, font->LineHeight(20), 1e-3f);

    s.wrap = false;
    EXPECT_EQ(font->Layout("level level level", r, s).lines.size(), 1u);

    s.wrap = true;
    // There is no space to break at, so the word itself has to be split to stay within 60.
    l = font->Layout("Supercalifragilistic", Rect(0, 0, 60, 500), s);
    EXPECT_GT(l.lines.size(), 2u);
    for (const TextLine& line : l.lines) EXPECT_LE(line.right - line.left, 60.001f);

    // Newlines always break, an empty line keeps its height, spacing scales the step.
    s.lineSpacing = 1.5f;
    // Three newlines make four lines: "a", an empty one, "b", and another empty one opened by the
    // trailing newline.
    l = font->Layout("a\n\nb\n", Rect(0, 0, 500, 500), s);
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_EQ(l.lines[1].glyphCount, 0);
    // Two steps of 1.5 line heights each separate "a" from "b", so the empty line counts as a full
    // step.
    EXPECT_NEAR(l.lines[0].baseline - l.lines[2].baseline, 2 * 1.5f * font->LineHeight(20), 1e-3f);
}

TEST_F(TextTest, TruncateDropsLinesThatDoNotFit) {
    TextSettings s;
    s.fontSize = 20;
    s.truncate = true;
    // The first line takes ascent minus descent, and each further line adds one LineHeight. The
    // rect below therefore holds two lines with 1 to spare, and the third is dropped.
    float oneLine = font->Ascent(20) - font->Descent(20);
    TextLayout l = font->Layout("one\ntwo\nthree", Rect(0, 0, 500, oneLine + font->LineHeight(20) + 1), s);
    EXPECT_EQ(l.lines.size(), 2u);
    // One unit short of a single line drops even the first line, leaving an empty layout.
    l = font->Layout("one", Rect(0, 0, 500, oneLine - 1), s);
    EXPECT_TRUE(l.lines.empty());
}

TEST_F(TextTest, ComponentLaysOutItsRectWithBestFit) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* go = MakeRect("Counter", canvas, {0, 0}, {120, 30});
    auto* text = go->Add<Text>();
    text->text = "12 / 20";
    text->fontSize = 60;
    text->alignment = TextAnchor::MiddleCenter;
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 8;
    text->resizeTextMaxSize = 60;
    const Rect r = go->Get<UiRect>()->rect();
    const TextLayout& l = text->Layout(r);
    EXPECT_LT(l.fontSize, 60);
    EXPECT_GE(l.fontSize, 8);
    EXPECT_LE(l.height, 30.001f);
    EXPECT_LE(l.width, 120.001f);
    // The next size up would not fit.
    TextSettings s;
    // Laying out one size larger shows that best fit chose the largest size that fits, not just
    // some size that does: the text must then be too tall or wrap.
    s.fontSize = l.fontSize + 1;
    TextLayout bigger = font->Layout(text->text, r, s);
    EXPECT_TRUE(bigger.height > 30 || bigger.lines.size() > 1);

    // A bold style uses the bold face, which is wider.
    text->resizeTextForBestFit = false;
    // Best fit is off and the size fixed, so the two widths differ by style alone.
    text->fontSize = 20;
    float regular = text->preferredWidth();
    text->fontStyle = FontStyle::Bold;
    EXPECT_GT(text->preferredWidth(), regular);
}

TEST_F(TextTest, MalformedUtf8AndMissingGlyphsDoNotBreakLayout) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x80\xA6"), (std::vector<uint32_t>{'a', 0xE9, 0x2026}));
    // The literal is split because "\xFFb" would be read as one longer hex escape. Each bad byte
    // yields its own U+FFFD: one for FF, then two for the cut-off sequence E2 80.
    EXPECT_EQ(DecodeUtf8("\xFF"
                         "b\xE2\x80"),
              (std::vector<uint32_t>{0xFFFD, 'b', 0xFFFD, 0xFFFD}));
    TextSettings s;
    // The four emoji bytes form one code point, so the text has four characters, of which three
    // produce a quad.
    TextLayout l = font->Layout("\xF0\x9F\x98\x80 ok", Rect(0, 0, 300, 100), s);  // an emoji the atlas lacks
    EXPECT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.glyphs.size(), 3u);
    // A missing font file is reported, not thrown.
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", &error), nullptr);
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
