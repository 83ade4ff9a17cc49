#pragma once
// Sprites: a rectangle of a Texture2D with an optional 9-slice border. The UI's own sprites are
// drawn in code (no art files) when first used, kept in the user's cache folder, and found
// through engine::Assets under "sprite:NAME".

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Rect.h"

namespace engine {

class Sprite : public Object {
public:
    /// `rect` in texture pixels, origin at the texture's top-left; a zero-size rect means the
    /// whole texture. `border` is (left, bottom, right, top) in pixels, kept unscaled when
    /// the sprite is 9-sliced.
    Sprite(std::shared_ptr<Texture2D> texture, Rect rect = {}, Vector4 border = {0, 0, 0, 0});

    std::shared_ptr<Texture2D> texture;
    Rect rect;       ///< pixels in `texture`, top-left origin
    Vector4 border;  ///< left, bottom, right, top in pixels

    /// Size in pixels (which is also its natural size in canvas units).
    Vector2 size() const { return rect.size(); }
    /// (u0, v0, u1, v1) of `rect`, v0 the top edge.
    Vector4 uv() const;
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

/// Names of the sprites InitUiAssets generates, in a fixed order.
const std::vector<std::string>& GeneratedSpriteNames();

/// Draws the generated sprite `name` into a new texture; nullptr for a name it does not know.
/// Pure: the same name always gives the same pixels.
std::unique_ptr<Sprite> GenerateSprite(const std::string& name);
/// The same sprite, painted once per program build and then read from the user's cache folder.
std::unique_ptr<Sprite> GeneratedSprite(const std::string& name);

}  // namespace engine
