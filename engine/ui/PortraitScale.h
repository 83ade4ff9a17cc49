#pragma once
// A screen canvas that fits its wide reference layout whole into a window taller than wide
// shrinks everything in it to the window's width, so its texts come out too small to read.
// PortraitScale draws one element and everything under it larger on such a screen, grown about
// its anchor: its size and place and those of its parts, and their font sizes, by `scale`; back to
// what the scene data says when the window is wider than tall again. It changes layout values,
// never the transform's scale, so an animated scale (a hint popping up) plays on as it is.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class UiRect;
class Text;

class PortraitScale : public Behaviour {
    TRIAD_COMPONENT(PortraitScale, Behaviour)

public:
    static void Describe(Describer<PortraitScale>& d);

    float scale = 1.5f;  ///< the factor on a screen taller than wide, 1 to 3

    /// Whether the element is drawn larger now.
    bool applied() const { return applied_; }
    /// Takes the window's shape now (the frame does it each time).
    void Apply();

    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    struct RectBase {
        Ref<UiRect> rect;
        Vector2 offset, size;
    };
    struct TextBase {
        Ref<Text> text;
        int fontSize, minSize, maxSize;
    };
    void Record();
    std::vector<RectBase> rects_;
    std::vector<TextBase> texts_;
    bool recorded_ = false, applied_ = false;
};

}  // namespace engine
