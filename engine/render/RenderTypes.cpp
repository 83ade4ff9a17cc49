/*
 * Makes the render layer's component types known to the type registry, along with the material
 * assets they draw with.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TerrainView.h"

namespace engine {

void RegisterRenderTypes() {
    TypeRegistry::Add<Camera>();
    TypeRegistry::Add<MeshView>();
    TypeRegistry::Add<MaterialSet>();
    TypeRegistry::Add<Light>();
    TypeRegistry::Add<ParticleSystem>();
    TypeRegistry::Add<ParticleLook>();
    TypeRegistry::Add<TerrainView>();
    // RenderSettings::Reset makes this call too, so it must tolerate being repeated.
    RegisterMaterialAssets();
}

}  // namespace engine
