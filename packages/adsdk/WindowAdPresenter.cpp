/*
 * Draws the ads in the window and turns pointer input on them into answers. Present lays out a
 * flat list of elements in paint order, in pixels from the top left, and Draw turns it into quads,
 * which Over appends to the game's own draw list. HandleEvent is installed as the input filter and
 * tests pointers against the same elements, so hits follow what was last presented. A press and
 * its release must meet the same target before AdScreen is called. The filter reaches the newest
 * presenter through one shared pointer.
 */
#include "packages/adsdk/WindowAdPresenter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"

namespace adsdk {

using engine::Color;
using engine::Rect;
using engine::TextAnchor;
using engine::Vector2;

namespace {

constexpr float kRefWidth = 1280, kRefHeight = 720;  // the screen where one unit is one pixel
constexpr double kEpsilon = 1e-9;

// The input filter captures nothing and reads this pointer at each event, so it never holds on to
// a presenter that is gone.
WindowAdPresenter* gCurrent = nullptr;

// ---- the test-ad palette ----
constexpr Color kBannerBlue{0.13f, 0.47f, 0.95f, 1};
constexpr Color kBadgeYellow{1, 0.78f, 0.16f, 1};
constexpr Color kInk{0.1f, 0.1f, 0.12f, 1};
constexpr Color kShade{0, 0, 0, 0.8f};
constexpr Color kPaper{0.97f, 0.97f, 0.98f, 1};
constexpr Color kGreyText{0.45f, 0.46f, 0.5f, 1};
constexpr Color kNight{0.04f, 0.05f, 0.08f, 1};
constexpr Color kRewardCard{0.08f, 0.1f, 0.16f, 1};
constexpr Color kTrack{1, 1, 1, 0.18f};
constexpr Color kProgress{0.32f, 0.86f, 0.42f, 1};
constexpr Color kCloseFill{0.26f, 0.27f, 0.3f, 0.95f};  // stands out on the black and the navy

/// Pixels per unit: the smaller of the two ratios, so a card laid out for 1280 x 720 fits.
float UnitScale(int w, int h) { return std::max(0.05f, std::min(float(w) / kRefWidth, float(h) / kRefHeight)); }

/// Whole pixels keep edges and text crisp.
Rect Px(float x, float y, float w, float h) {
    // Both edges are rounded rather than the width, so rectangles that share an edge leave no gap.
    // With x 10.4 and w 5.3 the edges are 10 and 16, a width of 6; rounding the width alone would
    // end at 15. A negative size becomes 0.
    float x0 = std::round(x), y0 = std::round(y);
    return {x0, y0, std::max(0.f, std::round(x + w) - x0), std::max(0.f, std::round(y + h) - y0)};
}

AdElement Shape(AdPart part, Rect rect, Color fill, float radius = 0) {
    AdElement e;
    e.part = part;
    e.rect = rect;
    e.color = fill;
    e.radius = radius;
    return e;
}

AdElement Words(AdPart part, Rect rect, std::string text, float size, Color color, TextAnchor align, bool bold) {
    AdElement e;
    e.part = part;
    e.rect = rect;
    e.text = std::move(text);
    e.fontSize = size;
    e.textColor = color;
    e.align = align;
    e.bold = bold;
    return e;
}

/// A banner's size in pixels: density-independent units count as layout units, and a smart banner
/// takes its height from the screen's height in units (32 up to 400, 50 up to 720, 90 above).
Vector2 BannerPixels(const AdSize& size, int w, int h, float s) {
    // On a 2560 x 1440 screen the scale is 2, so a 320 x 50 banner takes 640 x 100 pixels.
    // FullWidth skips the scale and takes the screen's width.
    float width = size.width() == AdSize::FullWidth ? float(w) : float(size.width()) * s;
    float heightUnits = float(size.height());
    if (size.height() == AdSize::Auto) {
        // Dividing by the scale turns pixels back into units. A 720 x 1280 portrait screen has a
        // scale of 0.5625 and so about 2276 units of height, which selects 90 units, or about 51
        // pixels.
        float screenUnits = float(h) / s;
        heightUnits = screenUnits <= 400 ? 32.f : screenUnits <= 720 ? 50.f : 90.f;
    }
    // Limiting the size to the screen keeps the free space computed in BannerCorner from going
    // negative, which would push the banner off the left or top edge.
    return {std::min(width, float(w)), std::min(heightUnits * s, float(h))};
}

Vector2 BannerCorner(AdPosition position, Vector2 size, int w, int h) {
    // The free space beside the banner is also its position when pushed to the far edge, and half
    // of it centres the banner. A 320-pixel banner on a 1280-pixel screen gets a right of 960 and
    // a midX of 480.
    const float right = float(w) - size.x, bottom = float(h) - size.y;
    const float midX = right * 0.5f, midY = bottom * 0.5f;
    switch (position) {
        case AdPosition::Top: return {midX, 0};
        case AdPosition::Bottom: return {midX, bottom};
        case AdPosition::TopLeft: return {0, 0};
        case AdPosition::TopRight: return {right, 0};
        case AdPosition::BottomLeft: return {0, bottom};
        case AdPosition::BottomRight: return {right, bottom};
        case AdPosition::Center: return {midX, midY};
    }
    // A value that matches no case is placed like Top.
    return {midX, 0};
}

void LayoutBanner(const BannerInfo& b, int w, int h, float s, std::vector<AdElement>& out) {
    Vector2 size = BannerPixels(b.size, w, h, s);
    Vector2 at = BannerCorner(b.position, size, w, h);
    Rect strip = Px(at.x, at.y, size.x, size.y);
    // Everything inside the strip is a share of its rounded height, so badge and text scale with
    // the banner. A strip of 50 pixels gets a padding of 11 and a badge of 72.5 x 28 before
    // rounding.
    const float bh = strip.height;
    AdElement e = Shape(AdPart::Banner, strip, kBannerBlue);
    e.unit = b.unit;
    out.push_back(e);

    const float pad = 0.22f * bh, badgeH = 0.56f * bh, badgeW = 1.45f * bh;
    AdElement badge = Shape(AdPart::BannerBadge, Px(strip.x + pad, strip.y + (bh - badgeH) * 0.5f, badgeW, badgeH),
                            kBadgeYellow, 0.2f * badgeH);
    badge.text = "Test Ad";
    badge.fontSize = 0.3f * bh;
    badge.bold = true;
    badge.textColor = kInk;
    // Badge and label carry the banner's unit as well; left empty, they would be given the
    // full-screen ad's unit at the end of Layout.
    badge.unit = b.unit;
    out.push_back(badge);

    // Measuring from the badge's rounded edge keeps the gap even. On a banner too narrow for a
    // label the remaining width is negative, and Px makes it 0.
    const float labelX = badge.rect.xMax() + pad;
    AdElement label =
        Words(AdPart::BannerLabel, Px(labelX, strip.y, strip.xMax() - pad - labelX, bh),
              "Nice job! This is a test banner.", 0.34f * bh, Color::white(), TextAnchor::MiddleCenter, false);
    label.unit = b.unit;
    out.push_back(label);
}

AdElement CloseButton(int w, float s, const std::string& unit) {
    const float size = 44 * s, margin = 14 * s;
    AdElement close = Shape(AdPart::Close, Px(float(w) - margin - size, margin, size, size), kCloseFill);
    // Half of the rounded height replaces the radius, so the curve matches the pixels really
    // covered.
    close.radius = close.rect.height * 0.5f;
    close.text = "X";
    close.fontSize = 24 * s;
    close.bold = true;
    close.textColor = Color::white();
    close.unit = unit;
    return close;
}

AdElement Badge(float x, float y, float s) {
    AdElement badge = Shape(AdPart::Badge, Px(x, y, 92 * s, 30 * s), kBadgeYellow, 6 * s);
    badge.text = "Test Ad";
    badge.fontSize = 18 * s;
    badge.bold = true;
    badge.textColor = kInk;
    return badge;
}

void LayoutInterstitial(const FullScreenInfo& ad, int w, int h, float s, std::vector<AdElement>& out) {
    out.push_back(Shape(AdPart::Backdrop, Px(0, 0, float(w), float(h)), kShade));
    // The card keeps 48 units free at each side and 56 above and below, up to a limit of 900 x
    // 580. At 1280 x 720 the limits decide: 1184 is cut to 900 and 608 to 580, which puts the card
    // at 190, 70.
    const float cw = std::min(float(w) - 96 * s, 900 * s), ch = std::min(float(h) - 112 * s, 580 * s);
    const float cx = (float(w) - cw) * 0.5f, cy = (float(h) - ch) * 0.5f;
    const float pad = 18 * s;
    out.push_back(Shape(AdPart::Card, Px(cx, cy, cw, ch), kPaper, 16 * s));
    out.push_back(Badge(cx + pad, cy + pad, s));
    // out.back() is the badge pushed just before, so nothing may be pushed between the two or the
    // title would start from the wrong element.
    const float titleX = out.back().rect.xMax() + 16 * s;
    out.push_back(Words(AdPart::Title, Px(titleX, cy + 14 * s, cx + cw - pad - titleX, 38 * s),
                        "Nice job! This is a test interstitial.", 24 * s, kInk, TextAnchor::MiddleLeft, true));
    // The picture leaves 64 units above for the badge and title and 64 below for the unit label;
    // in a card 580 high it is 452 high.
    out.push_back(Shape(AdPart::Image, Px(cx + pad, cy + 64 * s, cw - 2 * pad, ch - 128 * s), Color::white()));
    out.push_back(Words(AdPart::UnitLabel, Px(cx + pad, cy + ch - 56 * s, cw - 2 * pad, 48 * s), ad.unit, 16 * s,
                        kGreyText, TextAnchor::MiddleLeft, false));
    // The button exists as an element only while it is offered, so HitAt can't find it earlier. It
    // goes in last and is painted over the rest.
    if (ad.closeOffered()) out.push_back(CloseButton(w, s, ad.unit));
}

void LayoutRewarded(const FullScreenInfo& ad, int w, int h, float s, std::vector<AdElement>& out) {
    const float W = float(w), H = float(h), side = 64 * s;
    out.push_back(Shape(AdPart::Backdrop, Px(0, 0, W, H), kNight));
    out.push_back(Shape(AdPart::Card, Px(0, 0, W, H), kRewardCard));
    out.push_back(Badge(18 * s, 18 * s, s));
    out.push_back(Words(AdPart::Title, Px(0, 14 * s, W, 38 * s), "Rewarded test ad", 24 * s, Color::white(),
                        TextAnchor::MiddleCenter, true));
    out.push_back(Shape(AdPart::Image, Px(side, 70 * s, W - 2 * side, H - 200 * s), Color::white()));

    // The countdown shows whole seconds rounded up, so it reaches "1 s" and then the reward.
    std::string countdown = "Reward earned";
    if (!ad.rewardEarned) {
        // Subtracting kEpsilon keeps rounding noise from adding a second: 5.0000000001 shows as 5,
        // not 6. The minimum of 1 covers the moment when nothing remains but rewardEarned isn't
        // set yet.
        int left = std::max(1, int(std::ceil(ad.remaining() - kEpsilon)));
        countdown = "Reward in " + std::to_string(left) + " s";
    }
    out.push_back(Words(AdPart::Countdown, Px(0, H - 118 * s, W, 36 * s), countdown, 22 * s, Color::white(),
                        TextAnchor::MiddleCenter, true));
    // An earned reward shows a full bar, and so does a countdown without length, which also avoids
    // a division by zero. After 6 of 15 seconds the share is 0.4, so a track of 1152 pixels is
    // filled for 461.
    const float played = ad.rewardEarned || ad.rewardSeconds <= 0
                             ? 1.f
                             : engine::math::Clamp01(float(ad.secondsShown / ad.rewardSeconds));
    Rect track = Px(side, H - 72 * s, W - 2 * side, 10 * s);
    out.push_back(Shape(AdPart::ProgressTrack, track, kTrack, track.height * 0.5f));
    out.push_back(Shape(AdPart::ProgressFill, Rect(track.x, track.y, std::round(track.width * played), track.height),
                        kProgress, track.height * 0.5f));
    out.push_back(Words(AdPart::UnitLabel, Px(side, H - 54 * s, W - 2 * side, 36 * s), ad.unit, 15 * s, kGreyText,
                        TextAnchor::MiddleCenter, false));
    // Closing before the reward is earned would forfeit it: the button waits for the countdown.
    if (ad.closeOffered()) out.push_back(CloseButton(w, s, ad.unit));
}

// ---- art made in code ----

std::shared_ptr<engine::Texture2D> MakeDisc(int size) {
    auto t = std::make_shared<engine::Texture2D>(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The distance is taken from the pixel's centre, and the alpha falls from 1 to 0 over
            // the last pixel before the rim, which smooths the edge. For a size of 64 the radius
            // is 32, so a pixel 31.4 away gets 0.6, stored as 153.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            uint8_t* p = &t->pixels[(std::size_t(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(255 * engine::math::Clamp01(r - d)));
        }
    return t;
}

struct Palette {
    Color skyTop, skyBottom, sun, farHill, nearHill;
};

/// A landscape: a sky gradient, a sun and two rows of hills. Deterministic.
std::shared_ptr<engine::Texture2D> MakeArt(const Palette& pal) {
    constexpr int W = 320, H = 200;
    constexpr float kTau = 6.2831853f;
    auto t = std::make_shared<engine::Texture2D>(W, H);
    const Vector2 sun(0.72f * W, 0.3f * H);
    const float sunR = 0.13f * H;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f, u = fx / W;
            Color c = Color::Lerp(pal.skyTop, pal.skyBottom, fy / H);
            // The clamped distance past an edge serves as the blend amount, giving sun and hills
            // an edge one pixel soft. The layers go from far to near, so each one covers those
            // before it.
            c = Color::Lerp(c, pal.sun, engine::math::Clamp01(sunR - glm::length(Vector2(fx, fy) - sun)));
            // The far ridge moves between 0.53 and 0.67 of the height and the near one between
            // 0.71 and 0.81, so the two never cross.
            const float far = H * (0.6f + 0.07f * std::sin(u * kTau * 1.3f + 0.5f));
            const float nearEdge = H * (0.76f + 0.05f * std::sin(u * kTau * 2.1f + 1.7f));
            c = Color::Lerp(c, pal.farHill, engine::math::Clamp01(fy - far));
            c = Color::Lerp(c, pal.nearHill, engine::math::Clamp01(fy - nearEdge));
            uint8_t* p = &t->pixels[(std::size_t(y) * W + x) * 4];
            // Palette channels must lie in 0..1. The blends stay between them, so the rounded
            // product fits a byte.
            p[0] = uint8_t(std::lround(255 * c.r));
            p[1] = uint8_t(std::lround(255 * c.g));
            p[2] = uint8_t(std::lround(255 * c.b));
            p[3] = 255;
        }
    return t;
}

void AddQuad(engine::DrawList& list, Vector2 min, Vector2 max, engine::Vector4 uv, Color color,
             const engine::Texture2D* texture) {
    // Empty rectangles end here, so callers needn't check: a progress bar at 0 has no width and
    // adds no quad.
    if (max.x <= min.x || max.y <= min.y) return;
    engine::DrawQuad q;
    q.min = min;
    q.max = max;
    q.uv = uv;
    q.color = color;
    q.texture = texture;
    list.AddQuad(q);
}

/// The middle of the picture that fills `r` without stretching it.
engine::Vector4 CoverUv(const engine::Texture2D& t, const Rect& r) {
    if (r.width <= 0 || r.height <= 0) return {0, 0, 1, 1};
    const float picture = float(t.width) / float(t.height), box = r.width / r.height;
    if (box > picture) {
        // A box wider than the picture keeps the full width and loses equal strips at top and
        // bottom. For the 320 x 200 art (1.6) in a box of 1152 x 520 (about 2.22), keep is 0.72
        // and v runs from about 0.14 to 0.86.
        const float keep = picture / box;  // of the height
        return {0, 0.5f - keep * 0.5f, 1, 0.5f + keep * 0.5f};
    }
    // A narrower box keeps the full height and loses its sides: a ratio of 0.8 against 1.6 keeps
    // the middle half, u from 0.25 to 0.75.
    const float keep = box / picture;  // of the width
    return {0.5f - keep * 0.5f, 0, 0.5f + keep * 0.5f, 1};
}

/// A rectangle with round corners from the disc: its quarters at the corners, its middle row and
/// column stretched along the edges.
void AddRounded(engine::DrawList& list, const Rect& r, float radius, Color color, const engine::Texture2D* disc) {
    // Half of the shorter side is the limit, or opposite corners would overlap. A progress fill
    // only 4 pixels wide gets a radius of 2 instead of the track's 5.
    radius = std::min({radius, r.width * 0.5f, r.height * 0.5f});
    // A radius under one pixel would hardly show, so one plain quad replaces the nine.
    if (radius < 1 || !disc) {
        AddQuad(list, r.min(), r.max(), {0, 0, 1, 1}, color, nullptr);
        return;
    }
    const float x[4] = {r.xMin(), r.xMin() + radius, r.xMax() - radius, r.xMax()};
    const float y[4] = {r.yMin(), r.yMin() + radius, r.yMax() - radius, r.yMax()};
    // The repeated 0.5 gives the middle row and column no extent in the texture, so they repeat
    // the disc's centre line and only the corner quads show its curve.
    const float u[4] = {0, 0.5f, 0.5f, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            AddQuad(list, {x[i], y[j]}, {x[i + 1], y[j + 1]}, {u[i], u[j], u[i + 1], u[j + 1]}, color, disc);
}

void AddText(engine::DrawList& list, const AdElement& e) {
    const engine::Font* font = engine::Font::Default(e.bold ? engine::FontStyle::Bold : engine::FontStyle::Normal);
    if (!font || e.text.empty() || e.fontSize <= 0) return;
    const float h = float(list.screenHeight);
    // Layout works y up; the draw list is y down.
    Rect up(e.rect.x, h - e.rect.yMax(), e.rect.width, e.rect.height);
    engine::TextSettings ts;
    ts.fontSize = e.fontSize;
    ts.alignment = e.align;
    // Text stays on one line; whatever runs past the element is cut by the clip set on each glyph.
    ts.wrap = false;
    engine::TextLayout layout = font->Layout(e.text, up, ts);
    for (const engine::GlyphQuad& g : layout.glyphs) {
        engine::DrawQuad q;
        // Each glyph is flipped back, so its yMax becomes the smaller y. On a screen 720 high, an
        // element from 100 to 130 is laid out at 590 to 620 and returns to 100 to 130. The clip
        // comes from the unflipped element because it is y down already.
        q.min = {g.rect.xMin(), h - g.rect.yMax()};
        q.max = {g.rect.xMax(), h - g.rect.yMin()};
        q.uv = g.uv;
        q.color = e.textColor;
        q.texture = font->atlas();
        q.clip = {e.rect.xMin(), e.rect.yMin(), e.rect.xMax(), e.rect.yMax()};
        list.AddQuad(q);
    }
}

}  // namespace

WindowAdPresenter::WindowAdPresenter() : disc_(MakeDisc(64)) {
    // A presenter made later takes over both the pointer and the filter, so events go to the
    // newest one.
    gCurrent = this;
    engine::Controls::eventFilter = [](const SDL_Event& e) { return gCurrent && gCurrent->HandleEvent(e); };
}

WindowAdPresenter::~WindowAdPresenter() {
    // A presenter that has been replaced must leave the pointer, the inset and the filter to its
    // successor.
    if (gCurrent != this) return;
    gCurrent = nullptr;
    // Present sets the inset anew each time; once it is no longer called, the last banner's height
    // would otherwise keep the menus pushed down.
    engine::Viewport::topInset = 0;
    engine::Controls::eventFilter = nullptr;
}

WindowAdPresenter* WindowAdPresenter::current() { return gCurrent; }

std::vector<AdElement> WindowAdPresenter::Layout(const std::vector<BannerInfo>& banners,
                                                 const FullScreenInfo* fullScreen, int width, int height) {
    std::vector<AdElement> out;
    // A window without area gives no elements, so nothing is painted and nothing can be hit.
    if (width <= 0 || height <= 0) return out;
    const float s = UnitScale(width, height);
    // Banners stay under a full-screen ad, as the network's own views do.
    for (const BannerInfo& b : banners) LayoutBanner(b, width, height, s, out);
    // These elements follow the banners in the list and so are painted over them; HitAt and Find
    // walk the list backwards to meet the topmost first.
    if (fullScreen) {
        if (fullScreen->format == AdFormat::Rewarded) LayoutRewarded(*fullScreen, width, height, s, out);
        else LayoutInterstitial(*fullScreen, width, height, s, out);
    }
    for (AdElement& e : out)
        if (e.unit.empty() && fullScreen && e.part != AdPart::Banner) e.unit = fullScreen->unit;
    return out;
}

void WindowAdPresenter::Present(const std::vector<BannerInfo>& banners, const FullScreenInfo* fullScreen) {
    // The window's size is read at each call, so after a resize both drawing and hit testing
    // follow from the next Present on.
    elements_ = Layout(banners, fullScreen, engine::Viewport::width, engine::Viewport::height);
    // A banner along the top edge keeps the menus' top rows clear of it (canvases that ask).
    float top = 0;
    // Half a pixel of tolerance decides what touches the top, and the tallest such banner counts.
    // One 50 pixels high gives an inset of 50; with banners only at the bottom the inset returns
    // to 0.
    for (const AdElement& e : elements_)
        if (e.part == AdPart::Banner && e.rect.y <= 0.5f) top = std::max(top, e.rect.y + e.rect.height);
    engine::Viewport::topInset = top;
    const bool rewarded = fullScreen && fullScreen->format == AdFormat::Rewarded;
    Draw(rewarded);
}

// Painted when an ad first shows one rather than at start: most runs show none.
const engine::Texture2D& WindowAdPresenter::Art(bool rewarded) {
    if (rewarded) {
        // A finished picture is kept and reused. The quads in list_ and merged_ point to it
        // without owning it, so it must not be dropped while they are in use.
        if (!artRewarded_)
            artRewarded_ = MakeArt({{0.36f, 0.2f, 0.62f},
                                    {0.98f, 0.56f, 0.38f},
                                    {1, 0.93f, 0.6f},
                                    {0.27f, 0.16f, 0.42f},
                                    {0.14f, 0.09f, 0.25f}});
        return *artRewarded_;
    }
    if (!artInterstitial_)
        artInterstitial_ = MakeArt({{0.33f, 0.62f, 0.98f},
                                    {0.74f, 0.87f, 1},
                                    {1, 0.86f, 0.35f},
                                    {0.24f, 0.64f, 0.34f},
                                    {0.13f, 0.45f, 0.24f}});
    return *artInterstitial_;
}

void WindowAdPresenter::Draw(bool rewarded) {
    list_.Clear();
    list_.screenWidth = engine::Viewport::width;
    list_.screenHeight = engine::Viewport::height;
    for (const AdElement& e : elements_) {
        if (e.color.a > 0) {
            if (e.part == AdPart::Image) {
                const engine::Texture2D* art = &Art(rewarded);
                // The picture is cropped to its box here, while every other part goes through
                // AddRounded, which tints the shared disc or adds a plain quad.
                AddQuad(list_, e.rect.min(), e.rect.max(), CoverUv(*art, e.rect), e.color, art);
            } else {
                AddRounded(list_, e.rect, e.radius, e.color, disc_.get());
            }
        }
        // Text follows its own element's fill, so the words on a badge or the close button aren't
        // painted over by it.
        AddText(list_, e);
    }
}

const AdElement* WindowAdPresenter::Find(AdPart part) const {
    // With several elements of the same part, such as two banners, the one painted last is
    // returned. The pointer leads into elements_ and is stale after the next Present.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->part == part) return &*it;
    return nullptr;
}

const engine::DrawList* WindowAdPresenter::Over(const engine::DrawList* ui) {
    // Without ads the game's list is returned itself, uncopied, and may be null. Otherwise the
    // result is merged_, which the next call that has ads to add rebuilds.
    if (list_.items.empty()) return ui;
    merged_.Clear();
    merged_.screenWidth = ui ? ui->screenWidth : list_.screenWidth;
    merged_.screenHeight = ui ? ui->screenHeight : list_.screenHeight;
    if (ui) merged_.items = ui->items;
    // The ads' quads come after the game's, so they are drawn over its interface.
    merged_.items.insert(merged_.items.end(), list_.items.begin(), list_.items.end());
    return &merged_;
}

// ---- pointer input ----

const AdElement* WindowAdPresenter::HitAt(Vector2 p, bool covered) const {
    // Under a full-screen ad only its close button acts; otherwise only banners do.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        // A banner's badge and label are no targets of their own: a tap on them falls through to
        // the strip beneath.
        const bool acts = covered ? it->part == AdPart::Close : it->part == AdPart::Banner;
        if (acts && it->rect.Contains(p)) return &*it;
    }
    return nullptr;
}

