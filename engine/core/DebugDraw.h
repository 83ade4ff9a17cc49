#pragma once
// Debug lines (collider outlines, the navmesh) that services add each frame while the debug
// view is on; the renderer draws and clears them. Nothing is collected while it is off.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class DebugDraw {
public:
    struct Line {
        Vector3 a, b;
        Color color;
    };
    /// Whether services should add their lines this frame (toggled by a key in a window).
    static inline bool enabled = false;
    static void AddLine(const Vector3& a, const Vector3& b, const Color& color) {
        if (enabled) lines().push_back({a, b, color});
    }
    static std::vector<Line>& lines() {
        static std::vector<Line> l;
        return l;
    }
};

}  // namespace engine
