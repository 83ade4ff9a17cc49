#pragma once
// The drawable area the game sees, in pixels. Headless runs keep the reference size; the window
// sets it on every resize.

namespace engine {

class Viewport {
public:
    static inline int width = 1280;  ///< pixels
    static inline int height = 720;  ///< pixels
    static inline bool fullScreen = false;
    /// Pixels along the top edge that an overlay outside the game's UI covers (an ad banner):
    /// canvases with keepClearOfTopInset lay out below it. 0 when nothing covers the top.
    static inline float topInset = 0;
};

}  // namespace engine
