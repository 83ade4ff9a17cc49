// The shadow pass: the sun's two depth maps (still and moving casters), kept while they hold.

#include "engine/render/RenderPasses.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/MeshView.h"
#include "engine/render/PartSizes.h"

namespace engine {

void ShadowPass(GlResources& g, FrameView& frame, Renderer::Stats& stats) {
    g.EnsureShadowMaps();
    const Vector3 focus = frame.focusEye + frame.focus->transform()->forward() * (kShadowRadius * 0.6f);
    const Matrix4 lightVp = ShadowLightViewProj(focus, frame.lights.sunDir, kShadowRadius, kShadowStep);
    const Frustum fr(lightVp);
    const Matrix4 bias = glm::translate(Matrix4(1), Vector3(0.5f)) * glm::scale(Matrix4(1), Vector3(0.5f));
    frame.shadowMat = bias * lightVp;
    Vector4& movingRect = frame.movingRect;

    // ---- every caster in the map's reach, batched by still or moving
    g.ResetBatches();
    g.casters.BeginFrame();
    for (MeshView* r : frame.renderers) {
        if (!r->castShadows) continue;
        const Model* model = r->model();
        if (!model) continue;
        const Matrix4& m = r->transform()->localToWorldMatrix();
        const float scale = MaxScale(m);
        const Vector3 center = Vector3(m * Vector4(model->center, 1));
        if (!fr.Visible(center, model->radius * scale)) continue;
        ++stats.shadowCasters;
        const ObjectId id = r->id();
        const bool still = g.casters.Observe((uint64_t(id.generation) << 32) | id.index, m, model);
        if (!still) {
            ++stats.movingShadowCasters;
            // Along the light a caster and its shadow share their place in the map.
            const Vector2 uv = Vector2(frame.shadowMat * Vector4(center, 1));
            const float reach = model->radius * scale / (2 * kShadowRadius);
            movingRect = {std::min(movingRect.x, uv.x - reach), std::min(movingRect.y, uv.y - reach),
                          std::max(movingRect.z, uv.x + reach), std::max(movingRect.w, uv.y + reach)};
        }
        for (const ModelPart& part : model->parts) {
            // Rifles, hubs and hatches would cast a texel or two: not worth their triangles.
            const float radius = PartRadius(part) * scale;
            if (radius < kSmallestShadowPart) continue;
            g.BatchFor(part.primitive, nullptr, true, still ? 0 : 1, radius < kLowDetailShadowPart)
                .instances.push_back({m * part.local, {}});
        }
    }
    if (frame.frame % 120 == 0) g.casters.Sweep(120);

    // ---- the maps whose casters or light changed
    const uint64_t lightKey = MatrixDigest(lightVp);
    const bool stillChanged = !g.stillValid || g.stillLight != lightKey || g.stillDigest != g.casters.still();
    const bool anyMoving = g.casters.moving().count > 0;
    const bool movingChanged =
        anyMoving && (!g.movingValid || g.movingLight != lightKey || g.movingDigest != g.casters.moving());
    if (stillChanged || movingChanged) {
        g.UploadBatches(g.BatchCount());
        glViewport(0, 0, kShadowSize, kShadowSize);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Only faces towards the sun: the far side of a closed shape never holds the nearest
        // depth, and culling it halves what is rasterised.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.f);
        glUseProgram(g.shadow.program);
        glUniformMatrix4fv(g.shadow["uViewProj"], 1, GL_FALSE, glm::value_ptr(lightVp));
        // Redraws one of the two maps and remembers what it now shows.
        auto redraw = [&](GLuint fbo, uint8_t group, bool& valid, uint64_t& light, CasterDigest& digest,
                          const CasterDigest& now) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glClear(GL_DEPTH_BUFFER_BIT);
            for (std::size_t i = 0; i < g.BatchCount(); ++i) {
                if (g.batches[i].group != group || g.batches[i].instances.empty()) continue;
                g.DrawBatch(g.batches[i]);
                ++stats.drawCalls;
            }
            valid = true;
            light = lightKey;
            digest = now;
            ++stats.shadowPasses;
        };
        if (stillChanged) redraw(g.stillFbo, 0, g.stillValid, g.stillLight, g.stillDigest, g.casters.still());
        if (movingChanged) {
            // The lit pass reads the moving map only inside the movers' rectangle: clearing and
            // drawing the rest (most of the map) would be memory traffic for nothing. Two texels
            // more a side for the filter's reach.
            const auto texel = [](float uv, float grow) {
                return std::clamp(int(std::floor(uv * float(kShadowSize) + grow)), 0, kShadowSize);
            };
            const int x0 = texel(movingRect.x, -2), y0 = texel(movingRect.y, -2);
            const int x1 = texel(movingRect.z, 3), y1 = texel(movingRect.w, 3);
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            redraw(g.movingFbo, 1, g.movingValid, g.movingLight, g.movingDigest, g.casters.moving());
            glDisable(GL_SCISSOR_TEST);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CULL_FACE);
        glBindFramebuffer(GL_FRAMEBUFFER, frame.target);
        glViewport(0, 0, frame.width, frame.height);
    }
    // With no mover left the moving map is not sampled; the next mover starts it afresh.
    if (!anyMoving) g.movingValid = false;
}

}  // namespace engine
