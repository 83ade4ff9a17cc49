#pragma once
// The renderer's GL objects and per-frame scratch (internal to the renderer): meshes, shader
// programs, shadow maps, the textures of images and the batches the passes fill. Built in the
// window's GL context, which must be current while it lives.

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Meshes.h"
#include "engine/render/ParticleSprites.h"
#include "engine/render/ShadowCache.h"
#include "engine/ui/DrawList.h"

namespace engine {

class Light;
class Material;
class Texture2D;

constexpr int kShadowSize = 2048;      // texels a side; the lit shader's filter assumes it
constexpr float kShadowRadius = 45.f;  // metres of the world around the view that cast shadows
// The shadow map's centre moves in steps of 128 texels (5.6 m): the map is drawn again only when
// the view has moved that far, and its texels stay put in the world between steps.
constexpr float kShadowStep = kShadowRadius * 2 / kShadowSize * 128;
constexpr int kMaxPointLights = 4;  // the lit shader's arrays hold this many
constexpr int kUiFloats = 9;        // per UI vertex: position 2, uv 2, colour 4, textured 1

/// A linked program of two shader sources; a failure to compile or link is logged naming `what`.
GLuint Program(const char* vs, const char* fs, const char* what);

/// Uniform locations of one program, looked up once.
struct Uniforms {
    GLuint program = 0;
    std::unordered_map<std::string, GLint> locs;
    GLint operator[](const char* name) {
        auto it = locs.find(name);
        if (it != locs.end()) return it->second;
        GLint l = glGetUniformLocation(program, name);
        locs.emplace(name, l);
        return l;
    }
};

/// One model part as the lit and shadow shaders take it.
struct Instance {
    Matrix4 model;
    Vector4 color;
};
static_assert(sizeof(Instance) == 80);

/// The instances of one mesh drawn with one material and one set of switches.
struct Batch {
    Primitive primitive;
    const Material* material;  // nullptr: the part's own colour, lit, untextured
    bool transparent;
    bool receiveShadows;
    uint8_t group = 0;       // shadow pass: 0 still casters, 1 moving ones
    bool lowDetail = false;  // drawn with the coarse mesh
    std::vector<Instance> instances;
    std::size_t first = 0;  // offset in the frame's instance buffer
};

/// One UI draw: a run of vertices sharing a texture and a clip.
struct UiRun {
    std::size_t first = 0, count = 0;  // in vertices
    const Texture2D* texture = nullptr;
    Vector4 clip{0, 0, -1, -1};
    float depth = -1;  // below 0: no depth test
};

struct GlResources {
    struct MeshBuffers {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
    };
    std::array<MeshBuffers, size_t(Primitive::Count)> meshes;
    std::array<MeshBuffers, size_t(Primitive::Count)> lowMeshes;  // the coarse ones; empty for flat shapes
    GLuint instanceVbo = 0;
    Uniforms lit, shadow, sky, line, ui, particle;
    GLuint emptyVao = 0;
    GLuint lineVao = 0, lineVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint particleVao = 0, particleVbo = 0;
    // The sun's shadow in two maps over the same ground: the casters that stood still, drawn
    // when that set changes, and the moving ones, drawn each frame they change. The lit shader
    // takes the darker of the two.
    GLuint stillFbo = 0, stillTex = 0;
    GLuint movingFbo = 0, movingTex = 0;
    ShadowCasterTracker casters;
    bool stillValid = false, movingValid = false;
    uint64_t stillLight = 0, movingLight = 0;
    CasterDigest stillDigest, movingDigest;
    bool shadowSettingReported = false;
    // The 3D view at a lower resolution (the player's resolution scale), stretched onto the
    // window afterwards; made on first use and remade when the size changes.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;
    /// The scaled target of `width` x `height` pixels, bound for drawing.
    void BindSceneTarget(int width, int height);
    GLuint whiteTex = 0;
    GLuint meshSampler = 0, uiSampler = 0;
    std::shared_ptr<void> terrain;  // the terrain pass's own GL objects (TerrainPass.cpp), freed with these

    struct TexEntry {
        GLuint tex = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        bool mipmapped = false;
    };
    std::unordered_map<uint64_t, TexEntry> textures;
    long frames = 0;

    // Reused every frame so the steady state allocates nothing.
    std::vector<Batch> batches;
    std::unordered_map<uint64_t, std::size_t> batchIndex;
    std::vector<Instance> upload;
    std::vector<std::pair<float, std::size_t>> order;  // visible renderers by distance
    std::vector<uint8_t> counted;                      // renderers drawn by some camera this frame
    std::vector<std::pair<float, const Light*>> pointLights;
    std::vector<ParticleSprite> sprites;
    std::vector<std::pair<float, uint32_t>> spriteScratch;
    std::vector<float> lineVerts;
    std::vector<float> uiVerts;
    std::vector<UiRun> uiRuns;
    uint64_t uiStamp = 0;    // the stamp of the draw list whose vertices uiVbo and uiRuns hold; 0 none
    bool uiSkipped = false;  // whether those vertices leave covered items out
    std::size_t uiHiddenCount = 0;
    std::vector<uint8_t> uiHidden;
    UiCoverCache uiCovers;

    GlResources();
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    /// The GL texture of an image, uploaded again when its version changed; the white one for
    /// none (or an image without pixels). `mipmapped`: with its smaller levels, for a sampler
    /// that filters between them (meshes); the UI samples the full level only and goes without.
    GLuint Texture(const Texture2D* t, bool mipmapped = false);
    /// Drops the textures of images that no longer exist.
    void SweepTextures();

    /// Empties every batch (keeping their capacity) for a new set.
    void ResetBatches();
    /// The batch of this mesh, material and switches, added on first use. `low` is dropped for
    /// shapes without a coarse mesh.
    Batch& BatchFor(Primitive p, const Material* m, bool receiveShadows = true, uint8_t group = 0, bool low = false);
    std::size_t BatchCount() const { return batchIndex.size(); }
    /// Uploads the instances of the first `count` batches as one buffer; sets their offsets.
    void UploadBatches(std::size_t count);
    /// Draws one batch's instances from the uploaded buffer with the bound program.
    void DrawBatch(const Batch& b);
    /// Makes the sun's two shadow maps on first use: 32 MB a scene without shadows (the menus)
    /// never touches.
    void EnsureShadowMaps();

private:
    static MeshBuffers MakeMesh(const MeshData& m);
    static void MakeShadowMap(GLuint& tex, GLuint& fbo);
};

}  // namespace engine
