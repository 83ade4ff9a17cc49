#version 330 core
// The ground layers blended by the point weights: each its mean colour times its own pattern's
// detail, the four details packed in the channels of one texture (one sample for all four), over
// world x and z; lit like the lit models: the sun with its two shadow maps, the point lights,
// ambient light and fog.
in vec3 vWorld;
in vec3 vNormal;
in vec4 vWeights;
in vec4 vShadow;
uniform sampler2D uDetail;
uniform vec3 uLayerColor[4];
uniform vec2 uDetailScale;
uniform sampler2DShadow uShadowMap;
uniform sampler2DShadow uMovingMap;
uniform int uShadowOn;
uniform vec4 uMovingRect;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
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
    if (p.x > uMovingRect.x && p.y > uMovingRect.y && p.x < uMovingRect.z && p.y < uMovingRect.w)
        s = min(s, texture(uMovingMap, vec3(p.xy, p.z - bias)));
    return s;
}
void main() {
    vec2 xz = vWorld.xz * 0.1;
    vec4 w = vWeights / max(dot(vWeights, vec4(1.0)), 1e-4);
    // Each channel holds its pattern's brightness over its mean, halved.
    vec4 d = texture(uDetail, xz * uDetailScale) * 2.0;
    vec3 base = w.x * d.x * uLayerColor[0] + w.y * d.y * uLayerColor[1] + w.z * d.z * uLayerColor[2] +
                w.w * d.w * uLayerColor[3];
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uSunDir), 0.0);
    vec3 light = uAmbient * (0.7 + 0.3 * n.y) + (ndl > 0.0 ? uSunColor * ndl * Shadow(ndl) : vec3(0.0));
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
    }
    vec3 col = base * light;
    if (uFog.w > 0.0) {
        float f = uFog.w * length(vWorld - uCamPos);
        col = mix(uFog.rgb, col, exp(-f * f));
    }
    fragColor = vec4(col, 1.0);
}
