#pragma once
// World-space canvases (health bars over units and the like) drawn as panels that face the
// camera: each canvas's pivot sits at its object's projected position, and its size is its world
// size (canvas units times the object's scale) at that distance. Nothing is drawn for a canvas
// behind the camera or beyond its far plane; nearer canvases draw over farther ones.

#include <functional>

#include "engine/ui/DrawList.h"

namespace engine {

/// Where a world point lands for the camera that shows the canvases: screen pixels from the
/// bottom-left, and the pixels a metre spans at that point's distance. False when the point is
/// not in front of the camera (or past its far plane).
using WorldToScreen = std::function<bool(const Vector3& world, Vector2& screen, float& pixelsPerMetre)>;

/// Appends the enabled world-space root canvases on active objects to `out` (sized for the
/// current engine::Screen), farthest first.
void BuildWorldCanvases(DrawList& out, const WorldToScreen& project);

}  // namespace engine
