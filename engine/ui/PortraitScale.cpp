#include "engine/ui/PortraitScale.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Viewport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

void PortraitScale::Describe(Describer<PortraitScale>& d) {
    d.Field("scale", &PortraitScale::scale, Range::AtLeast(1).AtMost(3));
}

void PortraitScale::Record() {
    rects_.clear();
    texts_.clear();
    for (UiRect* r : sceneObject()->AllInChildren<UiRect>(true)) rects_.push_back({r, r->offset, r->size});
    for (Text* t : sceneObject()->AllInChildren<Text>(true))
        texts_.push_back({t, t->fontSize, t->resizeTextMinSize, t->resizeTextMaxSize});
    recorded_ = true;
}

void PortraitScale::Apply() {
    if (!recorded_) Record();
    const bool tall = Viewport::height > Viewport::width;
    if (tall == applied_) return;
    applied_ = tall;
    const float f = tall ? scale : 1.f;
    // Sizes and places alike, its own included: the element grows about its anchor (a corner, an
    // edge), so what it kept clear of there it still keeps clear of.
    for (const RectBase& b : rects_)
        if (UiRect* r = b.rect.get()) {
            r->size = b.size * f;
            r->offset = b.offset * f;
        }
    for (const TextBase& b : texts_)
        if (Text* t = b.text.get()) {
            t->fontSize = int(std::lround(float(b.fontSize) * f));
            t->resizeTextMinSize = int(std::lround(float(b.minSize) * f));
            t->resizeTextMaxSize = int(std::lround(float(b.maxSize) * f));
        }
}

void PortraitScale::OnFirstFrame() { Apply(); }
void PortraitScale::OnLateFrame() { Apply(); }

}  // namespace engine
