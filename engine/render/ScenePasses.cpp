// The passes of one camera: clear, culling and batching, lit, sky, blended, particles.

#include "engine/render/RenderPasses.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshView.h"
#include "engine/render/PartSizes.h"
#include "engine/render/ParticleSprites.h"
#include "engine/render/SceneLook.h"

namespace engine {

// Members initialise in the order the class declares them, so view, proj and pixelRect must be
// declared before viewProj, pixelsPerUnit and frustum, which read them. pixelsPerUnit is how many
// pixels one unit covers at distance 1: for a 1080 pixel high rect and a 60 degree field of view,
// 540 / tan(30 degrees) is about 935. The clamp keeps the tangent away from zero and from its pole
// at 90 degrees.
CameraView::CameraView(const FrameView& frame, Camera& cam)
    : camera(&cam),
      pixelRect(cam.pixelRect() * frame.scale),
      view(cam.worldToCameraMatrix()),
      proj(cam.projectionMatrix()),
      viewProj(proj * view),
      eye(cam.transform()->position()),
      forward(cam.transform()->forward()),
      pixelsPerUnit(pixelRect.w * 0.5f / std::tan(glm::radians(math::Clamp(cam.fieldOfView, 0.01f, 179.f)) * 0.5f)),
      frustum(viewProj),
      drawSky(cam.clearFlags == CameraClearFlags::Skybox && frame.sky) {}

// Picks the strongest directional light as the sun and up to kMaxPointLights others, all treated
// as point lights. `points` is the caller's scratch list, emptied here and reused to save
// allocations.
LightSetup GatherLights(const EnabledList<Light>& lights, const Vector3& eye,
                        std::vector<std::pair<float, const Light*>>& points) {
    LightSetup s;
    float best = -1;
    points.clear();
    for (const Light* l : lights) {
        if (!l->activeAndEnabled() || l->intensity <= 0) continue;
        if (l->type == LightType::Directional) {
            float power = l->intensity * (l->color.r + l->color.g + l->color.b);
            // Starting from -1 lets even a black directional light become the sun; on a tie the
            // first in the list stays.
            if (power > best) {
                best = power;
                s.sun = l;
            }
        } else {
            // The sort key is the distance from the eye to the edge of the light's range. A light
            // 30 m away with range 40 gets -10 and goes before one 10 m away with range 8, which
            // gets 2.
            points.emplace_back(math::Distance(l->transform()->position(), eye) - l->range, l);
        }
    }
    if (s.sun) {
        s.sunDir = -s.sun->transform()->forward();
        s.sunColor = Rgb(s.sun->color, s.sun->intensity);
    } else {
        // Without a sun the direction LightSetup starts with is used, brought to unit length.
        s.sunDir = glm::normalize(s.sunDir);
    }
    std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [_, l] : points) {
        if (s.points == kMaxPointLights) break;
        s.pointPos[size_t(s.points)] = Vector4(l->transform()->position(), std::max(l->range, 0.01f));
        s.pointColor[size_t(s.points)] = Rgb(l->color, l->intensity);
        ++s.points;
    }
    return s;
}

