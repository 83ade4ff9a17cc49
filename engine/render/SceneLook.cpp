/*
 * Sets the static render settings for a scene: defaults first, then the scene's "render" block
 * over them. The block is read into a local copy seeded with those defaults, so a setting the
 * reader does not write keeps its default. The statics take the copy once the whole read is done.
 */
#include "engine/render/SceneLook.h"

#include "engine/core/DataReader.h"
#include "engine/core/Log.h"

namespace engine {

void SceneLook::Reset() {
    RegisterMaterialAssets();
    try {
        skybox = Material::Find("sky");
    } catch (const DataError& e) {
        // A sky lookup that throws is logged and leaves null, so the defaults below are still set.
        Log::Error("{}", e.what());
        skybox = nullptr;
    }
    ambientLight = {0.42f, 0.45f, 0.5f, 1};
    fog = false;
    fogColor = {0.62f, 0.68f, 0.74f, 1};
    fogDensity = 0.01f;
}

namespace {
struct RenderValues {
    Ref<Material> skybox;
    Color ambientLight, fogColor;
    bool fog = false;
    float fogDensity = 0;
    static void Describe(Describer<RenderValues>& d) {
        d.Field("skybox", &RenderValues::skybox)
            .Field("ambientLight", &RenderValues::ambientLight)
            .Field("fog", &RenderValues::fog)
            .Field("fogColor", &RenderValues::fogColor)
            .Field("fogDensity", &RenderValues::fogDensity, Range::AtLeast(0).In("per metre"));
    }
};
}  // namespace

void SceneLook::Load(const Scene& scene) {
    Reset();
    auto it = scene.settings().find("render");
    if (it == scene.settings().end()) return;
    const std::string file = scene.path().empty() ? scene.name() : scene.path();
    DataReader r(file, "settings.render", [](const std::string& name, LoadContext& ctx) -> Object* {
        Material* m = Material::Find(name);
        if (!m) ctx.Fail("no material called \"" + name + "\"");
        return m;
    });
    // The braces fill members in declaration order, where fogColor comes before fog, unlike in
    // Describe.
    RenderValues v{skybox, ambientLight, fogColor, fog, fogDensity};
    // Each key on its own, so one bad value does not lose the others.
    r.ReadEach(*it, v, [](const DataError& e) { Log::Error("{}", e.what()); });
    skybox = v.skybox;
    ambientLight = v.ambientLight;
    fog = v.fog;
    fogColor = v.fogColor;
    fogDensity = v.fogDensity;
}

}  // namespace engine
