// The terrain pass: each enabled TerrainView's grid, drawn after the opaque models (so the land
// they cover fails the depth test before it is shaded) with its own program.

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <memory>
#include <unordered_map>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/SceneLook.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/TerrainView.h"

namespace engine {

namespace {

constexpr int kChunkCells = 16;  // cells a side of one culled piece of the grid

/// A square piece of the grid: its run of indices and its bounds (local space).
struct TerrainChunk {
    // Counted in indices, not bytes; the draw call multiplies by the index size.
    std::size_t first = 0;
    GLsizei count = 0;
    Vector3 center{0};
    float radius = 0;
};

// What is kept for one TerrainView. The GL names are plain numbers with no destructor behind them,
// so TerrainGl::Free must run before an entry is dropped. A vao of 0 means the grid is not built.
struct TerrainMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::vector<TerrainChunk> chunks;
    uint64_t key = 0;
    long lastFrame = 0;
    std::unique_ptr<Texture2D> detail;  // the layers' patterns, one a channel
    std::array<Vector3, 4> colors{};    // the layers' mean colours
    Vector2 detailScale{1, 1};
    std::array<const void*, 4> detailOf{};  // the textures the detail was made from
};

// Packs the brightness of each layer's pattern (over its mean, halved, so 128 is the mean) into
// one channel of `m.detail`, and keeps each layer's mean colour: one texture sample then shades
// every layer. A layer without a texture is flat at its material's colour.
void MakeDetail(TerrainMesh& m, const std::array<const Material*, 4>& layers) {
    std::array<const Texture2D*, 4> tex{};
    for (std::size_t k = 0; k < 4; ++k) tex[k] = layers[k] ? layers[k]->mainTexture.get() : nullptr;
    // The textures are compared by address: the same four as last time keep the packed detail.
    if (m.detail && std::equal(tex.begin(), tex.end(), m.detailOf.begin())) return;
    // The detail is as large as the longest side among the layers' textures, or 1 by 1 when none
    // has pixels.
    int size = 1;
    for (const Texture2D* t : tex)
        if (t && !t->pixels.empty()) size = std::max({size, t->width, t->height});
    m.detail = std::make_unique<Texture2D>(size, size);
    for (std::size_t k = 0; k < 4; ++k) {
        m.detailOf[k] = tex[k];
        const Texture2D* t = tex[k];
        const Color c = layers[k] ? layers[k]->color : Color::white();
        // The loop below reads four bytes a pixel, so a texture with fewer bytes than its size
        // implies is treated as absent.
        const bool usable =
            t && t->width > 0 && t->height > 0 && t->pixels.size() >= std::size_t(t->width) * t->height * 4;
        Vector3 mean(1);
        // The starting values serve a layer without a usable texture: brightness 1 over mean 1,
        // halved, gives a flat channel at about 128.
        std::vector<float> lum(std::size_t(size) * std::size_t(size), 1.f);
        if (usable) {
            Vector3 sum(0);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    // Nearest-pixel lookup that stretches smaller textures to the detail's size:
                    // with a width of 64 and a size of 256, x = 200 reads column 200 * 64 / 256 =
                    // 50. As x stays below size, the column stays below the width.
                    const uint8_t* p = &t->pixels[(std::size_t(y * t->height / size) * std::size_t(t->width) +
                                                   std::size_t(x * t->width / size)) *
                                                  4];
                    const Vector3 rgb = Vector3(p[0], p[1], p[2]) / 255.f;
                    sum += rgb;
                    lum[std::size_t(y) * std::size_t(size) + std::size_t(x)] =
                        glm::dot(rgb, Vector3(0.3f, 0.59f, 0.11f));
                }
            mean = sum / float(size * size);
        }
        // The floor keeps an all-black texture from dividing by zero.
        const float meanLum = std::max(glm::dot(mean, Vector3(0.3f, 0.59f, 0.11f)), 1e-3f);
        // Brightness 0.6 over a mean of 0.4 gives 1.5, halved 0.75, stored as 191. Anything
        // brighter than twice the mean is cut off at 255.
        for (std::size_t i = 0; i < lum.size(); ++i)
            m.detail->pixels[i * 4 + k] = uint8_t(std::lround(std::clamp(lum[i] / meanLum * 0.5f, 0.f, 1.f) * 255.f));
        // The detail holds brightness only, so the hue comes from here: the material's colour
        // times the texture's mean.
        m.colors[k] = Vector3(c.r, c.g, c.b) * mean;
    }
    m.detail->version++;
}

// The pass's GL objects, held by GlResources so they go with its context.
struct TerrainGl {
    Uniforms program;
    std::unordered_map<const TerrainView*, TerrainMesh> meshes;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    std::vector<Vector4> weights;

