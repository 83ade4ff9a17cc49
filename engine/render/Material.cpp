/*
 * Holds a material's settings, loads materials by name, and paints the small tileable textures
 * they can use. Property setters send a few well-known names to plain fields and the rest to
 * tables, and the scene-data description goes through the same setters. A lookup by name reaches
 * LoadMaterial, which prefers a JSON file in the chosen folder and falls back to the built-in
 * materials. Pattern textures are painted on first request, pixel by pixel from seeded noise, then
 * kept in a table shared by the whole program.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/DataReader.h"
#include "engine/core/DiskCache.h"

namespace engine {

// ---------------------------------------------------------------- properties

void Material::EnableKeyword(std::string_view keyword) {
    // The check keeps the list free of duplicates, in the order keywords were first enabled.
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}
void Material::DisableKeyword(std::string_view keyword) {
    std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// The lookup uses the view as it is; a string is built only when the name is new.
void Material::SetFloat(std::string_view name, float value) {
    auto it = floats_.find(name);
    if (it == floats_.end()) floats_.emplace(std::string(name), value);
    else it->second = value;
}
// A float that was never set reads as 0, so HasProperty is the way to tell it from a stored 0.
float Material::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}
// The three names backed by fields are present on every material; other names count only once a
// value has been set.
bool Material::HasProperty(std::string_view name) const {
    return name == "_Color" || name == "_EmissionColor" || name == "_MainTex" || floats_.contains(name) ||
           colors_.contains(name);
}

// The two names backed by fields are caught first, so this setter puts neither in colors_, and
// GetColor tests them in the same way. A name handled in only one of the two would be written to
// one place and read from another.
void Material::SetColor(std::string_view name, const Color& c) {
    if (name == "_Color") color = c;
    else if (name == "_EmissionColor") emissionColor = c;
    else if (auto it = colors_.find(name); it != colors_.end()) it->second = c;
    else colors_.emplace(std::string(name), c);
}
Color Material::GetColor(std::string_view name) const {
    if (name == "_Color") return color;
    if (name == "_EmissionColor") return emissionColor;
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::black() : it->second;
}

// Only the main texture has an offset and scale; other names are ignored here, and the getters
// answer them with the neutral offset 0 and scale 1.
void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
    if (name == "_MainTex") mainTextureOffset = offset;
}
Vector2 Material::GetTextureOffset(std::string_view name) const {
    return name == "_MainTex" ? mainTextureOffset : Vector2{0, 0};
}
void Material::SetTextureScale(std::string_view name, const Vector2& scale) {
    if (name == "_MainTex") mainTextureScale = scale;
}
Vector2 Material::GetTextureScale(std::string_view name) const {
    return name == "_MainTex" ? mainTextureScale : Vector2{1, 1};
}

// Copies member by member, so a new field has to be added here as well or the copy keeps its
// default. The keyword and property tables are then independent of the original. The suffix is
// added each time, so a clone of a clone carries it twice.
std::unique_ptr<Material> Material::Clone() const {
    auto m = std::make_unique<Material>();
    m->shader = shader;
    m->color = color;
    m->mainTexture = mainTexture;
    m->mainTextureOffset = mainTextureOffset;
    m->mainTextureScale = mainTextureScale;
    m->emissionColor = emissionColor;
    m->keywords_ = keywords_;
    m->floats_ = floats_;
    m->colors_ = colors_;
    m->SetName(name() + " (Instance)");
    return m;
}

// ---------------------------------------------------------------- files

void Material::Describe(Describer<Material>& d) {
    d.Field("shader", &Material::shader)
        .Field("color", &Material::color)
        .Field("mainTexture", &Material::mainTexture)
        .Field("mainTextureOffset", &Material::mainTextureOffset)
        .Field("mainTextureScale", &Material::mainTextureScale)
        .Property("keywords", &Material::keywords, &Material::SetKeywords)
        .Field("emissionColor", &Material::emissionColor)
        .Property("floats", &Material::floatTable, &Material::SetFloats)
        .Property("colors", &Material::colorTable, &Material::SetColors);
}

// Replaces the whole list, and goes through EnableKeyword so that repeated names in the data
// collapse to one.
void Material::SetKeywords(const std::vector<std::string>& keywords) {
    keywords_.clear();
    for (auto& k : keywords) EnableKeyword(k);
}
// Merges into the table: entries not named in the argument keep their values, unlike SetKeywords,
// which clears first.
void Material::SetFloats(const FloatTable& floats) {
    for (auto& [name, value] : floats) SetFloat(name, value);
}
// Going through SetColor means a "_Color" entry in the table ends up in the color field, not in
// colors_.
void Material::SetColors(const ColorTable& colors) {
    for (auto& [name, value] : colors) SetColor(name, value);
}

std::unique_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& file) {
    // A texture is a generated pattern or a texture asset.
    DataReader r(file, "", [](const std::string& name, LoadContext& ctx) -> Object* {
        // Patterns are tried first, so a texture asset that shares a pattern's name is not reached
        // from a material file.
        Texture2D* t = PatternTexture(name);
        if (!t) t = Assets::Find<Texture2D>(name);
        if (!t) {
            std::string names;
            for (auto& n : PatternNames()) names += (names.empty() ? "" : ", ") + n;
            ctx.Fail("unknown texture \"" + name + "\" (a pattern: " + names + ")");
        }
        return t;
    });
    auto m = std::make_unique<Material>();
    r.Read(j, *m);
    return m;
}

namespace {
// The one place the folder is kept: SetFolder writes through this reference, and folder() and
// LoadMaterial read it.
std::filesystem::path& MaterialFolder() {
    static std::filesystem::path folder;  // none until the app names one: built-in materials only
    return folder;
}

// Returns null for an unknown name. Every pattern name is also a material name: "mud" gives a
// default material with the mud texture.
std::unique_ptr<Material> BuiltIn(const std::string& name) {
    auto m = std::make_unique<Material>();
    if (name == "default") return m;
    if (name == "unlit") {
        m->shader = ShaderKind::Unlit;
        return m;
    }
    if (name == "sky") {
        m->shader = ShaderKind::Sky;
        m->SetFloat("_Exposure", 1);
        m->SetFloat("_Rotation", 0);
        return m;
    }
    if (Texture2D* t = PatternTexture(name)) {
        m->mainTexture = t;
        // Ground patterns tile at about a metre on a 10 m plane.
        if (name == "grass" || name == "sand" || name == "water") m->mainTextureScale = {8, 8};
        return m;
    }
    return nullptr;
}

// A file wins over a built-in of the same name, so a grass.json in the folder replaces the "grass"
// material.
std::unique_ptr<Object> LoadMaterial(const std::string& name) {
    std::filesystem::path file = MaterialFolder() / (name + ".json");
    std::error_code ec;
    // With no folder set, the path would be just "name.json", relative to the working directory;
    // the empty test prevents that lookup. The error code makes an unreadable path count as no
    // file instead of throwing.
    if (!MaterialFolder().empty() && std::filesystem::is_regular_file(file, ec))
        return Material::FromJson(ReadJsonFile(file), file.string());
    return BuiltIn(name);
}
}  // namespace

void Material::SetFolder(std::filesystem::path folder) { MaterialFolder() = std::move(folder); }
const std::filesystem::path& Material::folder() { return MaterialFolder(); }

Material* Material::Find(const std::string& name) { return Assets::Find<Material>(name); }

// Hands LoadMaterial to the asset system; until this has run, Find cannot reach the files or
// built-ins through it.
void RegisterMaterialAssets() { Assets::AddLoader<Material>("material", LoadMaterial); }

// ---------------------------------------------------------------- patterns

namespace {

constexpr int kPatternSize = 128;

// Value noise that wraps at the texture edge, so patterns tile.
float Hash(int x, int y, int seed) {
    // Unsigned arithmetic makes the overflow wrap in a defined way, so the same cell and seed give
    // the same value on each run. The result lies in 0 to 1, both ends included.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.f;
}
// Blends the four surrounding lattice values. With 4 cells, x = 0.9 gives fx = 3.6: it lies
// between columns 3 and 4, and column 4 wraps to 0, which is what makes the edges meet.
float Noise(float x, float y, int cells, int seed) {
    float fx = x * float(cells), fy = y * float(cells);
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    // Eases the weight so that the slope is zero at the lattice points, hiding the grid: 0.6
    // becomes 0.648.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The second remainder is for negative indices: -1 % 4 is -1 in C++, and adding 4 turns it
    // into 3.
    auto at = [&](int i, int j) { return Hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return math::Lerp(math::Lerp(a, b, tx), math::Lerp(c, d, tx), ty);
}
// The weights add up to 1, so the sum stays in 0 to 1. Cell counts grow by whole factors, which
// keeps the result tileable, and each layer takes its own seed.
float Fbm(float x, float y, int cells, int seed) {
    return 0.5f * Noise(x, y, cells, seed) + 0.3f * Noise(x, y, cells * 2, seed + 1) +
           0.2f * Noise(x, y, cells * 4, seed + 2);
}

// The clamp matters to callers whose weight can overshoot, such as concrete, where it runs from
// -0.1 to 1.1.
Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, math::Clamp01(t)); }

// Expects u and v at pixel centres within 0 to 1. Channels may come out slightly above 1, as
// PatternPixels clamps them. A name without a branch falls through to white, which is how "white"
// itself is made.
Color PatternPixel(std::string_view name, float u, float v) {
    if (name == "grass") {
        float n = Fbm(u, v, 4, 11), blade = Noise(u, v, 32, 12);
        return Mix(Mix({0.2f, 0.36f, 0.12f}, {0.36f, 0.52f, 0.2f}, n), {0.28f, 0.44f, 0.14f}, blade * 0.5f);
    }
    if (name == "sand") {
        // Multiplying by the size gives back the pixel's index, so the grain changes from one
        // pixel to the next, while Fbm varies smoothly.
        float n = Fbm(u, v, 4, 21), grain = Hash(int(u * kPatternSize), int(v * kPatternSize), 22);
        return Mix(Mix({0.76f, 0.66f, 0.46f}, {0.86f, 0.77f, 0.56f}, n), {0.7f, 0.6f, 0.42f}, grain * 0.3f);
    }
    if (name == "dirt") {
        // Packed earth: brown with pebbles and darker clods.
        float n = Fbm(u, v, 4, 131), clod = Noise(u, v, 16, 132),
              grit = Hash(int(u * kPatternSize), int(v * kPatternSize), 133);
        Color c = Mix({0.36f, 0.27f, 0.18f}, {0.5f, 0.4f, 0.28f}, n);
        c = Mix(c, {0.26f, 0.2f, 0.13f}, clod > 0.7f ? 0.6f : 0.f);
        return Mix(c, {0.62f, 0.56f, 0.46f}, grit > 0.93f ? 0.7f : 0.f);
    }
    if (name == "mud") {
        // Wet earth: dark and smooth, with darker puddles.
        float n = Fbm(u, v, 4, 141), streak = Noise(u, v, 12, 142);
        Color c = Mix({0.2f, 0.16f, 0.11f}, {0.33f, 0.26f, 0.18f}, n);
        return Mix(c, {0.14f, 0.12f, 0.09f}, streak > 0.65f ? 0.5f : 0.f);
    }
    if (name == "rock") {
        // Weathered stone: grey slabs with cracks and lichen-light specks.
        float n = Fbm(u, v, 4, 151), slab = Noise(u, v, 6, 152), crack = Noise(u, v, 20, 153);
        float speck = Hash(int(u * kPatternSize), int(v * kPatternSize), 154);
        // Lies between 0.44 and 0.86 before cracks and specks. A bright speck can reach 0.86 *
        // 1.15 * 1.02, about 1.009 in red, and relies on the later clamp.
        float shade = 0.5f + 0.3f * n + 0.12f * (slab - 0.5f);
        if (crack > 0.78f) shade *= 0.7f;
        if (speck > 0.95f) shade *= 1.15f;
        return {shade * 1.02f, shade, shade * 0.96f, 1};
    }
    if (name == "concrete") {
        float n = Fbm(u, v, 8, 31), speck = Hash(int(u * kPatternSize), int(v * kPatternSize), 32);
        // Two seams each way. At 128 pixels, row 0 gives 0.5 / 64 = 0.008 and row 1 gives 0.023,
        // so a seam is a single pixel wide, at rows 0 and 64.
        float seam = (std::fmod(v * 2, 1.f) < 0.02f || std::fmod(u * 2, 1.f) < 0.02f) ? 0.75f : 1.f;
        Color c = Mix({0.55f, 0.55f, 0.53f}, {0.68f, 0.67f, 0.65f}, n + (speck - 0.5f) * 0.2f);
        return {c.r * seam, c.g * seam, c.b * seam, 1};
    }
    if (name == "camo") {
        float a = Fbm(u, v, 3, 41), b = Fbm(u, v, 4, 42);
        // The first match wins, so the order sets which blotch lies on top: high a covers b, and b
        // covers low a.
        if (a > 0.62f) return {0.22f, 0.2f, 0.14f};
        if (b > 0.55f) return {0.42f, 0.4f, 0.26f};
        if (a < 0.38f) return {0.5f, 0.46f, 0.33f};
        return {0.3f, 0.36f, 0.2f};
    }
    // Uniform cloth: blotches of the scheme's four colours over a fine weave, so that a sleeve
    // reads as fabric up close and as a colour from afar.
    struct Scheme {
        std::string_view name;
        Color base, a, b, c;
        int seed;
    };
    static const Scheme schemes[] = {
        {"camo_woodland", {0.3f, 0.35f, 0.2f}, {0.17f, 0.2f, 0.11f}, {0.42f, 0.36f, 0.22f}, {0.08f, 0.08f, 0.06f}, 61},
        {"camo_desert", {0.72f, 0.62f, 0.44f}, {0.56f, 0.45f, 0.3f}, {0.82f, 0.74f, 0.56f}, {0.42f, 0.33f, 0.22f}, 71},
        {"camo_urban", {0.5f, 0.5f, 0.5f}, {0.3f, 0.31f, 0.33f}, {0.68f, 0.68f, 0.66f}, {0.14f, 0.14f, 0.15f}, 81},
        {"camo_friend", {0.24f, 0.3f, 0.36f}, {0.14f, 0.18f, 0.24f}, {0.36f, 0.42f, 0.46f}, {0.3f, 0.36f, 0.22f}, 91},
    };
    for (const Scheme& sc : schemes) {
        if (name != sc.name) continue;
        float n1 = Fbm(u, v, 3, sc.seed), n2 = Fbm(u, v, 4, sc.seed + 3), n3 = Fbm(u, v, 6, sc.seed + 5);
        Color c = sc.base;
        // Here the last match wins: c covers a, a covers b, and b covers the base. Swapping the
        // tests changes the look.
        if (n2 > 0.56f) c = sc.b;
        if (n1 > 0.6f) c = sc.a;
        if (n3 > 0.66f) c = sc.c;
        int x = int(u * kPatternSize), y = int(v * kPatternSize);
        // A checkerboard of single pixels times a random factor of 0.94 to 1.06, so brightness
        // varies from about 0.90 to 1.10. The even texture size lets the checkerboard continue
        // across the edge.
        float weave = ((x + y) % 2 == 0 ? 1.04f : 0.96f) * (0.94f + 0.12f * Hash(x, y, sc.seed + 7));
        return {c.r * weave, c.g * weave, c.b * weave, 1};
    }
    if (name == "webbing") {
        // Nylon webbing in grey, tinted by the material: straps across, stitching, worn edges.
        float band = std::fmod(v * 6, 1.f), n = Fbm(u, v, 6, 101);
        float shade = band < 0.1f ? 0.62f : band > 0.9f ? 0.7f : 0.84f + 0.1f * n;
        // A column of stitches every 8 pixels, one pixel wide, kept to the middle of each strap so
        // that it doesn't run over the dark edges.
        if (std::fmod(u * 16, 1.f) < 0.08f && band > 0.2f && band < 0.8f) shade *= 0.8f;  // stitches
        float grain = 0.95f + 0.1f * Hash(int(u * kPatternSize), int(v * kPatternSize), 102);
        return {shade * grain, shade * grain, shade * grain, 1};
    }
    if (name == "skin") {
        // Near white, tinted by the material: a soft mottling and a little warmth.
        float n = Fbm(u, v, 4, 111);
        return {0.92f + 0.08f * n, 0.88f + 0.08f * n, 0.86f + 0.08f * n, 1};
    }
    if (name == "leather") {
        float n = Fbm(u, v, 8, 121), crease = Noise(u, v, 24, 122);
        float s2 = 0.7f + 0.25f * n - (crease > 0.8f ? 0.15f : 0.f);
        return {s2, s2, s2, 1};
    }
    if (name == "tracks") {
        // Track links across v: scrolling the offset along v moves them.
        float link = std::fmod(v * 8, 1.f);
        // Each link is 16 pixels long: 3 dark rows for the gap, 2 bright ones for the raised edge,
        // then 11 of plain plate.
        float shade = link < 0.18f ? 0.12f : link < 0.3f ? 0.32f : 0.22f;
        float edge = (u < 0.08f || u > 0.92f) ? 0.7f : 1.f;
        return {shade * edge, shade * edge, shade * edge * 1.05f};
    }
    if (name == "water") {
        // The noise shifts the phase so the waves bend. Four whole waves fit across u, so the
        // ripple still meets itself at the edge.
        float n = Fbm(u, v, 4, 51), ripple = 0.5f + 0.5f * std::sin((u + n * 0.3f) * 6.2831853f * 4);
        return Mix({0.08f, 0.24f, 0.36f}, {0.2f, 0.42f, 0.55f}, n * 0.7f + ripple * 0.3f);
    }
    return Color::white();
}

// A new pattern needs both a name here and a branch in PatternPixel: without the name it is
// refused, without the branch it comes out white. The transparent comparator lets textures be
// looked up by string_view.
struct PatternTable {
    std::vector<std::string> names{"grass", "sand",          "concrete",    "camo",       "tracks",      "water",
                                   "white", "camo_woodland", "camo_desert", "camo_urban", "camo_friend", "webbing",
                                   "skin",  "leather",       "dirt",        "mud",        "rock"};
    std::map<std::string, std::unique_ptr<Texture2D>, std::less<>> textures;
};
PatternTable& Patterns() {
    static auto* t = new PatternTable;  // never freed: its textures may be referenced until exit
    return *t;
}

}  // namespace

const std::vector<std::string>& PatternNames() { return Patterns().names; }

// Returns rows of four bytes per pixel, 65536 bytes in all, or an empty vector for an unknown
// name, which PatternTexture relies on to detect one.
std::vector<uint8_t> PatternPixels(std::string_view name, bool cached) {
    const auto& names = Patterns().names;
    if (std::find(names.begin(), names.end(), name) == names.end()) return {};
    const std::size_t bytes = std::size_t(kPatternSize) * kPatternSize * 4;
    // The key covers the program stamp, the name and the size, so pixels stored under a different
    // one of these aren't picked up.
    const uint64_t key = DiskCache::Hasher().Add(DiskCache::ProgramStamp()).Add(name).Add(kPatternSize).value();
    std::vector<uint8_t> px;
    // An entry of the wrong length counts as a miss; px is then resized and every byte painted
    // over.
    if (cached && DiskCache::Load("pattern", key, px) && px.size() == bytes) return px;
    px.resize(bytes);
    for (int y = 0; y < kPatternSize; ++y)
        for (int x = 0; x < kPatternSize; ++x) {
            // Sampling at centres keeps u between 0.5 / 128 and 127.5 / 128, so it doesn't reach 1
            // and the index worked out in PatternPixel stays in 0 to 127.
            Color c = PatternPixel(name, (float(x) + 0.5f) / kPatternSize, (float(y) + 0.5f) / kPatternSize);
            uint8_t* p = &px[(std::size_t(y) * kPatternSize + x) * 4];
            // Without the clamp a value such as 1.04 would become 265 and wrap to 9 in a byte,
            // turning a bright pixel nearly black.
            p[0] = uint8_t(std::lround(math::Clamp01(c.r) * 255.f));
            p[1] = uint8_t(std::lround(math::Clamp01(c.g) * 255.f));
            p[2] = uint8_t(std::lround(math::Clamp01(c.b) * 255.f));
            p[3] = 255;
        }
    if (cached) DiskCache::Store("pattern", key, px.data(), px.size());
    return px;
}

// Paints a pattern on its first request and returns the same texture afterwards. The table keeps
// ownership and nothing here removes entries, so callers may hold the pointer but must not delete
// it. Unknown names give null and aren't stored.
Texture2D* PatternTexture(std::string_view name) {
    auto& t = Patterns();
    if (auto it = t.textures.find(name); it != t.textures.end()) return it->second.get();
    std::vector<uint8_t> px = PatternPixels(name);
    if (px.empty()) return nullptr;
    auto tex = std::make_unique<Texture2D>(kPatternSize, kPatternSize);
    tex->SetName(std::string(name));
    // Needs tex->pixels to hold at least the 65536 bytes that PatternPixels returns, in the same
    // four-byte layout.
    std::memcpy(tex->pixels.data(), px.data(), px.size());
    // Taken before the move, which leaves tex empty.
    Texture2D* raw = tex.get();
    t.textures.emplace(std::string(name), std::move(tex));
    return raw;
}

}  // namespace engine
