// Materials: keywords and named properties, per-renderer copies, material files (good and
// bad), generated patterns, and the scene's render settings.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/MeshView.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SceneLook.h"

using namespace engine;

namespace {

TEST(Material, KeywordsSwitchOnceAndFloatsReadZeroUntilSet) {
    Material m;
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
    m.EnableKeyword("_EMISSION");
    m.EnableKeyword("_EMISSION");
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    // Enabling a keyword twice leaves one entry, so a single DisableKeyword is enough to switch it
    // off.
    EXPECT_EQ(m.keywords().size(), 1u);
    m.DisableKeyword("_EMISSION");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
    m.DisableKeyword("_EMISSION");  // switching off twice is harmless

    EXPECT_EQ(m.GetFloat("_Rotation"), 0.f);
    // Reading an unset float must not create it, which is why this check follows the read.
    EXPECT_FALSE(m.HasProperty("_Rotation"));
    m.SetFloat("_Rotation", 12.5f);
    m.SetFloat("_Rotation", 13.5f);
    EXPECT_EQ(m.GetFloat("_Rotation"), 13.5f);
    EXPECT_TRUE(m.HasProperty("_Rotation"));

    // The well-known names are the plain members.
    m.SetColor("_Color", Color::red());
    m.SetColor("_EmissionColor", Color::green());
    EXPECT_EQ(m.color, Color::red());
    EXPECT_EQ(m.emissionColor, Color::green());
    m.SetTextureOffset("_MainTex", {0.25f, 0});
    m.SetTextureOffset("_BumpMap", {9, 9});
    EXPECT_EQ(m.mainTextureOffset, Vector2(0.25f, 0));
    // An offset set under this name is not kept: (9, 9) went in, zero comes back, and the main
    // texture's offset was left as it was.
    EXPECT_EQ(m.GetTextureOffset("_BumpMap"), Vector2(0, 0));
}

// GetMaterial gives a renderer its own copy on the first call, while sharedMaterial only reads
// what is assigned. Changing the result of the first affects one renderer; changing the shared
// material would show on both.
TEST(Material, RendererCopyLeavesTheSharedMaterialAlone) {
    Runtime rt;
    rt.NewEmptyScene();
    RegisterRenderTypes();
    Material* shared = Material::Find("concrete");
    ASSERT_NE(shared, nullptr);
    auto* a = SceneObject::Create("A")->Add<MeshView>();
    auto* b = SceneObject::Create("B")->Add<MeshView>();
    a->material = shared;
    b->material = shared;

    Material* own = a->GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->GetMaterial(), own);  // made once
    own->EnableKeyword("_EMISSION");
    own->mainTextureOffset = {0.5f, 0};
    EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(b->sharedMaterial(), shared);
    // The copy points at the same texture as the original, so a copy per renderer does not
    // multiply the pixels.
    EXPECT_EQ(own->mainTexture.get(), shared->mainTexture.get());

    // A renderer without material gets a plain one of its own.
    auto* c = SceneObject::Create("C")->Add<MeshView>();
    ASSERT_NE(c->GetMaterial(), nullptr);
    // Once made, the renderer's own material is also what sharedMaterial returns.
    EXPECT_EQ(c->sharedMaterial(), c->GetMaterial());
}

// Points the material lookup at a temporary folder for the length of one test. The process id in
// its name keeps test processes running side by side out of each other's files. TearDown restores
// the earlier folder and clears the loaded assets, so that what one test loaded is not left for
// the next.
class MaterialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("triad_materials_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Must be read before SetFolder replaces it, or TearDown would have nothing to go back to.
        previous = Material::folder();
        Material::SetFolder(dir);
        RegisterRenderTypes();
    }
    void TearDown() override {
        Material::SetFolder(previous);
        Assets::Clear();
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is complete before a Material::Find that follows.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / (name + ".json")) << text; }
    std::filesystem::path dir, previous;
};

