#version 330 core
// Models, instanced: per instance a model matrix and a colour (the part's times its material's).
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
