#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/LowDetailMeshes.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSprites.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShadowCache.h"
#include "engine/render/Window.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

namespace {

Renderer* g_renderer = nullptr;

constexpr int kShadowSize = 2048;
constexpr float kShadowRadius = 45.f;  // metres of the world around the view that cast shadows
// The shadow map's centre moves in steps of 128 texels (5.6 m): the map is drawn again only when
// the view has moved that far, and its texels stay put in the world between steps.
constexpr float kShadowStep = kShadowRadius * 2 / kShadowSize * 128;
constexpr int kMaxPointLights = 4;
constexpr int kUiFloats = 9;  // per UI vertex: position 2, uv 2, colour 4, textured 1

// ---------------------------------------------------------------- shaders

const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
uniform vec4 uUvST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // Non-uniform scale bends normals slightly; the models are boxes and round shapes where
    // that does not show, and it saves an inverse per vertex.
    vNormal = mat3(iModel) * aNormal;
    vUv = aUv * uUvST.xy + uUvST.zw;
    vColor = iColor;
    vShadow = uShadowMat * w;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform sampler2DShadow uMovingMap;
uniform int uShadowOn;
uniform vec4 uMovingRect;
uniform int uUnlit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEmission;
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
uniform vec4 uFog;
uniform vec3 uCamPos;
out vec4 fragColor;
float Shadow(float ndl) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - ndl);
    float t = 1.0 / 2048.0;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, -t), p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(-t, t), p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, t), p.z - bias));
    s *= 0.25;
    // The moving casters' map, only where they can fall (an empty rectangle when none move);
    // one filtered tap keeps the cost of things that move every frame low.
    if (p.x > uMovingRect.x && p.y > uMovingRect.y && p.x < uMovingRect.z && p.y < uMovingRect.w)
        s = min(s, texture(uMovingMap, vec3(p.xy, p.z - bias)));
    return s;
}
void main() {
    vec4 base = vColor * texture(uTex, vUv);
    vec3 col;
    if (uUnlit == 1) {
        col = base.rgb;
    } else {
        vec3 n = normalize(vNormal);
        float ndl = max(dot(n, uSunDir), 0.0);
        // Faces turned from the sun get no sunlight whatever the shadow says.
        vec3 light = uAmbient * (0.7 + 0.3 * n.y) + (ndl > 0.0 ? uSunColor * ndl * Shadow(ndl) : vec3(0.0));
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i].xyz - vWorld;
            float dist = length(d);
            float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
            light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
        }
        col = base.rgb * light;
    }
    col += uEmission;
    if (uFog.w > 0.0) {
        float f = uFog.w * length(vWorld - uCamPos);
        col = mix(uFog.rgb, col, exp(-f * f));
    }
    fragColor = vec4(col, base.a);
}
)";

const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * iModel * vec4(aPos, 1.0); }
)";

const char* kShadowFs = R"(#version 330 core
void main() {}
)";

const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // From the near to the far plane through this corner: affine over the screen, so the
    // interpolated value is exact and the pixel shader only normalises it.
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uRotation;
uniform float uExposure;
uniform vec4 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
float Clouds(vec2 p) {
    float n = sin(p.x * 1.7 + sin(p.y * 1.3)) * sin(p.y * 1.9 + sin(p.x * 0.7));
    n += 0.5 * sin(p.x * 3.9 + 1.3) * sin(p.y * 4.3 + 0.7);
    return smoothstep(0.35, 1.0, n);
}
void main() {
    vec3 dir = normalize(vDir);
    float h = dir.y;
    vec3 col = h >= 0.0 ? mix(uHorizon, uTop, pow(h, 0.45)) : mix(uHorizon, uGround, pow(min(-h * 4.0, 1.0), 0.6));
    // Clouds turn with the sky's rotation (degrees about the vertical axis).
    float r = radians(uRotation);
    vec3 rd = vec3(cos(r) * dir.x - sin(r) * dir.z, dir.y, sin(r) * dir.x + cos(r) * dir.z);
    if (h > 0.0) {
        vec2 uv = rd.xz / (rd.y + 0.12) * 1.5;
        col = mix(col, vec3(1.0), Clouds(uv) * smoothstep(0.0, 0.25, h) * 0.7);
    }
    float s = max(dot(dir, uSunDir), 0.0);
    col += uSunColor * (pow(s, 900.0) * 6.0 + pow(s, 12.0) * 0.2);
    col *= uExposure;
    if (uFog.w > 0.0) col = mix(col, uFogColor, 1.0 - smoothstep(0.0, 0.3, abs(h)));
    fragColor = vec4(col, 1.0);
}
)";

