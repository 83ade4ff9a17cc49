/*
 * Owns the GL objects the renderer draws with and gathers instances into batches. Fixed objects
 * are made in the constructor, while the scene target, shadow maps and image textures are made
 * when first asked for. For drawing, ResetBatches empties the batches, BatchFor finds the one to
 * add instances to, UploadBatches joins them in one buffer, and DrawBatch draws from the range
 * recorded there, so these calls must keep that order. A GL context has to be current throughout,
 * the destructor included.
 */
#include "engine/render/GlResources.h"

#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/LowDetailMeshes.h"
#include "engine/render/Material.h"
#include "engine/render/MipChain.h"
#include "engine/ui/DrawList.h"
// Generated at build time from shaders/*.glsl (EmbedShaders.cmake).
#include "engine/render/ShaderSources.h"

namespace engine {

namespace {

// A shader that fails to compile is logged and still returned. Linking it then fails too, so
// Program reports the same name a second time and the caller gets a program that cannot draw.
GLuint Compile(GLenum kind, const char* src, const char* what) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("renderer: the {} shader does not compile: {}", what, log);
    }
    return s;
}

}  // namespace

GLuint Program(const char* vs, const char* fs, const char* what) {
    GLuint p = glCreateProgram();
    GLuint v = Compile(GL_VERTEX_SHADER, vs, what), f = Compile(GL_FRAGMENT_SHADER, fs, what);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader just marks it; GL frees it when the program goes, so nobody has
    // to keep the two names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error("renderer: the {} shader does not link: {}", what, log);
    }
    return p;
}

