// Checks a screenshot: not blank, and given pixels near given colours.
// Usage: png_probe FILE [X Y R G B TOLERANCE]...   (X, Y from the top-left)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <set>

// Decodes the image, samples its colours to catch a flat picture, then compares each pixel named
// in the arguments. Mismatches are printed and do not stop the run, so one call reports them all.
// Exits with 0 when everything holds, 1 on an unreadable image or a failed check, and 2 on wrong
// usage.
int main(int argc, char** argv) {
    if (argc < 2 || (argc - 2) % 6 != 0) {
        std::fprintf(stderr, "usage: png_probe FILE [X Y R G B TOLERANCE]...\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "%s: not a readable image\n", argv[1]);
        return 1;
    }
    std::set<int> colours;
    // Takes every 97th pixel, packed as 0xRRGGBB; an image under 1456 pixels gives fewer than 16
    // samples and so counts as blank.
    for (int i = 0; i < w * h; i += 97) colours.insert(px[3 * i] << 16 | px[3 * i + 1] << 8 | px[3 * i + 2]);
    int rc = 0;
    if (colours.size() < 16) {
        std::fprintf(stderr, "%s: looks blank (%zu colours)\n", argv[1], colours.size());
        rc = 1;
    }
    for (int a = 2; a + 5 < argc; a += 6) {
        int x = std::atoi(argv[a]), y = std::atoi(argv[a + 1]);
        int want[3] = {std::atoi(argv[a + 2]), std::atoi(argv[a + 3]), std::atoi(argv[a + 4])};
        int tol = std::atoi(argv[a + 5]);
        if (x < 0 || y < 0 || x >= w || y >= h) {
            std::fprintf(stderr, "pixel %d,%d is outside the %dx%d image\n", x, y, w, h);
            rc = 1;
            continue;
        }
        const unsigned char* p = px + 3 * (y * w + x);
        // The tolerance is inclusive and per channel: 100 with 5 accepts 95 to 105.
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - want[c]) > tol) {
                std::fprintf(stderr, "pixel %d,%d is %d,%d,%d, expected %d,%d,%d\n", x, y, p[0], p[1], p[2], want[0],
                             want[1], want[2]);
                rc = 1;
                break;
            }
    }
    stbi_image_free(px);
    return rc;
}