    TerrainGl() { program.program = Program(shaders::kTerrainVert, shaders::kTerrainFrag, "terrain"); }
    // Deletes GL objects, so the context they were made in must still be current.
    ~TerrainGl() {
        for (auto& [_, m] : meshes) Free(m);
        glDeleteProgram(program.program);
    }
    // A copy would delete the same GL names a second time.
    TerrainGl(const TerrainGl&) = delete;
    TerrainGl& operator=(const TerrainGl&) = delete;

    // Resetting the entry zeroes its names, so that it reads as not built, and drops its detail,
    // so that MakeDetail packs it again.
    static void Free(TerrainMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        m = {};
    }

    // The grid of `view`'s terrain, built again when its shape or blend changed.
    TerrainMesh& MeshOf(const TerrainView& view, const Terrain& t, long frame) {
        // Creates an empty entry the first time a view is seen. References into an unordered_map
        // survive later insertions, so the returned one holds until the entry is erased.
        TerrainMesh& m = meshes[&view];
        m.lastFrame = frame;
        const uint64_t key = view.meshKey();
        // The vao test matters for a new entry: its key is 0, which alone could match a real key.
        if (m.vao && m.key == key) return m;
        if (m.vao) Free(m);
        // At least two points a side, so that there is at least one cell. LayerWeights must fill n
        // * n weights, which are read below row by row.
        const int n = std::max(t.resolution, 2);
        view.LayerWeights(weights);
        vertices.clear();
        vertices.reserve(std::size_t(n) * std::size_t(n) * 10);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const Vector3 p = t.PointAt(i, j), nrm = t.NormalAt(i, j);
                const Vector4& w = weights[std::size_t(j) * std::size_t(n) + std::size_t(i)];
                // Ten floats a vertex: position, normal and four layer weights. The stride and
                // offsets of the attributes below must match.
                vertices.insert(vertices.end(), {p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, w.x, w.y, w.z, w.w});
            }
        indices.clear();
        m.chunks.clear();
        // Chunk by chunk, so each is one run of indices that the camera's view can leave out.
        for (int cj = 0; cj + 1 < n; cj += kChunkCells)
            for (int ci = 0; ci + 1 < n; ci += kChunkCells) {
                TerrainChunk c;
                c.first = indices.size();
                Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
                // The limit of n - 1 cuts the last chunks short: 40 points a side make 39 cells,
                // split into 16, 16 and 7, so nine chunks in all.
                for (int j = cj; j < std::min(cj + kChunkCells, n - 1); ++j)
                    for (int i = ci; i < std::min(ci + kChunkCells, n - 1); ++i) {
                        const auto at = [n](int a, int b) { return uint32_t(b * n + a); };
                        // The collider's split: the diagonal from (i, j) to (i + 1, j + 1).
                        indices.insert(indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j),
                                                       at(i + 1, j + 1), at(i + 1, j)});
                        for (const Vector3& p : {t.PointAt(i, j), t.PointAt(i + 1, j + 1)}) {
                            lo = glm::min(lo, p);
                            hi = glm::max(hi, p);
                        }
                    }
                c.count = GLsizei(indices.size() - c.first);
                c.center = (lo + hi) * 0.5f;
                // Half the box's diagonal, the radius of the sphere round it: a box of 16 by 2 by
                // 16 gives about 11.4.
                c.radius = glm::length(hi - lo) * 0.5f;
                m.chunks.push_back(c);
            }
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
        // The vertex array records the attribute layout and the index buffer bound while it is
        // active, so drawing needs only this one bind.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
        constexpr GLsizei stride = 10 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        // Unbound so that an index buffer bound later elsewhere does not replace the one recorded
        // here.
        glBindVertexArray(0);
        m.key = key;
        return m;
    }

    // Meshes of views not drawn for a while (gone, or switched off) are let go.
    void Sweep(long frame) {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastFrame > 300) {
                // Freed before the erase, which alone would leak the GL objects. erase returns the
                // next entry, so the loop steps on only past entries it keeps.
                Free(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }
};

}  // namespace

