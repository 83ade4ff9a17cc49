#version 330 core
// A gradient from ground to horizon to top, turning clouds, the sun's disc and glow, and fog
// along the horizon.
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uRotation;
uniform float uExposure;
uniform float uClouds;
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
        col = mix(col, vec3(1.0), Clouds(uv) * smoothstep(0.0, 0.25, h) * uClouds);
    }
    float s = max(dot(dir, uSunDir), 0.0);
    col += uSunColor * (pow(s, 900.0) * 6.0 + pow(s, 12.0) * 0.2);
    col *= uExposure;
    if (uFog.w > 0.0) col = mix(col, uFogColor, 1.0 - smoothstep(0.0, 0.3, abs(h)));
    fragColor = vec4(col, 1.0);
}