const char* kLineVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kLineFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vTextured;
void main() {
    vUv = aUv;
    vColor = aColor;
    vTextured = aTextured;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vTextured;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * mix(vec4(1.0), texture(uTex, vUv), vTextured); }
)";

// Particles: one camera-facing quad per particle, soft and round, unlit, fogged like the rest.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
    // A four-vertex strip: (-1,-1) (1,-1) (-1,1) (1,1).
    vec2 c = vec2((gl_VertexID & 1) == 0 ? -1.0 : 1.0, gl_VertexID < 2 ? -1.0 : 1.0);
    vec3 w = iPosSize.xyz + (uCamRight * c.x + uCamUp * c.y) * (iPosSize.w * 0.5);
    vCorner = c;
    vColor = iColor;
    vWorld = w;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uFog;
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
    float a = vColor.a * (1.0 - smoothstep(0.3, 1.0, length(vCorner)));
    vec3 col = vColor.rgb;
    if (uFog.w > 0.0) {
        float f = uFog.w * length(vWorld - uCamPos);
        col = mix(uFog.rgb, col, exp(-f * f));
    }
    fragColor = vec4(col, a);
}
)";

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

GLuint Program(const char* vs, const char* fs, const char* what) {
    GLuint p = glCreateProgram();
    GLuint v = Compile(GL_VERTEX_SHADER, vs, what), f = Compile(GL_FRAGMENT_SHADER, fs, what);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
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

// Uniform locations looked up once per program.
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

struct Instance {
    Matrix4 model;
    Vector4 color;
};
static_assert(sizeof(Instance) == 80);

struct Batch {
    Primitive primitive;
    const Material* material;  // nullptr: the part's own colour, lit, untextured
    bool transparent;
    bool receiveShadows;
    uint8_t group = 0;  // shadow pass: 0 still casters, 1 moving ones
    bool lowDetail = false;  // drawn with the coarse mesh
    std::vector<Instance> instances;
    std::size_t first = 0;  // offset in the frame's instance buffer
};

// One UI draw: a run of vertices sharing a texture and a clip.
struct UiRun {
    std::size_t first = 0, count = 0;  // in vertices
    const Texture2D* texture = nullptr;
    Vector4 clip{0, 0, -1, -1};
};

Vector3 Rgb(const Color& c, float k = 1) { return {c.r * k, c.g * k, c.b * k}; }

}  // namespace

// ---------------------------------------------------------------- GL state

struct Renderer::Gl {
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
    GLuint whiteTex = 0;
    GLuint meshSampler = 0, uiSampler = 0;

    struct TexEntry {
        GLuint tex = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<uint64_t, TexEntry> textures;
    long frames = 0;

    // Reused every frame so the steady state allocates nothing.
    std::vector<Batch> batches;
    std::unordered_map<uint64_t, std::size_t> batchIndex;
    std::vector<Instance> upload;
    std::vector<std::pair<float, std::size_t>> order;  // visible renderers by distance
    std::vector<ParticleSprite> sprites;
    std::vector<std::pair<float, uint32_t>> spriteScratch;
    std::vector<float> uiVerts;
    std::vector<UiRun> uiRuns;

    Gl() {
        for (int i = 0; i < int(Primitive::Count); ++i) {
            meshes[size_t(i)] = MakeMesh(PrimitiveMesh(Primitive(i)));
            if (const MeshData* low = LowDetailMesh(Primitive(i))) lowMeshes[size_t(i)] = MakeMesh(*low);
        }
        glGenBuffers(1, &instanceVbo);

        lit.program = Program(kLitVs, kLitFs, "lit");
        shadow.program = Program(kShadowVs, kShadowFs, "shadow");
        sky.program = Program(kSkyVs, kSkyFs, "sky");
        line.program = Program(kLineVs, kLineFs, "line");
        ui.program = Program(kUiVs, kUiFs, "ui");
        particle.program = Program(kParticleVs, kParticleFs, "particle");
        glUseProgram(lit.program);
        glUniform1i(lit["uTex"], 0);
        glUniform1i(lit["uShadowMap"], 1);
        glUniform1i(lit["uMovingMap"], 2);
        glUseProgram(ui.program);
        glUniform1i(ui["uTex"], 0);
        glUseProgram(0);

        glGenVertexArrays(1, &emptyVao);

        glGenVertexArrays(1, &lineVao);
        glGenBuffers(1, &lineVbo);
        glBindVertexArray(lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), (void*)0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), (void*)(3 * sizeof(float)));

