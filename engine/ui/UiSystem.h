#pragma once
// The UI's frame service: builds the frame's DrawList from every enabled screen canvas (by
// sortingOrder, then hierarchy order), and collects immediate-mode labels. Registration of the UI
// component types and the generation of its sprites and fonts live here too.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiState.h"

namespace engine {

/// Registers Canvas, UiRect, CanvasGroup, Image, Text, Button, Shadow, Outline and InputPrompt.
void RegisterUiTypes();
/// Registers the "sprite" and "font" asset loaders and loads the two DejaVu fonts now; the
/// sprites of GeneratedSpriteNames() are made when first asked for. Safe to call again (after
/// Assets::Clear it makes them anew). A missing font file is reported and texts then draw nothing.
void InitUiAssets();

namespace ui_detail {
struct UiNode;
}

/// A raycast target where the last layout put it.
struct UiRayTarget {
    SceneObject* go = nullptr;
    Graphic* graphic = nullptr;
    glm::mat3 fromScreen{1};  ///< screen pixels (bottom-left origin) to the element's own space
    Rect rect;                ///< in its own space
    int sortingOrder = 0;
    bool hasArea = false;  ///< false when its map to the screen is degenerate

    bool Contains(Vector2 screen) const {
        if (!hasArea) return false;
        Vector2 l = Vector2(fromScreen * glm::vec3(screen, 1));
        return l.x >= rect.xMin() && l.x <= rect.xMax() && l.y >= rect.yMin() && l.y <= rect.yMax();
    }
};

class UiSystem : public Subsystem {
public:
    UiSystem() = default;
    /// With `onDemand`, for runs that draw nothing, the frame does not lay the canvases out: the
    /// draw list and the ray targets are brought up to date when they are asked for.
    explicit UiSystem(bool onDemand) : onDemand_(onDemand) {}

    /// The running frame loop's UI system, or nullptr.
    static UiSystem* current();

    const char* name() const override { return "ui"; }
    /// Brings the draw list up to date (also headless: tests read it), unless laid out on demand.
    void Render() override;

    /// The UI of the last layout (the last Render, or a ray cast after a change): canvases back
    /// to front, then the labels of the OnLabels pass before it (OnLabels runs after Render, so labels
    /// show one frame late). Laid out on demand, the canvases as they are now.
    const DrawList& drawList() {
        if (onDemand_) Refresh();
        return list_;
    }
    /// Lays the canvases out and builds the draw list now, from the canvases as they are.
    void Rebuild();
    /// Lays out and builds again only when something the canvases show differs from the last
    /// layout (a record of every input, compared whole; see UiState). True when it did.
    bool Refresh();
    /// The raycast targets of the canvases as they are now, back to front (from the last layout
    /// when nothing changed since).
    const std::vector<UiRayTarget>& RayTargets();
    /// Layouts made so far.
    uint64_t layouts() const { return layouts_; }

    /// For Labels::Label: adds a label to the next draw list.
    void AddLabel(std::vector<DrawItem> items);

private:
    /// What one element drew in the last layout, and what from.
    struct NodeCache {
        const SceneObject* go = nullptr;
        glm::mat3 toScreen{1};
        Rect rect;
        float alpha = 1, ppu = 1;
        std::size_t bytesBegin = 0, bytesEnd = 0;  ///< its own record in nodeBytes_
        std::size_t itemsBegin = 0, itemsEnd = 0;  ///< its items in the list
    };

    void Record(UiState& s);
    void Build();
    void EmitNode(const ui_detail::UiNode& n, float ppu);

    DrawList list_;
    std::vector<UiRayTarget> targets_;
    UiState state_;                ///< what the last layout was made from
    UiState scratch_;              ///< the record of now, kept to reuse its memory
    DrawList ring_;                ///< scratch for recording the focus ring
    std::vector<DrawItem> spare_;  ///< the items of the layout before, while building
    std::vector<NodeCache> nodes_, spareNodes_;
    UiState nodeBytes_, spareBytes_;  ///< the elements' own records, end to end
    UiState own_;
    std::vector<UiPrimitive> prims_;
    bool laidOut_ = false;
    bool onDemand_ = false;  ///< laid out when asked, not every frame
    uint64_t layouts_ = 0;
    std::vector<DrawItem> labels_;  ///< from the OnLabels pass, shown by the next Render
    std::vector<DrawItem> shown_;   ///< the labels in list_
};

struct LabelLook {
    Color textColor = Color::white();
};

/// How an immediate label looks. fontSize 0 means 14 pixels.
struct LabelStyle {
    LabelLook normal;
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
};

/// Immediate-mode drawing, for Component::OnLabels.
class Labels {
public:
    /// Draws `text` in `position` (screen pixels from the top-left, y down) this frame. Does
    /// nothing without a running UiSystem.
    static void Label(const Rect& position, std::string_view text, const LabelStyle& style = {});
    /// The glyph quads Label would draw, for a caller that composes its own list.
    static std::vector<DrawItem> LabelItems(const Rect& position, std::string_view text, const LabelStyle& style = {});
    /// Tint multiplied into every label's colour.
    static inline Color color = Color::white();
};

}  // namespace engine