GlResources::GlResources() {
    for (int i = 0; i < int(Primitive::Count); ++i) {
        meshes[size_t(i)] = MakeMesh(PrimitiveMesh(Primitive(i)));
        // A primitive without a simpler mesh leaves its entry's vao at 0, which BatchFor and the
        // destructor take as absent.
        if (const MeshData* low = LowDetailMesh(Primitive(i))) lowMeshes[size_t(i)] = MakeMesh(*low);
    }
    glGenBuffers(1, &instanceVbo);

    lit.program = Program(shaders::kLitVert, shaders::kLitFrag, "lit");
    shadow.program = Program(shaders::kShadowVert, shaders::kShadowFrag, "shadow");
    sky.program = Program(shaders::kSkyVert, shaders::kSkyFrag, "sky");
    line.program = Program(shaders::kLineVert, shaders::kLineFrag, "line");
    ui.program = Program(shaders::kUiVert, shaders::kUiFrag, "ui");
    particle.program = Program(shaders::kParticleVert, shaders::kParticleFrag, "particle");
    // Texture units are stored in the program itself, so setting them once is enough, but the
    // program must be in use while they are set. Draws with lit have to bind the surface image to
    // unit 0 and the two shadow maps to units 1 and 2.
    glUseProgram(lit.program);
    glUniform1i(lit["uTex"], 0);
    glUniform1i(lit["uShadowMap"], 1);
    glUniform1i(lit["uMovingMap"], 2);
    glUseProgram(ui.program);
    glUniform1i(ui["uTex"], 0);
    glUseProgram(0);

    // Core profile GL refuses to draw with no vertex array bound, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &emptyVao);

    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineVbo);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glEnableVertexAttribArray(0);
    // The pointer call stores the buffer bound at that moment in the vertex array, so lineVbo must
    // be bound first. A vertex is seven floats, 28 bytes: three for attribute 0, then four for
    // attribute 1 starting at byte 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), (void*)(3 * sizeof(float)));

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // The attributes below read 2 + 2 + 4 + 1 = 9 floats, the last at index 8. The offsets are
    // written by hand, so a change to the draw list's vertex layout must be repeated here and in
    // the ui shader.
    constexpr GLsizei uiStride = kUiFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, (void*)(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, (void*)(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, uiStride, (void*)(8 * sizeof(float)));

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                          (void*)offsetof(ParticleSprite, positionSize));
    // A divisor of 1 moves to the next sprite once per instance instead of once per vertex. No
    // attribute here differs between the corners of a sprite, so the shader has to tell them apart
    // itself.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite), (void*)offsetof(ParticleSprite, color));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);

    // Stands in for a missing image: multiplying by white changes no colour, so shaders need no
    // untextured variant. At 1x1 its single level is also a full mip chain, so either sampler can
    // read it.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex);
    glBindTexture(GL_TEXTURE_2D, whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);

    // A sampler bound to a unit overrides the texture's own filter and wrap settings. The same
    // image can thus repeat with mipmaps on a mesh and clamp at its edges in the UI, which is why
    // Texture sets neither.
    glGenSamplers(1, &meshSampler);
    glSamplerParameteri(meshSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(meshSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(meshSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(meshSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &uiSampler);
    glSamplerParameteri(uiSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Leaves the scene framebuffer bound for drawing, whether or not its storage changed.
void GlResources::BindSceneTarget(int width, int height) {
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenRenderbuffers(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    // Storage is replaced when the size differs, which discards the old picture; at an unchanged
    // size the call is just a bind.
    if (width == sceneWidth && height == sceneHeight) return;
    sceneWidth = width;
    sceneHeight = height;
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
}

// GL ignores the name 0 in these delete calls, so the shadow maps and scene target need no test
// for never having been made.
GlResources::~GlResources() {
    for (auto* set : {&meshes, &lowMeshes})
        for (auto& b : *set) {
            if (!b.vao) continue;
            glDeleteVertexArrays(1, &b.vao);
            glDeleteBuffers(1, &b.vbo);
            glDeleteBuffers(1, &b.ebo);
        }
    for (auto& [_, t] : textures) glDeleteTextures(1, &t.tex);
    GLuint buffers[] = {instanceVbo, lineVbo, uiVbo, particleVbo};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {emptyVao, lineVao, uiVao, particleVao};
    glDeleteVertexArrays(4, vaos);
    for (GLuint p : {lit.program, shadow.program, sky.program, line.program, ui.program, particle.program})
        glDeleteProgram(p);
    GLuint fbos[] = {stillFbo, movingFbo, sceneFbo};
    glDeleteFramebuffers(3, fbos);
    GLuint rbos[] = {sceneColor, sceneDepth};
    glDeleteRenderbuffers(2, rbos);
    GLuint texs[] = {stillTex, movingTex, whiteTex};
    glDeleteTextures(3, texs);
    GLuint samplers[] = {meshSampler, uiSampler};
    glDeleteSamplers(2, samplers);
}

// The buffers of a mesh, with the per-instance attributes (model matrix, colour) enabled;
// DrawBatch points them into the instance buffer.
GlResources::MeshBuffers GlResources::MakeMesh(const MeshData& m) {
    MeshBuffers b;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ebo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)), m.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    // The index buffer binding belongs to the vertex array, so it is made while b.vao is bound.
    // Unbinding the index buffer before the vertex array would leave the mesh without indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    b.indexCount = GLsizei(m.indices.size());
    // Attributes 3 to 6 are the four columns of the model matrix and 7 is the colour; each
    // advances once per instance.
    for (int a = 3; a <= 7; ++a) {
        glEnableVertexAttribArray(GLuint(a));
        glVertexAttribDivisor(GLuint(a), 1);
    }
    glBindVertexArray(0);
    return b;
}

void GlResources::EnsureShadowMaps() {
    // Both maps are made together, so one name answers for the two. It is set even when the
    // framebuffer turns out incomplete, so a failure is logged once per map and not retried on
    // later calls. The call that makes them ends with the default framebuffer bound, so a target
    // must be bound after it.
    if (stillFbo) return;
    MakeShadowMap(stillTex, stillFbo);
    MakeShadowMap(movingTex, movingFbo);
}

// A depth texture of the shadow map's size, compared when sampled, and its framebuffer.
void GlResources::MakeShadowMap(GLuint& tex, GLuint& fbo) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of a comparison, not a depth: 1 where the reference is at or
    // nearer than the stored depth, so lit, and 0 where something nearer blocks the light. Shaders
    // must read it through a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // There is no colour attachment, so colour writes and reads are turned off; some GL versions
    // otherwise call the framebuffer incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("renderer: the shadow map cannot be drawn into; shadows are off");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GLuint GlResources::Texture(const Texture2D* t, bool mipmapped) {
    // Uploading reads width x height x 4 bytes, so an image with fewer gets the white texture
    // instead of a read past its end. A cached result is returned without being bound, so callers
    // must bind the name themselves.
    if (!t || t->width <= 0 || t->height <= 0 || t->pixels.size() < std::size_t(t->width) * t->height * 4)
        return whiteTex;
    // Generation in the high half, index in the low: generation 2, index 5 gives 0x200000005. An
    // object that reuses an index under a new generation thus never finds the old image.
    // SweepTextures unpacks the same layout.
    uint64_t key = (uint64_t(t->id().generation) << 32) | t->id().index;
    TexEntry& e = textures[key];
    // An entry with mip levels also serves a caller who needs none, but one without them is
    // uploaded again when they are asked for.
    if (e.tex && e.version == t->version && (e.mipmapped || !mipmapped)) return e.tex;
    if (!e.tex) glGenTextures(1, &e.tex);
    glBindTexture(GL_TEXTURE_2D, e.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up top row first, so v = 0 samples the top edge as the draw list has it.
    if (e.width == t->width && e.height == t->height)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
    // Once a mesh has asked for the smaller levels, the image keeps them through later uploads.
    mipmapped = mipmapped || e.mipmapped;
    // Counts the base image, so the chain starts at level 1. Two smaller levels make the count 3
    // and the highest level 2; with none, the highest is 0, and a mipmapping sampler still finds
    // the texture complete.
    int levels = 1;
    if (mipmapped)
        for (const MipLevel& l : MipChainRgba8(t->pixels.data(), t->width, t->height))
            glTexImage2D(GL_TEXTURE_2D, levels++, GL_RGBA8, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         l.pixels.data());
    // Complete with the levels it has, whatever filter samples it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    e.version = t->version;
    e.width = t->width;
    e.height = t->height;
    e.mipmapped = mipmapped;
    return e.tex;
}

// Frees the textures whose Texture2D no longer exists, as nothing else here drops an entry before
// the destructor.
void GlResources::SweepTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
        ObjectId id{uint32_t(it->first & 0xffffffffu), uint32_t(it->first >> 32)};
        if (!Object::Lookup(id)) {
            glDeleteTextures(1, &it->second.tex);
            // Erasing invalidates the iterator, so the loop goes on from the one returned and
            // steps forward just in the other branch.
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// The batches stay in place with their memory, and emptying the index is what makes their slots
// free again. Pointers and positions from before the reset no longer mean anything.
void GlResources::ResetBatches() {
    for (auto& b : batches) b.instances.clear();
    batchIndex.clear();
}

Batch& GlResources::BatchFor(Primitive p, const Material* m, bool receiveShadows, uint8_t group, bool low) {
    static_assert(int(Primitive::Count) <= 8, "the batch key packs the primitive into 3 bits");
    // Falls back to the full mesh before the key is made, so such requests share the full mesh's
    // batch.
    low = low && lowMeshes[size_t(p)].vao;
    // User-space addresses fit in 48 bits, so the shift loses none of the pointer.
    uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(m)) << 6) | (low ? 32u : 0u) | (group ? 16u : 0u) |
                   (receiveShadows ? 0u : 8u) | uint64_t(p);
    // From the lowest bit, the key holds three bits of primitive, then one each for no shadows,
    // group and low detail, with the material above. Primitive 2 without shadows in group 1 and
    // with no material is 2 + 8 + 16 = 26. The group counts just as zero or not.
    auto [it, added] = batchIndex.try_emplace(key, 0);
    if (added) {
        // Reuse a cleared batch (and its capacity) when there is one.
        std::size_t i = batchIndex.size() - 1;
        // The new key is already counted, so the slot is one less than the size: the first key
        // after a reset takes slot 0, and used slots stay contiguous.
        if (i >= batches.size()) batches.push_back({});
        batches[i].primitive = p;
        batches[i].material = m;
        // Decided when the batch is opened, so a later change of the material's alpha is not seen
        // until the next reset. No material means opaque.
        batches[i].transparent = m && m->color.a < 0.999f;
        batches[i].receiveShadows = receiveShadows;
        batches[i].group = group;
        batches[i].lowDetail = low;
        it->second = i;
    }
    return batches[it->second];
}

void GlResources::UploadBatches(std::size_t count) {
    upload.clear();
    for (std::size_t i = 0; i < count; ++i) {
        // Instances are laid end to end and first is counted in instances: batches of 3, 0 and 5
        // start at 0, 3 and 3, with 8 uploaded. The count must not exceed the number of batches,
        // and those beyond it must not be drawn, as their first is not updated.
        batches[i].first = upload.size();
        upload.insert(upload.end(), batches[i].instances.begin(), batches[i].instances.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Giving the buffer new storage at each upload lets the driver keep the old one for draws
    // still in flight instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(upload.size() * sizeof(Instance)), upload.data(), GL_STREAM_DRAW);
}

void GlResources::DrawBatch(const Batch& b) {
    auto& mesh = (b.lowDetail ? lowMeshes : meshes)[size_t(b.primitive)];
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // The batch's start goes into the attribute pointers, since this draw call takes no first
    // instance. Batches of the same mesh share its vertex array, so the pointers are set again for
    // each draw, with instanceVbo bound because they record it.
    auto base = b.first * sizeof(Instance);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(GLuint(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              (void*)(base + offsetof(Instance, model) + sizeof(Vector4) * std::size_t(c)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + offsetof(Instance, color)));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instances.size()));
}

}  // namespace engine