        glGenVertexArrays(1, &uiVao);
        glGenBuffers(1, &uiVbo);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        constexpr GLsizei uiStride = kUiFloats * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, (void*)0);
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
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite), (void*)offsetof(ParticleSprite, positionSize));
        glVertexAttribDivisor(0, 1);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite), (void*)offsetof(ParticleSprite, color));
        glVertexAttribDivisor(1, 1);
        glBindVertexArray(0);

        MakeShadowMap(stillTex, stillFbo);
        MakeShadowMap(movingTex, movingFbo);

        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glBindTexture(GL_TEXTURE_2D, 0);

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

    ~Gl() {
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
        GLuint fbos[] = {stillFbo, movingFbo};
        glDeleteFramebuffers(2, fbos);
        GLuint texs[] = {stillTex, movingTex, whiteTex};
        glDeleteTextures(3, texs);
        GLuint samplers[] = {meshSampler, uiSampler};
        glDeleteSamplers(2, samplers);
    }

    /// The buffers of a mesh, with the per-instance attributes (model matrix, colour) enabled;
    /// DrawBatch points them into the instance buffer.
    static MeshBuffers MakeMesh(const MeshData& m) {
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                     GL_STATIC_DRAW);
        b.indexCount = GLsizei(m.indices.size());
        for (int a = 3; a <= 7; ++a) {
            glEnableVertexAttribArray(GLuint(a));
            glVertexAttribDivisor(GLuint(a), 1);
        }
        glBindVertexArray(0);
        return b;
    }

    /// A depth texture of the shadow map's size, compared when sampled, and its framebuffer.
    static void MakeShadowMap(GLuint& tex, GLuint& fbo) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("renderer: the shadow map cannot be drawn into; shadows are off");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    /// The GL texture of an image, uploaded again when its version changed.
    GLuint Texture(const Texture2D* t) {
        if (!t || t->width <= 0 || t->height <= 0 || t->pixels.size() < std::size_t(t->width) * t->height * 4)
            return whiteTex;
        uint64_t key = (uint64_t(t->id().generation) << 32) | t->id().index;
        TexEntry& e = textures[key];
        if (e.tex && e.version == t->version) return e.tex;
        if (!e.tex) glGenTextures(1, &e.tex);
        glBindTexture(GL_TEXTURE_2D, e.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Rows go up top row first, so v = 0 samples the top edge as the draw list has it.
        if (e.width == t->width && e.height == t->height)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        e.version = t->version;
        e.width = t->width;
        e.height = t->height;
        return e.tex;
    }

    /// Drops the textures of images that no longer exist.
    void SweepTextures() {
        for (auto it = textures.begin(); it != textures.end();) {
            ObjectId id{uint32_t(it->first & 0xffffffffu), uint32_t(it->first >> 32)};
            if (!Object::Lookup(id)) {
                glDeleteTextures(1, &it->second.tex);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void ResetBatches() {
        for (auto& b : batches) b.instances.clear();
        batchIndex.clear();
    }
    Batch& BatchFor(Primitive p, const Material* m, bool receiveShadows = true, uint8_t group = 0, bool low = false) {
        static_assert(int(Primitive::Count) <= 8, "the batch key packs the primitive into 3 bits");
        low = low && lowMeshes[size_t(p)].vao;
        // User-space addresses fit in 48 bits, so the shift loses none of the pointer.
        uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(m)) << 6) | (low ? 32u : 0u) | (group ? 16u : 0u) |
                       (receiveShadows ? 0u : 8u) | uint64_t(p);
        auto [it, added] = batchIndex.try_emplace(key, 0);
        if (added) {
            // Reuse a cleared batch (and its capacity) when there is one.
            std::size_t i = batchIndex.size() - 1;
            if (i >= batches.size()) batches.push_back({});
            batches[i].primitive = p;
            batches[i].material = m;
            batches[i].transparent = m && m->color.a < 0.999f;
            batches[i].receiveShadows = receiveShadows;
            batches[i].group = group;
            batches[i].lowDetail = low;
            it->second = i;
        }
        return batches[it->second];
    }
    std::size_t BatchCount() const { return batchIndex.size(); }

    /// Uploads the instances of the first `count` batches as one buffer; sets their offsets.
    void UploadBatches(std::size_t count) {
        upload.clear();
        for (std::size_t i = 0; i < count; ++i) {
            batches[i].first = upload.size();
            upload.insert(upload.end(), batches[i].instances.begin(), batches[i].instances.end());
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(upload.size() * sizeof(Instance)), upload.data(), GL_STREAM_DRAW);
    }

    /// Draws one batch's instances from the uploaded buffer.
    void DrawBatch(const Batch& b) {
        auto& mesh = (b.lowDetail ? lowMeshes : meshes)[size_t(b.primitive)];
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        auto base = b.first * sizeof(Instance);
        for (int c = 0; c < 4; ++c)
            glVertexAttribPointer(GLuint(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  (void*)(base + offsetof(Instance, model) + sizeof(Vector4) * std::size_t(c)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + offsetof(Instance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instances.size()));
    }
};

// ---------------------------------------------------------------- renderer

Renderer* Renderer::current() { return g_renderer; }

Renderer::Renderer(Window& window) : window_(&window) {
    gl_ = std::make_unique<Gl>();
    g_renderer = this;
}

Renderer::~Renderer() { Shutdown(); }

void Renderer::Shutdown() {
    gl_.reset();
    if (g_renderer == this) g_renderer = nullptr;
}

namespace {

// The scene's lights as the shaders take them.
struct LightSetup {
    const Light* sun = nullptr;
    Vector3 sunDir{0.3f, 0.8f, 0.5f};  // towards the light
    Vector3 sunColor{0};
    int points = 0;
    std::array<Vector4, kMaxPointLights> pointPos{};
    std::array<Vector3, kMaxPointLights> pointColor{};
};

LightSetup GatherLights(const Vector3& eye) {
    LightSetup s;
    float best = -1;
    std::vector<std::pair<float, const Light*>> points;
    for (const Light* l : Light::activeLights()) {
        if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
        if (l->type == LightType::Directional) {
            float power = l->intensity * (l->color.r + l->color.g + l->color.b);
            if (power > best) {
                best = power;
                s.sun = l;
            }
        } else {
            points.emplace_back(math::Distance(l->transform()->position(), eye) - l->range, l);
        }
    }
    if (s.sun) {
        s.sunDir = -s.sun->transform()->forward();
        s.sunColor = Rgb(s.sun->color, s.sun->intensity);
    } else {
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

constexpr float kSmallestPartPixels = 0.75f;  // radius, in pixels on screen
constexpr float kSmallestShadowPart = 0.12f;  // radius, in metres
// Round parts smaller than this draw with the coarse mesh: about where its eight sides start to
// show on screen, and where they stay within a texel or so of the shadow map.
constexpr float kLowDetailPixels = 24.f;      // radius, in pixels on screen
constexpr float kLowDetailShadowPart = 1.2f;  // radius, in metres

float MaxScale(const Matrix4& m);

// Radius of a part in model space: half the diagonal of its primitive's box, scaled.
float PartRadius(const ModelPart& part) {
    const MeshData& mesh = PrimitiveMesh(part.primitive);
    return 0.5f * glm::length(mesh.boundsMax - mesh.boundsMin) * MaxScale(part.local);
}

float MaxScale(const Matrix4& m) {
    return std::sqrt(std::max({glm::dot(Vector3(m[0]), Vector3(m[0])), glm::dot(Vector3(m[1]), Vector3(m[1])),
                               glm::dot(Vector3(m[2]), Vector3(m[2]))}));
}

}  // namespace

bool Renderer::ShadowsAllowed() {
    if (!gl_) return false;
    try {
        return Settings::Get<bool>("display.shadows", true);
    } catch (const std::exception& e) {
        if (!gl_->shadowSettingReported) Log::Error("{}; shadows stay on", e.what());
        gl_->shadowSettingReported = true;
        return true;
    }
}

void Renderer::Render() {
    if (!gl_) return;
    Gl& g = *gl_;
    stats_ = {};
    ++g.frames;
    if (g.frames % 120 == 0) g.SweepTextures();

    const int W = window_->width(), H = window_->height();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, W, H);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<Camera*> cameras = Camera::allCameras();
    stats_.cameras = int(cameras.size());
    if (cameras.empty()) return;
    Camera* focusCam = Camera::main() ? Camera::main() : cameras.back();
    const Vector3 focusEye = focusCam->transform()->position();
    LightSetup lights = GatherLights(focusEye);
    const auto& renderers = MeshRenderer::activeRenderers();

    // ---- the sun's shadow map, around the view, drawn again only when what it holds changed
    bool shadowsOn = lights.sun && lights.sun->shadows != LightShadows::None && ShadowsAllowed();
    Matrix4 shadowMat(1);
    Vector4 movingRect{1, 1, 0, 0};  // where moving casters fall in the map (uv); empty: none
    if (shadowsOn) {
        const Vector3 focus = focusEye + focusCam->transform()->forward() * (kShadowRadius * 0.6f);
        const Matrix4 lightVp = ShadowLightViewProj(focus, lights.sunDir, kShadowRadius, kShadowStep);
        Frustum fr(lightVp);
        const Matrix4 bias = glm::translate(Matrix4(1), Vector3(0.5f)) * glm::scale(Matrix4(1), Vector3(0.5f));
        shadowMat = bias * lightVp;
        g.ResetBatches();
        g.casters.BeginFrame();
        for (MeshRenderer* r : renderers) {
            if (!r->castShadows) continue;
            const Model* model = r->model();
            if (!model) continue;
            const Matrix4& m = r->transform()->localToWorldMatrix();
            const float scale = MaxScale(m);
            const Vector3 center = Vector3(m * Vector4(model->center, 1));
            if (!fr.Visible(center, model->radius * scale)) continue;
            ++stats_.shadowCasters;
            const ObjectId id = r->id();
            const bool still = g.casters.Observe((uint64_t(id.generation) << 32) | id.index, m, model);
            if (!still) {
                ++stats_.movingShadowCasters;
                // Along the light a caster and its shadow share their place in the map.
                const Vector2 uv = Vector2(shadowMat * Vector4(center, 1));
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
        if (g.frames % 120 == 0) g.casters.Sweep(120);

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
            auto drawGroup = [&](uint8_t group) {
                for (std::size_t i = 0; i < g.BatchCount(); ++i) {
                    if (g.batches[i].group != group || g.batches[i].instances.empty()) continue;
                    g.DrawBatch(g.batches[i]);
                    ++stats_.drawCalls;
                }
            };
            // Redraws one of the two maps and remembers what it now shows.
            auto redraw = [&](GLuint fbo, uint8_t group, bool& valid, uint64_t& light, CasterDigest& digest,
                              const CasterDigest& now) {
                glBindFramebuffer(GL_FRAMEBUFFER, fbo);
                glClear(GL_DEPTH_BUFFER_BIT);
                drawGroup(group);
                valid = true;
                light = lightKey;
                digest = now;
                ++stats_.shadowPasses;
            };
            if (stillChanged) redraw(g.stillFbo, 0, g.stillValid, g.stillLight, g.stillDigest, g.casters.still());
            if (movingChanged)
                redraw(g.movingFbo, 1, g.movingValid, g.movingLight, g.movingDigest, g.casters.moving());
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_CULL_FACE);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, W, H);
        }
        // With no mover left the moving map is not sampled; the next mover starts it afresh.
        if (!anyMoving) g.movingValid = false;
    }

    std::vector<uint8_t> counted(renderers.size(), 0);
    for (Camera* cam : cameras) {
        Vector4 px = cam->pixelRect();
        if (px.z < 1 || px.w < 1) continue;
        const Matrix4 view = cam->worldToCameraMatrix(), proj = cam->projectionMatrix(), vp = proj * view;
        const Vector3 eye = cam->transform()->position(), forward = cam->transform()->forward();
        // Pixels covered by one metre at one metre's distance.
        const float pixelsPerUnit = px.w * 0.5f / std::tan(glm::radians(math::Clamp(cam->fieldOfView, 0.01f, 179.f)) * 0.5f);
        glViewport(GLint(px.x), GLint(px.y), GLsizei(px.z), GLsizei(px.w));
        glScissor(GLint(px.x), GLint(px.y), GLsizei(px.z), GLsizei(px.w));
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);

        Material* skyMat = RenderSettings::skybox.get();
        bool drawSky = cam->clearFlags == CameraClearFlags::Skybox && skyMat;
        switch (cam->clearFlags) {
            case CameraClearFlags::Skybox:
            case CameraClearFlags::SolidColor: {
                const Color& c = drawSky ? Color::black() : cam->backgroundColor;
                glClearColor(c.r, c.g, c.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            }
            case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::Nothing: break;
        }
        Vector4 fog = RenderSettings::fog ? Vector4(Rgb(RenderSettings::fogColor), std::max(0.f, RenderSettings::fogDensity))
                                          : Vector4(0);

        // ---- models, culled to the view and grouped by part shape and material, near ones
        // first so that hidden pixels fail the depth test before they are shaded
        Frustum fr(vp);
        g.ResetBatches();
        g.order.clear();
        for (std::size_t ri = 0; ri < renderers.size(); ++ri) {
            MeshRenderer* r = renderers[ri];
            if (!(cam->cullingMask & (1 << (r->gameObject()->layer() & 31)))) continue;
            const Model* model = r->model();
            if (!model) continue;
            const Matrix4& m = r->transform()->localToWorldMatrix();
            const float scale = MaxScale(m);
            const Vector3 center = Vector3(m * Vector4(model->center, 1));
            if (!fr.Visible(center, model->radius * scale)) continue;
            g.order.emplace_back(glm::dot(center - eye, forward), ri);
        }
        std::sort(g.order.begin(), g.order.end());
        for (const auto& [depth, ri] : g.order) {
            MeshRenderer* r = renderers[ri];
            const Model* model = r->model();
            const Matrix4& m = r->transform()->localToWorldMatrix();
            const float scale = MaxScale(m);
            // Parts smaller than about a pixel at this distance are left out.
            const float distance = std::max(depth, cam->nearClipPlane);
            const float minRadius = kSmallestPartPixels * distance / pixelsPerUnit;
            if (model->radius * scale < minRadius) continue;
            if (!counted[ri]) {
                counted[ri] = 1;
                ++stats_.renderers;
            }
            const float lowRadius = kLowDetailPixels * distance / pixelsPerUnit;
            for (const ModelPart& part : model->parts) {
                const float radius = PartRadius(part) * scale;
                if (radius < minRadius) continue;
                const Material* mat = part.slot >= 0 ? r->sharedMaterialAt(part.slot) : nullptr;
                Color c = part.color;
                if (mat) c = {c.r * mat->color.r, c.g * mat->color.g, c.b * mat->color.b, mat->color.a};
                g.BatchFor(part.primitive, mat, r->receiveShadows, 0, radius < lowRadius)
                    .instances.push_back({m * part.local, {c.r, c.g, c.b, c.a}});
            }
        }
        const std::size_t count = g.BatchCount();
        // Opaque first, then blended ones over them.
        const std::size_t opaque = std::size_t(
            std::stable_partition(g.batches.begin(), g.batches.begin() + std::ptrdiff_t(count),
                                  [](const Batch& b) { return !b.transparent; }) -
            g.batches.begin());
        g.UploadBatches(count);

        auto useLit = [&] {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // The view matrix mirrors Z, so outward-wound triangles face the camera clockwise.
            glFrontFace(GL_CW);
            glUseProgram(g.lit.program);
        };
        useLit();
        glDepthMask(GL_TRUE);
        glUniformMatrix4fv(g.lit["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
        glUniformMatrix4fv(g.lit["uShadowMat"], 1, GL_FALSE, glm::value_ptr(shadowMat));
        glUniform3fv(g.lit["uSunDir"], 1, &lights.sunDir.x);
        glUniform3fv(g.lit["uSunColor"], 1, &lights.sunColor.x);
        Vector3 ambient = Rgb(RenderSettings::ambientLight);
        glUniform3fv(g.lit["uAmbient"], 1, &ambient.x);
        glUniform1i(g.lit["uPointCount"], lights.points);
        glUniform4fv(g.lit["uPointPos"], kMaxPointLights, &lights.pointPos[0].x);
        glUniform3fv(g.lit["uPointColor"], kMaxPointLights, &lights.pointColor[0].x);
        glUniform4fv(g.lit["uFog"], 1, &fog.x);
        glUniform3fv(g.lit["uCamPos"], 1, &eye.x);
        glUniform4fv(g.lit["uMovingRect"], 1, &movingRect.x);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, g.stillTex);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, g.movingTex);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, g.meshSampler);
        auto drawLit = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const Batch& b = g.batches[i];
                const Material* mat = b.material;
                glBindTexture(GL_TEXTURE_2D, mat ? g.Texture(mat->mainTexture.get()) : g.whiteTex);
                Vector4 st = mat ? Vector4(mat->mainTextureScale, mat->mainTextureOffset) : Vector4(1, 1, 0, 0);
                glUniform4fv(g.lit["uUvST"], 1, &st.x);
                Vector3 emission = mat && mat->IsKeywordEnabled("_EMISSION") ? Rgb(mat->emissionColor) : Vector3(0);
                glUniform3fv(g.lit["uEmission"], 1, &emission.x);
                glUniform1i(g.lit["uUnlit"], mat && mat->shader != ShaderKind::Lit ? 1 : 0);
                glUniform1i(g.lit["uShadowOn"], shadowsOn && b.receiveShadows ? 1 : 0);
                g.DrawBatch(b);
                ++stats_.drawCalls;
                stats_.instances += int(b.instances.size());
            }
        };
        drawLit(0, opaque);

        // ---- the sky behind the models: only where the depth test finds nothing drawn
        if (drawSky) {
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glUseProgram(g.sky.program);
            Matrix4 inv = glm::inverse(vp);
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
            Vector3 sunColor = lights.sun ? lights.sunColor : Vector3(1, 0.95f, 0.85f);
            glUniform3fv(g.sky["uSunDir"], 1, &lights.sunDir.x);
            glUniform3fv(g.sky["uSunColor"], 1, &sunColor.x);
            glUniform1f(g.sky["uRotation"], skyMat->GetFloat("_Rotation"));
            glUniform1f(g.sky["uExposure"], skyMat->HasProperty("_Exposure") ? skyMat->GetFloat("_Exposure") : 1.f);
            glUniform4fv(g.sky["uFog"], 1, &fog.x);
            glUniform3fv(g.sky["uFogColor"], 1, &fog.x);
            glBindVertexArray(g.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.drawCalls;
        }

        // ---- blended models, then particles, over everything opaque; neither writes depth
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        if (opaque < count) {
            useLit();
            drawLit(opaque, count);
        }
        g.sprites.clear();
        const ParticleView pv{eye, forward, &fr, cam->cullingMask};
        const int sprites = GatherParticleSprites(ParticleSystem::activeSystems(), pv, g.sprites, g.spriteScratch);
        if (sprites > 0) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_CULL_FACE);
            glUseProgram(g.particle.program);
            glUniformMatrix4fv(g.particle["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
            // The camera's right and up axes in the world: the rows of its view matrix.
            const Vector3 right{view[0][0], view[1][0], view[2][0]}, up{view[0][1], view[1][1], view[2][1]};
            glUniform3fv(g.particle["uCamRight"], 1, &right.x);
            glUniform3fv(g.particle["uCamUp"], 1, &up.x);
            glUniform4fv(g.particle["uFog"], 1, &fog.x);
            glUniform3fv(g.particle["uCamPos"], 1, &eye.x);
            glBindVertexArray(g.particleVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.sprites.size() * sizeof(ParticleSprite)), g.sprites.data(),
                         GL_STREAM_DRAW);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, sprites);
            ++stats_.drawCalls;
            stats_.particles += sprites;
        }
        glBindSampler(0, 0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, W, H);
    glBindVertexArray(0);
}