// Needs the frame's lights and shadow matrix ready, and the camera's CameraView. The GL side is
// made when the first view is enabled; after that the pass still sweeps with no view enabled, so
// that old meshes go.
void TerrainPass(GlResources& g, const FrameView& frame, const CameraView& cv, Renderer::Stats& stats) {
    const EnabledList<TerrainView> views = TerrainView::activeViews();
    if (views.size() == 0 && !g.terrain) return;
    if (!g.terrain) g.terrain = std::make_shared<TerrainGl>();
    // The stored pointer has lost its type, hence the cast. make_shared remembers the real one, so
    // ~TerrainGl still runs when the last owner lets go.
    auto& tg = *static_cast<TerrainGl*>(g.terrain.get());
    tg.Sweep(frame.frame);
    if (views.size() == 0) return;
    Uniforms& u = tg.program;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // as the lit pass: the view matrix mirrors Z
    glUseProgram(u.program);
    const LightSetup& lights = frame.lights;
    glUniformMatrix4fv(u["uViewProj"], 1, GL_FALSE, glm::value_ptr(cv.viewProj));
    glUniformMatrix4fv(u["uShadowMat"], 1, GL_FALSE, glm::value_ptr(frame.shadowMat));
    glUniform3fv(u["uSunDir"], 1, &lights.sunDir.x);
    glUniform3fv(u["uSunColor"], 1, &lights.sunColor.x);
    const Vector3 ambient = Rgb(SceneLook::ambientLight);
    glUniform3fv(u["uAmbient"], 1, &ambient.x);
    glUniform1i(u["uPointCount"], lights.points);
    glUniform4fv(u["uPointPos"], kMaxPointLights, &lights.pointPos[0].x);
    glUniform3fv(u["uPointColor"], kMaxPointLights, &lights.pointColor[0].x);
    glUniform4fv(u["uFog"], 1, &frame.fog.x);
    glUniform3fv(u["uCamPos"], 1, &cv.eye.x);
    glUniform4fv(u["uMovingRect"], 1, &frame.movingRect.x);
    // Sampler uniforms take the unit's number, so 4 and 5 must agree with GL_TEXTURE4 and
    // GL_TEXTURE5 below. The lit pass has its shadow maps on units 1 and 2, which stay as they
    // are.
    glUniform1i(u["uShadowMap"], 4);
    glUniform1i(u["uMovingMap"], 5);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, g.stillTex);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, g.movingTex);
    for (const TerrainView* view : views) {
        if (!(cv.camera->cullingMask & (1 << (view->sceneObject()->layer() & 31)))) continue;
        const Terrain* t = view->terrain();
        if (!t) continue;
        TerrainMesh& m = tg.MeshOf(*view, *t, frame.frame);
        const Material* ground = view->ground.get();
        // Layers without a material of their own use the ground's. With no ground either, the
        // layer is null and MakeDetail makes it flat white.
        const std::array<const Material*, 4> layers = {ground, view->patches ? view->patches.get() : ground,
                                                       view->high ? view->high.get() : ground,
                                                       view->steep ? view->steep.get() : ground};
        MakeDetail(m, layers);
        // All four layers share one detail texture, so they also share one tiling: the ground's.
        m.detailScale = ground ? ground->mainTextureScale : Vector2(1);
        // Unit 5 is still active from the shadow maps on the first view, so unit 0 is chosen again
        // before binding.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g.Texture(m.detail.get(), true));
        glBindSampler(0, g.meshSampler);
        glUniform1i(u["uDetail"], 0);
        glUniform3fv(u["uLayerColor"], 4, &m.colors[0].x);
        glUniform2fv(u["uDetailScale"], 1, &m.detailScale.x);
        glUniform1i(u["uShadowOn"], frame.shadows && view->receiveShadows ? 1 : 0);
        const Matrix4& model = view->transform()->localToWorldMatrix();
        glUniformMatrix4fv(u["uModel"], 1, GL_FALSE, glm::value_ptr(model));
        glBindVertexArray(m.vao);
        // The lengths of the matrix's first three columns are its scales along the axes. The
        // largest keeps the sphere big enough: scales 1, 3 and 1 turn a radius of 11.4 into 34.2.
        const float scale =
            std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])), glm::length(Vector3(model[2]))});
        // Neighbouring chunks in view go out as one draw.
        std::size_t from = 0, count = 0;
        // Draws the run gathered so far. A full chunk has 16 * 16 * 6 = 1536 indices, so with full
        // chunks 0, 1 and 3 in view and 2 hidden, the draws are 3072 indices from 0 and 1536 from
        // 4608.
        auto flush = [&] {
            if (count == 0) return;
            glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(from * sizeof(uint32_t)));
            ++stats.drawCalls;
            count = 0;
        };
        for (const TerrainChunk& c : m.chunks) {
            if (!cv.frustum.Visible(Vector3(model * Vector4(c.center, 1)), c.radius * scale)) {
                flush();
                continue;
            }
            // A run can grow by its count alone because MeshOf lays the chunks' indices end to end
            // in this same order.
            if (count == 0) from = c.first;
            count += std::size_t(c.count);
        }
        // Sends the run that reaches the last chunk, which no hidden chunk has ended.
        flush();
    }
    // Later passes that bind textures without choosing a unit, as DrawLit does, rely on unit 0
    // being active.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}

}  // namespace engine