TEST_F(MaterialFiles, AFileGivesEveryValue) {
    Write("glow", R"({"shader": "unlit", "color": "#ff8000", "mainTexture": "camo", "mainTextureScale": [2, 3],
                      "keywords": ["_EMISSION"], "emissionColor": [1, 1, 0], "floats": {"_Exposure": 1.3},
                      "colors": {"_TopColor": [0, 0, 1]}})");
    Material* m = Material::Find("material:glow");
    ASSERT_NE(m, nullptr);
    // The name with its prefix and the bare name lead to the same object, not to two loads of one
    // file.
    EXPECT_EQ(m, Material::Find("glow"));
    EXPECT_EQ(m->shader, ShaderKind::Unlit);
    // The green byte of #ff8000 is 0x80, or 128, and colours are stored from 0 to 1: 128 / 255 is
    // about 0.502.
    EXPECT_NEAR(m->color.g, 128 / 255.f, 1e-6f);
    EXPECT_EQ(m->mainTexture.get(), PatternTexture("camo"));
    EXPECT_EQ(m->mainTextureScale, Vector2(2, 3));
    EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m->emissionColor, Color(1, 1, 0));
    EXPECT_FLOAT_EQ(m->GetFloat("_Exposure"), 1.3f);
    EXPECT_EQ(m->GetColor("_TopColor"), Color(0, 0, 1));

    // Built-in names need no file; unknown names are no material.
    EXPECT_EQ(Material::Find("sky")->shader, ShaderKind::Sky);
    EXPECT_NE(Material::Find("grass")->mainTexture.get(), nullptr);
    EXPECT_EQ(Material::Find("no_such_material"), nullptr);
}

// Each case breaks a file in one way and expects a DataError whose text holds the file's name, the
// dotted path to the value where one is given (such as floats._Rotation), and the reason. An
// exception of another type is not caught here and fails the test.
TEST_F(MaterialFiles, BadFilesNameTheFileAndThePath) {
    struct Case {
        const char* json;
        const char* where;
        const char* what;
    };
    const Case cases[] = {
        {R"({"shader": "glossy"})", "at shader", "unknown value \"glossy\""},
        {R"({"color": [1, 0]})", "at color", "colour"},
        {R"({"mainTexture": "marble"})", "at mainTexture", "unknown texture \"marble\""},
        {R"({"floats": {"_Rotation": "fast"}})", "at floats._Rotation", "expected a number"},
        {R"({"keywords": "_EMISSION"})", "at keywords", "expected a list"},
        {R"({"colour": [1, 1, 1]})", "", "unknown key \"colour\""},
        {R"([1, 2])", "", "expected an object"},
        {R"({"shader": )", "", "not valid JSON"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A new name for each case, bad0, bad1 and so on, so no lookup can be answered by an
        // earlier one.
        std::string name = "bad" + std::to_string(i++);
        Write(name, c.json);
        SCOPED_TRACE(c.json);
        try {
            Material::Find(name);
            // Reached only when Find returns normally, which would mean that the bad file was
            // accepted.
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            std::string text = e.what();
            EXPECT_NE(text.find(name + ".json"), std::string::npos) << text;
            EXPECT_NE(text.find(c.where), std::string::npos) << text;
            EXPECT_NE(text.find(c.what), std::string::npos) << text;
        }
    }
}

TEST(Patterns, AreMadeOnceAndAreNotFlat) {
    for (const std::string& name : PatternNames()) {
        SCOPED_TRACE(name);
        Texture2D* t = PatternTexture(name);
        ASSERT_NE(t, nullptr);
        // The same pointer on the second call shows that the pattern was not made again.
        EXPECT_EQ(t, PatternTexture(name));
        // Four bytes per pixel, with no padding between rows. The cast makes the product
        // std::size_t before it can overflow an int.
        ASSERT_EQ(t->pixels.size(), std::size_t(t->width) * t->height * 4);
        // The one pattern that is meant to be a single colour.
        if (name == "white") continue;
        // Starting at the opposite ends makes the first pixel set both. The loop looks at the
        // second byte of each pixel only, so a pattern has to vary in that channel by more than 10
        // of 255 steps.
        int lo = 255, hi = 0;
        for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
            lo = std::min<int>(lo, t->pixels[i + 1]);
            hi = std::max<int>(hi, t->pixels[i + 1]);
        }
        EXPECT_GT(hi - lo, 10) << "a pattern should vary";
    }
    EXPECT_EQ(PatternTexture("marble"), nullptr);
}

