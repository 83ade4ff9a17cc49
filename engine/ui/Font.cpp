/*
 * Loads a TrueType file, rasterises a fixed set of glyphs at three sizes into one white texture
 * with coverage in alpha, and turns UTF-8 text into positioned quads over that texture. Load fills
 * the Impl and the atlas, either from the disk cache or by packing the glyphs and storing the
 * result. Layout then reads the glyph tables, breaks lines, aligns them and scales the nearest
 * suitable atlas size. Advances, kerning and vertical metrics are held for size 1 and multiplied
 * by the wanted size, so measuring does not depend on which atlas size is sampled.
 */
#include "engine/ui/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine/core/Codec.h"
#include "engine/core/DiskCache.h"
#include "engine/core/Log.h"

namespace engine {

struct Font::Impl {
    // `info` points into these bytes for as long as the font lives, so they must not be resized or
    // released after stbtt_InitFont.
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
    float emScale = 0;  ///< font units to pixels at size 1
    // In font units; descent is negative below the baseline, which is why heights are computed as
    // ascent - descent.
    int ascent = 0, descent = 0, lineGap = 0;
    std::vector<uint32_t> codepoints;
    std::unordered_map<uint32_t, int> index;              ///< codepoint -> slot in `codepoints`
    std::vector<std::vector<stbtt_packedchar>> packed;    ///< per atlas size, per slot
    mutable std::unordered_map<uint32_t, float> advance;  ///< at size 1

    // Falls back to the slot of '?' for a codepoint outside the atlas, and to -1 only when '?'
    // itself has no slot.
    int Slot(uint32_t cp) const {
        auto it = index.find(cp);
        if (it != index.end()) return it->second;
        it = index.find('?');
        return it == index.end() ? -1 : it->second;
    }
    // Measures '?' for a codepoint outside the atlas, matching the glyph Slot picks, and caches
    // the result under the codepoint asked for. The cache is written from const methods, so one
    // Font must not be measured from several threads at once.
    float Advance(uint32_t cp) const {
        if (auto it = advance.find(cp); it != advance.end()) return it->second;
        int adv = 0, lsb = 0;
        uint32_t shown = index.count(cp) ? cp : uint32_t('?');
        stbtt_GetCodepointHMetrics(&info, int(shown), &adv, &lsb);
        float a = float(adv) * emScale;
        advance.emplace(cp, a);
        return a;
    }
    float Kern(uint32_t a, uint32_t b) const {
        return float(stbtt_GetCodepointKernAdvance(&info, int(a), int(b))) * emScale;
    }
};

namespace {

constexpr int kAtlasWidth = 1024;
// Must stay in ascending order: Layout takes the first size that is large enough and falls back to
// the last one.
const float kSizes[] = {20, 40, 80};

// The order here fixes each glyph's slot. '?' must stay in the set for Slot's fallback, and 0xFFFD
// is what DecodeUtf8 puts in place of broken bytes.
std::vector<uint32_t> AtlasCodepoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
    // Punctuation and symbols menus and HUDs use.
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                       0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2713u, 0xFFFDu})
        cps.push_back(c);
    return cps;
}

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0xA0; }

}  // namespace

