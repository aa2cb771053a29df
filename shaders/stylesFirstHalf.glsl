// Branches of the styles from "Electric" to "Gradient Brackets" ("Dashed Neon" has its own file), and the
// shared branches of the electricity, fire and stripe families, which also draw "Ice Lightning" (16),
// "Rainbow Fire" (17) and "Neon Stripes" (26). Each runs after the common values are set; the order of the
// calls matters, because a later tube or shape covers an earlier one.

// "Electric" (1), "Plasma" (4) and "Ice Lightning" (16): a steady core line, three bolts at growing depths
// and amplitudes, and branches. The three differ in four values and in their seeds (the style index).
void styleElectricity(FxEdge e) {
    float amp = 0.11;
    float fr = 8.0;
    float branchH = 0.85;
    float keep = 0.6;
    if (st == 4) {
        amp = 0.16;
        branchH = 1.0;
        keep = 0.45;
    } else if (st == 16) {
        amp = 0.07;
        fr = 12.0;
        branchH = 0.6;
    }
    float sf = float(st);
    float base = ins + hw;
    float Hb = H * (0.8 + 0.3 * E);
    float te = t * (0.7 + 0.5 * E);
    line(e, base, 0.7 * hw, c1, 1.0);
    float gr = hw + 3.5 * SIG; // beyond it a glow is below 1/400
    // The bolts whose band the pixel is near, in order; a loop over only those stops once no fragment needs
    // a further bolt (see nearbyShapes).
    int nearBolt[3];
    int bolts = 0;
    for (int i = 0; i < 3; ++i) {
        float fi = float(i);
        float am = Hb * amp * (1.0 + 0.5 * fi);
        float bb = base + Hb * (0.05 + 0.07 * fi);
        if (abs(e.d - bb) - 1.3 * am <= gr) {
            nearBolt[bolts] = i;
            ++bolts;
        }
    }
    for (int k = 0; k < bolts; ++k) {
        float fi = float(nearBolt[k]);
        float am = Hb * amp * (1.0 + 0.5 * fi);
        float bb = base + Hb * (0.05 + 0.07 * fi);
        float d = boltD(e, bb, am, te, fi + 1.0 + sf, fr + 4.0 * fi, bb + 2.0 * am + 3.0 * SIG);
        d = max(d, depthGap(e, bb - 1.3 * am, bb + 1.3 * am));
        neon(d, hw * (0.5 - 0.1 * fi), mix(c0, c1, 0.3 * fi), 0.55);
    }
    float td = max(tendril(e, base, Hb * branchH, te, keep, sf), depthGap(e, base - hw, base + Hb * branchH));
    neon(td, 0.35 * hw, mix(c0, c2, 0.4), 0.7);
}

// "Fire" (2), "Inferno" (3) and "Rainbow Fire" (17): flames from the inset line inwards over a burning edge.
// "Inferno" burns higher and has a hotter inner layer; "Rainbow Fire" in the style's colour modes follows
// the hue along the outline.
void styleFire(FxEdge e) {
    float sf = float(st);
    float Hf = H * (0.75 + 0.35 * E) * (st == 3 ? 1.25 : 1.0);
    float te = t * (0.6 + 0.6 * E);
    // The flames fill deep into the outline, so their colours take the position along the line through the
    // pixel (at its own depth): the two sides' colours then meet on a corner's bisector instead of jumping
    // there, as the position of the pixel's foot on the outline would.
    float xf = fract(fxK(e, e.d) / e.N);
    vec3 mid = pal(0, xf);
    vec3 hot = pal(1, xf);
    vec3 deep = pal(2, xf);
    if (st == 17 && roundHalfAway(uStyle.y) <= 2) {
        mid = hsv2rgb(vec3(fract(xf + uMot.w), 0.95, 1.0));
        hot = hsv2rgb(vec3(fract(xf + uMot.w + 0.06), 0.45, 1.0));
        deep = hsv2rgb(vec3(fract(xf + uMot.w - 0.05), 1.0, 0.8));
    }
    float f = fireAt(e, ins, Hf, te, sf);
    vec3 fc = fireRamp(f, mid, hot, deep);
    fillc(smoothstep(0.03, 0.4, f), fc);
    gG += fc * f * 0.35;
    if (st == 3) {
        float f2 = fireAt(e, ins, 0.55 * Hf, 1.3 * te + 11.0, 31.0);
        fillc(smoothstep(0.1, 0.5, f2), fireRamp(min(1.25 * f2, 1.0), hot, vec3(1.0, 0.95, 0.7), mid));
    }
    line(e, ins + 0.6 * hw, 0.6 * hw, mix(mid, hot, 0.5), 0.9); // the burning edge
}

// "Neon Corners": the main line with thick accents 0.55 corner sizes long from every corner (whole arcs).
void styleNeonCorners(FxEdge e) {
    line(e, D0, hw, c0, 1.0);
    neon(length(vec2(max(cAlong(e, D0) - 0.55 * cz, 0.0), e.d - D0)), 1.9 * hw, c1, 1.0);
}

// "Twin Line": the main line and an inner line whose colour swings between slots 1 and 2 twice around the
// outline, travelling with the colour phase.
void styleTwinLine(FxEdge e) {
    line(e, D0, hw, c0, 1.0);
    line(e, D0 + 1.3 * u, 0.8 * hw, mix(c1, c2, tri(2.0 * x + uMot.w)), 0.9);
}

