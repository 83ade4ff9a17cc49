// The passes over the finished 3D view: the debug lines and the UI draw list.

#include "engine/render/RenderPasses.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/DebugDraw.h"
#include "engine/render/Camera.h"

namespace engine {

// Draws the queued debug lines over the camera's part of the view. The queue is emptied on every
// call, drawn or not, while `stats.debugLines` is written only when something is drawn.
void DebugLinePass(GlResources& g, Camera* cam, int width, int height, Renderer::Stats& stats) {
    auto& lines = DebugDraw::lines();
    if (DebugDraw::enabled && cam && !lines.empty()) {
        auto& v = g.lineVerts;
        v.clear();
        // Two vertices per line, seven floats each (position, then colour): 3 lines give 6
        // vertices and 42 floats. The draw call's `lines.size() * 2` relies on this.
        for (auto& l : lines)
            for (const Vector3& p : {l.a, l.b})
                v.insert(v.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
        Vector4 px = cam->pixelRect();
        glViewport(GLint(px.x), GLint(px.y), GLsizei(px.z), GLsizei(px.w));
        // With no depth test, lines show through the geometry in front of them.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(g.line.program);
        Matrix4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
        glUniformMatrix4fv(g.line["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
        glBindVertexArray(g.lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.lineVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_LINES, 0, GLsizei(lines.size() * 2));
        stats.debugLines = int(lines.size());
        glViewport(0, 0, width, height);
        glDisable(GL_BLEND);
    }
    // Outside the `if` on purpose: lines queued while drawing is off or no camera is given would
    // otherwise pile up from frame to frame.
    lines.clear();
}

namespace {

// Turns the list into one vertex array plus the runs that draw it, keeping the list's order. Both
// stay in `g`, so `UiPass` can draw an unchanged list again without calling this.
void BuildUiVertices(GlResources& g, const DrawList& list, bool skipCovered) {
    auto& verts = g.uiVerts;
    auto& runs = g.uiRuns;
    verts.clear();
    runs.clear();
    // What an opaque panel above covers whole would only be painted over: leave it out.
    if (skipCovered) {
        g.uiHiddenCount = FindHiddenItems(list, g.uiHidden, g.uiCovers);
    } else {
        // The loop below reads a flag for each item, so the array must match the list's length
        // even when nothing is hidden.
        g.uiHidden.assign(list.items.size(), 0);
        g.uiHiddenCount = 0;
    }
    auto vertex = [&](Vector2 p, Vector2 uv, const Color& c, float textured) {
        verts.insert(verts.end(), {p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a, textured});
    };
    for (std::size_t n = 0; n < list.items.size(); ++n) {
        if (g.uiHidden[n]) continue;
        const DrawItem& item = list.items[n];
        const bool isQuad = item.kind == DrawItem::Kind::Quad;
        const Texture2D* tex = isQuad ? item.quad.texture : item.fan.texture;
        Vector4 clip = isQuad ? item.quad.clip : Vector4(0, 0, -1, -1);
        // Runs are compared by exact clip value, so two different empty clips would split a draw
        // for nothing.
        if (clip.z < clip.x) clip = Vector4(0, 0, -1, -1);  // every "no clip" alike
        float depth = isQuad ? item.quad.depth : item.fan.depth;
        if (depth < 0) depth = -1;  // every "no depth" alike
        UiRun* run = runs.empty() ? nullptr : &runs.back();
        // An untextured run takes the first texture that joins it. With equal clip and depth, the
        // items plain, A, plain, B make two runs: the first three together, then B.
        if (!run || run->clip != clip || run->depth != depth || (tex && run->texture && tex != run->texture)) {
            // `first` counts vertices, not floats, so `kUiFloats` has to equal the nine floats
            // that `vertex` appends. The pointer is fetched again after the push because the
            // vector may have moved.
            runs.push_back({verts.size() / kUiFloats, 0, tex, clip, depth});
            run = &runs.back();
        }
        if (tex && !run->texture) run->texture = tex;
        const float textured = tex ? 1.f : 0.f;
        if (isQuad) {
            const DrawQuad& q = item.quad;
            Vector2 a = q.min, b{q.max.x, q.min.y}, c = q.max, d{q.min.x, q.max.y};
            Vector2 ua{q.uv.x, q.uv.y}, ub{q.uv.z, q.uv.y}, uc{q.uv.z, q.uv.w}, ud{q.uv.x, q.uv.w};
            vertex(a, ua, q.color, textured);
            vertex(b, ub, q.color, textured);
            vertex(c, uc, q.color, textured);
            vertex(a, ua, q.color, textured);
            vertex(c, uc, q.color, textured);
            vertex(d, ud, q.color, textured);
        } else {
            const DrawFan& f = item.fan;
            // Triangles share point 0: five points give (0,1,2), (0,2,3), (0,3,4). Fewer than
            // three points give none, which can leave a run with a count of zero.
            for (std::size_t i = 1; i + 1 < f.points.size(); ++i) {
                auto uvAt = [&](std::size_t k) { return k < f.uvs.size() ? f.uvs[k] : Vector2(0.5f); };
                vertex(f.points[0], uvAt(0), f.color, textured);
                vertex(f.points[i], uvAt(i), f.color, textured);
                vertex(f.points[i + 1], uvAt(i + 1), f.color, textured);
            }
        }
        // Recomputed after each item, so the run grows to cover everything merged into it.
        run->count = verts.size() / kUiFloats - run->first;
    }
}

}  // namespace

// Draws the list into `target`, stretched from the list's own screen size to `width` x `height`.
// An empty list returns before any GL state is touched.
void UiPass(GlResources& g, const DrawList& list, int width, int height, Renderer::Stats& stats, GLuint target) {
    if (list.items.empty()) return;
    const int W = width, H = height;
    const float listW = float(std::max(1, list.screenWidth)), listH = float(std::max(1, list.screenHeight));
    const float sx = float(W) / listW, sy = float(H) / listH;
    stats.uiItems += int(list.items.size());

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, W, H);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Items may be tested against the depth already there but never write it, so they cannot hide
    // one another; list order decides what is on top.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in the target: half over half gives 0.5 +
    // 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.ui.program);
    glUniform2f(g.ui["uScreen"], listW, listH);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, g.uiSampler);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);

    // Items join one draw while their clip and depth stay the same and their textures agree; an
    // item without a texture agrees with any, as its vertices skip the texture. All runs go up in
    // one buffer, then draw in order. A list drawn before (same stamp) is still in the buffer.
    auto& runs = g.uiRuns;
    const uint64_t stamp = list.stamp.value();
    const bool skip = Renderer::skipCoveredUi;
    // Stamp 0 is never reused. The skip setting belongs to the key too, as it changes which
    // vertices were built.
    if (stamp == 0 || stamp != g.uiStamp || skip != g.uiSkipped) {
        BuildUiVertices(g, list, skip);
        g.uiSkipped = skip;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.uiVerts.size() * sizeof(float)), g.uiVerts.data(), GL_STREAM_DRAW);
        g.uiStamp = stamp;
    }
    stats.uiHidden += int(g.uiHiddenCount);
    GLint depthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glDepthFunc(GL_LEQUAL);
    for (const UiRun& run : runs) {
        if (run.count == 0) continue;
        glBindTexture(GL_TEXTURE_2D, g.Texture(run.texture));
        if (run.depth >= 0) {
            glEnable(GL_DEPTH_TEST);
            // Maps 0..1 to the -1..1 of clip space: 0.25 becomes -0.5.
            glUniform1f(g.ui["uDepth"], run.depth * 2 - 1);
        } else {
            glDisable(GL_DEPTH_TEST);
            glUniform1f(g.ui["uDepth"], 0);
        }
        const Vector4& clip = run.clip;
        if (clip.z >= clip.x) {
            // Rounds outward so partly covered pixels are kept: 10.5 to 20.2 at a scale of 1.5 is
            // 15.75 to 30.3, giving pixels 15 to 31.
            int x0 = int(std::floor(clip.x * sx)), x1 = int(std::ceil(clip.z * sx));
            int y0 = int(std::floor(clip.y * sy)), y1 = int(std::ceil(clip.w * sy));
            glEnable(GL_SCISSOR_TEST);
            // GL measures the scissor from the bottom, the list from the top: with H = 600, rows
            // 100 to 150 start at 450. A negative size would be a GL error, hence the clamp to
            // zero.
            glScissor(x0, H - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
        ++stats.uiDrawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GLenum(depthFunc));
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // A bound sampler overrides the texture's own filtering and wrapping, so later draws on this
    // unit would inherit it.
    glBindSampler(0, 0);
    glBindVertexArray(0);
}

}  // namespace engine
