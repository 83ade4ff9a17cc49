#pragma once
// The scene's render settings: sky material, ambient light and fog. Read from the scene file's
// "settings": {"render": {...}} when a scene becomes active, headless too (the game turns the
// sky through `SceneLook::skybox`):
//   {"skybox": "sky_day", "ambientLight": [r, g, b], "fog": true, "fogColor": [r, g, b],
//    "fogDensity": 0.01}

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"

namespace engine {

class SceneLook {
public:
    static inline Ref<Material> skybox;                       ///< the sky drawn by Skybox cameras
    static inline Color ambientLight{0.42f, 0.45f, 0.5f, 1};  ///< added to every lit surface
    static inline bool fog = false;
    static inline Color fogColor{0.62f, 0.68f, 0.74f, 1};
    static inline float fogDensity = 0.01f;  ///< per metre, squared-exponential fog

    /// Puts the defaults back (the built-in "sky" material, no fog).
    static void Reset();
    /// Reset, then read `scene`'s settings. Bad values are reported (scene file and JSON path)
    /// and leave that setting at its default; the scene still runs.
    static void Load(const Scene& scene);
};

/// Loads the render settings of every scene that becomes active. Needs no window: add it in
/// headless runs too. RunWindowed adds one when the runtime has none.
class SceneLookSystem final : public Subsystem {
public:
    const char* name() const override { return "SceneLook"; }
    void SceneReady(Scene& scene) override { SceneLook::Load(scene); }
};

}  // namespace engine
