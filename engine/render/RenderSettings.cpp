/*
 * Fills in the sky, ambient light and fog for a scene. Load first calls Reset, so values from an
 * earlier scene do not carry over, then lays the scene's "render" settings over those defaults key
 * by key. A DataError is logged rather than passed on, and the setting concerned keeps its
 * default.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Log.h"
#include "engine/render/JsonContext.h"

namespace engine {

void RenderSettings::Reset() {
    // Must precede the lookup below, which finds the sky material by name.
    RegisterMaterialAssets();
    try {
        skybox = Material::Find("sky");
    } catch (const DataError& e) {
        Log::Error("{}", e.what());
        skybox = nullptr;
    }
    ambientLight = {0.42f, 0.45f, 0.5f, 1};
    fog = false;
    fogColor = {0.62f, 0.68f, 0.74f, 1};
    fogDensity = 0.01f;
}

void RenderSettings::Load(const Scene& scene) {
    Reset();
    auto it = scene.settings().find("render");
    if (it == scene.settings().end()) return;
    const std::string file = scene.path().empty() ? scene.name() : scene.path();
    render_detail::JsonContext ctx(file, "settings.render");
    const nlohmann::json& j = *it;
    // Each key on its own, so one bad value does not lose the others.
    auto guarded = [&](auto&& read) {
        try {
            read();
        } catch (const DataError& e) {
            Log::Error("{}", e.what());
        }
    };
    guarded([&] {
        if (!j.is_object()) ctx.Fail("expected an object (skybox, ambientLight, fog, fogColor, fogDensity)");
        for (auto& [key, _] : j.items())
            if (key != "skybox" && key != "ambientLight" && key != "fog" && key != "fogColor" && key != "fogDensity")
                ctx.Fail("unknown key \"" + key + "\" (skybox, ambientLight, fog, fogColor, fogDensity)");
    });
    // The guard above has already logged this case but swallowed the error, so the load has to be
    // ended here, with the defaults in place.
    if (!j.is_object()) return;
    guarded([&] {
        auto sky = j.find("skybox");
        if (sky == j.end()) return;
        ctx.EnterPath(".skybox");
        // An explicit null means no sky, whereas a missing key keeps the default one.
        if (sky->is_null()) {
            skybox = nullptr;
        } else {
            if (!sky->is_string()) ctx.Fail("expected a material name or null");
            Material* m = Material::Find(sky->get<std::string>());
            if (!m) ctx.Fail("no material called \"" + sky->get<std::string>() + "\"");
            skybox = m;
        }
        ctx.LeavePath();
    });
    guarded([&] { ctx.Read(j, "ambientLight", ambientLight); });
    guarded([&] { ctx.Read(j, "fog", fog); });
    guarded([&] { ctx.Read(j, "fogColor", fogColor); });
    guarded([&] {
        // Read into a copy so that a negative value is refused before it reaches the field: -1
        // leaves the density at 0.01.
        float d = fogDensity;
        ctx.Read(j, "fogDensity", d);
        if (d < 0) {
            ctx.EnterPath(".fogDensity");
            ctx.Fail("fog density must be 0 or more");
        }
        fogDensity = d;
    });
}

}  // namespace engine
