#version 330 core
// Particles: one camera-facing quad per particle, soft and round, unlit, fogged like the rest.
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
