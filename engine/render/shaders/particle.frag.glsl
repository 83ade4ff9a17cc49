#version 330 core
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
