#version 330 core
// The terrain's grid: position, normal and the weights of its four ground layers per point.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aWeights;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat4 uShadowMat;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vWeights;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(uModel) * aNormal;
    vWeights = aWeights;
    vShadow = uShadowMat * w;
    gl_Position = uViewProj * w;
}
