#include "engine/render/Light.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Light*>& Lights() {
    static auto* list = new std::vector<Light*>;  // never freed: lights unlist during exit
    return *list;
}
}  // namespace

void Light::Describe(Describer<Light>& d) {
    // "type" names the component in scene data, so the light kind goes by another key.
    d.Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("shadows", &Light::shadows);
}

Light::~Light() { unlist(); }

const std::vector<Light*>& Light::activeLights() { return Lights(); }

void Light::OnEnable() {
    if (listed_) return;
    listed_ = true;
    Lights().push_back(this);
}
void Light::OnDisable() { unlist(); }
void Light::unlist() {
    if (!listed_) return;
    listed_ = false;
    auto& l = Lights();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

}  // namespace engine
