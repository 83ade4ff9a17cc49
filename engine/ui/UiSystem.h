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
#include "engine/ui/Rect.h"

namespace engine {

/// Registers Canvas, RectTransform, CanvasGroup, Image, Text, Button, Shadow, Outline and InputPrompt.
void RegisterUiTypes();
/// Registers the "sprite" and "font" asset loaders and loads the two DejaVu fonts and, in a
/// window, every sprite of GeneratedSpriteNames() now; headless, sprites are made when first asked
/// for. Safe to call again (after Assets::Clear it makes them anew). A missing font file is
/// reported and texts then draw nothing.
void InitUiAssets();

class UiSystem : public Subsystem {
public:
    const char* name() const override { return "ui"; }
    /// Builds the draw list (also headless: it is cheap, and tests read it).
    void Render() override;

    /// The UI of the last Render: canvases back to front, then the labels of the OnGUI pass
    /// before it (OnGUI runs after Render, so labels show one frame late). Valid until the next
    /// Render.
    const DrawList& drawList() const { return list_; }
    /// Builds the draw list now, from the canvases as they are (tests, screenshots).
    void Rebuild();

    /// For GUI::Label: adds a label to the next draw list.
    void AddLabel(std::vector<DrawItem> items);

private:
    DrawList list_;
    std::vector<DrawItem> labels_;   ///< from the OnGUI pass, shown by the next Render
    std::vector<DrawItem> shown_;    ///< the labels in list_
};

struct GUIStyleState {
    Color textColor = Color::white();
};

/// How an immediate label looks. fontSize 0 means 14 pixels.
struct GUIStyle {
    GUIStyleState normal;
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
};

/// Immediate-mode drawing, for Component::OnGUI.
class GUI {
public:
    /// Draws `text` in `position` (screen pixels from the top-left, y down) this frame. Does
    /// nothing without a running UiSystem.
    static void Label(const Rect& position, std::string_view text, const GUIStyle& style = {});
    /// The glyph quads Label would draw, for a caller that composes its own list.
    static std::vector<DrawItem> LabelItems(const Rect& position, std::string_view text, const GUIStyle& style = {});
    /// Tint multiplied into every label's colour.
    static inline Color color = Color::white();
};

}  // namespace engine