// The lead byte gives the length and its low bits start the codepoint; each following byte adds
// six bits. E2 82 AC has length 3, starts with 2, becomes 0x82 and then 0x20AC. The output never
// has more entries than the input has bytes.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto b = uint8_t(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A stray continuation byte, or a sequence cut off by the end of the text, becomes one
        // 0xFFFD per byte.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? b : b & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto c = uint8_t(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so readable text after it survives: E2 41 42 gives 0xFFFD,
            // 'A', 'B'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Defined here because destroying impl_ needs the complete Impl type.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
        if (error) *error = file + ": " + why;
        return nullptr;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::unique_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    Impl& f = *font->impl_;
    // In one read: byte by byte through the stream costs milliseconds of every start.
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    if (fileSize > 0) {
        f.ttf.resize(std::size_t(fileSize));
        in.read(reinterpret_cast<char*>(f.ttf.data()), fileSize);
        if (in.gcount() != fileSize) return fail("cannot be read");
    }
    // An empty buffer gets offset -1, so stb never reads from it and the load fails as a bad font.
    int offset = f.ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(f.ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.ttf.data(), offset)) return fail("is not a TrueType font");
    f.emScale = stbtt_ScaleForMappingEmToPixels(&f.info, 1.f);
    stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);
    f.codepoints = AtlasCodepoints();
    for (std::size_t i = 0; i < f.codepoints.size(); ++i) f.index[f.codepoints[i]] = int(i);

    std::vector<int> cps(f.codepoints.begin(), f.codepoints.end());
    // The atlas of this font file, glyph set and sizes is rasterised once and kept in the cache:
    // its height, then the packed glyphs of each size, then the coverage.
    const std::size_t nsizes = std::size(kSizes), packedBytes = nsizes * cps.size() * sizeof(stbtt_packedchar);
    // The key covers the font bytes and the constants that shape the atlas, so changing the glyph
    // set, the sizes or the width leads to a different entry.
    const uint64_t key =
        DiskCache::Hasher().Add(DiskCache::ProgramStamp()).Add(f.ttf).Add(cps).Add(kSizes).Add(kAtlasWidth).value();
    std::vector<unsigned char> kept;
    int keptHeight = 0;
    if (DiskCache::Load("font", key, kept) && kept.size() > sizeof(int)) {
        std::memcpy(&keptHeight, kept.data(), sizeof(int));
        // The height is range-checked before it is used to work out the expected size. With 207
        // glyphs, 3 sizes and 28-byte records, height 512 needs 4 + 17388 + 524288 = 541680 bytes.
        // Any mismatch resets the height to 0, which leads to a fresh rasterisation.
        if (keptHeight < 512 || keptHeight > 4096 ||
            kept.size() != sizeof(int) + packedBytes + std::size_t(kAtlasWidth) * std::size_t(keptHeight))
            keptHeight = 0;
    }
    if (keptHeight > 0) {
        const unsigned char* p = kept.data() + sizeof(int);
        f.packed.assign(nsizes, std::vector<stbtt_packedchar>(cps.size()));
        for (auto& size : f.packed) {
            std::memcpy(size.data(), p, size.size() * sizeof(stbtt_packedchar));
            p += size.size() * sizeof(stbtt_packedchar);
        }
        font->atlas_ = std::make_unique<Texture2D>(kAtlasWidth, keptHeight);
        for (std::size_t i = 0, n = std::size_t(kAtlasWidth) * keptHeight; i < n; ++i) {
            uint8_t* px = &font->atlas_->pixels[i * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = p[i];
        }
        font->sizes_.assign(std::begin(kSizes), std::end(kSizes));
        return font;
    }
    // Grow the atlas until every size fits.
    for (int height = 512; height <= 4096; height *= 2) {
        std::vector<unsigned char> alpha(std::size_t(kAtlasWidth) * height);
        stbtt_pack_context pc;
        // The padding of 1 keeps a pixel free between glyphs, so sampling at the edge of one does
        // not pick up its neighbour.
        if (!stbtt_PackBegin(&pc, alpha.data(), kAtlasWidth, height, 0, 1, nullptr)) return fail("atlas failed");
        std::vector<std::vector<stbtt_packedchar>> packed;
        std::vector<stbtt_pack_range> ranges;
        for (float size : kSizes) {
            packed.emplace_back(cps.size());
            stbtt_pack_range r{};
            // STBTT_POINT_SIZE makes stb scale by the em square, as emScale does; a plain size
            // would scale by ascent to descent and the glyphs would not match their advances.
            r.font_size = STBTT_POINT_SIZE(size);
            r.array_of_unicode_codepoints = cps.data();
            r.num_chars = int(cps.size());
            // This pointer stays valid while `packed` grows, because moving the inner vectors
            // keeps their heap buffers.
            r.chardata_for_range = packed.back().data();
            ranges.push_back(r);
        }
        stbtt_PackSetOversampling(&pc, 1, 1);
        int ok = stbtt_PackFontRanges(&pc, f.ttf.data(), offset, ranges.data(), int(ranges.size()));
        stbtt_PackEnd(&pc);
        // Some glyph did not fit: this attempt's pixels and records are dropped and the next
        // height, twice as large, starts afresh.
        if (!ok) continue;
        font->atlas_ = std::make_unique<Texture2D>(kAtlasWidth, height);
        for (std::size_t i = 0; i < alpha.size(); ++i) {
            uint8_t* px = &font->atlas_->pixels[i * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = alpha[i];
        }
        f.packed = std::move(packed);
        font->sizes_.assign(std::begin(kSizes), std::end(kSizes));
        // Must be written in the order the cached branch above reads it, with the sizes in kSizes
        // order.
        std::vector<unsigned char> entry(sizeof(int));
        std::memcpy(entry.data(), &height, sizeof(int));
        for (auto& size : f.packed) {
            auto* b = reinterpret_cast<const unsigned char*>(size.data());
            entry.insert(entry.end(), b, b + size.size() * sizeof(stbtt_packedchar));
        }
        entry.insert(entry.end(), alpha.begin(), alpha.end());
        DiskCache::Store("font", key, entry.data(), entry.size());
        return font;
    }
    return fail("glyphs do not fit the atlas");
}

// Italic styles share the upright face of their weight, so two slots serve all styles.
Font* Font::Default(FontStyle style) {
    bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    // Texts ask for their font every frame: keep what the asset table gave (a handle, so a
    // cleared table is asked again).
    static Ref<Font> found[2];
    if (Font* f = found[bold].get()) return f;
    Font* f = Assets::Find<Font>(bold ? "DejaVuSans-Bold" : "DejaVuSans");
    found[bold] = f;
    return f;
}

// Baseline to baseline. With ascent 1900, descent -500, no gap and 2000 units per em, size 20
// gives 2400 / 2000 * 20 = 24.
float Font::LineHeight(float size) const {
    return float(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->emScale * size;
}
float Font::Ascent(float size) const { return float(impl_->ascent) * impl_->emScale * size; }
float Font::Descent(float size) const { return float(impl_->descent) * impl_->emScale * size; }

// Measures the text as one unbroken line; spaces at the end count, unlike in the line widths of
// Layout.
float Font::LineWidth(std::string_view utf8, float size) const {
    auto cps = DecodeUtf8(utf8);
    float x = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        x += impl_->Advance(cps[i]);
        if (i + 1 < cps.size()) x += impl_->Kern(cps[i], cps[i + 1]);
    }
    return x * size;
}

// Works in the rect's units with y up: measures each codepoint, splits the text into spans, drops
// lines that do not fit if asked, places the block, then emits a quad per visible glyph. A size of
// zero or less gives an empty layout.
TextLayout Font::Layout(std::string_view utf8, const Rect& rect, const TextSettings& s) const {
    const Impl& f = *impl_;
    TextLayout out;
    out.fontSize = s.fontSize;
    const float size = s.fontSize;
    if (size <= 0) return out;

    // Break into lines: [begin, end) ranges of codepoints with their widths.
    struct Span {
        std::size_t begin, end;
        float width;
    };
    std::vector<uint32_t> cps = DecodeUtf8(utf8);
    std::vector<float> adv(cps.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        // Each advance includes the kerning towards the next codepoint, so summing them gives pen
        // positions directly. A tab is as wide as a space, and line ends take no width.
        adv[i] = cps[i] == '\r' || cps[i] == '\n' ? 0.f : f.Advance(IsSpace(cps[i]) ? uint32_t(' ') : cps[i]) * size;
        if (i + 1 < cps.size() && cps[i + 1] != '\n') adv[i] += f.Kern(cps[i], cps[i + 1]) * size;
    }
    // Trailing spaces are left out so that they do not shift centred or right-aligned lines.
    auto inkWidth = [&](std::size_t b, std::size_t e) {
        while (e > b && IsSpace(cps[e - 1])) --e;
        float w = 0;
        for (std::size_t i = b; i < e; ++i) w += adv[i];
        return w;
    };
    std::vector<Span> spans;
    // The slack keeps text from wrapping through rounding when the rect is exactly as wide as the
    // text.
    const float limit = rect.width + 1e-3f;
    const std::size_t n = cps.size();
    std::size_t i = 0;
    // One pass per line. With letters 10 wide, spaces 5 and a limit of 50, "ab cd ef" reaches x =
    // 50 before 'e'; 60 is too wide, so the line ends at the second space with width 45 and the
    // next starts at 'e'. Empty text still gives one empty line.
    for (;;) {
        std::size_t begin = i, end = n, lastSpace = SIZE_MAX;
        float x = 0;
        bool newline = false;
        while (i < n) {
            uint32_t c = cps[i];
            if (c == '\n') {
                end = i++;
                newline = true;
                break;
            }
            if (c == '\r') {
                ++i;
                continue;
            }
            // Spaces never cause a break themselves; they may run past the limit and are trimmed
            // from the width.
            if (IsSpace(c)) {
                lastSpace = i;
                x += adv[i++];
                continue;
            }
            // Requiring i > begin puts at least one codepoint on each wrapped line, so the loop
            // advances even when the rect is narrower than a letter.
            if (s.wrap && x + adv[i] > limit && i > begin) {
                if (lastSpace != SIZE_MAX && lastSpace > begin) {
                    end = lastSpace;
                    i = lastSpace + 1;
                } else {
                    end = i;  // a word wider than the rect breaks between letters
                }
                while (i < n && IsSpace(cps[i])) ++i;
                break;
            }
            x += adv[i++];
        }
        if (i == n && !newline) end = std::min(end, n);
        spans.push_back({begin, end, inkWidth(begin, end)});
        if (i == n) {
            if (newline) spans.push_back({n, n, 0});  // a closing newline leaves an empty last line
            break;
        }
    }

    const float lineHeight = LineHeight(size) * s.lineSpacing;
    const float ascent = Ascent(size), descent = Descent(size);
    // The last line needs no spacing below it: three lines with line height 24, ascent 19 and
    // descent -5 take 2 * 24 + 24 = 72.
    auto blockHeight = [&](std::size_t count) {
        return count == 0 ? 0.f : float(count - 1) * lineHeight + ascent - descent;
    };
    if (s.truncate) {
        // Removes whole lines from the end, possibly all of them.
        std::size_t fit = spans.size();
        while (fit > 0 && blockHeight(fit) > rect.height + 1e-3f) --fit;
        spans.resize(fit);
    }
    out.height = blockHeight(spans.size());

    // Relies on the alignment values running row by row from the top left: 5 gives column 2 and
    // row 1, the right edge at middle height.
    int column = int(s.alignment) % 3, row = int(s.alignment) / 3;
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + out.height * 0.5f : rect.y + out.height;

    // Sample the smallest atlas size at least as large as the pixels drawn.
    float px = size * std::max(s.pixelsPerUnit, 1e-3f);
    // Starts at the largest size, which is enlarged when the text is drawn bigger than any in the
    // atlas.
    std::size_t level = sizes_.size() - 1;
    for (std::size_t k = 0; k < sizes_.size(); ++k)
        if (sizes_[k] >= px) {
            level = k;
            break;
        }
    // Converts atlas pixels to layout units. Size 18 at 1.5 pixels per unit draws 27 pixels, so it
    // samples size 40 with k = 18 / 40 = 0.45.
    const float k = size / sizes_[level];
    const float aw = float(atlas_->width), ah = float(atlas_->height);

    for (std::size_t li = 0; li < spans.size(); ++li) {
        const Span& sp = spans[li];
        TextLine line;
        line.baseline = top - ascent - float(li) * lineHeight;
        line.left = column == 0 ? rect.x : column == 1 ? rect.center().x - sp.width * 0.5f : rect.xMax() - sp.width;
        line.right = line.left + sp.width;
        line.firstGlyph = int(out.glyphs.size());
        float pen = line.left;
        for (std::size_t c = sp.begin; c < sp.end; ++c) {
            uint32_t cp = cps[c];
            if (cp == '\r') continue;
            if (!IsSpace(cp)) {
                int slot = f.Slot(cp);
                if (slot >= 0) {
                    const stbtt_packedchar& g = f.packed[level][std::size_t(slot)];
                    // Glyphs with an empty box get no quad, but the pen still moves past them
                    // below.
                    if (g.x1 > g.x0 && g.y1 > g.y0) {
                        GlyphQuad q;
                        q.codepoint = cp;
                        // stb's offsets run downwards from the baseline, so yoff2 is the bottom
                        // edge. With yoff -30, yoff2 5 and k 0.5, the quad starts 2.5 below the
                        // baseline and is 17.5 high.
                        q.rect = Rect(pen + g.xoff * k, line.baseline - g.yoff2 * k, (g.xoff2 - g.xoff) * k,
                                      (g.yoff2 - g.yoff) * k);
                        q.uv = {g.x0 / aw, g.y0 / ah, g.x1 / aw, g.y1 / ah};
                        out.glyphs.push_back(q);
                    }
                }
            }
            pen += adv[c];
        }
        // Counts quads, not characters, since spaces add none.
        line.glyphCount = int(out.glyphs.size()) - line.firstGlyph;
        out.width = std::max(out.width, sp.width);
        out.lines.push_back(line);
    }
    return out;
}

}  // namespace engine