namespace {
// Pointer positions arrive with y up, while elements are laid out with y down. In a window 720
// high, a pointer at y 700 is 20 pixels below the top.
Vector2 TopLeft(Vector2 screenPos) { return {screenPos.x, float(engine::Viewport::height) - screenPos.y}; }
}  // namespace

bool WindowAdPresenter::PointerDown(int64_t id, Vector2 screenPos) {
    // The network is asked directly, since elements_ shows the last presented frame and the ad may
    // have been answered since.
    const bool covered = AdScreen::covered();
    const AdElement* hit = HitAt(TopLeft(screenPos), covered);
    // False hands the press to the game. Under a full-screen ad even a miss is taken and
    // remembered as Backdrop, so that its release is swallowed as well.
    if (!covered && !hit) return false;
    presses_[id] = hit ? Press{hit->part, hit->unit} : Press{AdPart::Backdrop, {}};
    return true;
}

// A press that began on an ad keeps its moves from the game even after the ad has closed.
bool WindowAdPresenter::PointerMove(int64_t id, Vector2) { return presses_.count(id) > 0 || AdScreen::covered(); }

bool WindowAdPresenter::PointerUp(int64_t id, Vector2 screenPos) {
    auto it = presses_.find(id);
    // With no press on record, the press went to the game, and HandleEvent decides what becomes of
    // its release.
    if (it == presses_.end()) return false;
    // Copied, because erasing the entry invalidates the reference.
    const Press press = it->second;
    presses_.erase(it);
    if (press.target == AdPart::Backdrop) return true;
    const AdElement* hit = HitAt(TopLeft(screenPos), AdScreen::covered());
    // The release counts only on the part and unit that were pressed. Sliding off cancels the tap,
    // and so does another banner taking that place meanwhile; the event is consumed either way.
    if (!hit || hit->part != press.target || hit->unit != press.unit) return true;
    if (press.target == AdPart::Close) AdScreen::Answer("close");
    else AdScreen::ClickBanner(press.unit);
    return true;
}

