#pragma once
// The renderer's passes (internal to the renderer). Render gathers a FrameView once, then runs
// the shadow pass, and for each camera: clear, culling and batching, lit (opaque), sky, blended,
// particles. EndFrame runs the debug lines and the UI over the result. Each pass sets the GL
// state it needs; what one pass leaves for the next is said at its declaration.

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Frustum.h"
#include "engine/render/GlResources.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class Light;
class Material;
class MeshView;
class ParticleSystem;

/// A colour's red, green and blue, times `k`.
inline Vector3 Rgb(const Color& c, float k = 1) { return {c.r * k, c.g * k, c.b * k}; }

/// The scene's lights as the shaders take them.
struct LightSetup {
    const Light* sun = nullptr;                         ///< the strongest directional light, or none
    Vector3 sunDir{0.3f, 0.8f, 0.5f};                   ///< unit, towards the light
    Vector3 sunColor{0};                                ///< colour times intensity
    int points = 0;                                     ///< point lights in use, nearest first
    std::array<Vector4, kMaxPointLights> pointPos{};    ///< position, range (metres)
    std::array<Vector3, kMaxPointLights> pointColor{};  ///< colour times intensity
};

/// What every pass of one frame reads, gathered once at its start. The lists are the live ones
/// and stay valid for the frame.
struct FrameView {
    int width = 0, height = 0;     ///< the 3D view's target, pixels (the window's times `scale`)
    float scale = 1;               ///< the player's resolution scale, 0.25..1
    unsigned target = 0;           ///< the framebuffer the 3D view is drawn into (0: the window)
    long frame = 0;                ///< the renderer's frame count
    std::vector<Camera*> cameras;  ///< enabled ones, in depth order
    Camera* focus = nullptr;       ///< the main camera, else the last: lights and shadows centre on it
    Vector3 focusEye{0};
    EnabledList<MeshView> renderers;              ///< the run's enabled renderers
    EnabledList<ParticleSystem> particleSystems;  ///< the run's enabled particle systems
    LightSetup lights;
    Vector4 fog{0};           ///< colour and density; density 0: no fog
    Material* sky = nullptr;  ///< the sky material, or none
    bool shadows = false;     ///< the sun casts shadows and the settings allow them
    // Set by the shadow pass, read by the lit passes.
    Matrix4 shadowMat{1};            ///< world to shadow map (uv, depth)
    Vector4 movingRect{1, 1, 0, 0};  ///< where moving casters fall in the map (uv); empty: none
};

/// One camera's share of the frame.
struct CameraView {
    Camera* camera;
    Vector4 pixelRect;  ///< x, y, width, height in pixels, bottom-left origin
    Matrix4 view, proj, viewProj;
    Vector3 eye, forward;
    float pixelsPerUnit;  ///< pixels covered by one metre at one metre's distance
    Frustum frustum;
    bool drawSky;
    // Set by culling and batching: batches [0, opaque) are opaque, [opaque, count) blended.
    std::size_t opaque = 0, count = 0;

    CameraView(const FrameView& frame, Camera& cam);
};

/// The lights around `eye` from the live list; `scratch` is reused.
LightSetup GatherLights(const EnabledList<Light>& lights, const Vector3& eye,
                        std::vector<std::pair<float, const Light*>>& scratch);

/// The sun's shadow maps, around the focus camera, drawn again only when what they hold changed.
/// Sets the frame's shadow matrix and moving rectangle. Leaves the default framebuffer bound.
void ShadowPass(GlResources& g, FrameView& frame, Renderer::Stats& stats);

/// Points the viewport and scissor at the camera's rectangle and clears it as the camera says.
void ClearPass(const CameraView& cv);
/// The models the camera sees, culled to its view and to about a pixel, grouped into batches by
/// part shape and material (near ones first, opaque before blended), and uploaded.
void CullAndBatchPass(GlResources& g, const FrameView& frame, CameraView& cv, Renderer::Stats& stats);
/// The opaque batches, lit, fogged and shadowed; writes depth.
void LitPass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats);
/// The enabled TerrainViews' ground, lit, fogged and shadowed like the opaque batches; writes depth.
void TerrainPass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats);
/// The sky, only where nothing opaque was drawn.
void SkyPass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats);
/// The blended batches over everything opaque, without writing depth.
void BlendedPass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats);
/// The particles the camera sees, blended far to near, without writing depth.
void ParticlePass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats);
/// After a camera's passes: no blending, depth writes on, no face culling, as the next expects.
void EndCameraPass();

/// The debug lines of this frame through `cam`, over the scene; empties the list.
void DebugLinePass(GlResources& g, Camera* cam, int width, int height, Renderer::Stats& stats);
/// A UI draw list over what is in the back buffer (`width` x `height` pixels).
/// Draws into `target` (the window's framebuffer by default); items with a depth are tested
/// against the target's depth.
void UiPass(GlResources& g, const DrawList& list, int width, int height, Renderer::Stats& stats, GLuint target = 0);

}  // namespace engine
