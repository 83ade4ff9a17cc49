#version 330 core
// The ground layers blended by the point weights: each its mean colour times its own pattern's
// detail, the four details packed in the channels of one texture (one sample for all four), over
// world x and z; lit by the shared lighting, as the lit models are.
in vec3 vWorld;
in vec3 vNormal;
in vec4 vWeights;
in vec4 vShadow;
uniform sampler2D uDetail;
uniform vec3 uLayerColor[4];
uniform vec2 uDetailScale;
out vec4 fragColor;
#include "parts/lighting.glsl"
void main() {
    vec2 xz = vWorld.xz * 0.1;
    vec4 w = vWeights / max(dot(vWeights, vec4(1.0)), 1e-4);
    // Each channel holds its pattern's brightness over its mean, halved.
    vec4 d = texture(uDetail, xz * uDetailScale) * 2.0;
    vec3 base = w.x * d.x * uLayerColor[0] + w.y * d.y * uLayerColor[1] + w.z * d.z * uLayerColor[2] +
                w.w * d.w * uLayerColor[3];
    fragColor = vec4(Fogged(base * Light(normalize(vNormal), vWorld), vWorld), 1.0);
}
