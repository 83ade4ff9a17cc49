// The smaller levels of a texture made on the CPU: what a linear blit from the level above
// would draw, down to 1 x 1, for even, odd and one-texel-wide images.

#include <gtest/gtest.h>

#include "engine/render/MipChain.h"

using namespace engine;

namespace {

// A w x h image whose red channel holds `values` row by row; the other channels hold fixed
// values, so a mix-up of channels shows.
std::vector<uint8_t> RedImage(const std::vector<int>& values) {
    std::vector<uint8_t> px;
    for (int v : values) px.insert(px.end(), {uint8_t(v), 10, 200, 255});
    return px;
}

std::vector<int> Reds(const MipLevel& l) {
    std::vector<int> r;
    for (std::size_t i = 0; i < l.pixels.size(); i += 4) {
        EXPECT_EQ(l.pixels[i + 1], 10);
        EXPECT_EQ(l.pixels[i + 2], 200);
        EXPECT_EQ(l.pixels[i + 3], 255);
        r.push_back(l.pixels[i]);
    }
    return r;
}

TEST(MipChainTest, EachLevelIsWhatALinearFilterReadsAtItsTexelCentres) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<int> src;
        int ow, oh;
        std::vector<int> want;
    };
    const Case cases[] = {
        // 2 x 2 blocks, rounded to nearest: (0+1+1+1)/4 = 0.75 -> 1, (10+20+30+41)/4 = 25.25 -> 25.
        {"even", 4, 2, {0, 1, 10, 20, 1, 1, 30, 41}, 2, 1, {1, 25}},
        // An odd side keeps its middle texel: the centre of one texel of three falls on it.
        {"odd square", 3, 3, {0, 0, 0, 0, 90, 0, 0, 0, 0}, 1, 1, {90}},
        // Five into two: the centres fall at 0.75 and 3.25 texels, between neighbours.
        {"odd row", 5, 1, {0, 100, 0, 200, 40}, 2, 1, {75, 160}},
        // One texel wide: the side of 1 stays 1, the other halves.
        {"column", 1, 4, {0, 2, 100, 201}, 1, 2, {1, 151}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> px = RedImage(c.src);
        const MipLevel l = HalveRgba8(px.data(), c.w, c.h);
        EXPECT_EQ(l.width, c.ow);
        EXPECT_EQ(l.height, c.oh);
        EXPECT_EQ(Reds(l), c.want);
    }
}

TEST(MipChainTest, TheChainGoesDownToOneTexel) {
    std::vector<int> ramp;
    for (int i = 0; i < 8 * 2; ++i) ramp.push_back(i * 16);
    const std::vector<uint8_t> px = RedImage(ramp);
    const std::vector<MipLevel> chain = MipChainRgba8(px.data(), 8, 2);
    ASSERT_EQ(chain.size(), 3u);  // 4 x 1, 2 x 1, 1 x 1
    EXPECT_EQ(chain[0].width, 4);
    EXPECT_EQ(chain[0].height, 1);
    EXPECT_EQ(chain[2].width, 1);
    EXPECT_EQ(chain[2].height, 1);
    // Every level keeps the image's mean (the ramp's is 120).
    EXPECT_EQ(Reds(chain[2]), std::vector<int>{120});
    EXPECT_TRUE(MipChainRgba8(px.data(), 1, 1).empty());
}

}  // namespace
