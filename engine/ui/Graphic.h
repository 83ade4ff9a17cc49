#pragma once
// Things a canvas draws: images (sprites, fills, 9-slices), texts, and the shadow and outline
// effects that repeat a graphic behind itself. Geometry is made in the element's own space
// (canvas units, y up, origin at the pivot); the UI system maps it to the screen.

#include <array>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiState.h"

namespace engine {

/// One piece of a graphic in its own space: a quad (4 points: bottom-left, top-left, top-right,
/// bottom-right) or a fan (points[0] the centre), with a uv per point.
/// The points of a primitive. Quads and small fans (nearly all of a frame's) are kept in place,
/// so a frame's many primitives do not touch the heap; longer fans spill onto it.
class UiPoints {
public:
    static constexpr std::size_t kInline = 8;
    UiPoints() = default;
    UiPoints(std::initializer_list<Vector2> points) {
        for (Vector2 p : points) push_back(p);
    }
    void push_back(Vector2 p) {
        if (heap_.empty() && size_ < kInline) {
            inline_[size_++] = p;
            return;
        }
        if (heap_.empty()) heap_.assign(inline_.begin(), inline_.begin() + std::ptrdiff_t(size_));
        heap_.push_back(p);
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Vector2* begin() const { return heap_.empty() ? inline_.data() : heap_.data(); }
    const Vector2* end() const { return begin() + size_; }
    const Vector2& operator[](std::size_t i) const { return begin()[i]; }
    Vector2& operator[](std::size_t i) { return heap_.empty() ? inline_[i] : heap_[i]; }

private:
    std::array<Vector2, kInline> inline_{};
    std::vector<Vector2> heap_;
    std::size_t size_ = 0;
};

struct UiPrimitive {
    UiPoints points;
    UiPoints uvs;
    const Texture2D* texture = nullptr;
    Color color = Color::white();
    bool fan = false;
};

/// Base of everything drawn on a canvas. `color` is the graphic's own colour; a button's
/// transition multiplies a tint into it. raycastTarget=false lets the pointer through.
class Graphic : public Behaviour {
    TRIAD_COMPONENT(Graphic, Behaviour)

public:
    static void Describe(Describer<Graphic>& d);

    Color color = Color::white();
    bool raycastTarget = true;

    /// Sets the tint a transition multiplies into `color` (applied at once).
    void CrossFadeColor(const Color& target, float duration = 0, bool ignoreTimeScale = true, bool useAlpha = true);
    const Color& tint() const { return tint_; }

    /// Appends this graphic's pieces for the rectangle `rect` (its own space) to `out`;
    /// `pixelsPerUnit` is the screen scale (texts pick their atlas size from it).
    virtual void Populate(const Rect& rect, float pixelsPerUnit, std::vector<UiPrimitive>& out) const {}
    /// Adds to `s` everything Populate reads besides its arguments (the UI records colour, tint
    /// and the rectangle itself), so an unchanged graphic is not drawn anew. A graphic that does
    /// not override it is drawn anew every frame.
    virtual void AppendDrawState(UiState& s) const { s.Volatile(); }

    bool WantsUpdates() const override { return false; }

private:
    Color tint_ = Color::white();
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
template <>
struct EnumNames<ImageType> {
    static constexpr std::array<const char*, 4> values{"Simple", "Sliced", "Tiled", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array<const char*, 5> values{"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
};

/// A sprite (or flat colour when none) stretched over the element. A sprite with a border is
/// 9-sliced in every type but Filled: corners keep their size (over pixelsPerUnitMultiplier),
/// edges and centre stretch. Filled shows the fraction fillAmount: Horizontal (origin 0 left,
/// 1 right), Vertical (0 bottom, 1 top), Radial90 (origin corner 0 bottom-left, 1 top-left,
/// 2 top-right, 3 bottom-right), Radial180 (edge 0 bottom, 1 left, 2 top, 3 right), Radial360
/// (start 0 bottom, 1 right, 2 top, 3 left), turning clockwise or not.
class Image : public Graphic {
    TRIAD_COMPONENT(Image, Graphic)

public:
    static void Describe(Describer<Image>& d);

    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;  ///< "imageType" in scene data ("type" names the component)
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;  ///< 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1;

    void Populate(const Rect& rect, float pixelsPerUnit, std::vector<UiPrimitive>& out) const override;
    void AppendDrawState(UiState& s) const override;
};

/// The filled part of the unit square for a radial fill: points[0] is the centre of the turn,
/// the rest follow the square's edge from the start of the fill to its end (y up). Empty when
/// nothing shows.
std::vector<Vector2> RadialFillPolygon(FillMethod method, int origin, bool clockwise, float amount);

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array<const char*, 9> values{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                       "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                       "LowerLeft",  "LowerCenter",  "LowerRight"};
};
template <>
struct EnumNames<FontStyle> {
    static constexpr std::array<const char*, 4> values{"Normal", "Bold", "Italic", "BoldAndItalic"};
};
template <>
struct EnumNames<HorizontalWrapMode> {
    static constexpr std::array<const char*, 2> values{"Wrap", "Overflow"};
};
template <>
struct EnumNames<VerticalWrapMode> {
    static constexpr std::array<const char*, 2> values{"Truncate", "Overflow"};
};

/// A label: DejaVu Sans (bold for the Bold styles) unless `font` names another, sized in canvas
/// units, wrapped within the element's width unless horizontalOverflow is Overflow. Lines below
/// the element show unless verticalOverflow is Truncate. Best fit picks the largest size from
/// resizeTextMinSize to resizeTextMaxSize at which the whole text fits.
class Text : public Graphic {
    TRIAD_COMPONENT(Text, Graphic)

public:
    static void Describe(Describer<Text>& d);
    Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }

    std::string text;
    Ref<Font> font;
    FontStyle fontStyle = FontStyle::Normal;
    int fontSize = 14;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    /// The font drawn with: `font`, else the default for fontStyle; nullptr if none loads.
    Font* activeFont() const;
    /// The text laid out in `rect` (the element's own space). Cached until an input changes.
    const TextLayout& Layout(const Rect& rect, float pixelsPerUnit = 1) const;
    /// Width the text takes on one line at fontSize.
    float preferredWidth() const;

    void Populate(const Rect& rect, float pixelsPerUnit, std::vector<UiPrimitive>& out) const override;
    void AppendDrawState(UiState& s) const override;

private:
    struct Cache {
        std::string text;
        const Font* font = nullptr;
        Rect rect;
        float ppu = 0;
        int fontSize = 0, minSize = 0, maxSize = 0;
        float lineSpacing = 0;
        int alignment = -1, flags = -1;
        TextLayout layout;
    };
    mutable Cache cache_;
};

/// Repeats the graphic on its object behind it, offset by effectDistance (canvas units; y up) and
/// drawn in effectColor (its alpha times the graphic's when useGraphicAlpha).
class Shadow : public Behaviour {
    TRIAD_COMPONENT(Shadow, Behaviour)

public:
    static void Describe(Describer<Shadow>& d);

    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;

    /// Offsets of the copies this effect draws.
    virtual std::vector<Vector2> Offsets() const { return {effectDistance}; }
    bool WantsUpdates() const override { return false; }
};

/// A shadow in the four diagonal directions: an outline around the graphic.
class Outline : public Shadow {
    TRIAD_COMPONENT(Outline, Shadow)

public:
    std::vector<Vector2> Offsets() const override;
};

}  // namespace engine
