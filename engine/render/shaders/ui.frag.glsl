#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vTextured;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * mix(vec4(1.0), texture(uTex, vUv), vTextured); }
