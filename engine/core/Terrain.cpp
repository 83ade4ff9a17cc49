/*
 * Generates a grid of heights from seeded noise and answers questions about the surface: points,
 * normals, heights between points, triangles and flat rectangles. heights() builds the grid on
 * demand and compares a hash of the shaping fields at each call, so the public fields can be
 * written without telling anyone. The point and height lookups and Pieces read that cache, which
 * means even const queries may rebuild it. Pieces does the cutting for both Triangles and
 * FlatRectangles.
 */
#include "engine/core/Terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/DiskCache.h"

namespace engine {

namespace {

// Value noise on a unit lattice, its own stream: the land of a seed is the same on every run and
// never draws from the game's random numbers.
float Lattice(int x, int z, int seed) {
    // Unsigned arithmetic wraps on overflow, so negative coordinates and large products are well
    // defined.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(z) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 16 bits, so the result runs from 0 to 1 with both ends possible.
    return float((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

// Blends the random values at the four corners of the cell. floor, not a plain cast, picks the
// cell: x = -0.25 lies in cell -1 at fraction 0.75. The cubic weights have zero slope at 0 and 1,
// so neighbouring cells meet without a crease; a fraction of 0.25 becomes 0.156.
float ValueNoise(float x, float z, int seed) {
    const float fx = std::floor(x), fz = std::floor(z);
    const int x0 = int(fx), z0 = int(fz);
    float tx = x - fx, tz = z - fz;
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    const float a = Lattice(x0, z0, seed), b = Lattice(x0 + 1, z0, seed);
    const float c = Lattice(x0, z0 + 1, seed), d = Lattice(x0 + 1, z0 + 1, seed);
    return math::Lerp(math::Lerp(a, b, tx), math::Lerp(c, d, tx), tz);
}

// Four octaves, 0..1; `ridges` folds each octave about its middle into crests.
float Relief(float x, float z, int seed, float ridges) {
    float sum = 0, amp = 0.5f, freq = 1, norm = 0;
    for (int o = 0; o < 4; ++o) {
        // Each octave gets its own offset and seed, so the lattices do not all share a point at
        // the origin.
        float n = ValueNoise(x * freq + float(o) * 17.3f, z * freq - float(o) * 9.1f, seed + o * 101);
        // The fold turns 0.5 into 1, 0.75 into 0.5, and both 0 and 1 into 0, so the middle of the
        // noise range becomes the crest.
        n = math::Lerp(n, 1 - std::fabs(2 * n - 1), ridges);
        sum += n * amp;
        norm += amp;
        amp *= 0.5f;
        freq *= 2.03f;
    }
    // The weights add up to 0.9375; dividing by them brings the sum back to 0..1.
    return sum / norm;
}

float Smooth(float t) {
    t = math::Clamp01(t);
    return t * t * (3 - 2 * t);
}

}  // namespace

void FlatZone::Describe(Describer<FlatZone>& d) {
    d.Field("center", &FlatZone::center).Required().Field("size", &FlatZone::size, Range::Above(0).In("m")).Required();
}

void Terrain::Describe(Describer<Terrain>& d) {
    d.Field("size", &Terrain::size, Range::Above(0).In("m"))
        .Field("resolution", &Terrain::resolution, Range::Between(2, 1025).In("grid points a side"))
        .Field("height", &Terrain::height, Range::Between(0, 1000).In("m"))
        .Field("featureSize", &Terrain::featureSize, Range::Above(0).In("m"))
        .Field("rise", &Terrain::rise, Range::Above(0).In("m"))
        .Field("ridges", &Terrain::ridges, Range::Between(0, 1))
        .Field("seed", &Terrain::seed)
        .Field("flatZones", &Terrain::flatZones);
}

// There is one cell fewer than points: 200 m with 101 points gives 2 m. The lower bound of 2
// points keeps the divisor from reaching zero.
Vector2 Terrain::spacing() const {
    const float cells = float(std::max(resolution, 2) - 1);
    return size / cells;
}

// Hashes the fields that heights() reads. A new field that shapes the land must be added here too,
// or the cached grid will be served after it changes.
uint64_t Terrain::shapeKey() const {
    DiskCache::Hasher h;
    h.Add(size.x).Add(size.y).Add(resolution).Add(height).Add(featureSize).Add(rise).Add(ridges).Add(seed);
    for (const FlatZone& z : flatZones) h.Add(z.center.x).Add(z.center.y).Add(z.size.x).Add(z.size.y);
    return h.value();
}

Vector3 Terrain::PointAt(int i, int j) const {
    const Vector2 s = spacing();
    const int n = std::max(resolution, 2);
    // Only the height lookup is clamped; x and z follow the index as given. NormalAt relies on
    // this to ask for neighbours one step beyond the border.
    const float h =
        heights()[std::size_t(std::clamp(j, 0, n - 1)) * std::size_t(n) + std::size_t(std::clamp(i, 0, n - 1))];
    return {-size.x * 0.5f + float(i) * s.x, h, -size.y * 0.5f + float(j) * s.y};
}

const std::vector<float>& Terrain::heights() const {
    const uint64_t key = shapeKey();
    // The empty check forces the first build whatever the hash turns out to be.
    if (key == builtKey_ && !heights_.empty()) return heights_;
    const int n = std::max(resolution, 2);
    const Vector2 s = spacing();
    // A grid point this far outside every zone still stands at 0, so each cell that touches a
    // zone is flat whole (its farthest corner lies within a cell's diagonal of the zone).
    const float keep = 1.5f * std::max(s.x, s.y);
    heights_.assign(std::size_t(n) * std::size_t(n), 0.f);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = -size.x * 0.5f + float(i) * s.x, z = -size.y * 0.5f + float(j) * s.y;
            // Infinity marks land without zones, which gets full relief everywhere. With zones the
            // start is the largest finite value, so the isinf tests below tell the two cases
            // apart.
            float outside =
                flatZones.empty() ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
            for (const FlatZone& f : flatZones) {
                // Distance to the rectangle, taken per axis and 0 within its extent. For a zone 10
                // m square at the origin, the point (8, 9) is 3 m and 4 m past the sides, so 5 m
                // outside.
                const float dx = std::max(std::fabs(x - f.center.x) - f.size.x * 0.5f, 0.f);
                const float dz = std::max(std::fabs(z - f.center.y) - f.size.y * 0.5f, 0.f);
                outside = std::min(outside, std::sqrt(dx * dx + dz * dz));
            }
            // Stays 0 up to `keep` and reaches 1 at `keep + rise`. With 2 m spacing and a rise of
            // 40, `keep` is 3: flat until 3 m, half at 23 m, full at 43 m. Skipped points hold
            // exactly 0, which the flat test in Pieces compares against.
            const float ramp = std::isinf(outside) ? 1.f : Smooth((outside - keep) / rise);
            if (ramp <= 0) continue;
            // The land swells with the distance from play, so the far hills frame the view.
            const float swell = std::isinf(outside) ? 1.f : std::min(1.f, 0.55f + outside / (6 * rise));
            const float r = Relief(x / featureSize, z / featureSize, seed, ridges);
            // The 0.2 floor lifts the land off 0 even where the noise is 0, so with a positive
            // height a hollow among the hills is not taken for a flat zone.
            heights_[std::size_t(j) * std::size_t(n) + std::size_t(i)] = height * ramp * swell * (0.2f + 0.8f * r);
        }
    builtKey_ = key;
    return heights_;
}

float Terrain::HeightAt(float x, float z) const {
    const int n = std::max(resolution, 2);
    const Vector2 s = spacing();
    const float gx = std::clamp((x + size.x * 0.5f) / s.x, 0.f, float(n - 1));
    const float gz = std::clamp((z + size.y * 0.5f) / s.y, 0.f, float(n - 1));
    // A point on the far edge goes to the last cell with fraction 1, so i + 1 and j + 1 stay
    // inside the grid. With 101 points, gx = 100 gives i = 99 and tx = 1.
    const int i = std::min(int(gx), n - 2), j = std::min(int(gz), n - 2);
    const float tx = gx - float(i), tz = gz - float(j);
    const auto& h = heights();
    auto at = [&](int a, int b) { return h[std::size_t(b) * std::size_t(n) + std::size_t(a)]; };
    const float h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1), h11 = at(i + 1, j + 1);
    // The same split as Triangles: the diagonal runs from (i, j) to (i + 1, j + 1).
    if (tz >= tx) return h00 + (h11 - h01) * tx + (h01 - h00) * tz;
    // The half on the (i + 1, j) side. On the diagonal both formulas give h00 + (h11 - h00) * tx,
    // so the surface has no step there.
    return h00 + (h10 - h00) * tx + (h11 - h10) * tz;
}

Vector3 Terrain::NormalAt(int i, int j) const {
    const Vector2 s = spacing();
    // Slope across both neighbours, two steps apart. For a surface y = f(x, z) the upward normal
    // is (-df/dx, 1, -df/dz) before scaling to unit length.
    const float dx = (PointAt(i + 1, j).y - PointAt(i - 1, j).y) / (2 * s.x);
    const float dz = (PointAt(i, j + 1).y - PointAt(i, j - 1).y) / (2 * s.y);
    return glm::normalize(Vector3(-dx, 1, -dz));
}

// Appends to `out` without clearing it: first the sloped cells from Pieces, then two triangles for
// each merged rectangle at height 0.
void Terrain::Triangles(std::vector<Vector3>& out, Vector2 lo, Vector2 hi) const {
    std::vector<std::pair<Vector2, Vector2>> rects;
    Pieces(&rects, &out, lo, hi);
    for (const auto& [a, b] : rects) {
        // Corners (x0, z0), (x0, z1), (x1, z1), (x1, z0): both halves face up.
        const Vector3 p0{a.x, 0, a.y}, p1{a.x, 0, b.y}, p2{b.x, 0, b.y}, p3{b.x, 0, a.y};
        out.insert(out.end(), {p0, p1, p2, p0, p2, p3});
    }
}

void Terrain::FlatRectangles(std::vector<std::pair<Vector2, Vector2>>& out, Vector2 lo, Vector2 hi) const {
    Pieces(&out, nullptr, lo, hi);
}

void Terrain::Pieces(std::vector<std::pair<Vector2, Vector2>>* rects, std::vector<Vector3>* tris, Vector2 lo,
                     Vector2 hi) const {
    const int cells = std::max(resolution, 2) - 1;
    const Vector2 s = spacing();
    // Shifts the centred coordinate to start at 0 and counts cells: with 200 m and 2 m steps, -10
    // falls in cell 45.
    auto cellIndex = [&](float v, float half, float step) { return int(std::floor((v + half) / step)); };
    const int i0 = std::clamp(cellIndex(lo.x, size.x * 0.5f, s.x), 0, cells - 1);
    const int i1 = std::clamp(cellIndex(hi.x, size.x * 0.5f, s.x), 0, cells - 1);
    const int j0 = std::clamp(cellIndex(lo.y, size.y * 0.5f, s.y), 0, cells - 1);
    const int j1 = std::clamp(cellIndex(hi.y, size.y * 0.5f, s.y), 0, cells - 1);
    const int w = i1 - i0 + 1, d = j1 - j0 + 1;
    // Happens when `hi` lies in a cell before `lo`; nothing is added.
    if (w <= 0 || d <= 0) return;
    // The grid once: a point lookup through heights() would check the fields every time.
    const std::vector<float>& h = heights();
    const int n = cells + 1;
    auto point = [&](int i, int j) {
        return Vector3(-size.x * 0.5f + float(i) * s.x, h[std::size_t(j) * std::size_t(n) + std::size_t(i)],
                       -size.y * 0.5f + float(j) * s.y);
    };
    // Exact comparison is enough, because heights() leaves flat points at the 0 they were
    // assigned.
    auto flatCell = [&](int i, int j) {
        return point(i, j).y == 0 && point(i + 1, j).y == 0 && point(i, j + 1).y == 0 && point(i + 1, j + 1).y == 0;
    };
    // Flat cells go out as few large rectangles: fewer triangles for the bake and fewer inner
    // edges for a body sliding over them.
    std::vector<uint8_t> flat(std::size_t(w) * std::size_t(d)), done(flat.size());
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i) flat[std::size_t(j) * std::size_t(w) + std::size_t(i)] = flatCell(i0 + i, j0 + j);
    // Cuts from a to c, the diagonal HeightAt uses, so the triangles and the queried heights
    // agree.
    auto quad = [&](const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& e) {
        // a (x0, z0), b (x0, z1), c (x1, z1), e (x1, z0): both halves face up.
        if (tris) tris->insert(tris->end(), {a, b, c, a, c, e});
    };
    // Greedy merge in row order: from the first free flat cell, widen along x as far as possible,
    // then add rows along z while the whole width is flat and free. In a block 3 wide and 2 deep
    // with only the last cell sloped, this gives a 3 by 1 rectangle, a 2 by 1 rectangle and one
    // sloped quad.
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i) {
            const std::size_t k = std::size_t(j) * std::size_t(w) + std::size_t(i);
            if (done[k]) continue;
            if (!flat[k]) {
                quad(point(i0 + i, j0 + j), point(i0 + i, j0 + j + 1), point(i0 + i + 1, j0 + j + 1),
                     point(i0 + i + 1, j0 + j));
                continue;
            }
            int iw = 1;
            while (i + iw < w && flat[k + std::size_t(iw)] && !done[k + std::size_t(iw)]) ++iw;
            int jd = 1;
            for (; j + jd < d; ++jd) {
                const std::size_t row = std::size_t(j + jd) * std::size_t(w) + std::size_t(i);
                bool whole = true;
                for (int a = 0; a < iw && whole; ++a) whole = flat[row + std::size_t(a)] && !done[row + std::size_t(a)];
                if (!whole) break;
            }
            // Marking the cells keeps later turns from covering them again, so rectangles never
            // overlap.
            for (int b = 0; b < jd; ++b)
                for (int a = 0; a < iw; ++a) done[std::size_t(j + b) * std::size_t(w) + std::size_t(i + a)] = 1;
            const Vector3 a = point(i0 + i, j0 + j), b = point(i0 + i + iw, j0 + j + jd);
            if (rects) rects->emplace_back(Vector2(a.x, a.z), Vector2(b.x, b.z));
        }
}

}  // namespace engine
