#version 330 core
// Lit models: the shared lighting (the sun and its shadows, point lights, ambient, fog) with the
// material's texture and emission; unlit materials take only the colour and the fog.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform sampler2D uTex;
uniform int uUnlit;
uniform vec3 uEmission;
out vec4 fragColor;
#include "parts/lighting.glsl"
void main() {
    vec4 base = vColor * texture(uTex, vUv);
    vec3 col = uUnlit == 1 ? base.rgb : base.rgb * Light(normalize(vNormal), vWorld);
    fragColor = vec4(Fogged(col + uEmission, vWorld), base.a);
}