bool WindowAdPresenter::ReleaseOffScreen(const SDL_Event& e) {
    SDL_Event moved = e;
    // The event type decides which member of the SDL union is valid. -1 is outside the window for
    // mouse pixels and for finger positions in 0..1 alike.
    if (e.type == SDL_MOUSEBUTTONUP) {
        moved.button.x = moved.button.y = -1;
    } else {
        moved.tfinger.x = moved.tfinger.y = -1;
    }
    // Controls::HandleEvent asks this filter again, and the flag makes it let the moved copy
    // through instead of calling itself without end. Returning true then swallows the original
    // release, which the copy has replaced.
    forwarding_ = true;
    engine::Controls::HandleEvent(moved);
    forwarding_ = false;
    return true;
}

bool WindowAdPresenter::HandleEvent(const SDL_Event& e) {
    if (forwarding_) return false;
    const float h = float(engine::Viewport::height), w = float(engine::Viewport::width);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touch screens also send mouse copies of their fingers; the finger events count.
            if (e.button.which == SDL_TOUCH_MOUSEID) return AdScreen::covered();
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Presses of other buttons are held back under a full-screen ad, but their releases
            // still pass, so a button held when the ad opened doesn't stay down for the game.
            if (e.button.button != SDL_BUTTON_LEFT) return down && AdScreen::covered();
            // SDL counts y from the top, while the pointer methods expect it from the bottom.
            const Vector2 pos(float(e.button.x), h - float(e.button.y));
            if (down) return PointerDown(kMousePointer, pos);
            if (PointerUp(kMousePointer, pos)) return true;
            // The game's own press, made before the ad opened: it ends, off the screen, so it
            // clicks nothing under the ad and nothing stays pressed.
            return AdScreen::covered() ? ReleaseOffScreen(e) : false;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return AdScreen::covered();
            return PointerMove(kMousePointer, {float(e.motion.x), h - float(e.motion.y)});
        case SDL_MOUSEWHEEL: return AdScreen::covered();
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window, so they are scaled to pixels and
            // flipped: 0.25 from the top of a window 720 high becomes 540.
            const Vector2 pos(e.tfinger.x * w, (1.f - e.tfinger.y) * h);
            // Each finger has its own entry in presses_, so one finger's release can't complete a
            // tap begun by another.
            const int64_t id = int64_t(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) return PointerDown(id, pos);
            if (e.type == SDL_FINGERMOTION) return PointerMove(id, pos);
            if (PointerUp(id, pos)) return true;
            return AdScreen::covered() ? ReleaseOffScreen(e) : false;
        }
        // Key and gamepad events pass through; Network::BeginFrame reads the closing keys from
        // Controls itself.
        default: return false;
    }
}

}  // namespace adsdk
