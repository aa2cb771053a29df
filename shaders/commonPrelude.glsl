// Common prelude of every fragment shader of Glowbound (the version line comes before it).
//
// Conventions for all shaders of the plugin:
// - Lengths are render pixels (px) of the host's viewport, origin at its lower left corner, y upward.
// - Depths are measured from an outline inwards and are positive inside it.
// - Colour is premultiplied everywhere: rgb never exceeds alpha in what a shader writes.
// - Exact distances: fxD2 (squared), fxLine, fxWedgeDist, fxLocal, fxDashPos/fxDashDist, fxCellOf (outline
//   query); sdSeg, sdBox (signed) and the depths of sdCham and sdNotch (frame framework); sdBx (mark body).
//   FxEdge.d is exact except in the mitre beyond a corner, where it is the distance to the nearer side's line.
//   curveDist is a bound: exact only near its curve, never below the distance to the band the curve stays in.
//   fxG, fxBandGlow, fxDashGlow and the glows are weights in 0..1, not distances.
// - Colouring never changes a distance, and distances are never scaled to fix a look.

// Hash of one float to [0, 1).
float h11(float p) {
    p = fract(p * 0.1031);
    p *= p + 33.33;
    p *= p + p;
    return fract(p);
}

// Hash of a 2D point to [0, 1).
float h21(vec2 p) {
    vec3 r = fract(vec3(p.xyx) * 0.1031);
    r += dot(r, r.yzx + 33.33);
    return fract((r.x + r.y) * r.z);
}

// Value noise with one random value per unit cell, smoothly interpolated; [0, 1).
float vnoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(h21(i), h21(i + vec2(1.0, 0.0)), f.x);
    float b = mix(h21(i + vec2(0.0, 1.0)), h21(i + vec2(1.0, 1.0)), f.x);
    return mix(a, b, f.y);
}

// Value noise that repeats every `per` cells along x, for seamless loops around an outline.
float pnoise(vec2 p, float per) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float x0 = mod(i.x, per);
    float x1 = mod(i.x + 1.0, per);
    float a = mix(h21(vec2(x0, i.y)), h21(vec2(x1, i.y)), f.x);
    float b = mix(h21(vec2(x0, i.y + 1.0)), h21(vec2(x1, i.y + 1.0)), f.x);
    return mix(a, b, f.y);
}

// Three octaves of periodic noise; [0, 0.875).
float pfbm(vec2 p, float per) {
    float sum = 0.0;
    float amp = 0.5;
    for (int o = 0; o < 3; ++o) {
        sum += amp * pnoise(p, per);
        p *= 2.0;
        per *= 2.0;
        amp *= 0.5;
    }
    return sum;
}

// Hue, saturation, value (each 0..1) to RGB.
vec3 hsv2rgb(vec3 c) {
    vec3 k = abs(fract(c.x + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(k - 1.0, 0.0, 1.0), c.y);
}

// Perceived brightness of a colour.
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
