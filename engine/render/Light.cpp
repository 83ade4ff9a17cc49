#include "engine/render/Light.h"

#include "engine/core/Runtime.h"

namespace engine {

void Light::Describe(Describer<Light>& d) {
    // "type" names the component in scene data, so the light kind goes by another key.
    d.Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity, Range::AtLeast(0))
        .Field("range", &Light::range, Range::AtLeast(0).In("m"))
        .Field("shadows", &Light::shadows);
}

Light::~Light() = default;

EnabledList<Light> Light::activeLights() { return Runtime::Enabled<Light>(); }

}  // namespace engine
