#pragma once
// The depth a world-space canvas (a health bar over a unit) is drawn at, tested against the 3D
// view's depth: the level's walls and buildings in front of its object hide it, and the object's
// own models, which it floats over, never do.

#include "engine/core/Math.h"

namespace engine {

class Camera;
class Transform;

/// Window depth (0 near .. 1 far, as `view` writes it) for the canvas on `canvas`: the nearest
/// the camera of the canvas's own point and of the bounds of every model on the object it floats
/// over (its parent and all below it, the canvas's own graphics aside), pulled a little nearer.
/// Below 0 when the canvas's point is not in front of the camera.
float WorldCanvasDepth(const Camera& view, const Transform& canvas);

}  // namespace engine