// "Brackets": the main line with a gap of 2g centred one corner size from every corner, which cuts an L off
// each corner, and inner brackets half a corner size long.
void styleBrackets(FxEdge e) {
    float g = 0.7 * u;
    float D1 = D0 + 1.4 * u;
    neon(length(vec2(max(g - abs(cAlong(e, D0) - cz), 0.0), e.d - D0)), hw, c0, 1.0);
    neon(length(vec2(max(cAlong(e, D1) - 0.5 * cz, 0.0), e.d - D1)), 0.7 * hw, c1, 0.8);
}

// "HUD Notch": two lines with a square notch cut into every convex corner, and a small square in each
// mitred convex corner.
void styleHudNotch(FxEdge e) {
    float n = 0.45 * cz;
    float sd = sdNotch(e, n);
    neon(abs(sd - D0), 1.5 * hw, c0, 1.0);
    neon(abs(sd - (D0 + 1.5 * u)), 0.5 * hw, c1, 0.6);
    if (e.fAt && e.fCvx) {
        shape(sdBox(e.fCd - vec2(ins + 0.45 * n), vec2(0.2 * n)), c2, 0.8);
    }
}

// "Hazard" (9) and "Neon Stripes" (26): the diagonal stripe band.
void styleStripes(FxEdge e) {
    if (st == 26) {
        neonStripeBand(e, 2.2 * u);
    } else {
        hazardBand(e, 1.6 * u);
    }
}

// "Tech": a main line chamfered at convex corners, an inner line over the middle of each side only (m px
// clear of both corners, nothing on arcs), and a dot where the chamfered line crosses the corner's bisector.
void styleTech(FxEdge e) {
    float cc = min(0.7 * cz, e.cmax);
    float D1 = D0 + 1.5 * u;
    float m = max(1.3 * cz, 0.3 * sideLen(e, D1));
    neon(abs(sdCham(e, cc) - D0), hw, c0, 1.0);
    neon(length(vec2(max(m - cAlong(e, D1), 0.0), e.d - D1)), 0.6 * hw, c2, 0.7);
    if (e.fAt && e.fCvx) {
        vec2 s = cornerSin(e);
        // Where the main line crosses the bisector: on its chamfer, or at its mitre where the chamfer does not
        // reach the line (a tip sharper than a right angle, a small corner size); never nearer the outline.
        float m0 = max((2.0 * D0 * s.x + cc * s.y) * 0.5, D0);
        // The dot's centre lies m0 from both sides; the pixel's offset from it along the corner's bisector
        // and across it, from the two depths (at a right angle simply their difference).
        vec2 dc = e.fCd - vec2(m0);
        float dd = length(vec2((dc.x + dc.y) / (2.0 * s.x), (dc.x - dc.y) * s.x / max(s.y, 1e-3)));
        // A tip too narrow for the dot at its depth has no dot.
        shape(max(dd - 0.35 * u, depthGap(e, m0 - 0.35 * u, m0 + 0.35 * u)), c1, 0.9);
    }
}

// "Chamfer Double": two lines chamfered by a corner size at convex corners.
void styleChamferDouble(FxEdge e) {
    float sd = sdCham(e, cz);
    neon(abs(sd - D0), hw, c0, 1.0);
    neon(abs(sd - (D0 + 1.3 * u)), 0.8 * hw, c1, 0.9);
}

// "Circuit": a chamfered main line, traces at every second pattern number running inward from it with a pad
// ring at their ends (they travel with the march phase; each trace's length depends on its number only),
// and inner brackets.
void styleCircuit(FxEdge e) {
    neon(abs(sdCham(e, 0.5 * cz) - D0), hw, c0, 1.0);
    vec2 q[kNearbyShapes];
    float cid[kNearbyShapes];
    float pp[kNearbyShapes];
    int n = nearbyShapes(e, D0, ph, kThirdNone, q, cid, pp);
    // Traces run inwards from the main line and stay inside it: in a slice too narrow for one it ends at the
    // main line of the far side instead of running on out of the slice.
    float inside = depthGap(e, D0, 1e5);
    for (int i = 0; i < n; ++i) {
        if (mod(cid[i], 2.0) > 0.5) {
            continue; // a trace at every second pattern number
        }
        float len = u * (0.9 + 1.1 * h11(3.7 * cid[i] + 1.0));
        neon(max(sdSeg(q[i], vec2(0.0), vec2(0.0, len)), inside), 0.45 * hw, c1, 0.6);
        neon(max(abs(length(q[i] - vec2(0.0, len + 0.32 * u)) - 0.28 * u), inside), 0.4 * hw, c1, 0.6);
    }
    float D1 = D0 + 3.4 * u;
    neon(length(vec2(max(cAlong(e, D1) - 0.6 * cz, 0.0), e.d - D1)), 0.6 * hw, c2, 0.7);
}

// "Gradient Brackets": a dim thin line with thick brackets a corner size long; with the style's hue gradient
// the brackets run through the hues along the outline.
void styleGradientBrackets(FxEdge e) {
    line(e, D0, 0.45 * hw, 0.6 * c1, 0.35);
    neon(length(vec2(max(cAlong(e, D0) - cz, 0.0), e.d - D0)), 2.2 * hw, c0, 1.0);
}
