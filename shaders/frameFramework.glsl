// Framework of the frame body: its uniforms, the per-fragment accumulators the drawing primitives add to,
// the record of common values every style reads, the palettes and the drawing primitives. The styles only call
// these; the final composition is in frameMain.glsl. Lengths are render px; depths are px inside the outline.
//
// Exact distances: sdSeg, sdBox (signed), the depths of sdCham and sdNotch inside the outline.
// curveDist is a bound (exact only near the curve, never below the distance to the curve's band).

uniform float uAA;    // render px per fragment: 1, more when the frame layer is drawn smaller
uniform vec2 uView;   // view size, px
uniform vec4 uStyle;  // style, colour mode, gradient kind, hot core
uniform vec4 uSz;     // size unit px, thickness, inset px, corner px
uniform float uHw;    // tube half width, px
uniform vec4 uFx;     // effect height px, energy, audio react, audio on
uniform vec4 uMot;    // march phase, effect time, flicker, colour phase
uniform vec4 uRev;    // reveal, reveal mode
uniform vec4 uAud;    // bass, mid, high
uniform float uSpec[32]; // held spectrum bands, low to high
uniform vec3 uSC[3];  // colour slots
uniform vec4 uOut;    // glow, glow sigma, brightness, opacity
uniform float uDir;   // +1 when "Speed" is negative, else -1

out vec4 oCol; // premultiplied

// The drawing primitives' state: their output, opaque parts composited in drawing order (gC, gA) and glow
// light added (gG), and the glow's sigma they draw with, set once per fragment in main().
vec3 gC;
float gA;
vec3 gG;
float SIG; // glow sigma, px

// The common values of the fragment that every style reads, set once before the style's branch runs and
// passed to it.
struct Look {
    int style;    // style number (kStyle... in styleIndex.glsl)
    float unit;   // size unit, px ("Size")
    float thick;  // "Thickness"
    float inset;  // inset, px
    float corner; // corner size, px
    float height; // effect height, px
    float energy; // "Energy"
    float hw;     // tube half width, px
    float d0;     // depth of the main line, px
    float along;  // position along the outline, 0..1
    vec2 frag;    // this fragment, render px
    float time;   // effect time, s
    float phase;  // march phase, periods
    vec3 c0;      // slot colours at `along`
    vec3 c1;
    vec3 c2;
};

// Rounds half away from zero.
int roundHalfAway(float v) { return int(sign(v) * floor(abs(v) + 0.5)); }

