#pragma once
// Materials: how a surface is shaded. Assets found by name ("material:Name" or just "Name" in a
// material field), read from <content>/materials/NAME.json or made in code; they keep their data
// headless, where the game switches keywords and sets floats on them.
//
// A material file:
//   {"shader": "lit" | "unlit" | "sky", "color": [r, g, b, a] or "#rrggbb",
//    "mainTexture": "grass" (a generated pattern), "mainTextureOffset": [u, v],
//    "mainTextureScale": [u, v], "keywords": ["_EMISSION"], "emissionColor": [r, g, b],
//    "floats": {"_Rotation": 0, "_Exposure": 1}, "colors": {"_TopColor": [r, g, b]}}
// Without a file, a pattern name ("grass", "sand", "concrete", "camo", "tracks", "water") is a lit
// material with that texture, and "default", "unlit" and "sky" are the plain shaders.

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/DrawList.h"

namespace engine {

enum class ShaderKind { Lit, Unlit, Sky };
template <>
struct EnumNames<ShaderKind> {
    static constexpr std::array<std::string_view, 3> values{"lit", "unlit", "sky"};
};

class Material : public Object {
public:
    /// The material file's keys (a material is a plain struct to the data reader).
    static void Describe(Describer<Material>& d);

    ShaderKind shader = ShaderKind::Lit;
    Color color = Color::white();          ///< "_Color"; alpha below 1 draws blended
    Ref<Texture2D> mainTexture;            ///< "_MainTex"; none samples white
    Vector2 mainTextureOffset{0, 0};       ///< added to uv after scaling, in texture turns
    Vector2 mainTextureScale{1, 1};        ///< repeats across a face
    Color emissionColor = Color::black();  ///< "_EmissionColor", added while "_EMISSION" is on

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return keywords_; }

    /// Named float properties ("_Rotation" of the sky in degrees, "_Exposure", "_Clouds" the sky's
    /// cloud cover, 0.7 unset). Unset reads 0.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    /// Named colours; "_Color" and "_EmissionColor" are `color` and `emissionColor`. Unset
    /// reads black.
    void SetColor(std::string_view name, const Color& c);
    Color GetColor(std::string_view name) const;

    /// Offset and scale of a texture slot; only "_MainTex" exists (others are ignored, read 0/1).
    void SetTextureOffset(std::string_view name, const Vector2& offset);
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureScale(std::string_view name, const Vector2& scale);
    Vector2 GetTextureScale(std::string_view name) const;

    /// A copy with the same values, not registered as an asset (a renderer's own material).
    std::unique_ptr<Material> Clone() const;

    /// Reads a material from its JSON form. Throws DataError naming `file` and the JSON path.
    static std::unique_ptr<Material> FromJson(const nlohmann::json& j, const std::string& file);
    /// The material asset called `name` (loaded on first use), or nullptr. Throws DataError
    /// when its file exists but is bad.
    static Material* Find(const std::string& name);
    /// Folder material files are read from (the app names <content>/materials); none, the
    /// default, leaves only the built-in materials.
    static void SetFolder(std::filesystem::path folder);
    static const std::filesystem::path& folder();

private:
    using FloatTable = std::map<std::string, float, std::less<>>;
    using ColorTable = std::map<std::string, Color, std::less<>>;
    void SetKeywords(const std::vector<std::string>& keywords);
    const FloatTable& floatTable() const { return floats_; }
    void SetFloats(const FloatTable& floats);
    const ColorTable& colorTable() const { return colors_; }
    void SetColors(const ColorTable& colors);

    std::vector<std::string> keywords_;
    FloatTable floats_;
    ColorTable colors_;
};

/// The generated texture of a pattern ("grass", "sand", "concrete", "camo", "tracks", "water",
/// "white"; the uniform cloths "camo_woodland", "camo_desert", "camo_urban", "camo_friend"; and,
/// grey for a material's colour to tint, "webbing", "skin", "leather"; the ground's "dirt", "mud"
/// and "rock"), 128x128 and tileable; nullptr for other names. Lives as long as the program.
Texture2D* PatternTexture(std::string_view name);
const std::vector<std::string>& PatternNames();
/// A pattern's RGBA pixels, rows top first: read from the disk cache once painted, or painted
/// afresh with `cached` false. Empty for names that are no pattern.
std::vector<uint8_t> PatternPixels(std::string_view name, bool cached = true);

/// Registers the material loader with Assets (idempotent).
void RegisterMaterialAssets();

}  // namespace engine
