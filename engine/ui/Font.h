#pragma once
// Fonts rasterised with stb_truetype into one atlas texture (a few pixel sizes), and text layout:
// line breaking within a rectangle, alignment and line height. Layout needs no display, so it runs
// (and is tested) headless.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Rect.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct TextSettings {
    float fontSize = 14;  ///< em size in canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;         ///< break lines at the rect's width (else lines run on)
    bool truncate = false;    ///< keep only the lines that fit the rect's height
    float lineSpacing = 1;    ///< factor on the font's line height
    float pixelsPerUnit = 1;  ///< screen pixels per canvas unit; picks the atlas size to sample
};

/// One glyph's quad in the layout's space (y up, same units as the rect given to Layout).
struct GlyphQuad {
    Rect rect;
    Vector4 uv;  ///< (u0, v0, u1, v1) in the atlas, v0 the top edge
    uint32_t codepoint = 0;
};

struct TextLine {
    float left = 0, right = 0;  ///< extent of the line's ink advance (trailing spaces excluded)
    float baseline = 0;
    int firstGlyph = 0, glyphCount = 0;  ///< range in TextLayout::glyphs
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;  ///< visible glyphs only (no quads for spaces)
    std::vector<TextLine> lines;
    float fontSize = 0;  ///< the size used (best fit may shrink it)
    float width = 0;     ///< widest line
    float height = 0;    ///< from the first line's ascent to the last line's descent
};

class Font : public Object {
public:
    ~Font() override;
    /// Loads a TrueType file and rasterises its atlas; nullptr (and `error` set) when the file is
    /// missing or not a font.
    static std::unique_ptr<Font> Load(const std::string& file, std::string* error = nullptr);
    /// The font for a style (regular or bold DejaVu Sans), loaded on first use; nullptr if the
    /// font files are missing (reported once).
    static Font* Default(FontStyle style = FontStyle::Normal);
    /// Folder the named fonts are read from (DejaVu's, by default).
    static inline std::string folder = "/usr/share/fonts/truetype/dejavu";

    /// Lays `utf8` out inside `rect` (y up). Lines that do not fit run outside the rect unless
    /// `truncate`.
    TextLayout Layout(std::string_view utf8, const Rect& rect, const TextSettings& settings) const;
    /// Width of one line of text at `size`, no wrapping.
    float LineWidth(std::string_view utf8, float size) const;
    /// Distance between baselines at `size` (before line spacing).
    float LineHeight(float size) const;
    float Ascent(float size) const;
    float Descent(float size) const;  ///< negative: below the baseline

    /// The atlas: white, with coverage in alpha.
    const Texture2D* atlas() const { return atlas_.get(); }
    /// Pixel sizes rasterised into the atlas.
    const std::vector<float>& atlasSizes() const { return sizes_; }

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Texture2D> atlas_;
    std::vector<float> sizes_;
};

/// Decodes UTF-8; malformed bytes read as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace engine
