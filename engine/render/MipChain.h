#pragma once
// The smaller levels of an RGBA8 image, made on the CPU. A driver's own mipmap generation draws
// each level through its blit pipeline, which a software GL compiles on first use and draws
// level by level; one pass over the pixels here costs a fraction of that.

#include <cstdint>
#include <vector>

namespace engine {

/// One level of an image: `width` x `height` RGBA8 texels, rows as the texture takes them.
struct MipLevel {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

/// The next level of a `width` x `height` RGBA8 image: half its size on each side (rounded down,
/// never under 1), each texel what a linear filter reads at the texel's centre, as a blit from
/// the level above draws it (an even side averages texel pairs, an odd one weighs its neighbours).
MipLevel HalveRgba8(const uint8_t* pixels, int width, int height);

/// The levels below the image down to 1 x 1, largest first (none for a 1 x 1 image).
std::vector<MipLevel> MipChainRgba8(const uint8_t* pixels, int width, int height);

}  // namespace engine
