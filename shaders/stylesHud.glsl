// The HUD family, "HUD Notch", "Tech", "Chamfer Double", "Circuit", "Octagon" and "Cyber HUD": lines
// with chamfered or notched convex corners, inner lines and marks. "Cyber HUD" is also drawn for every style
// number no style has.

// "HUD Notch": two lines with a square notch cut into every convex corner, and a small square in each
// mitred convex corner.
void styleHudNotch(FxEdge e, Look k) {
    float n = 0.45 * k.corner;
    float sd = sdNotch(e, n);
    neon(abs(sd - k.d0), 1.5 * k.hw, k.c0, 1.0);
    neon(abs(sd - (k.d0 + 1.5 * k.unit)), 0.5 * k.hw, k.c1, 0.6);
    if (e.fAt && e.fCvx) {
        shape(sdBox(e.fCd - vec2(k.inset + 0.45 * n), vec2(0.2 * n)), k.c2, 0.8);
    }
}

// "Tech": a main line chamfered at convex corners, an inner line over the middle of each side only (m px
// clear of both corners, nothing on arcs), and a dot where the chamfered line crosses the corner's bisector.
void styleTech(FxEdge e, Look k) {
    float cc = min(0.7 * k.corner, e.cmax);
    float D1 = k.d0 + 1.5 * k.unit;
    float m = max(1.3 * k.corner, 0.3 * sideLen(e, D1));
    neon(abs(sdCham(e, cc) - k.d0), k.hw, k.c0, 1.0);
    neon(length(vec2(max(m - cAlongSide(e, D1), 0.0), e.d - D1)), 0.6 * k.hw, k.c2, 0.7);
    if (e.fAt && e.fCvx) {
        vec2 s = cornerSin(e);
        // Where the main line crosses the bisector: on its chamfer, or at its mitre where the chamfer does not
        // reach the line (a tip sharper than a right angle, a small corner size); never nearer the outline.
        float m0 = max((2.0 * k.d0 * s.x + cc * s.y) * 0.5, k.d0);
        // The dot's centre lies m0 from both sides; the pixel's offset from it along the corner's bisector
        // and across it, from the two depths (at a right angle simply their difference).
        vec2 dc = e.fCd - vec2(m0);
        float dd = length(vec2((dc.x + dc.y) / (2.0 * s.x), (dc.x - dc.y) * s.x / max(s.y, 1e-3)));
        // A tip too narrow for the dot at its depth has no dot.
        shape(max(dd - 0.35 * k.unit, depthGap(e, m0 - 0.35 * k.unit, m0 + 0.35 * k.unit)), k.c1, 0.9);
    }
}

// "Chamfer Double": two lines chamfered by a corner size at convex corners.
void styleChamferDouble(FxEdge e, Look k) {
    float sd = sdCham(e, k.corner);
    neon(abs(sd - k.d0), k.hw, k.c0, 1.0);
    neon(abs(sd - (k.d0 + 1.3 * k.unit)), 0.8 * k.hw, k.c1, 0.9);
}

// "Circuit": a chamfered main line, traces at every second pattern number running inward from it with a pad
// ring at their ends (they travel with the march phase; each trace's length depends on its number only),
// and inner brackets.
void styleCircuit(FxEdge e, Look k) {
    neon(abs(sdCham(e, 0.5 * k.corner) - k.d0), k.hw, k.c0, 1.0);
    vec2 q[kNearbyShapes];
    float cid[kNearbyShapes];
    float pp[kNearbyShapes];
    int n = nearbyShapes(e, k.d0, k.phase, kThirdNone, q, cid, pp);
    // Traces run inwards from the main line and stay inside it: in a slice too narrow for one it ends at the
    // main line of the far side instead of running on out of the slice.
    float inside = depthGap(e, k.d0, 1e5);
    for (int i = 0; i < n; ++i) {
        if (mod(cid[i], 2.0) > 0.5) {
            continue; // a trace at every second pattern number
        }
        float len = k.unit * (0.9 + 1.1 * h11(3.7 * cid[i] + 1.0));
        neon(max(sdSeg(q[i], vec2(0.0), vec2(0.0, len)), inside), 0.45 * k.hw, k.c1, 0.6);
        neon(max(abs(length(q[i] - vec2(0.0, len + 0.32 * k.unit)) - 0.28 * k.unit), inside), 0.4 * k.hw, k.c1, 0.6);
    }
    float D1 = k.d0 + 3.4 * k.unit;
    neon(length(vec2(max(cAlong(e, D1) - 0.6 * k.corner, 0.0), e.d - D1)), 0.6 * k.hw, k.c2, 0.7);
}

// "Octagon": a main line with wide chamfers at convex corners and an inner line over the middle of
// each side.
void styleOctagon(FxEdge e, Look k) {
    float D1 = k.d0 + 1.2 * k.unit;
    float m = max(1.6 * k.corner, 0.35 * sideLen(e, D1));
    neon(abs(sdCham(e, 1.1 * k.corner) - k.d0), 0.7 * k.hw, k.c0, 1.0);
    neon(length(vec2(max(m - cAlongSide(e, D1), 0.0), e.d - D1)), 0.5 * k.hw, k.c1, 0.6);
}

// "Cyber HUD", also drawn for every style value no other branch takes: a chamfered main line, a dimmer
// notched inner line, and on the main line a filled bar from 0.9 to 1.5 corner sizes from each corner.
void styleCyberHud(FxEdge e, Look k) {
    float ca = cAlong(e, k.d0);
    float b0 = 0.9 * k.corner;
    float b1 = 1.5 * k.corner;
    vec2 sd = cutDepths(e, vec2(0.6, 0.35) * k.corner); // chamfered, notched
    neon(abs(sd.x - k.d0), k.hw, k.c0, 1.0);
    neon(abs(sd.y - (k.d0 + 1.5 * k.unit)), 0.5 * k.hw, 0.7 * k.c0, 0.5);
    shape(sdBox(vec2(ca - 0.5 * (b0 + b1), e.d - k.d0), vec2(0.5 * (b1 - b0), 1.8 * k.hw)), k.c1, 0.9);
}
