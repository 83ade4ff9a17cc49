#pragma once
// Registration of the render layer's component types and assets.

namespace engine {

/// Registers Camera, MeshView, Light, ParticleSystem and ParticleLook with the type registry and the material loader with
/// Assets. Idempotent; needs no window.
void RegisterRenderTypes();

}  // namespace engine
