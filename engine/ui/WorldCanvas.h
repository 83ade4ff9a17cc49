#pragma once
// World-space canvases (health bars over units and the like) drawn as panels that face the
// camera: each canvas's pivot sits at its object's projected position, and its size is its world
// size (canvas units times the object's scale) at that distance. Nothing is drawn for a canvas
// behind the camera or beyond its far plane; nearer canvases draw over farther ones.

#include <functional>

#include "engine/ui/DrawList.h"

namespace engine {

class Transform;

/// Where a canvas lands for the camera that shows the canvases: screen pixels from the
/// bottom-left, the pixels a metre spans at its distance, and the depth its graphics are tested
/// at against the 3D view (below 0: drawn over it; see DrawQuad).
struct WorldCanvasPlace {
    Vector2 screen{0, 0};
    float pixelsPerMetre = 0;
    float depth = -1;
};

/// Places the canvas on `canvas` (its position is the canvas's point). False when that point is
/// not in front of the camera (or past its far plane).
using WorldToScreen = std::function<bool(const Transform& canvas, WorldCanvasPlace& place)>;

/// Appends the enabled world-space root canvases on active objects to `out` (sized for the
/// current engine::Viewport), farthest first.
void BuildWorldCanvases(DrawList& out, const WorldToScreen& project);

}  // namespace engine
