// The stripe family, "Hazard" and "Neon Stripes": stripes at 45 degrees in screen space (the same direction
// on every side of every slice), moving with the march phase, inside a band between the depths k.inset and
// k.inset + 2 wb, wb = 0.9 k.unit k.thick. The factor 0.7071 turns a distance in stripe periods along the
// screen diagonal into px across a stripe.

// Two-tone stripes of period Pst, half a period each, filling the band, with a glow and two thin edge tubes.
void hazardBand(FxEdge e, Look k, float Pst) {
    float wb = 0.9 * k.unit * k.thick;
    float Dh = k.inset + wb;
    float bandD = abs(e.d - Dh) - wb;
    float f = fract((k.frag.x + k.frag.y) / Pst + k.phase);
    float inA = clamp(0.5 - (abs(f - 0.5) - 0.25) * Pst * 0.7071 / uAA, 0.0, 1.0); // the half centred at 0.5
    fillc(clamp(0.5 - bandD / uAA, 0.0, 1.0), mix(k.c1, k.c0, inA));
    gG += k.c0 * fxBandGlow(e, Dh - wb, Dh + wb, SIG) * 0.3;
    neon(abs(e.d - (Dh - wb)), 0.35 * k.hw, k.c0, 0.0);
    neon(abs(e.d - (Dh + wb)), 0.35 * k.hw, k.c0, 0.0);
}

// Separate glowing stripes of period Pst, 0.54 of a period wide and centred at 0.4 of it, clipped to the band,
// taking the three slot colours in turn.
void neonStripeBand(FxEdge e, Look k, float Pst) {
    float wb = 0.9 * k.unit * k.thick;
    float bandD = abs(e.d - (k.inset + wb)) - wb;
    float su = (k.frag.x + k.frag.y) / Pst + k.phase;
    float f = fract(su);
    float sd = max((abs(f - 0.4) - 0.27) * Pst * 0.7071, bandD);
    float slot = mod(floor(su), 3.0);
    vec3 col = slot < 0.5 ? k.c0 : (slot < 1.5 ? k.c1 : k.c2);
    shape(sd, col, 0.8);
}

// "Hazard" and "Neon Stripes": the diagonal stripe band.
void styleStripes(FxEdge e, Look k) {
    if (k.style == kStyleNeonStripes) {
        neonStripeBand(e, k, 2.2 * k.unit);
    } else {
        hazardBand(e, k, 1.6 * k.unit);
    }
}
