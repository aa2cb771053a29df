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

// Px to Cyber Corners' three strokes (x, y, z: further in and shorter) of a convex corner chamfered by cc:
// dch = the pixel's depth inside the chamfer's cut line, along = its distance from the corner's bisector, sc
// = sin and cos of half the corner's angle. A stroke ends where its points lie further than h px along
// either side from the corner (1e9: nowhere).
vec3 cyberStrokes(float dch, float along, float cc, vec2 sc, float h, Look k) {
    vec3 r;
    for (int i = 0; i < 3; ++i) {
        float fi = float(i + 1);
        float Dk = k.d0 + 0.85 * k.unit * fi;
        // A point of the stroke u px from the bisector lies (Dk + cc cos) cos +- u sin along the sides.
        float hl = min(0.42 * cc * (1.0 - 0.2 * fi), (h - (Dk + cc * sc.y) * sc.y) / max(sc.x, 1e-4));
        r[i] = hl < 0.0 ? 1e9 : length(vec2(dch - Dk, max(along - hl, 0.0)));
    }
    return r;
}

// Px from a stroke's centre line beyond which its glow is too faint to show (3.5 sigma past the tube's
// edge: under 0.4/255 of light).
float cyberReach(Look k) { return 0.55 * k.hw + 3.5 * SIG; }

// The strokes' distances r with those of one convex corner handed over to the owning section (a, b = its two
// texels of vCorner, as nearCuts reads them) taken into account: each the least of the two. A corner draws
// its strokes only inside both its sides' lines, and seen from here they end half the shorter of its sides
// along from it, where the next corner's pixels begin on a side that short: on a rectangle the strokes of the
// two corners of a short side meet there in a chevron, each drawn by its own corner's pixels as before. The
// nearest corner is among these, measured the other way: only a stroke nearer than rounding replaces its.
vec3 cyberNearStrokes(vec3 r, vec2 p, vec4 a, vec4 b, Look k) {
    vec2 cs = vec2(dot(a.xy, p) + a.z, dot(b.xy, p) + b.z);
    // sin(a / 2) of the corner's angle a; a.w = cos(a / 2). A joint that hardly turns has no strokes.
    float sh = sqrt(max(1.0 - a.w * a.w, 0.0));
    if (b.w < 0.0 || min(cs.x, cs.y) < 0.0 || 2.0 * sh * a.w <= 1e-3) {
        return r;
    }
    float cc = min(0.8 * k.corner, b.w);
    // The scaled distances add up to the depth inside the bisector's normal; their difference times
    // tan(a / 2) is the distance from the bisector.
    float dch = cs.x + cs.y - cc * a.w;
    float along = abs(cs.x - cs.y) * sh / a.w;
    // Beyond the reach of the strokes' glow from all three, the pixel is left to the other corners: most
    // pixels of a side are.
    float reach = cyberReach(k);
    if (along > 0.336 * cc + reach || abs(dch - k.d0 - 1.7 * k.unit) > 0.85 * k.unit + reach) {
        return r;
    }
    vec3 q = cyberStrokes(dch, along, cc, vec2(sh, a.w), b.w, k);
    return mix(r, q, lessThan(q, r - vec3(1e-3)));
}

// "Cyber Corners": a chamfered main line; at every convex corner three strokes parallel to the chamfer,
// each further in and shorter, centred on the corner's bisector (none at joints that do not turn); an
// inner line over the middle of each side.
void styleCyberCorners(FxEdge e, Look k) {
    float cc = min(0.8 * k.corner, e.cmax);
    float D1 = k.d0 + 1.4 * k.unit;
    float m = max(1.4 * k.corner, 0.3 * sideLen(e, D1));
    neon(abs(sdCham(e, cc) - k.d0), k.hw, k.c0, 1.0);
    vec3 st = vec3(1e9);
    vec2 s = cornerSin(e);
    bool own = e.fAt && e.fCvx && s.y > 1e-3;
    if (own) {
        // Distance from the corner's bisector: |cd.x - cd.y| / (2 cos(half the corner angle)), 0.7071
        // |cd.x - cd.y| at a right angle. A joint that hardly turns has no bisector to mark (there the two
        // sides' depths agree along the whole side, and the strokes would run its full length).
        st = cyberStrokes(chamLine(e, cc), abs(e.fCd.x - e.fCd.y) * s.x / s.y, cc,
                          vec2(s.x, 0.5 * s.y / s.x), 1e9, k);
    }
    if (kNearCorners && e.d > 0.0 && e.vs.y > 0.0) {
        // The strokes of the corners near the owning section too, each stroke drawn once from the nearest of
        // its measures: where sides are short against the chamfer, a corner's strokes reach pixels whose
        // nearest corner is another, and their light runs on where that changes. One call per corner, each
        // with its own texels (as cutDepths).
        vec2 p = fxFragPx();
        st = cyberNearStrokes(st, p, vCorner[0], vCorner[1], k);
        st = cyberNearStrokes(st, p, vCorner[2], vCorner[3], k);
        st = cyberNearStrokes(st, p, vCorner[4], vCorner[5], k);
        st = cyberNearStrokes(st, p, vCorner[6], vCorner[7], k);
    }
    if (own || min(st.x, min(st.y, st.z)) < cyberReach(k)) {
        // A stroke stays inside the main line: in a tip narrower than the stroke is long it is cut short.
        float gap = depthGap(e, k.d0, 1e5);
        neon(max(st.x, gap), 0.55 * k.hw, k.c1, 0.6);
        neon(max(st.y, gap), 0.55 * k.hw, k.c1, 0.6);
        neon(max(st.z, gap), 0.55 * k.hw, k.c1, 0.6);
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
