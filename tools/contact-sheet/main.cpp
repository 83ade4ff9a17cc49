// Lays PNG frames out on one sheet, in rows of COLUMNS, each shrunk to TILE_WIDTH pixels across
// (box filtered) with a gap between them, so a run's screenshots can be looked at side by side.
// Usage: contact_sheet OUT.png COLUMNS TILE_WIDTH FRAME.png...   (a missing frame stays a grey tile)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: contact_sheet OUT.png COLUMNS TILE_WIDTH FRAME.png...\n");
        return 2;
    }
    const int columns = std::atoi(argv[2]), tileW = std::atoi(argv[3]);
    if (columns < 1 || tileW < 16 || tileW > 4096) {
        std::fprintf(stderr, "contact_sheet: COLUMNS must be 1 or more and TILE_WIDTH 16 to 4096\n");
        return 2;
    }
    const int frames = argc - 4, rows = (frames + columns - 1) / columns;
    const int tileH = tileW * 9 / 16, gap = 6;
    const int sheetW = columns * tileW + (columns + 1) * gap, sheetH = rows * tileH + (rows + 1) * gap;
    std::vector<unsigned char> sheet(std::size_t(sheetW) * std::size_t(sheetH) * 3, 24);
    for (int f = 0; f < frames; ++f) {
        const int ox = gap + (f % columns) * (tileW + gap), oy = gap + (f / columns) * (tileH + gap);
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(argv[4 + f], &w, &h, &n, 3);
        for (int y = 0; y < tileH; ++y)
            for (int x = 0; x < tileW; ++x) {
                unsigned char* out = &sheet[(std::size_t(oy + y) * std::size_t(sheetW) + std::size_t(ox + x)) * 3];
                if (!px) {
                    out[0] = out[1] = out[2] = 90;
                    continue;
                }
                // The source pixels under this tile pixel, averaged.
                const int x0 = x * w / tileW, x1 = std::max(x0 + 1, (x + 1) * w / tileW);
                const int y0 = y * h / tileH, y1 = std::max(y0 + 1, (y + 1) * h / tileH);
                unsigned sum[3] = {0, 0, 0}, count = 0;
                for (int sy = y0; sy < std::min(y1, h); ++sy)
                    for (int sx = x0; sx < std::min(x1, w); ++sx, ++count)
                        for (int c = 0; c < 3; ++c)
                            sum[c] += px[(std::size_t(sy) * std::size_t(w) + std::size_t(sx)) * 3 + std::size_t(c)];
                for (int c = 0; c < 3; ++c) out[c] = count ? static_cast<unsigned char>(sum[c] / count) : 0;
            }
        if (!px) std::fprintf(stderr, "contact_sheet: %s could not be read; left grey\n", argv[4 + f]);
        stbi_image_free(px);
    }
    if (!stbi_write_png(argv[1], sheetW, sheetH, 3, sheet.data(), sheetW * 3)) {
        std::fprintf(stderr, "contact_sheet: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