void Renderer::EndFrame() {
    if (!gl_) return;
    Gl& g = *gl_;
    const int W = window_->width(), H = window_->height();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);

    // ---- debug lines, over the scene, through the main camera
    auto& lines = DebugDraw::lines();
    Camera* cam = Camera::main();
    if (!cam) {
        auto all = Camera::allCameras();
        if (!all.empty()) cam = all.back();
    }
    if (DebugDraw::enabled && cam && !lines.empty()) {
        std::vector<float> v;
        v.reserve(lines.size() * 14);
        for (auto& l : lines)
            for (const Vector3& p : {l.a, l.b}) v.insert(v.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
        Vector4 px = cam->pixelRect();
        glViewport(GLint(px.x), GLint(px.y), GLsizei(px.z), GLsizei(px.w));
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
        stats_.debugLines = int(lines.size());
        glViewport(0, 0, W, H);
        glDisable(GL_BLEND);
    }
    lines.clear();

    // ---- the UI, over everything
    if (uiSource_)
        if (const DrawList* list = uiSource_()) DrawUi(*list);

    for (auto& path : pendingShots_) {
        std::string error;
        if (!CaptureBackBuffer(path, &error)) Log::Error("screenshot {}: {}", path.string(), error);
    }
    pendingShots_.clear();
    glBindVertexArray(0);
}

