/*
 * Gives a sprite without a usable rect its whole texture, and turns pixel rects into texture
 * coordinates.
 */
#include "engine/ui/Sprite.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture2D> tex, Rect r, Vector4 b) : texture(std::move(tex)), rect(r), border(b) {
    if ((rect.width <= 0 || rect.height <= 0) && texture)
        rect = Rect(0, 0, float(texture->width), float(texture->height));
}

Vector4 Sprite::uv() const {
    // With no size to divide by, the full 0 to 1 range is returned.
    if (!texture || texture->width <= 0 || texture->height <= 0) return {0, 0, 1, 1};
    float w = float(texture->width), h = float(texture->height);
    return {rect.x / w, rect.y / h, (rect.x + rect.width) / w, (rect.y + rect.height) / h};
}

}  // namespace engine
