// The sun with its two shadow maps (2048 texels a side: kShadowSize), up to four point lights
// (kMaxPointLights), ambient light and fog, shared by the shaders that light the world. Needs
// vShadow (the point in the sun's view) declared before it.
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
    // The moving casters' map, only where they can fall (an empty rectangle when none move);
    // one filtered tap keeps the cost of things that move every frame low.
    if (p.x > uMovingRect.x && p.y > uMovingRect.y && p.x < uMovingRect.z && p.y < uMovingRect.w)
        s = min(s, texture(uMovingMap, vec3(p.xy, p.z - bias)));
    return s;
}
// The light falling on a surface of normal n (normalised) at world point `world`.
vec3 Light(vec3 n, vec3 world) {
    float ndl = max(dot(n, uSunDir), 0.0);
    // Faces turned from the sun get no sunlight whatever the shadow says.
    vec3 light = uAmbient * (0.7 + 0.3 * n.y) + (ndl > 0.0 ? uSunColor * ndl * Shadow(ndl) : vec3(0.0));
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - world;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
    }
    return light;
}
// `col` seen through the fog from the camera.
vec3 Fogged(vec3 col, vec3 world) {
    if (uFog.w <= 0.0) return col;
    float f = uFog.w * length(world - uCamPos);
    return mix(uFog.rgb, col, exp(-f * f));
}
