#pragma once
// Canvases, rectangle transforms and canvas groups: where UI elements sit on the screen.
//
// Layout space: canvas units, y up. A screen-space canvas covers the whole screen; its size in
// canvas units is the screen size divided by its scale factor, which matches the reference
// resolution (1280x720) by width, by height or in between (matchWidthOrHeight 0..1).
// Screen space: pixels from the screen's bottom-left corner, y up, as engine::Controls gives pointer
// positions. (Only the DrawList, the renderer's contract, counts from the top-left.)

#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
template <>
struct EnumNames<RenderMode> {
    static constexpr std::array<const char*, 3> values{"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
};

/// How a screen canvas scales from its reference resolution: between matching the width and
/// the height (matchWidthOrHeight), or Expand: the largest scale at which the whole reference
/// rectangle still fits on the screen, so a layout made for it is never cut off at another aspect
/// (4:3, ultra-wide, portrait); the canvas then grows beyond the reference on one side.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
template <>
struct EnumNames<ScreenMatchMode> {
    static constexpr std::array<const char*, 2> values{"MatchWidthOrHeight", "Expand"};
};

/// A root of UI elements drawn over the scene. Only enabled canvases on active objects draw or
/// take pointer events; switching the component off hides everything under it, nested canvases
/// included. Screen-space canvases are drawn by sortingOrder (higher on top); a world-space canvas
/// is left to the renderer and takes no pointer events.
class Canvas : public Behaviour {
    TRIAD_COMPONENT(Canvas, Behaviour)

public:
    static constexpr bool ListedWhileEnabled = true;
    static void Describe(Describer<Canvas>& d);

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;                    ///< higher draws on top and is hit first
    Vector2 referenceResolution{1280, 720};  ///< canvas units the design was made for
    float matchWidthOrHeight = 0.5f;         ///< 0 matches the width, 1 the height
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// Lays the canvas out in the screen below Viewport::topInset (a banner over the menus), so
    /// its top row is never under it.
    bool keepClearOfTopInset = false;
    Ref<Component> worldCamera;  ///< the camera of a camera or world canvas (the renderer's)

    /// Screen pixels per canvas unit for the current engine::Viewport size.
    float scaleFactor() const;
    /// The screen pixels the canvas covers: the whole screen, less the top inset when it keeps
    /// clear of it.
    Vector2 screenSize() const;
    /// The canvas's size in canvas units (the screen size over scaleFactor).
    Vector2 size() const;
    /// The outermost canvas this one sits in (itself when it is a root).
    Canvas* rootCanvas() const;
    bool isRootCanvas() const { return rootCanvas() == this; }

    /// Enabled screen-space root canvases on active objects, back to front: by sortingOrder, then
    /// by creation order.
    static std::vector<Canvas*> ScreenCanvases();

    void OnCreate() override;
    bool WantsUpdates() const override { return false; }

private:
    uint64_t order_ = 0;
};

/// The rectangle of a UI element, relative to its parent's rectangle: anchors (fractions of the
/// parent's rectangle), the pivot (fraction of its own rectangle), the pivot's offset from the
/// anchors (offset) and the size beyond the anchors' span (size), in canvas units.
/// The object's Transform adds its local position (x, y), Z rotation and scale (x, y) about the
/// pivot, and passes them on to children.
class UiRect : public Component {
    TRIAD_COMPONENT(UiRect, Component)

public:
    static void Describe(Describer<UiRect>& d);

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 offset{0, 0};
    Vector2 size{100, 100};

    /// The element's rectangle in its own space (canvas units, y up, origin at the pivot), for
    /// the current screen size. Zero when it is not under a canvas.
    Rect rect() const;
    /// Corners on screen (pixels, bottom-left origin): the element's bottom-left, top-left,
    /// top-right and bottom-right. All zero when it is not under a canvas.
    std::array<Vector2, 4> GetScreenCorners() const;
    /// Bounds of the element on screen (pixels, bottom-left origin; x, y the lower-left corner).
    Rect GetScreenRect() const;
    /// The element's centre on screen (pixels, bottom-left origin).
    Vector2 GetScreenCenter() const;
    /// Converts a screen point (pixels, bottom-left origin) into the element's own space (canvas
    /// units, y up, origin at the pivot). False when the element is not on a canvas or has no area.
    bool ScreenPointToLocalPoint(const Vector2& screen, Vector2& local) const;
    bool ContainsScreenPoint(const Vector2& screen) const;

    bool WantsUpdates() const override { return false; }
};

/// Fades and locks a subtree: alpha multiplies into everything under it; interactable=false makes
/// the buttons under it ignore the pointer; blocksRaycasts=false lets the pointer through the whole
/// subtree. ignoreParentGroups stops the groups above from applying.
class CanvasGroup : public Behaviour {
    TRIAD_COMPONENT(CanvasGroup, Behaviour)

public:
    static void Describe(Describer<CanvasGroup>& d);

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    bool WantsUpdates() const override { return false; }
};

/// Where an element lies: the map from its own space (canvas units, y up, origin at the pivot)
/// to the screen (pixels, bottom-left origin, y up), and its rectangle in its own space.
struct UiFrame {
    glm::mat3 toScreen{1};
    Rect rect;
    Canvas* canvas = nullptr;  ///< the root canvas
};

/// The frame of the root canvas `canvas` for the current screen size.
UiFrame CanvasFrame(const Canvas& canvas);
/// The frame of `child` inside its parent's frame.
UiFrame ChildFrame(const UiFrame& parent, const SceneObject& child);
/// The frame of any object under a canvas, computed from its root canvas down. False when the
/// object is not under a canvas.
bool ComputeFrame(const SceneObject& go, UiFrame& out);

}  // namespace engine