// Patterns are painted once and read back from the cache the same, also after damage.
TEST(Patterns, CachedPatternsAreThePaintedOnes) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("triad-pattern-cache-" + std::to_string(::getpid()));
    // Sends the cache to a folder of this test's own, so the first round starts with nothing
    // stored.
    setenv("TRIAD_CACHE_DIR", dir.c_str(), 1);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Round 0 finds an empty cache and round 1 a filled one; before round 2 each stored file
        // loses its last 3 bytes, and the pixels must still come out right.
        if (round == 2)
            for (auto& e : fs::recursive_directory_iterator(dir))
                if (e.is_regular_file()) fs::resize_file(e.path(), fs::file_size(e.path()) - 3);
        for (const char* name : {"camo", "sand"}) {
            // Passing false goes around the cache, which gives a reference to hold the cached
            // result against.
            const std::vector<uint8_t> painted = PatternPixels(name, false);
            ASSERT_EQ(painted.size(), 128u * 128u * 4u);
            EXPECT_EQ(PatternPixels(name), painted);
        }
    }
    // Without this the comparisons above would also pass if nothing were ever stored.
    EXPECT_TRUE(fs::exists(dir / "pattern"));
    EXPECT_TRUE(PatternPixels("marble").empty());
    // Unset before the folder goes, so later tests in this process do not use a cache directory
    // that was removed.
    unsetenv("TRIAD_CACHE_DIR");
    fs::remove_all(dir);
}

TEST(SceneLook, SceneSettingsAreReadAndBadValuesReported) {
    Runtime rt;
    Scene& scene = rt.NewEmptyScene("Level");
    RegisterRenderTypes();
    // Only fogDensity is bad here: the other values must be applied although one is refused.
    scene.settings() = nlohmann::json::parse(R"({"render": {"ambientLight": [0.1, 0.2, 0.3], "fog": true,
        "fogColor": "#808080", "fogDensity": -1, "skybox": "sky"}})");
    // Has to exist before Load to catch its errors. It stays in place for the later loads, so its
    // list keeps growing through the test.
    Log::Capture cap;
    SceneLook::Load(scene);
    EXPECT_EQ(SceneLook::ambientLight, Color(0.1f, 0.2f, 0.3f));
    EXPECT_TRUE(SceneLook::fog);
    EXPECT_EQ(SceneLook::skybox.get(), Material::Find("sky"));
    EXPECT_FLOAT_EQ(SceneLook::fogDensity, 0.01f);  // the bad value keeps the default
    ASSERT_EQ(cap.errors.size(), 1u);
    EXPECT_NE(cap.errors[0].find("settings.render.fogDensity"), std::string::npos) << cap.errors[0];

    // A scene without settings puts the defaults back.
    scene.settings() = nlohmann::json::object();
    // SceneLook's values are static and outlive a scene, so Load must reset them: the fog switched
    // on above would otherwise carry over.
    SceneLook::Load(scene);
    EXPECT_FALSE(SceneLook::fog);
    EXPECT_NE(SceneLook::skybox.get(), nullptr);

    // Two faults in one block: both must be reported, so the first does not end the reading.
    scene.settings() = nlohmann::json::parse(R"({"render": {"skybox": "nope", "fogg": 1}})");
    SceneLook::Load(scene);
    EXPECT_TRUE(cap.Contains("no material called \"nope\""));
    EXPECT_TRUE(cap.Contains("unknown key \"fogg\""));
}

}  // namespace
