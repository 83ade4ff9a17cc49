#pragma once
// Registration of the render layer's component types and assets.

namespace engine {

/// Registers Camera, MeshRenderer, Light, ParticleSystem and ParticleSystemRenderer with the type registry and the material loader with
/// Assets. Idempotent; needs no window.
void RegisterRenderTypes();

}  // namespace engine
