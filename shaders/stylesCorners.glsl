// The corner family, "Neon Corners", "Brackets", "Gradient Brackets", "Cyber Corners", "Target" and "Pink
// Corners": lines whose accents, brackets and strokes sit at the corners. Each runs after the common values
// are set; the order of the calls matters, because a later tube or shape covers an earlier one.

// "Neon Corners": the main line with thick accents 0.55 corner sizes long from every corner (whole arcs).
void styleNeonCorners(FxEdge e, Look k) {
    line(e, k.d0, k.hw, k.c0, 1.0);
    neon(length(vec2(max(cAlong(e, k.d0) - 0.55 * k.corner, 0.0), e.d - k.d0)), 1.9 * k.hw, k.c1, 1.0);
}

// "Brackets": the main line with a gap of 2g centred one corner size from every corner, which cuts an L off
// each corner, and inner brackets half a corner size long.
void styleBrackets(FxEdge e, Look k) {
    float g = 0.7 * k.unit;
    float D1 = k.d0 + 1.4 * k.unit;
    neon(length(vec2(max(g - abs(cAlong(e, k.d0) - k.corner), 0.0), e.d - k.d0)), k.hw, k.c0, 1.0);
    neon(length(vec2(max(cAlong(e, D1) - 0.5 * k.corner, 0.0), e.d - D1)), 0.7 * k.hw, k.c1, 0.8);
}

// "Gradient Brackets": a dim thin line with thick brackets a corner size long; with the style's hue gradient
// the brackets run through the hues along the outline.
void styleGradientBrackets(FxEdge e, Look k) {
    line(e, k.d0, 0.45 * k.hw, 0.6 * k.c1, 0.35);
    neon(length(vec2(max(cAlong(e, k.d0) - k.corner, 0.0), e.d - k.d0)), 2.2 * k.hw, k.c0, 1.0);
}

// "Cyber Corners": a chamfered main line; at every convex corner three strokes parallel to the chamfer,
// each further in and shorter, centred on the corner's bisector (none at joints that do not turn); an
// inner line over the middle of each side.
void styleCyberCorners(FxEdge e, Look k) {
    float cc = min(0.8 * k.corner, e.cmax);
    float D1 = k.d0 + 1.4 * k.unit;
    float m = max(1.4 * k.corner, 0.3 * sideLen(e, D1));
    neon(abs(sdCham(e, cc) - k.d0), k.hw, k.c0, 1.0);
    vec2 s = cornerSin(e);
    if (e.fAt && e.fCvx && s.y > 1e-3) {
        float dch = chamLine(e, cc);
        // Distance from the corner's bisector: |cd.x - cd.y| / (2 cos(half the corner angle)), 0.7071
        // |cd.x - cd.y| at a right angle. A joint that hardly turns has no bisector to mark (there the two
        // sides' depths agree along the whole side, and the strokes would run its full length).
        float along = abs(e.fCd.x - e.fCd.y) * s.x / s.y;
        for (int i = 1; i <= 3; ++i) {
            float fi = float(i);
            float Dk = k.d0 + 0.85 * k.unit * fi;
            float hl = 0.42 * cc * (1.0 - 0.2 * fi);
            // A stroke stays inside the main line: in a tip narrower than the stroke is long it is cut short.
            neon(max(length(vec2(dch - Dk, max(along - hl, 0.0))), depthGap(e, k.d0, 1e5)), 0.55 * k.hw, k.c1, 0.6);
        }
    }
    neon(length(vec2(max(m - cAlongSide(e, D1), 0.0), e.d - D1)), 0.5 * k.hw, k.c2, 0.6);
}

// "Target": only corner brackets 0.8 corner sizes long; its ring comes from the centre marks.
void styleTarget(FxEdge e, Look k) {
    neon(length(vec2(max(cAlong(e, k.d0) - 0.8 * k.corner, 0.0), e.d - k.d0)), 1.6 * k.hw, k.c0, 1.0);
}

// "Pink Corners": a thin line with thick corner brackets 0.8 corner sizes long.
void stylePinkCorners(FxEdge e, Look k) {
    line(e, k.d0, 0.6 * k.hw, k.c0, 0.8);
    neon(length(vec2(max(cAlong(e, k.d0) - 0.8 * k.corner, 0.0), e.d - k.d0)), 2.0 * k.hw, k.c1, 1.0);
}
