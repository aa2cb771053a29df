// The fire family, "Fire", "Inferno" and "Rainbow Fire": flames that grow from a line inside the outline
// towards the inside, solid at their base and torn into tongues higher up. The noise has two cells per
// pattern period and repeats around the ring, so the flames have no seam where the ring closes.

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

// "Fire", "Inferno" and "Rainbow Fire": flames from the inset line inwards over a burning edge.
// "Inferno" burns higher and has a hotter inner layer; "Rainbow Fire" in the style's colour modes follows
// the hue along the outline.
void styleFire(FxEdge e, Look k) {
    float sf = float(k.style);
    float Hf = k.height * (0.75 + 0.35 * k.energy) * (k.style == kStyleInferno ? 1.25 : 1.0);
    float te = k.time * (0.6 + 0.6 * k.energy);
    // The flames fill deep into the outline, so their colours take the position along the line through the
    // pixel (at its own depth): the two sides' colours then meet on a corner's bisector instead of jumping
    // there, as the position of the pixel's foot on the outline would.
    float xf = fract(fxK(e, e.d) / e.N);
    vec3 mid = pal(0, xf);
    vec3 hot = pal(1, xf);
    vec3 deep = pal(2, xf);
    if (k.style == kStyleRainbowFire && roundHalfAway(uStyle.y) <= 2) {
        mid = hsv2rgb(vec3(fract(xf + uMot.w), 0.95, 1.0));
        hot = hsv2rgb(vec3(fract(xf + uMot.w + 0.06), 0.45, 1.0));
        deep = hsv2rgb(vec3(fract(xf + uMot.w - 0.05), 1.0, 0.8));
    }
    float f = fireAt(e, k.inset, Hf, te, sf);
    vec3 fc = fireRamp(f, mid, hot, deep);
    fillc(smoothstep(0.03, 0.4, f), fc);
    gG += fc * f * 0.35;
    if (k.style == kStyleInferno) {
        float f2 = fireAt(e, k.inset, 0.55 * Hf, 1.3 * te + 11.0, 31.0);
        fillc(smoothstep(0.1, 0.5, f2), fireRamp(min(1.25 * f2, 1.0), hot, vec3(1.0, 0.95, 0.7), mid));
    }
    line(e, k.inset + 0.6 * k.hw, 0.6 * k.hw, mix(mid, hot, 0.5), 0.9); // the burning edge
}