// Must run before the camera's other passes, as it also sets the viewport and scissor they draw
// in.
void ClearPass(const CameraView& cv) {
    const Vector4& px = cv.pixelRect;
    glViewport(GLint(px.x), GLint(px.y), GLsizei(px.z), GLsizei(px.w));
    glScissor(GLint(px.x), GLint(px.y), GLsizei(px.z), GLsizei(px.w));
    // glClear ignores the viewport but obeys the scissor; without it, one camera's clear would
    // wipe the whole target.
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the depth mask too: were it still off from a blended pass, depth would not be
    // cleared.
    glDepthMask(GL_TRUE);
    switch (cv.camera->clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            // The sky pass paints over the black. A Skybox camera for which no sky is drawn falls
            // back to its background colour.
            const Color& c = cv.drawSky ? Color::black() : cv.camera->backgroundColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
}

void CullAndBatchPass(GlResources& g, const FrameView& frame, CameraView& cv, Renderer::Stats& stats) {
    const Camera& cam = *cv.camera;
    const auto& renderers = frame.renderers;
    g.ResetBatches();
    g.order.clear();
    for (std::size_t ri = 0; ri < renderers.size(); ++ri) {
        MeshView* r = renderers[ri];
        // The & 31 keeps the shift within the mask's 32 bits, so layer 33 would test the same bit
        // as layer 1.
        if (!(cam.cullingMask & (1 << (r->sceneObject()->layer() & 31)))) continue;
        const Model* model = r->model();
        if (!model) continue;
        const Matrix4& m = r->transform()->localToWorldMatrix();
        const float scale = MaxScale(m);
        const Vector3 center = Vector3(m * Vector4(model->center, 1));
        if (!cv.frustum.Visible(center, model->radius * scale)) continue;
        // Depth is measured along the view direction to the sphere's centre, so it is negative for
        // a large model whose centre lies behind the eye. The index breaks ties in the sort.
        g.order.emplace_back(glm::dot(center - cv.eye, cv.forward), ri);
    }
    // Near ones first, so that hidden pixels fail the depth test before they are shaded.
    std::sort(g.order.begin(), g.order.end());
    for (const auto& [depth, ri] : g.order) {
        MeshView* r = renderers[ri];
        const Model* model = r->model();
        const Matrix4& m = r->transform()->localToWorldMatrix();
        const float scale = MaxScale(m);
        // Parts smaller than about a pixel at this distance are left out.
        const float distance = std::max(depth, cam.nearClipPlane);
        // A radius covers radius * pixelsPerUnit / distance pixels; this solves for the radius. At
        // 50 m and 935 pixels per unit, one pixel is 50 / 935, about 0.053. The near plane as the
        // least distance keeps the limit from going negative.
        const float minRadius = kSmallestPartPixels * distance / cv.pixelsPerUnit;
        if (model->radius * scale < minRadius) continue;
        // The flags are not cleared here, so a renderer already flagged is not counted a second
        // time.
        if (!g.counted[ri]) {
            g.counted[ri] = 1;
            ++stats.renderers;
        }
        const float lowRadius = kLowDetailPixels * distance / cv.pixelsPerUnit;
        for (const ModelPart& part : model->parts) {
            const float radius = PartRadius(part) * scale;
            if (radius < minRadius) continue;
            // A part may set a stricter size limit of its own; 0 means it has none.
            if (part.minPixels > 0 && radius < part.minPixels * distance / cv.pixelsPerUnit) continue;
            const Material* mat = part.slot >= 0 ? r->sharedMaterialAt(part.slot) : nullptr;
            Color c = part.color;
            // The material tints the part's colour, but alpha comes from the material alone. Part
            // red 0.5 under material red 0.8 gives 0.4.
            if (mat) c = {c.r * mat->color.r, c.g * mat->color.g, c.b * mat->color.b, mat->color.a};
            g.BatchFor(part.primitive, mat, r->receiveShadows, 0, radius < lowRadius)
                .instances.push_back({m * part.local, {c.r, c.g, c.b, c.a}});
        }
    }
    cv.count = g.BatchCount();
    // Opaque first, then blended ones over them.
    cv.opaque = std::size_t(std::stable_partition(g.batches.begin(), g.batches.begin() + std::ptrdiff_t(cv.count),
                                                  [](const Batch& b) { return !b.transparent; }) -
                            g.batches.begin());
    g.UploadBatches(cv.count);
}

namespace {

// The lit program with this camera's view, lights, fog and shadow maps, and its face culling.
void BindLit(GlResources& g, const FrameView& frame, const CameraView& cv) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view matrix mirrors Z, so outward-wound triangles face the camera clockwise.
    glFrontFace(GL_CW);
    glUseProgram(g.lit.program);
    const LightSetup& lights = frame.lights;
    glUniformMatrix4fv(g.lit["uViewProj"], 1, GL_FALSE, glm::value_ptr(cv.viewProj));
    glUniformMatrix4fv(g.lit["uShadowMat"], 1, GL_FALSE, glm::value_ptr(frame.shadowMat));
    glUniform3fv(g.lit["uSunDir"], 1, &lights.sunDir.x);
    glUniform3fv(g.lit["uSunColor"], 1, &lights.sunColor.x);
    Vector3 ambient = Rgb(SceneLook::ambientLight);
    glUniform3fv(g.lit["uAmbient"], 1, &ambient.x);
    glUniform1i(g.lit["uPointCount"], lights.points);
    // The whole arrays are sent; uPointCount tells how many entries are filled.
    glUniform4fv(g.lit["uPointPos"], kMaxPointLights, &lights.pointPos[0].x);
    glUniform3fv(g.lit["uPointColor"], kMaxPointLights, &lights.pointColor[0].x);
    glUniform4fv(g.lit["uFog"], 1, &frame.fog.x);
    glUniform3fv(g.lit["uCamPos"], 1, &cv.eye.x);
    glUniform4fv(g.lit["uMovingRect"], 1, &frame.movingRect.x);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.stillTex);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, g.movingTex);
    // Unit 0 must be left active, because DrawLit binds its textures without choosing a unit. The
    // sampler overrides each texture's own filtering there until EndCameraPass removes it.
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, g.meshSampler);
}

// Batches [from, to) with the lit program bound.
void DrawLit(GlResources& g, const FrameView& frame, std::size_t from, std::size_t to, Renderer::Stats& stats) {
    for (std::size_t i = from; i < to; ++i) {
        const Batch& b = g.batches[i];
        const Material* mat = b.material;
        // A batch without a material draws with the white texture, unscaled coordinates and no
        // emission, so its instance colours show as they are.
        glBindTexture(GL_TEXTURE_2D, mat ? g.Texture(mat->mainTexture.get(), true) : g.whiteTex);
        Vector4 st = mat ? Vector4(mat->mainTextureScale, mat->mainTextureOffset) : Vector4(1, 1, 0, 0);
        glUniform4fv(g.lit["uUvST"], 1, &st.x);
        Vector3 emission = mat && mat->IsKeywordEnabled("_EMISSION") ? Rgb(mat->emissionColor) : Vector3(0);
        glUniform3fv(g.lit["uEmission"], 1, &emission.x);
        glUniform1i(g.lit["uUnlit"], mat && mat->shader != ShaderKind::Lit ? 1 : 0);
        glUniform1i(g.lit["uShadowOn"], frame.shadows && b.receiveShadows ? 1 : 0);
        g.DrawBatch(b);
        ++stats.drawCalls;
        stats.instances += int(b.instances.size());
    }
}