void Renderer::DrawUi(const DrawList& list) {
    if (!gl_ || list.items.empty()) return;
    Gl& g = *gl_;
    const int W = window_->width(), H = window_->height();
    const float listW = float(std::max(1, list.screenWidth)), listH = float(std::max(1, list.screenHeight));
    const float sx = float(W) / listW, sy = float(H) / listH;
    stats_.uiItems += int(list.items.size());

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.ui.program);
    glUniform2f(g.ui["uScreen"], listW, listH);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, g.uiSampler);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);

    // Items join one draw while their clip stays the same and their textures agree; an item
    // without a texture agrees with any, as its vertices skip the texture. All runs go up in one
    // buffer, then draw in order.
    auto& verts = g.uiVerts;
    auto& runs = g.uiRuns;
    verts.clear();
    runs.clear();
    auto vertex = [&](Vector2 p, Vector2 uv, const Color& c, float textured) {
        verts.insert(verts.end(), {p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a, textured});
    };
    for (const DrawItem& item : list.items) {
        const bool isQuad = item.kind == DrawItem::Kind::Quad;
        const Texture2D* tex = isQuad ? item.quad.texture : item.fan.texture;
        Vector4 clip = isQuad ? item.quad.clip : Vector4(0, 0, -1, -1);
        if (clip.z < clip.x) clip = Vector4(0, 0, -1, -1);  // every "no clip" alike
        UiRun* run = runs.empty() ? nullptr : &runs.back();
        if (!run || run->clip != clip || (tex && run->texture && tex != run->texture)) {
            runs.push_back({verts.size() / kUiFloats, 0, tex, clip});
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
            for (std::size_t i = 1; i + 1 < f.points.size(); ++i) {
                auto uvAt = [&](std::size_t k) { return k < f.uvs.size() ? f.uvs[k] : Vector2(0.5f); };
                vertex(f.points[0], uvAt(0), f.color, textured);
                vertex(f.points[i], uvAt(i), f.color, textured);
                vertex(f.points[i + 1], uvAt(i + 1), f.color, textured);
            }
        }
        run->count = verts.size() / kUiFloats - run->first;
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
    for (const UiRun& run : runs) {
        if (run.count == 0) continue;
        glBindTexture(GL_TEXTURE_2D, g.Texture(run.texture));
        const Vector4& clip = run.clip;
        if (clip.z >= clip.x) {
            int x0 = int(std::floor(clip.x * sx)), x1 = int(std::ceil(clip.z * sx));
            int y0 = int(std::floor(clip.y * sy)), y1 = int(std::ceil(clip.w * sy));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, H - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
        ++stats_.uiDrawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindSampler(0, 0);
    glBindVertexArray(0);
}

void Renderer::RequestScreenshot(std::filesystem::path path) { pendingShots_.push_back(std::move(path)); }

std::vector<uint8_t> Renderer::ReadBackBuffer(int& width, int& height) {
    width = window_->width();
    height = window_->height();
    std::vector<uint8_t> rows(std::size_t(width) * height * 4);
    if (!gl_ || rows.empty()) return rows;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> gl(rows.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
    // GL reads bottom row first; files and the draw list go top row first.
    const std::size_t stride = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&rows[std::size_t(y) * stride], &gl[std::size_t(height - 1 - y) * stride], stride);
    for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    return rows;
}

bool Renderer::CaptureBackBuffer(const std::filesystem::path& path, std::string* error) {
    if (!gl_) {
        if (error) *error = "the renderer is shut down";
        return false;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = ReadBackBuffer(w, h);
    if (w <= 0 || h <= 0) {
        if (error) *error = "the window has no size";
        return false;
    }
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!stbi_write_png(path.string().c_str(), w, h, 4, pixels.data(), w * 4)) {
        if (error) *error = "cannot write the file";
        return false;
    }
    return true;
}

}  // namespace engine
