// Fire: flames that grow from a line inside the outline towards the inside, solid at their base and torn into
// tongues higher up. The noise has two cells per pattern period and repeats around the ring, so the flames
// have no seam where the ring closes.

// Flame density at pattern position k and height y (px inside the base) for flames up to about Hf px tall;
// N = periods around the ring. Nothing more than 1 px below the base or 1.25 Hf above it.
float fireF(float k, float N, float y, float Hf, float tm, float seed) {
    if (y < -1.0 || y > 1.25 * Hf) {
        return 0.0;
    }
    float per = max(floor(2.0 * N + 0.5), 1.0);
    float sy = max(y, 0.0) / Hf;
    float n = pfbm(vec2(2.0 * k + 7.13 * seed, 1.7 * sy - 1.9 * tm), per);
    float w = pnoise(vec2(2.0 * k + 3.7 * seed, 0.7 * tm), per); // where the tongues are tall
    float f = 1.0 - sy * (1.45 - 0.6 * w) - (n - 0.32) * 2.0 * sy;
    return clamp(f, 0.0, 1.0) * clamp(y + 1.0, 0.0, 1.0);
}

// Flame density of this pixel for flames on the line at depth base. Both sides that meet at a corner burn,
// cross-faded around the corner's bisector, so the corner shows no seam. The second side's flames keep to
// the pixel's own depth range: outside a convex corner that side's line still lies ahead of the pixel, and
// its flames would lick out past the outline.
float fireAt(FxEdge e, float base, float Hf, float tm, float seed) {
    float k1 = e.kp.x + e.kp.y * e.kp.z / max(e.kp.w, 1e-3);
    float f = fireF(k1, e.N, e.d1 - base, Hf, tm, seed);
    if (e.has2) {
        float w = 0.5 + 0.5 * smoothstep(0.0, 0.4 * Hf, abs(e.d1 - e.d2));
        if (w < 0.999) {
            float k2 = e.kp2.x + e.kp2.y * e.kp2.z / max(e.kp2.w, 1e-3);
            f = mix(fireF(k2, e.N, e.d2 - base, Hf, tm, seed), f, w);
            float y = e.d - base;
            f *= clamp(y + 1.0, 0.0, 1.0) * step(y, 1.25 * Hf);
        }
    }
    return f;
}

// Flame colour at density v: from the dimmed deep colour through mid to hot; the "Hot Core" turns the
// densest flame near-white.
vec3 fireRamp(float v, vec3 mid, vec3 hot, vec3 deep) {
    vec3 c = mix(0.55 * deep, mid, smoothstep(0.0, 0.5, v));
    c = mix(c, hot, smoothstep(0.45, 0.85, v));
    return mix(c, vec3(1.0, 0.97, 0.88), smoothstep(0.86, 1.0, v) * uStyle.w);
}