// Blends what comes next over what is drawn, without writing depth.
void BlendOver() {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

}  // namespace

void LitPass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats) {
    BindLit(g, frame, cv);
    glDepthMask(GL_TRUE);
    DrawLit(g, frame, 0, cv.opaque, stats);
}

// Draws one triangle with no vertex data; the inverse view-projection lets the shader go from
// screen positions back to world directions. The depth test is not set here, so it is whatever the
// passes before left.
void SkyPass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats) {
    if (!cv.drawSky) return;
    const Material* skyMat = frame.sky;
    const LightSetup& lights = frame.lights;
    // The sky must not write depth, or it could hide the blended things drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.sky.program);
    Matrix4 inv = glm::inverse(cv.viewProj);
    glUniformMatrix4fv(g.sky["uInvViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
    auto color3 = [&](const char* prop, Vector3 fallback) {
        return skyMat->HasProperty(prop) ? Rgb(skyMat->GetColor(prop)) : fallback;
    };
    Vector3 tint = Rgb(skyMat->color);
    Vector3 top = color3("_TopColor", {0.23f, 0.45f, 0.78f}) * tint;
    Vector3 horizon = color3("_HorizonColor", {0.72f, 0.8f, 0.88f}) * tint;
    Vector3 ground = color3("_GroundColor", {0.36f, 0.34f, 0.3f}) * tint;
    glUniform3fv(g.sky["uTop"], 1, &top.x);
    glUniform3fv(g.sky["uHorizon"], 1, &horizon.x);
    glUniform3fv(g.sky["uGround"], 1, &ground.x);
    // Without a directional light the sky uses a fixed warm colour; the lit pass still uses
    // lights.sunColor.
    Vector3 sunColor = lights.sun ? lights.sunColor : Vector3(1, 0.95f, 0.85f);
    glUniform3fv(g.sky["uSunDir"], 1, &lights.sunDir.x);
    glUniform3fv(g.sky["uSunColor"], 1, &sunColor.x);
    glUniform1f(g.sky["uRotation"], skyMat->GetFloat("_Rotation"));
    glUniform1f(g.sky["uExposure"], skyMat->HasProperty("_Exposure") ? skyMat->GetFloat("_Exposure") : 1.f);
    glUniform1f(g.sky["uClouds"], skyMat->HasProperty("_Clouds") ? skyMat->GetFloat("_Clouds") : 0.7f);
    glUniform4fv(g.sky["uFog"], 1, &frame.fog.x);
    glUniform3fv(g.sky["uFogColor"], 1, &frame.fog.x);
    // A core profile refuses to draw without a bound vertex array, even when no attribute is read.
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

void BlendedPass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats) {
    // Set before the early return, so blending is on and depth writes are off after this pass even
    // with no blended batch. BindLit changes neither, but does turn back on the culling that
    // SkyPass turned off.
    BlendOver();
    if (cv.opaque == cv.count) return;
    BindLit(g, frame, cv);
    DrawLit(g, frame, cv.opaque, cv.count, stats);
}

void ParticlePass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats) {
    g.sprites.clear();
    const ParticleView pv{cv.eye, cv.forward, &cv.frustum, cv.camera->cullingMask};
    const int sprites = GatherParticleSprites(frame.particleSystems, pv, g.sprites, g.spriteScratch);
    if (sprites == 0) return;
    BlendOver();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.particle.program);
    glUniformMatrix4fv(g.particle["uViewProj"], 1, GL_FALSE, glm::value_ptr(cv.viewProj));
    // The camera's right and up axes in the world: the rows of its view matrix.
    const Matrix4& view = cv.view;
    // GLM indexes the column first, so view[0][0], view[1][0], view[2][0] run along the first row.
    const Vector3 right{view[0][0], view[1][0], view[2][0]}, up{view[0][1], view[1][1], view[2][1]};
    glUniform3fv(g.particle["uCamRight"], 1, &right.x);
    glUniform3fv(g.particle["uCamUp"], 1, &up.x);
    glUniform4fv(g.particle["uFog"], 1, &frame.fog.x);
    glUniform3fv(g.particle["uCamPos"], 1, &cv.eye.x);
    glBindVertexArray(g.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
    // A new store on every call lets the driver keep the old one for draws still in flight.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.sprites.size() * sizeof(ParticleSprite)), g.sprites.data(),
                 GL_STREAM_DRAW);
    // Each sprite is one instance of a four-corner strip.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, sprites);
    ++stats.drawCalls;
    stats.particles += sprites;
}

void EndCameraPass() {
    // A sampler left bound would override the filtering of whatever texture is next used on unit
    // 0.
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

}  // namespace engine
