/*
 * Shrinks an RGBA8 image by repeated halving. Each level is made from the one before it, not from
 * the original image. When both sides are even, whole 2 x 2 blocks are averaged in integers;
 * otherwise Taps works out, once per row and column, which two neighbours to blend and how much.
 */
#include "engine/render/MipChain.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Where destination texel `d` of `dst` reads in a row of `src` texels: the lower neighbour and
// the weight of the upper one, at the texel's centre mapped onto the source.
struct Tap {
    int lo, hi;
    float w;
};

std::vector<Tap> Taps(int src, int dst) {
    std::vector<Tap> taps(static_cast<std::size_t>(dst));
    const float step = float(src) / float(dst);
    for (int d = 0; d < dst; ++d) {
        // From 5 texels to 2 the step is 2.5: texel 0 reads at 0.75, so neighbours 0 and 1 with
        // weight 0.75, and texel 1 at 3.25, so 3 and 4 with 0.25.
        const float x = (float(d) + 0.5f) * step - 0.5f;
        const float fl = std::floor(x);
        // Clamping keeps both neighbours in the row; a row of one texel reads it twice.
        const int lo = std::clamp(int(fl), 0, src - 1);
        taps[std::size_t(d)] = {lo, std::min(lo + 1, src - 1), x - fl};
    }
    return taps;
}

}  // namespace

MipLevel HalveRgba8(const uint8_t* pixels, int width, int height) {
    MipLevel out;
    out.width = std::max(1, width / 2);
    out.height = std::max(1, height / 2);
    out.pixels.resize(std::size_t(out.width) * out.height * 4);
    const std::size_t srcStride = std::size_t(width) * 4;
    if (width % 2 == 0 && height % 2 == 0) {
        // The common case, exactly: the mean of each 2 x 2 block, rounded to nearest.
        for (int y = 0; y < out.height; ++y) {
            const uint8_t* r0 = pixels + std::size_t(2 * y) * srcStride;
            const uint8_t* r1 = r0 + srcStride;
            uint8_t* o = out.pixels.data() + std::size_t(y) * out.width * 4;
            for (int x = 0; x < out.width * 4; x += 4) {
                const int s = 2 * x;
                // Adding 2 before dividing by 4 rounds: a sum of 6 gives 2, a sum of 5 gives 1.
                for (int c = 0; c < 4; ++c)
                    o[x + c] = uint8_t((r0[s + c] + r0[s + 4 + c] + r1[s + c] + r1[s + 4 + c] + 2) / 4);
            }
        }
        return out;
    }
    const std::vector<Tap> tx = Taps(width, out.width), ty = Taps(height, out.height);
    for (int y = 0; y < out.height; ++y) {
        const Tap& v = ty[std::size_t(y)];
        const uint8_t* r0 = pixels + std::size_t(v.lo) * srcStride;
        const uint8_t* r1 = pixels + std::size_t(v.hi) * srcStride;
        uint8_t* o = out.pixels.data() + std::size_t(y) * out.width * 4;
        for (int x = 0; x < out.width; ++x) {
            const Tap& u = tx[std::size_t(x)];
            const std::size_t a = std::size_t(u.lo) * 4, b = std::size_t(u.hi) * 4;
            for (int c = 0; c < 4; ++c) {
                const float top = r0[a + c] + (r0[b + c] - r0[a + c]) * u.w;
                const float bottom = r1[a + c] + (r1[b + c] - r1[a + c]) * u.w;
                o[x * 4 + c] = uint8_t(std::lround(std::clamp(top + (bottom - top) * v.w, 0.f, 255.f)));
            }
        }
    }
    return out;
}

std::vector<MipLevel> MipChainRgba8(const uint8_t* pixels, int width, int height) {
    std::vector<MipLevel> chain;
    // A side already at 1 stays there while the other shrinks: 5 x 2 gives 2 x 1, then 1 x 1.
    while (width > 1 || height > 1) {
        chain.push_back(HalveRgba8(pixels, width, height));
        const MipLevel& l = chain.back();
        // The next level is finished before push_back can move the chain, so this pointer is still
        // good when read.
        pixels = l.pixels.data();
        width = l.width;
        height = l.height;
    }
    return chain;
}

}  // namespace engine
