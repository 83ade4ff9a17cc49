#pragma once
// Lights. The data lives headless (muzzle flashes fade their intensity in every run); the GL
// renderer uses the strongest directional light as the sun (with its shadow) and the nearest
// point lights.

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
template <>
struct EnumNames<LightType> {
    static constexpr std::array<std::string_view, 3> values{"Directional", "Point", "Spot"};
};
enum class LightShadows { None, Hard, Soft };
template <>
struct EnumNames<LightShadows> {
    static constexpr std::array<std::string_view, 3> values{"None", "Hard", "Soft"};
};

class Light : public Behaviour {
    TRIAD_COMPONENT(Light, Behaviour)

public:
    static constexpr bool ListedWhileEnabled = true;
    static void Describe(Describer<Light>& d);
    ~Light() override;

    LightType type = LightType::Directional;  ///< a spot light is drawn as a point light
    Color color = Color::white();
    float intensity = 1;                        ///< multiplies colour; 0 is off
    float range = 10;                           ///< metres, point lights fade to nothing there
    LightShadows shadows = LightShadows::None;  ///< the sun's shadow map; point lights cast none

    /// Every enabled light on an active object (unordered); see EnabledList.
    static EnabledList<Light> activeLights();

    bool WantsUpdates() const override { return false; }
};

}  // namespace engine
