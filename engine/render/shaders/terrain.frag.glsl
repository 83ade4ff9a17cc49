#version 330 core
// The ground layers (each a tiled texture times its colour, over world x and z) blended by the
// point weights, lit like the lit models: the sun with its two shadow maps, the point lights,
// ambient light and fog.
in vec3 vWorld;
in vec3 vNormal;
in vec4 vWeights;
in vec4 vShadow;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec3 uLayerColor[4];
uniform vec2 uLayerScale[4];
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
    // Only the layers present here are sampled (most of the land shows one or two); their
    // gradients are taken outside the branches, where they are defined.
    vec2 dx = dFdx(xz), dy = dFdy(xz);
    vec3 base = vec3(0.0);
    if (w.x > 0.004) base += w.x * uLayerColor[0] * textureGrad(uLayer0, xz * uLayerScale[0], dx * uLayerScale[0], dy * uLayerScale[0]).rgb;
    if (w.y > 0.004) base += w.y * uLayerColor[1] * textureGrad(uLayer1, xz * uLayerScale[1], dx * uLayerScale[1], dy * uLayerScale[1]).rgb;
    if (w.z > 0.004) base += w.z * uLayerColor[2] * textureGrad(uLayer2, xz * uLayerScale[2], dx * uLayerScale[2], dy * uLayerScale[2]).rgb;
    if (w.w > 0.004) base += w.w * uLayerColor[3] * textureGrad(uLayer3, xz * uLayerScale[3], dx * uLayerScale[3], dy * uLayerScale[3]).rgb;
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