// Signed distance to a box of half size b centred at 0 (negative inside); exact.
float sdBox(vec2 q, vec2 b) {
    vec2 d = abs(q) - b;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

// Distance to the segment a..b; exact.
float sdSeg(vec2 q, vec2 a, vec2 b) {
    vec2 ba = b - a;
    float h = clamp(dot(q - a, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
    return length(q - a - ba * h);
}

// A lower bound of the signed distance from this pixel to a shape lying between depths lo and hi from the
// outline as it really is (negative inside that band; no shape is thicker than its band). A shape riding on
// a side's line is at its depth from the whole outline, so it can be no nearer than that; where a side's
// frame puts one nearer (past the far side of a slice narrower than twice the shape's depth, where no such
// line exists), the shape is not there and its light stays away.
float depthGap(FxEdge e, float lo, float hi) {
    return max(lo - e.d, e.d - hi);
}

// Triangle wave: 1 at whole numbers, 0 halfway.
float tri(float g) { return abs(fract(g) * 2.0 - 1.0); }

// Colour of slot i (0..2) at position xx (0..1 along the outline) in the current colour mode; the colour
// phase moves every palette along the outline, slots 1 and 2 shifted by 0.13 and 0.26 of it.
vec3 pal(int i, float xx) {
    int m = roundHalfAway(uStyle.y);
    float g = fract(xx + uMot.w + 0.13 * float(i));
    if (m <= 2) {
        int kind = roundHalfAway(uStyle.z);
        if (kind == 1) {
            return hsv2rgb(vec3(g, 0.9, 1.0));
        }
        if (kind == 2) {
            float tg = tri(xx + uMot.w);
            return tg < 0.5 ? mix(uSC[0], uSC[1], 2.0 * tg) : mix(uSC[1], uSC[2], 2.0 * tg - 1.0);
        }
        return uSC[i];
    }
    float tg = tri(g);
    if (m == 3) {
        return hsv2rgb(vec3(g, 0.9, 1.0)); // "Rainbow"
    }
    if (m == 4) {
        return mix(vec3(1.0, 0.12, 0.0), vec3(1.0, 0.86, 0.1), tg); // "Fire"
    }
    if (m == 5) {
        return mix(vec3(0.1, 0.35, 1.0), vec3(0.75, 0.97, 1.0), tg); // "Ice"
    }
    if (m == 6) { // "Synthwave"
        vec3 lo = mix(vec3(0.45, 0.1, 0.9), vec3(1.0, 0.2, 0.55), smoothstep(0.0, 0.5, tg));
        return mix(lo, vec3(1.0, 0.65, 0.1), smoothstep(0.5, 1.0, tg));
    }
    if (m == 7) {
        return mix(vec3(0.1, 1.0, 0.1), vec3(0.8, 1.0, 0.0), tg); // "Toxic"
    }
    if (m == 8) {
        return mix(vec3(1.0, 0.62, 0.05), vec3(1.0, 0.95, 0.6), tg * tg); // "Gold"
    }
    return vec3(1.0); // "White"
}

// The common values of this fragment, from the frame values.
Look lookOf(FxEdge e) {
    Look k;
#ifdef FX_STYLE
    k.style = FX_STYLE; // a program built for one style: every other branch folds away
#else
    k.style = roundHalfAway(uStyle.x);
#endif
    k.unit = uSz.x;
    k.thick = uSz.y;
    k.inset = uSz.z;
    k.corner = uSz.w;
    k.height = uFx.x;
    k.energy = uFx.y;
    k.hw = uHw;
    k.d0 = k.inset + 2.0 * k.hw;
    k.along = fract(e.s / max(e.L, 1.0));
    k.frag = fxFragPx();
    k.time = uMot.y;
    k.phase = uMot.x;
    k.c0 = pal(0, k.along);
    k.c1 = pal(1, k.along);
    k.c2 = pal(2, k.along);
    return k;
}

// Paints col with coverage cov over the opaque accumulator.
void paintOver(float cov, vec3 col) {
    gC = gC * (1.0 - cov) + col * cov;
    gA = gA + cov * (1.0 - gA);
}

// A neon tube: dist = px from its centre line, w = half width, gl = glow amount. In a smaller layer a tube
// thinner than a fragment is drawn 1.5 fragments wide and dimmer (the same light, no beads).
void neon(float dist, float w, vec3 col, float gl) {
    float wa = uAA > 1.0 ? max(w, 0.75 * uAA) : w;
    float cov = clamp((wa - dist) / uAA + 0.5, 0.0, 1.0) * (w / max(wa, 1e-6));
    if (cov > 0.0) {
        float core = clamp(1.0 - dist / max(w, 0.75), 0.0, 1.0);
        paintOver(cov, mix(col, vec3(1.0), uStyle.w * core * core)); // the hot core whitens the centre
    }
    if (gl > 0.0) {
        gG += col * fxG(max(dist - w, 0.0), SIG) * gl; // glow from the tube's edge outwards
    }
}

// A filled shape; sd = signed distance, negative inside.
void shape(float sd, vec3 col, float gl) {
    float cov = clamp(0.5 - sd / uAA, 0.0, 1.0);
    if (cov > 0.0) {
        paintOver(cov, col);
    }
    if (gl > 0.0) {
        gG += col * fxG(max(sd, 0.0), SIG) * gl;
    }
}

// Paints col with coverage cov (clamped to 0..1); no glow.
void fillc(float cov, vec3 col) {
    float c = clamp(cov, 0.0, 1.0);
    if (c > 0.0) {
        paintOver(c, col);
    }
}

// An unbroken tube at depth D around the whole outline; its glow rounds outside corners.
void line(FxEdge e, float D, float w, vec3 col, float gl) {
    neon(abs(e.d - D), w, col, 0.0);
    gG += col * fxBandGlow(e, D - w, D + w, SIG) * gl;
}

// Px along the line at depth D from this pixel to the nearer corner of its visual side (negative past it); 0
// on the arcs of a rounded corner.
float cAlong(FxEdge e, float D) {
    if (e.vs.y == 0.0) {
        return 0.0;
    }
    float at = e.at;
    return min(at - D * e.vs.z, (e.vs.y - at) - D * e.vs.w);
}

// cAlong for a line over the middle of a side: on a side of several sections the line at a depth is also
// shorter at every soft join that turns (e.kc holds the side's trims with its joins' shortening), and the
// pixel's place on it is measured in the owning section's own frame (e.kp.z, not held at the section's end).
// Both sections of a join then agree on the bisector, so a line that begins near the join and its light run
// on where the next section takes the pixel over.
float cAlongSide(FxEdge e, float D) {
    if (e.kc.z != 0.0) { // an arc inside a visual side keeps its place along the side
        return cAlong(e, D);
    }
    return e.vs.y == 0.0 ? 0.0 : min(e.kp.z - D * e.kc.x, (e.kp.w - e.kp.z) - D * e.kc.y);
}

// Length of the visual side's line at depth D (shortened at its corners and its soft joins); 0 on the arcs of
// a rounded corner.
float sideLen(FxEdge e, float D) {
    if (e.vs.y == 0.0) {
        return 0.0;
    }
    if (e.kc.z != 0.0) {
        return e.vs.y - D * (e.vs.z + e.vs.w);
    }
    return e.kp.w - D * (e.kc.x + e.kc.y);
}

// Sine of half a corner's angle, and sine of the angle, from its mitre trim tm.
vec2 cornerSinOf(float tm) {
    return vec2(1.0 / sqrt(1.0 + tm * tm), 2.0 * tm / (1.0 + tm * tm));
}

// cornerSinOf the nearer corner.
vec2 cornerSin(FxEdge e) { return cornerSinOf(e.fTm); }

// Signed distance inside the cut line of a chamfer taking c px off both sides of a convex corner whose sides'
// lines are cd px away (at most cmax, half of either side, so that a chamfer never cuts across the slice).
float chamLineOf(vec2 cd, float tm, float cmax, float c) {
    vec2 s = cornerSinOf(tm);
    return (cd.x + cd.y - min(c, cmax) * s.y) / (2.0 * s.x);
}

// chamLineOf the nearest convex corner.
float chamLine(FxEdge e, float c) { return chamLineOf(e.fCd, e.fTm, e.cmax, c); }

// Signed distance inside the cut of a convex corner whose sides' lines are cd px away: a chamfer taking n px
// off both sides, or a square notch n px deep (at most cmax).
float cornerCut(vec2 cd, float tm, float cmax, float n, bool notch) {
    float nn = min(n, cmax);
    return notch ? max(cd.x - nn, cd.y - nn) : chamLineOf(cd, tm, cmax, n);
}

// The depths r (x with chamfered, y with notched corners) with the cuts of one convex corner near the owning
// section taken into account: n = the chamfer's and the notch's size (0: none), a, b = the corner's two texels
// of vCorner. It cuts only inside both its sides' lines: there its cut lies no further from the pixel than
// its cut line does.
vec2 nearCuts(vec2 r, vec2 p, vec4 a, vec4 b, vec2 n) {
    // The distances to its sides' lines, scaled: their sum is the depth inside the bisector's normal.
    vec2 cs = vec2(dot(a.xy, p) + a.z, dot(b.xy, p) + b.z);
    if (b.w < 0.0 || min(cs.x, cs.y) < 0.0) {
        return r;
    }
    vec2 nn = min(n, vec2(b.w));
    // Unscaled by 2 sin(a / 2) = 2 sqrt(1 - sin(turn / 2)^2) for the notch.
    vec2 cut = vec2(n.x > 0.0 ? cs.x + cs.y - nn.x * a.w : 1e9,
                    n.y > 0.0 ? max(cs.x, cs.y) * 2.0 * sqrt(max(1.0 - a.w * a.w, 0.0)) - nn.y : 1e9);
    // The nearest corner is among these, measured the other way: only a cut deeper than rounding replaces its.
    return mix(r, cut, lessThan(cut, r - vec2(1e-3)));
}

// Depths inside the outline with its convex corners cut (cornerCut), x chamfered by n.x, y notched by n.y (0:
// not cut): the least of the pixel's depth and its depths inside the cuts of the nearest corner and of the
// other convex corners near the owning section, which the vertices hand over (vCorner: the two corners of its
// visual side and the far corners of the visual sides across them). Where sides are short against the cut (a
// small slice with wide chamfers), the cut of a corner away from the pixel's nearer end reaches it; every
// pixel inside near a cut takes it into account, so the cut line and its light run on where the pixel's owner
// changes.
vec2 cutDepths(FxEdge e, vec2 n) {
    bool own = e.fAt && e.fCvx;
    vec2 r = vec2(own && n.x > 0.0 ? min(e.d, cornerCut(e.fCd, e.fTm, e.cmax, n.x, false)) : e.d,
                  own && n.y > 0.0 ? min(e.d, cornerCut(e.fCd, e.fTm, e.cmax, n.y, true)) : e.d);
    if (kNearCorners && e.d > 0.0 && e.vs.y > 0.0 && max(n.x, n.y) > 0.0) {
        // One call per corner, each with its own texels: a software rasteriser would fetch inputs indexed by a
        // loop counter through memory.
        vec2 p = fxFragPx();
        r = nearCuts(r, p, vCorner[0], vCorner[1], n);
        r = nearCuts(r, p, vCorner[2], vCorner[3], n);
        r = nearCuts(r, p, vCorner[4], vCorner[5], n);
        r = nearCuts(r, p, vCorner[6], vCorner[7], n);
    }
    return r;
}

// Depth with chamfered convex corners.
float sdCham(FxEdge e, float c) { return cutDepths(e, vec2(c, 0.0)).x; }

// Depth with square-notched convex corners.
float sdNotch(FxEdge e, float n) { return cutDepths(e, vec2(0.0, n)).y; }

// This pixel in the frame of shape number c of one side (x along the side, y towards the inside, px);
// (1e5, 1e5) when that side has no shape c.
vec2 cellAt(vec4 kp, vec3 kc, vec2 rng, float d, float depth, float phase, float c) {
    float lo = ceil(rng.x + phase - 1e-4);
    float hi = ceil(rng.y + phase - 1e-4) - 1.0;
    if (c < lo || c > hi) {
        return vec2(1e5);
    }
    return fxLocal(kp, kc, d, depth, fxKraw(kp, kc, depth) + phase - c);
}

// The parameters of one of the sides near the pixel: s2 = 0 the owning side, 1 the second, 2 the third, 3 the
// side across the owning visual side's far corner that fxFarSide found.
void sideOf(FxEdge e, int s2, out vec4 kp, out vec3 kc, out vec2 rng, out float d) {
    if (s2 == 0) {
        kp = e.kp;
        kc = e.kc;
        rng = e.rng;
        d = e.d1;
        return;
    }
    if (s2 == 1) {
        kp = e.kp2;
        kc = e.kc2;
        rng = e.rng2;
        d = e.d2;
        return;
    }
    if (s2 == 2) {
        kp = e.kp3;
        kc = e.kc3;
        rng = e.rng3;
        d = e.d3;
        return;
    }
    kp = e.kpF;
    kc = e.kcF;
    rng = e.rngF;
    d = e.dF;
}

// Which third side's shapes nearbyShapes looks up, besides the owning and the second side's: none, only one
// across the nearer corner (shapes that keep near their line), or also one across the far corner (the other
// side of a narrow arm: small shapes whose glow reaches across the arm; shapes that rise far inwards would
// cross it).
const int kThirdNone = 0;
const int kThirdNear = 1;
const int kThirdAny = 2;

// The shapes that ride on the line at `depth` (one per period, centred on whole pattern numbers moved by
// `phase`) near this pixel: on the owning side, on the second side where one meets it and, as `third` says,
// on a third side, the shape the pixel is in and its two neighbours, in that order. For each: q = this pixel
// in the shape's frame (x along the side, y towards the inside, px), id = its pattern number, pp = the side's
// period in px at that depth. Returns how many there are (at most kNearbyShapes); loop with
// `for (int i = 0; i < n; ++i)`.
// `join` gets the entries of the side across the nearest join, the second side's and a third side's across
// the nearer corner, as [join.x, join.y).
const int kNearbyShapes = 9;
int nearbyShapes(FxEdge e, float depth, float phase, int third, out vec2 q[kNearbyShapes],
                 out float id[kNearbyShapes], out float pp[kNearbyShapes], out ivec2 join) {
    int n = 0;
    join = ivec2(0);
    bool use3 = e.has3 && (third == kThirdAny || (third == kThirdNear && e.near3));
    bool use2 = e.has2 && !(use3 && e.swap2);
    // Only the sides the pixel has are passes of the loop: a software rasteriser runs every pass of a loop
    // with a fixed count for every fragment, but stops a loop once no fragment needs a further pass.
    int sides = 1 + int(use2) + int(use3);
    for (int k = 0; k < sides; ++k) {
        int s2 = k == 0 ? 0 : (k == 1 && use2 ? 1 : 2);
        vec4 kp;
        vec3 kc;
        vec2 rng;
        float d;
        sideOf(e, s2, kp, kc, rng, d);
        float cn = fxCellId(kp, kc, rng, depth, phase);
        float period = fxPeriodPx(kp, kc, depth);
        for (int j = -1; j <= 1; ++j) {
            float cid = cn + float(j);
            vec2 c = cellAt(kp, kc, rng, d, depth, phase, cid);
            if (c.x > 9e4) {
                continue;
            }
            q[n] = c;
            id[n] = cid;
            pp[n] = period;
            ++n;
        }
        if (k == 0) {
            join = ivec2(n);
        } else if (s2 == 1 || e.near3) {
            join.y = n;
        }
    }
    return n;
}

// nearbyShapes without the join's entries.
int nearbyShapes(FxEdge e, float depth, float phase, int third, out vec2 q[kNearbyShapes],
                 out float id[kNearbyShapes], out float pp[kNearbyShapes]) {
    ivec2 join;
    return nearbyShapes(e, depth, phase, third, q, id, pp, join);
}

// A convex join whose tan(turn / 2) is above this is acute: its angle inside the slice is below 45 degrees
// (a star's point, the tip of a sliver), and the slice next to it is narrow.
const float kAcuteTan = 2.4142136;

// Whether the shapes of the sides near the pixel light it once, as the brightest side's alone, not added
// up. At a concave sharp join (an inner corner of a star, a notch) the rows of both sides meet in the mitre
// and bend round the pixels inside the join, each of which sees the shapes of both rows near it where a
// straight side has one row. In the narrow arm an acute join closes, the rows of its two sides run past each
// other, nearer than their depth to the outline, where the shapes are cut off and only glow: the pixel sees
// the glow of both where one straight side gives one. Each row alone lights such a pixel as a straight side
// would. At other joins (a rectangle's corner) the rows turn away from the pixels inside, and their light
// adds up.
bool lightsOnce(FxEdge e) {
    return e.atCorner && e.has2 && (!e.cvx || abs(e.tm) > kAcuteTan);
}

// Takes the glow drawn since g0 (one side's shapes) into `brightest`, the brightest side's so far, and
// starts the next side's from g0 again.
void nextSide(vec3 g0, inout vec3 brightest) {
    brightest = max(brightest, gG - g0);
    gG = g0;
}

// Ends lightsOnce's drawing: the brightest side's glow on top of g0.
void brightestSide(vec3 g0, vec3 brightest) {
    gG = g0 + max(brightest, gG - g0);
}

// Distance to a curve y = base + f(x) from its vertical offset dy and slope f'; a bound that never falls
// below the distance to the band [base - amax, base + amax] the curve stays in.
float curveDist(float dy, float slope, float dBase, float amax) {
    return max(abs(dy) / sqrt(1.0 + slope * slope), abs(dBase) - amax);
}
