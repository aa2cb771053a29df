// Centre mark body: a ring, a crosshair or a square at the centre of every outline box, glowing like the
// frames. No flicker, no audio kick; the reveal acts only as a fade (uRing.w).
uniform vec4 uRing;    // size (part of the smaller half side), line half width px, kind, alpha
uniform vec3 uRingCol; // mark colour
uniform vec4 uOut;     // glow, glow sigma, brightness, opacity
uniform float uHot;    // hot core
uniform float uAA;     // render px per fragment

out vec4 oCol; // premultiplied

// Signed distance to a box of half size b centred at 0; exact.
float sdBx(vec2 q, vec2 b) {
    vec2 d = abs(q) - b;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

// Gaussian falloff: 1 at x = 0.
float gss(float x, float s) { return exp(-x * x / max(2.0 * s * s, 1e-4)); }

void main() {
    vec2 q = vQ;
    float R = uRing.x * min(vHalf.x, vHalf.y);
    float w = uRing.y;
    int kind = int(sign(uRing.z) * floor(abs(uRing.z) + 0.5));
    float d;
    if (kind == 1) {
        d = abs(length(q) - R); // "Ring"
    } else if (kind == 2) {
        // "Crosshair": a small circle and four arms on the box's axes, 0.5 R to 1.1 R from the centre.
        vec2 a = abs(q);
        float lx = length(vec2(max(abs(a.x - 0.8 * R) - 0.3 * R, 0.0), a.y));
        float ly = length(vec2(a.x, max(abs(a.y - 0.8 * R) - 0.3 * R, 0.0)));
        d = min(abs(length(q) - 0.38 * R), min(lx, ly));
    } else {
        d = abs(sdBx(q, vec2(0.8 * R))); // "Square"
    }
    float cov = clamp((w - d) / uAA + 0.5, 0.0, 1.0);
    float core = clamp(1.0 - d / max(w, 0.75), 0.0, 1.0);
    vec3 c = mix(uRingCol, vec3(1.0), uHot * core * core);
    vec3 g = uRingCol * gss(max(d - w, 0.0), uOut.y) * uOut.x * 0.55;
    vec3 rgb = min((c * cov + g) * uOut.z, vec3(1.0));
    float a = clamp(cov + luma(g) * 0.5, 0.0, 1.0);
    a = max(a, max(rgb.r, max(rgb.g, rgb.b)));
    oCol = vec4(rgb, a) * (uOut.w * uRing.w);
}
