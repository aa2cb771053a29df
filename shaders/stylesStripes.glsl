// The stripe family, "Hazard" and "Neon Stripes": stripes at 45 degrees in screen space (the same direction
// on every side of every slice), moving with the march phase, inside a band between the depths ins and
// ins + 2 wb, wb = 0.9 u th. The factor 0.7071 turns a distance in stripe periods along the screen diagonal
// into px across a stripe.

// Two-tone stripes of period Pst, half a period each, filling the band, with a glow and two thin edge tubes.
void hazardBand(FxEdge e, float Pst) {
    float wb = 0.9 * u * th;
    float Dh = ins + wb;
    float bandD = abs(e.d - Dh) - wb;
    float f = fract((p.x + p.y) / Pst + ph);
    float inA = clamp(0.5 - (abs(f - 0.5) - 0.25) * Pst * 0.7071 / uAA, 0.0, 1.0); // the half centred at 0.5
    fillc(clamp(0.5 - bandD / uAA, 0.0, 1.0), mix(c1, c0, inA));
    gG += c0 * fxBandGlow(e, Dh - wb, Dh + wb, SIG) * 0.3;
    neon(abs(e.d - (Dh - wb)), 0.35 * hw, c0, 0.0);
    neon(abs(e.d - (Dh + wb)), 0.35 * hw, c0, 0.0);
}

// Separate glowing stripes of period Pst, 0.54 of a period wide and centred at 0.4 of it, clipped to the band,
// taking the three slot colours in turn.
void neonStripeBand(FxEdge e, float Pst) {
    float wb = 0.9 * u * th;
    float bandD = abs(e.d - (ins + wb)) - wb;
    float su = (p.x + p.y) / Pst + ph;
    float f = fract(su);
    float sd = max((abs(f - 0.4) - 0.27) * Pst * 0.7071, bandD);
    float slot = mod(floor(su), 3.0);
    vec3 col = slot < 0.5 ? c0 : (slot < 1.5 ? c1 : c2);
    shape(sd, col, 0.8);
}

// "Hazard" and "Neon Stripes": the diagonal stripe band.
void styleStripes(FxEdge e) {
    if (st == kStyleNeonStripes) {
        neonStripeBand(e, 2.2 * u);
    } else {
        hazardBand(e, 1.6 * u);
    }
}
