// The frame body's main program: ownership, the common values, the style's branch (drawStyle, written from
// the style list look/Styles.def into styleDispatch.glsl), then reveal, flicker and the final premultiplied
// composition of tubes, shapes and glow.

// How much of this pixel the reveal shows; `along` = its position along the outline, 0..1.
float revealFactor(FxEdge e, float along) {
    if (uRev.x >= 0.9999) {
        return 1.0;
    }
    int mode = roundHalfAway(uRev.y);
    if (mode == 0) {
        // "Draw": from the outline's start point along its length, with a 6 px soft head.
        return clamp((uRev.x - along) * e.L / 6.0 + 0.5, 0.0, 1.0);
    }
    if (mode == 1) {
        // "From Middle": every side grows from its middle towards its corners; arcs come last.
        float len = e.vs.y == 0.0 ? e.kp.w : e.vs.y;
        float fm = e.vs.y == 0.0 ? 1.0 : abs(e.at / max(len, 1.0) - 0.5) * 2.0;
        return clamp((uRev.x - fm) * max(len, 1.0) / 12.0 + 0.5, 0.0, 1.0);
    }
    return uRev.x; // "Fade"
}

void main() {
    FxEdge e;
    if (!fxEdge(e)) {
        discard;
    }
    gC = vec3(0.0);
    gA = 0.0;
    gG = vec3(0.0);
    SIG = uOut.y;

    Look k = lookOf(e);

    drawStyle(e, k);

    float vis = revealFactor(e, k.along);
    // Flicker per unit: seventeen times a second a 7 % chance of a drop, and a shimmer for all.
    float fl = 1.0 - uMot.z * (0.8 * step(0.93, h21(vec2(e.unit * 3.1 + 1.0, floor(17.0 * k.time)))) +
                               0.15 * (0.5 + 0.5 * sin(47.0 * k.time + 2.3 * e.unit)));
    float br = uOut.z * fl * (1.0 + uFx.z * uAud.x * 0.8);
    vec3 rgb = min(gC * br + gG * uOut.x * 0.55 * br, vec3(1.0));
    float a = clamp(gA + luma(gG) * uOut.x * 0.5, 0.0, 1.0);
    a = max(a, max(rgb.r, max(rgb.g, rgb.b))); // always a valid premultiplied colour
    oCol = vec4(rgb, a) * (uOut.w * vis);
}
