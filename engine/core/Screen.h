#pragma once
// The drawable area the game sees, in pixels. Headless runs keep the reference size; the window
// sets it on every resize.

namespace engine {

class Screen {
public:
    static inline int width = 1280;   ///< pixels
    static inline int height = 720;   ///< pixels
    static inline bool fullScreen = false;
};

}  // namespace engine
