// Outline query: decides whether the primitive drawing this fragment owns the pixel (each pixel belongs to
// exactly one primitive, the nearest, with a strict tie order) and describes the pixel relative to the
// outline in an FxEdge record. Placed after the prelude, before the frame body.
//
// Texture layouts: uEdgeTex holds 16 texels per primitive (end points, pattern counts, links and flags, ring
// data, arc data, mitre trims and the primitives across its visual corners, visual side, neighbour list);
// uUnitTex one texel per unit; uGridTex two texels per unit (the cell grid of a crowded unit, zero
// otherwise); uCellTex one (first entry, entry count) per cell; uListTex one primitive index per entry.
// Indices are stored as floats and rounded with + 0.5. The vertex shader reads the quad's own primitive,
// unit and grid record once per vertex (vOwn, vUnit, vGrid); fragments fetch only the other primitives they
// compare with or join.
//
// Exact distances: fxD2, fxLine, fxLocal (straight sides and arcs), fxDashPos, fxDashDist, fxCellOf.
// FxEdge.d is exact to the outline except in the mitre beyond a visual corner, where it is the distance to
// the nearer side's line (a mitre join); a corner whose mitre would reach further than kMitreLimit times the
// depth is rounded instead, exact again. Joins inside a visual side (the points of a hand-drawn curve) are
// always rounded. fxG and the glows are weights, not distances.

uniform sampler2D uEdgeTex;
uniform sampler2D uCellTex;
uniform sampler2D uListTex;
uniform vec2 uFragOrg;    // window position of the viewport origin
uniform vec2 uFragScale;  // render px per window px

// A program built for tables without corner arcs (FX_NO_ARCS) or without crowded units (FX_NO_CROWDED)
// leaves their branches out: a software rasteriser runs both sides of every if for every fragment.
#ifdef FX_NO_ARCS
const bool kArcs = false;
#else
const bool kArcs = true;
#endif
#ifdef FX_NO_CROWDED
const bool kCrowded = false;
#else
const bool kCrowded = true;
#endif
// A program that draws the quads of straight sections only (FX_ONLY_STRAIGHT) or of corner arcs only
// (FX_ONLY_ARCS) leaves out the other kind's own query; its comparisons with the neighbours still measure
// both kinds.
#if defined(FX_ONLY_STRAIGHT)
const bool kOwnArc = false;
const bool kOwnStraight = true;
#elif defined(FX_ONLY_ARCS)
const bool kOwnArc = true;
const bool kOwnStraight = false;
#else
const bool kOwnArc = kArcs;
const bool kOwnStraight = true;
#endif
// The styles that cut their corners (chamfers, notches) read the corners the vertices hand over near a
// straight section (vCorner). Their programs for straight sections leave the ring neighbours one further on
// (vRing2) to the list walk, so that no program reads both: together they would take nearly all the inputs a
// fragment shader can have on common drivers (128 components), and a program that fails to link draws nothing.
#ifdef FX_STYLE
const bool kCornerCuts = FX_STYLE == kStyleHudNotch || FX_STYLE == kStyleTech || FX_STYLE == kStyleChamferDouble ||
                         FX_STYLE == kStyleCircuit || FX_STYLE == kStyleCyberCorners || FX_STYLE == kStyleOctagon ||
                         FX_STYLE == kStyleCyberHud;
#else
const bool kCornerCuts = true;
#endif
const bool kNearCorners = kCornerCuts && kOwnStraight;
const bool kRing2 = kArcs && !kNearCorners;

// A mitred corner reaches at most this many times the depth from its vertex (1 / cos(turn / 2)), like a
// stroke's miter limit; kMitreLimitTan is tan(turn / 2) at that limit.
const float kMitreLimit = 4.0;
const float kMitreLimitTan = 3.8729833;
// A soft join whose tan(turn / 2) is below this joins two sections of one straight line.
const float kStraightTan = 1e-3;
// The pattern numbers of a side that carries no shape.
const vec2 kNoShapes = vec2(1e9, -1e9);
// A section lies on a straight run up to a corner when the corner is within this many px of its line, plus
// kRunTan per px between them (a bend of about 2 degrees).
const float kRunSlack = 0.5;
const float kRunTan = 0.035;

in vec2 vP;
flat in vec2 vIdx;                 // primitive index, unit index
flat in vec4 vOwn[kEdgeOwnTexels]; // the primitive's own texels, kEdgeEnds to kEdgeBend
flat in vec4 vUnit;                // its unit's texel
flat in vec4 vGrid[2];             // its unit's cell grid record
flat in vec4 vRing[4];             // the end points and arc data of its ring neighbours next and prev
flat in float vOtherGap;           // the gap code of its nearest neighbour that is not a ring neighbour
flat in float vOtherFirst;         // its entry in the neighbour list: the entries before it are ring neighbours
flat in vec4 vRing2[4];            // the same as vRing for next's next and prev's prev
flat in vec4 vOther2;              // vOtherGap and vOtherFirst for the nearest neighbour other than those four;
                                   // the indices of next's next and prev's prev
flat in vec4 vCorner[8];           // the convex sharp corners near it, two texels each (outlineVertex.glsl)

#ifdef FX_COUNT_FRAGMENTS
// Fragment counters of the overdraw benchmark, never in the plugin's programs (the program that defines
// FX_COUNT_FRAGMENTS enables GL_ARB_shader_atomic_counters): fragments that reach the ownership query, and
// those that own their pixel.
layout(binding = 0, offset = 0) uniform atomic_uint fxQueried;
layout(binding = 0, offset = 4) uniform atomic_uint fxOwned;
#endif

struct FxEdge {
    float d;     // signed distance to the outline, px (+ inside)
    float s;     // px along the outline
    float k;     // pattern periods along the outline
    float L;     // ring length, px
    float N;     // periods in the ring
    float side;  // index of the side
    float sides; // number of sides
    float unit;  // slice or merged unit
    vec4 uv;     // per-unit values (x = level)
    float corner; // px along the outline to the nearest corner (0 on corner arcs)
    vec4 kp;     // owning side: count at start, count, px along, length
    vec3 kc;     // per px of depth: trim at start, trim at end, extra shortening (arcs)
    float d1;    // signed distance to the owning side's line
    bool has2;   // a second straight side meets it at the nearest end (its pattern data is valid)
    bool cvx;    // the corner in cd is convex
    bool atCorner; // cd, cvx, tm and cmax describe a visual corner: the join at the nearest end when that is
                   // one, else the nearer sharp corner of the owning visual side (soft joins inside a visual
                   // side carry no feature of their own)
    float tm;    // tan(turn / 2) at that corner
    vec2 cd;     // signed distances to that corner's two sides, the owning side's first: their lines (a mitre)
                 // beyond the corner, the depth of the pixel along the owning side
    bool fAt;    // fCd, fCvx and fTm describe the visual corner that corner features (chamfers, notches,
                 // corner marks and strokes) sit at: as atCorner, cvx, tm and cd, but measured from the lines
                 // a viewer sees as the corner's sides where a short section at the corner turns softly into
                 // its side (a kink at a hand-drawn tip), so that every section near the corner places a
                 // feature in the same place. The glow keeps to the outline as it is.
    bool fCvx;
    float fTm;
    vec2 fCd;
    // While the record is filled, the visual corner that fAt and the rest are worked out at, once, at its
    // end: fWant, there is one; fEnd, it is at the owning side's end; fCorner, the sections at the corner
    // (the owning side's, the other's); fLine, the sections whose lines a viewer sees as its sides.
    bool fWant;
    bool fEnd;
    ivec2 fCorner;
    ivec2 fLine;
    float d2;    // signed distance to the second side's line
    float tm2;   // tan(turn / 2) at the join with the second side (tm may describe a visual corner further on)
    vec4 kp2;    // pattern parameters of the second side
    vec3 kc2;    // trims of the second side
    vec2 rng;    // pattern numbers whose shapes the owning side draws: those of its whole visual side, bounded
                 // at sharp corners only
    vec2 rng2;   // the same for the second side; none when it is a section across a soft join (the owning
                 // side draws them)
    vec2 dash;   // pattern numbers whose dashes the owning side draws: the same as rng
    vec2 dash2;  // the same for the second side, also across a soft join, where a dash runs on into the next
                 // section and both sections measure it
    bool has3;   // a third side: a straight section across a sharp corner of the owning visual side
    bool near3;  // the third side lies across the nearer corner, not the far one (the other side of a narrow
                 // arm, which only small shapes reach across)
    bool swap2;  // the third side draws the second side's visual side from a section nearer the pixel: a style
                 // that draws the third draws it in place of the second side's shapes
    float d3;    // its line's signed distance, its pattern parameters, trims and shapes' pattern numbers
    vec4 kp3;
    vec3 kc3;
    vec2 rng3;
    int far3;    // the section at the owning visual side's far sharp corner, across it (-1 where that corner
                 // is not sharp or the section is the second side): fxFarSide finds the section of that
                 // visual side nearest to the pixel for a style that asks for it
    bool far3End; // that corner is at the owning visual side's end
    bool hasF;   // fxFarSide found that section near enough: its line's signed distance, pattern parameters,
                 // trims and shapes' pattern numbers
    float dF;
    vec4 kpF;
    vec3 kcF;
    vec2 rngF;
    int kf;      // the section across the owning section's far join where that join is soft (-1 elsewhere), as
    float tf;    // the second side is across the nearer one: px along to that join, its tan(turn / 2)
    float tmf;
    bool endF;   // that join is at the owning section's end
    vec4 vs;     // owning side's visual side: px from its start, its length (0 on a rounded corner's arcs),
                 // mitre trims at its start and end corners
    float at;    // px along the owning visual side from its start corner
    float jd;    // px along the owning primitive to the end where the second side meets it (to the visual
                 // corner whose section across is the second side); 0 on arcs
    float cmax;  // largest corner feature (chamfer, notch) that fits the nearest corner, px
};

// Texel i of the edge texture (texel kEdgeTexels * k + t is texel t of primitive k).
vec4 fxET(int i) { return texelFetch(uEdgeTex, ivec2(i % kEdgeTexWidth, i / kEdgeTexWidth), 0); }

// This fragment's centre in render px: the same value for every primitive that covers the pixel.
vec2 fxFragPx() {
    precise vec2 p = (gl_FragCoord.xy - uFragOrg) * uFragScale;
    return p;
}

float fxCross(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

// Pattern coordinate on a line `depth` px inside the outline. Each side keeps its number of periods between
// the two mitre points of that line; beyond the ends of the side it holds the corner's value.
float fxKof(vec4 kp, vec3 kc, float depth) {
    return kp.x + kp.y * clamp((kp.z - depth * kc.x) / max(kp.w - depth * (kc.x + kc.y), 1e-3), 0.0, 1.0);
}

// fxKof for the owning side of a record.
float fxK(FxEdge e, float depth) { return fxKof(e.kp, e.kc, depth); }

// fxKof without the clamp: the side carries on straight beyond its ends.
float fxKraw(vec4 kp, vec3 kc, float depth) {
    return kp.x + kp.y * (kp.z - depth * kc.x) / max(kp.w - depth * (kc.x + kc.y), 1e-3);
}

// Length in px of one pattern period on the line `depth` px inside.
float fxPeriodPx(vec4 kp, vec3 kc, float depth) {
    return max(kp.w - depth * (kc.x + kc.y + kc.z), 1e-3) / max(kp.y, 1e-3);
}

// Gaussian falloff: 1 at x = 0.
float fxG(float x, float sigma) { return exp(-x * x / max(2.0 * sigma * sigma, 1e-4)); }

// Distance from a point to the wedge where u <= 0 and v <= 0: u and v are its signed distances beyond two
// lines whose normals turn by an angle with 1 - cos = om. Exact; the distance to the apex where the feet on
// both lines leave the wedge, so the wedge's corner is rounded; the distance to one line when the two lines
// are one.
float fxWedgeDist(float u, float v, float om) {
    if (u <= 0.0 && v <= 0.0) {
        return 0.0;
    }
    float c = 1.0 - om;
    if (u > 0.0 && v - u * c <= 0.0) {
        return u;
    }
    if (v > 0.0 && u - v * c <= 0.0) {
        return v;
    }
    // |apex|^2 = (u^2 + v^2 - 2uv cos) / sin^2, written to stay exact as the turn goes to zero.
    return sqrt(((u - v) * (u - v) + 2.0 * u * v * om) / max(om * (2.0 - om), 1e-12));
}

// Glow of an unbroken band between depths lo and hi: 1 inside, falling off with the distance on both sides;
// rounded outside convex corners, rounded inside concave ones, and near a corner whose turn is small the
// same as along a single straight side.
float fxBandGlow(FxEdge e, float lo, float hi, float sigma) {
    if (!e.atCorner) {
        // Along a visual side the depth is exact.
        return fxG(max(lo - e.d, 0.0), sigma) * fxG(max(e.d - hi, 0.0), sigma);
    }
    float o1 = fxG(max(lo - e.cd.x, 0.0), sigma);
    float i1 = fxG(max(e.cd.x - hi, 0.0), sigma);
    // The corner's turn from its mitre trim tan(turn / 2).
    float om = 2.0 * e.tm * e.tm / (1.0 + e.tm * e.tm);
    if (e.cvx) {
        // Outside: distance to the band's wedge; inside: to the nearer side's line.
        float inner = max(i1, fxG(max(e.cd.y - hi, 0.0), sigma));
        return fxG(fxWedgeDist(lo - e.cd.x, lo - e.cd.y, om), sigma) * inner;
    }
    float outer = max(o1, fxG(max(lo - e.cd.y, 0.0), sigma));
    return outer * fxG(fxWedgeDist(e.cd.x - hi, e.cd.y - hi, om), sigma);
}

// This pixel in px (x along the side, y towards the inside) seen from the point of the line at `depth` that
// lies dk periods back along the side. Exact on straight sides and on corner arcs.
vec2 fxLocal(vec4 kp, vec3 kc, float d, float depth, float dk) {
    if (kOwnArc && kc.z != 0.0) { // only an arc's own record bends
        float sweep = abs(kc.z);
        float sg = sign(kc.z);
        float r = kp.w / sweep;
        float lv = r - sg * d;
        float rl = r - sg * depth;
        float angle = clamp(dk / max(kp.y, 1e-3) * sweep, -3.14159, 3.14159);
        return vec2(lv * sin(angle), sg * (rl - lv * cos(angle)));
    }
    return vec2(dk * fxPeriodPx(kp, kc, depth), d - depth);
}

// This pixel seen from the nearest point of the nearest dash of one side. Dashes lie on the line at `depth`,
// centred on whole pattern numbers moved by `phase`, 2h periods long; rng = the pattern numbers of this
// side. (1e5, 1e5) when the side has no dash. Measured along the path, so no jump at a side/arc seam.
vec2 fxDashPos(vec4 kp, vec3 kc, vec2 rng, float d, float depth, float phase, float h) {
    if (kp.y < 1e-4) {
        return vec2(1e5); // a side too short for a period carries no dash
    }
    float k = fxKraw(kp, kc, depth);
    float kl = clamp(k, rng.x, rng.y);
    float g = fract(kl + phase);
    float dk = k - kl;
    if (h < g && g < 1.0 - h) {
        float kL = kl - (g - h);
        float kR = kl + (1.0 - h - g);
        float dL = kL >= rng.x ? k - kL : 1e9;
        float dR = kR <= rng.y ? kR - k : 1e9;
        if (dL > 1e8 && dR > 1e8) {
            return vec2(1e5);
        }
        dk = dL <= dR ? dL : -dR;
    }
    return vec2(dk * max(kp.w - depth * (kc.x + kc.y), 1e-3) / max(kp.y, 1e-3), d - depth);
}

// Distance in px to the nearest dash of a dashed band between depths lo and hi, also around corners. A
// dash lies at its depth from the outline as it really is: where a side's line says the pixel is at the
// dash's depth but the outline is nearer (a narrow slice, the far side of a sliver), there is no dash.
float fxDashDist(FxEdge e, float lo, float hi, float phase, float h) {
    float D = 0.5 * (lo + hi);
    float hw = 0.5 * (hi - lo);
    float across = abs(e.d - D);
    vec2 q = fxDashPos(e.kp, e.kc, e.dash, e.d1, D, phase, h);
    float r = length(vec2(q.x, max(max(abs(q.y), across) - hw, 0.0)));
    if (e.has2) {
        vec2 q2 = fxDashPos(e.kp2, e.kc2, e.dash2, e.d2, D, phase, h);
        r = min(r, length(vec2(q2.x, max(max(abs(q2.y), across) - hw, 0.0))));
    }
    return r;
}


// Gaussian glow of the nearest dash.
float fxDashGlow(FxEdge e, float lo, float hi, float phase, float h, float sigma) {
    return fxG(fxDashDist(e, lo, hi, phase, h), sigma);
}

// This pixel in the frame of the nearest rigid shape riding on the line at `depth` (one per period, centred
// on whole pattern numbers moved by `phase`): x along the side, y towards the inside, px. Each shape stays in
// the straight frame of the side its centre is on. (1e5, 1e5) when the side has no shape.
vec2 fxCellOf(vec4 kp, vec3 kc, vec2 rng, float d, float depth, float phase) {
    float u = fxKraw(kp, kc, depth) + phase;
    float lo = ceil(rng.x + phase - 1e-4);
    float hi = ceil(rng.y + phase - 1e-4) - 1.0;
    if (hi < lo) {
        return vec2(1e5);
    }
    return fxLocal(kp, kc, d, depth, u - clamp(floor(u + 0.5), lo, hi));
}

// fxCellOf for the owning side (xy) and for the second side (zw, or 1e5 without one).
vec4 fxCells(FxEdge e, float depth, float phase) {
    vec2 own = fxCellOf(e.kp, e.kc, e.rng, e.d1, depth, phase);
    vec2 other = e.has2 ? fxCellOf(e.kp2, e.kc2, e.rng2, e.d2, depth, phase) : vec2(1e5);
    return vec4(own, other);
}

// The number of the shape fxCellOf picks.
float fxCellId(vec4 kp, vec3 kc, vec2 rng, float depth, float phase) {
    float u = fxKraw(kp, kc, depth) + phase;
    float lo = ceil(rng.x + phase - 1e-4);
    float hi = ceil(rng.y + phase - 1e-4) - 1.0;
    return clamp(floor(u + 0.5), lo, max(lo, hi));
}

// Squared distance from p to one primitive (o = its end points, oc = its arc data). Bit for bit the same for
// every primitive that evaluates it, so neighbours agree on who is nearer. Beyond an end it is the distance
// to that vertex, the same for both sides that share it. fxD2Kind measures a primitive known to be a corner
// arc (arcs and not straights) or a straight section (straights and not arcs) with that kind's branch only.
float fxD2Kind(vec2 p, vec4 o, vec4 oc, bool arcs, bool straights) {
    precise float r;
    if (arcs && (!straights || oc.z > 0.0)) {
        precise vec2 v = p - oc.xy;
        precise vec2 va = o.xy - oc.xy;
        precise vec2 vb = o.zw - oc.xy;
        precise float ca = oc.w * fxCross(va, v);
        precise float cb = oc.w * fxCross(v, vb);
        if (ca >= 0.0 && cb >= 0.0) {
            precise float dr = length(v) - oc.z;
            r = dr * dr;
            return r;
        }
        precise vec2 qa = p - o.xy;
        precise vec2 qb = p - o.zw;
        r = min(dot(qa, qa), dot(qb, qb));
        return r;
    }
    precise vec2 ab = o.zw - o.xy;
    precise vec2 pa = p - o.xy;
    precise vec2 pb = p - o.zw;
    precise float l2 = max(dot(ab, ab), 1e-8);
    precise float t = dot(pa, ab) / l2;
    precise float da = dot(pa, pa);
    precise float db = dot(pb, pb);
    if (t <= 0.0) {
        r = da;
        return r;
    }
    if (t >= 1.0) {
        r = db;
        return r;
    }
    precise vec2 q = pa - ab * t;
    r = min(dot(q, q), min(da, db));
    return r;
}

float fxD2(vec2 p, vec4 o, vec4 oc) { return fxD2Kind(p, o, oc, kArcs, true); }

// Distance from p to the line of a primitive (to the circle of a corner arc) from its end points o and arc
// data oc; the same for whoever asks. fxLineKind as fxD2Kind.
float fxLineKind(vec2 p, vec4 o, vec4 oc, bool arcs, bool straights) {
    precise float r;
    if (arcs && (!straights || oc.z > 0.0)) {
        precise vec2 v = p - oc.xy;
        r = abs(length(v) - oc.z);
        return r;
    }
    precise vec2 dir = o.zw - o.xy;
    precise vec2 pa = p - o.xy;
    r = abs(fxCross(dir, pa)) * inversesqrt(max(dot(dir, dir), 1e-12));
    return r;
}

float fxLine(vec2 p, vec4 o, vec4 oc) { return fxLineKind(p, o, oc, kArcs, true); }

// True when primitive me (the quad's own) loses a tie in squared distance to primitive j, whose end points and
// arc data are o and oc: the one whose line is further from the pixel wins (this splits a corner wedge along
// its bisector, like a mitre), then the lower number.
bool fxLoses(vec2 p, int me, int j, vec4 o, vec4 oc) {
    precise float lj = fxLine(p, o, oc);
    precise float lm = fxLineKind(p, vOwn[kEdgeEnds], vOwn[kEdgeArc], kOwnArc, kOwnStraight);
    return lj > lm || (lj == lm && j < me);
}

// True when primitive j, whose squared distance to p is d2 and whose end points and arc data are o and oc,
// is nearer to p than primitive me (squared distance dme), ties broken by fxLoses.
bool fxBeats(vec2 p, int me, float dme, int j, float d2, vec4 o, vec4 oc) {
    return d2 < dme || (d2 == dme && fxLoses(p, me, j, o, oc));
}

// True when primitive me owns the pixel p (dme = its squared distance): no primitive that may be nearer is
// nearer. ring gets the squared distances to me's ring neighbours next (x) and prev (y), which the depth's
// side finding compares.
// - In a crowded unit the candidates are those listed for the pixel's cell, and the list must name me.
// - Else they are the ring neighbours, handed over by the vertices, and the neighbour list. The list is
//   sorted nearest first: a neighbour at a gap of more than twice this pixel's distance is farther from the
//   pixel than this primitive (triangle inequality), and so is every one after it. Along most of a side even
//   the nearest neighbour that is not a ring neighbour is that far, and the pixel fetches nothing.
bool fxOwns(vec2 p, int me, float dme, int next, int prev, out vec2 ring) {
    vec4 g0 = vGrid[0];
    bool crowded = kCrowded && g0.z > 0.0;
    precise float dNext = fxD2(p, vRing[0], vRing[1]);
    precise float dPrev = fxD2(p, vRing[2], vRing[3]);
    ring = vec2(dNext, dPrev);
    if (fxBeats(p, me, dme, next, dNext, vRing[0], vRing[1]) ||
        fxBeats(p, me, dme, prev, dPrev, vRing[2], vRing[3])) {
        return false;
    }
    float farGap = 2.0 * float(kNeighbourGapPerPx) * sqrt(dme) * 1.0001 + 0.01;
    float otherGap = vOtherGap;
    float otherFirst = vOtherFirst;
    if (kRing2) {
        // Around a rounded corner the other half arc and the side beyond it are the nearest primitives
        // after the ring neighbours, near enough to be measured for most pixels: compared here, without a
        // fetch, they drop out of the list walk.
        precise float dNext2 = fxD2(p, vRing2[0], vRing2[1]);
        precise float dPrev2 = fxD2(p, vRing2[2], vRing2[3]);
        int next2 = int(vOther2.z + 0.5);
        int prev2 = int(vOther2.w + 0.5);
        if (fxBeats(p, me, dme, next2, dNext2, vRing2[0], vRing2[1]) ||
            fxBeats(p, me, dme, prev2, dPrev2, vRing2[2], vRing2[3])) {
            return false;
        }
        otherGap = vOther2.x;
        otherFirst = vOther2.y;
    }
    if (!crowded && otherGap > farGap) {
        return true;
    }
    int first = kEdgeTexels * me + kEdgeNeighbours;
    int cnt = min(int(vOwn[kEdgeLinks].w + 0.5), 32);
    // The ring neighbours (and those one further on) at the head of the list are measured already.
    int start = int(otherFirst + 0.5);
    if (crowded) {
        vec4 g1 = vGrid[1];
        int nx = int(g0.w + 0.5);
        int ny = int(g1.x + 0.5);
        vec2 cf = clamp(floor((p - g0.xy) * g0.z), vec2(0.0), vec2(float(nx - 1), float(ny - 1)));
        int ci = int(g1.y + 0.5) + int(cf.y) * nx + int(cf.x);
        vec2 cell = texelFetch(uCellTex, ivec2(ci & 2047, ci >> 11), 0).xy;
        first = int(cell.x + 0.5);
        cnt = int(cell.y + 0.5);
        start = 0;
    }
    // A cell's list names this primitive where it may own a pixel of the cell.
    bool mine = !crowded;
    vec4 pack = vec4(0.0);
    for (int n = start; n < cnt; ++n) {
        int j;
        if (crowded) {
            int li = first + n;
            j = int(texelFetch(uListTex, ivec2(li & 2047, li >> 11), 0).x + 0.5);
        } else {
            if ((n & 3) == 0 || n == start) {
                pack = fxET(first + (n >> 2));
            }
            int entry = int(pack[n & 3] + 0.5);
            j = entry / kNeighbourGapSteps;
            if (float(entry - j * kNeighbourGapSteps) > farGap) {
                break;
            }
        }
        if (j == me) {
            mine = true;
            continue;
        }
        if (j == next || j == prev) {
            continue;
        }
        vec4 o = fxET(kEdgeTexels * j + kEdgeEnds);
        vec4 oc = fxET(kEdgeTexels * j + kEdgeArc);
        precise float d2 = fxD2(p, o, oc);
        if (fxBeats(p, me, dme, j, d2, o, oc)) {
            return false;
        }
    }
    return mine;
}

// One primitive's fields, decoded from its texels (layout in EdgeLayout.glsl).
struct FxPrim {
    vec2 a;        // start point
    vec2 b;        // end point
    float along;   // px from the ring's first primitive
    float len;     // length, px
    float k0;      // pattern count at its start
    float kn;      // pattern count along it
    int prev;      // ring neighbours
    int next;
    int flags;     // kFlag* bits
    float ringLen; // ring length, px
    float ringN;   // pattern total of the ring
    float side;    // visual side
    float sides;   // visual sides of the ring
    vec2 centre;   // arc centre
    float radius;  // arc radius, 0 for a straight section
    float sgn;     // arc turn sign
    vec2 trim;     // mitre trims tan(turn / 2) at start and end
    vec4 vs;       // visual side: px from its start, its length, its trims at start and end
    vec2 across;   // the primitives across its visual side's start and end corners, -1 where not sharp
    vec2 bend;     // its visual side's shortening per px of depth at the soft joins before it, and in all
    vec4 lines;    // the sections whose lines a viewer sees as the sides of its visual side's start corner
                   // (its own side's, the other's) and of its end corner; -1 where a corner is not sharp
};

FxPrim fxPrimOf(vec4 ends, vec4 counts, vec4 links, vec4 ring, vec4 arc, vec4 trims, vec4 side, vec4 bend) {
    FxPrim m;
    m.a = ends.xy;
    m.b = ends.zw;
    m.along = counts.x;
    m.len = counts.y;
    m.k0 = counts.z;
    m.kn = counts.w;
    m.prev = int(links.x + 0.5);
    m.next = int(links.y + 0.5);
    m.flags = int(links.z + 0.5);
    m.ringLen = ring.x;
    m.ringN = ring.y;
    m.side = ring.z;
    m.sides = ring.w;
    m.centre = arc.xy;
    m.radius = arc.z;
    m.sgn = arc.w;
    m.trim = trims.xy;
    m.across = trims.zw;
    m.vs = side;
    m.bend = bend.xy;
    m.lines = vec4(m.radius > 0.0 ? vec2(-1.0) : arc.xy, bend.zw);
    return m;
}

// Primitive k, read from the edge texture.
FxPrim fxPrim(int k) {
    int base = kEdgeTexels * k;
    return fxPrimOf(fxET(base + kEdgeEnds), fxET(base + kEdgeCounts), fxET(base + kEdgeLinks),
                    fxET(base + kEdgeRing), fxET(base + kEdgeArc), fxET(base + kEdgeTrims), fxET(base + kEdgeSide),
                    fxET(base + kEdgeBend));
}

// The primitive whose quad this fragment belongs to, as its vertices handed it over.
FxPrim fxOwnPrim() {
    return fxPrimOf(vOwn[kEdgeEnds], vOwn[kEdgeCounts], vOwn[kEdgeLinks], vOwn[kEdgeRing], vOwn[kEdgeArc],
                    vOwn[kEdgeTrims], vOwn[kEdgeSide], vOwn[kEdgeBend]);
}

// What the record says about one side of a corner: its pattern parameters, the pattern numbers whose
// shapes are its own, its line's signed distance, its px along the ring at its start, its visual side.
struct FxSide {
    float at; // px along its visual side
    vec4 kp;
    vec3 kc;
    vec2 rng;
    vec2 dash;
    float d;
    float s0;
    float side;
    vec4 vs;
};

// A straight primitive seen from the pixel p: pattern numbers stop at the ends where a straight section
// meets it (a corner arc carries them on). A section of a longer visual side takes its pattern position
// from the whole side, trimmed at the side's corners and, on the line at a depth, at its soft joins, so that
// the periods of the side keep one length along its straight runs and run on across its soft joins.
FxSide fxStraightSide(FxPrim m, vec2 p) {
    vec2 dir = (m.b - m.a) / m.len;
    float tt = dot(p - m.a, dir);
    FxSide s;
    s.d = dot(p - m.a, vec2(-dir.y, dir.x));
    s.at = m.vs.x + tt;
    s.s0 = m.along;
    if (m.vs.y > 0.0 && abs(m.vs.y - m.len) > 1e-3) {
        float density = m.kn / m.len;
        s.kp = vec4(m.k0 - density * m.vs.x, density * m.vs.y, m.vs.x + tt, m.vs.y);
        // On the line at a depth the side is shorter at its corners and at every soft join that turns (a
        // curve drawn with points): the periods shrink with it where it bends, and the positions of two
        // sections meet at their join's mitre point at every depth.
        s.kc = vec3(m.vs.z + m.bend.x, m.vs.w + m.bend.y - m.bend.x, 0.0);
        s.s0 = m.along - m.vs.x;
    } else {
        s.kp = vec4(m.k0, m.kn, tt, m.len);
        s.kc = vec3(m.trim, 0.0);
    }
    // The pattern numbers of the whole visual side, bounded at its sharp corners only.
    vec2 sideRng = vec2(m.across.x >= 0.0 ? s.kp.x : -1e9, m.across.y >= 0.0 ? s.kp.x + s.kp.y : 1e9);
    bool softStart = (m.flags & kFlagStartSoft) != 0;
    bool softEnd = (m.flags & kFlagEndSoft) != 0;
    // A section of a longer visual side draws every shape of that side near the pixel, in its own frame: on
    // a curve of sections shorter than a period most sections hold no shape of their own, and a shape's
    // light must not stop where the next section takes the pixel over. The frames of neighbouring sections
    // differ by their small turn only, so the shape barely moves where the owner changes.
    s.rng = vec2(softStart ? sideRng.x : ((m.flags & kFlagStartArc) == 0 ? m.k0 : -1e9),
                 softEnd ? sideRng.y : ((m.flags & kFlagEndArc) == 0 ? m.k0 + m.kn : 1e9));
    s.dash = s.rng;
    s.side = m.side;
    s.vs = m.vs;
    return s;
}

// Fills the owning side's part of the record.
void fxSetOwn(inout FxEdge e, FxSide s) {
    e.d1 = s.d;
    e.kp = s.kp;
    e.kc = s.kc;
    e.rng = s.rng;
    e.dash = s.dash;
    e.side = s.side;
    e.vs = s.vs;
    e.at = s.at;
    e.s = s.s0 + s.kp.z;
}

// Fills the second side's part of the record.
void fxSetSecond(inout FxEdge e, FxSide s, bool convex) {
    e.has2 = true;
    e.cvx = convex;
    e.d2 = s.d;
    e.kp2 = s.kp;
    e.kc2 = s.kc;
    e.rng2 = s.rng;
    e.dash2 = s.dash;
}

// A corner arc: depth from the circle inside its wedge, from the nearer end point outside it.
void fxOnArc(inout FxEdge e, FxPrim m, vec2 p) {
    vec2 v = p - m.centre;
    vec2 va = m.a - m.centre;
    vec2 vb = m.b - m.centre;
    float lv = max(length(v), 1e-4);
    float sweep = max(m.len / m.radius, 1e-4);
    float th;
    float d;
    if (m.sgn * fxCross(va, v) >= 0.0 && m.sgn * fxCross(v, vb) >= 0.0) {
        th = acos(clamp(dot(va, v) / (m.radius * lv), -1.0, 1.0));
        d = m.sgn * (m.radius - lv);
    } else {
        vec2 qa = p - m.a;
        vec2 qb = p - m.b;
        th = dot(qa, qa) < dot(qb, qb) ? 0.0 : sweep;
        d = (m.sgn * (m.radius - lv) >= 0.0 ? 1.0 : -1.0) * sqrt(min(dot(qa, qa), dot(qb, qb)));
    }
    FxSide s;
    s.d = d;
    s.kp = vec4(m.k0, m.kn, clamp(th, 0.0, sweep) * m.radius, m.len);
    s.at = m.vs.x + s.kp.z;
    s.kc = vec3(0.0, 0.0, m.sgn * sweep); // an arc inside a convex corner gets shorter with depth
    s.rng = vec2(-1e9, 1e9);
    s.dash = s.rng;
    s.s0 = m.along;
    s.side = m.side;
    s.vs = m.vs;
    fxSetOwn(e, s);
    e.d = d;
}

// Primitive o of the ring, met at the end (atEnd) or the start of primitive me, seen across the ring's
// seam: its pattern numbers and px along carry on from me's without a jump.
void fxAcrossSeam(inout FxSide s, FxPrim m, int me, int o, bool atEnd) {
    if (atEnd && o < me) {
        s.s0 += m.ringLen;
        s.kp.x += m.ringN;
        s.rng += vec2(m.ringN);
        s.dash += vec2(m.ringN);
    }
    if (!atEnd && o > me) {
        s.s0 -= m.ringLen;
        s.kp.x -= m.ringN;
        s.rng -= vec2(m.ringN);
        s.dash -= vec2(m.ringN);
    }
}

// Records the visual corner that corner features sit at: between the owning side's section ownCorner and
// the other side's section otherCorner, at the owning side's end when atEnd; `lines` are the owning section's
// corner lines (FxPrim.lines). With kinkOnly, only where a kink hides a side's line: the lines of the
// sections at the corner describe no side there.
void fxWantCorner(inout FxEdge e, vec4 lines, int ownCorner, int otherCorner, bool atEnd, bool kinkOnly) {
    vec2 l = atEnd ? lines.zw : lines.xy;
    e.fWant = l.x > -0.5 && !(kinkOnly && ivec2(l + 0.5) == ivec2(ownCorner, otherCorner));
    e.fEnd = atEnd;
    e.fCorner = ivec2(ownCorner, otherCorner);
    e.fLine = ivec2(l + 0.5);
}

// The signed distance from p to the line of section k (positive on its solid side) and its direction.
vec3 fxLineOf(int k, vec2 p) {
    vec4 ends = fxET(kEdgeTexels * k + kEdgeEnds);
    vec2 d = normalize(ends.zw - ends.xy);
    return vec3(fxCross(d, p - ends.xy), d);
}

// The corner that corner features sit at (fAt, fCvx, fTm, fCd), from the corner recorded by fxWantCorner:
// the corner the glow is measured from where that is the same corner and no kink hides the line of either
// side; else the corner of the corner lines, the same for every section near the corner.
void fxFeatureCorner(inout FxEdge e, vec2 p) {
    e.fAt = e.atCorner;
    e.fCvx = e.cvx;
    e.fTm = e.tm;
    e.fCd = e.cd;
    if (!e.fWant || (e.atCorner && e.fLine == e.fCorner)) {
        return;
    }
    vec3 lo = fxLineOf(e.fLine.x, p);
    vec3 lx = fxLineOf(e.fLine.y, p);
    vec2 din = e.fEnd ? lo.yz : lx.yz;
    vec2 dout = e.fEnd ? lx.yz : lo.yz;
    // tan(turn / 2) = sin / (1 + cos) of the turn from din to dout.
    float sn = fxCross(din, dout);
    e.fAt = true;
    e.fCvx = sn > 0.0;
    e.fTm = sn / max(1.0 + dot(din, dout), 1e-4);
    e.fCd = vec2(lo.x, lx.x);
}

// The sharp corner of the owning visual side nearer along it, for a pixel whose nearer join lies inside that
// side on a straight run up to that corner: a side drawn with many points draws as a side drawn as one
// section, with the corner features (chamfers, notches) and the corner glow. The corner's sides are this
// pixel's depth and the line of the section across the corner, as the section at the corner has them. Where
// the soft join does not turn (a straight side drawn with extra points) the section across the corner also
// becomes the second side, so the other side's pattern near the corner is drawn; where it turns (a curve)
// the neighbour across the soft join stays the second side. Nothing changes where that corner is rounded or
// the ring has no corner. Returns the primitive it made the second side, -1 when it made none.
int fxSideCorner(inout FxEdge e, FxPrim m, int me, vec2 p, bool straight) {
    bool atStart = e.at < 0.5 * m.vs.y;
    float o = atStart ? m.across.x : m.across.y;
    if (o < -0.5) {
        return -1;
    }
    int k = int(o + 0.5);
    FxPrim c = fxPrim(k);
    // The owning side's section at the corner.
    int ownCorner = atStart ? c.next : c.prev;
    float cmax = 0.5 * min(m.vs.y, c.vs.y);
    // Only along a straight run up to the corner: on a curve the line across the corner says nothing about
    // where the outline is away from the corner. Within reach of the largest corner feature the features
    // still sit at the corner, measured from the lines a viewer sees as its sides.
    vec2 corner = atStart ? c.b : c.a;
    vec2 dir = (m.b - m.a) / m.len;
    float off = abs(fxCross(dir, corner - m.a));
    bool seen = (atStart ? e.at : m.vs.y - e.at) <= cmax;
    if (off > kRunSlack + kRunTan * abs(dot(corner - p, dir))) {
        if (seen) {
            e.cmax = cmax;
            fxWantCorner(e, m.lines, ownCorner, k, !atStart, false);
        }
        return -1;
    }
    FxSide across = fxStraightSide(c, p);
    bool convex = (c.flags & (atStart ? kFlagEndConvex : kFlagStartConvex)) != 0;
    if (convex && across.d < e.d - kRunSlack) {
        // The line across a convex corner passes nearer than the outline (a short section across the corner
        // that turns away from its side): it describes no side here.
        if (seen) {
            fxWantCorner(e, m.lines, ownCorner, k, !atStart, true);
            e.cmax = e.fWant ? cmax : e.cmax;
        }
        return -1;
    }
    fxAcrossSeam(across, m, me, k, !atStart);
    if (straight) {
        fxSetSecond(e, across, convex);
        e.jd = max(atStart ? e.at : m.vs.y - e.at, 0.0);
    }
    e.cvx = convex;
    e.atCorner = true;
    e.tm = atStart ? m.vs.z : m.vs.w;
    e.tm2 = straight ? e.tm : e.tm2;
    e.cmax = cmax;
    e.cd = vec2(e.d, across.d);
    fxWantCorner(e, m.lines, ownCorner, k, !atStart, false);
    return straight ? k : -1;
}

// The section of the visual side across the owning visual side's corner at `atEnd` nearest to p: from `k`,
// the section at that corner, on across the soft joins leading away from the corner (at most two) while the
// join turns and the next section is nearer. At a sharp corner between a long side and a curve, or a short
// section that turns into a long side, the section at the corner may lie far from the pixel, and so would
// the shapes drawn in its frame; along a straight run every section's frame is the same.
int fxNearestAcross(int k, bool atEnd, vec2 p) {
    float best = fxD2(p, fxET(kEdgeTexels * k + kEdgeEnds), vec4(0.0));
    for (int step = 0; step < 2; ++step) {
        // The side across the corner at the owner's end starts there and runs on through its ends; across
        // the corner at the owner's start it ends there and runs back through its starts.
        vec4 links = fxET(kEdgeTexels * k + kEdgeLinks);
        vec4 trims = fxET(kEdgeTexels * k + kEdgeTrims);
        float turn = atEnd ? trims.y : trims.x;
        if ((int(links.z + 0.5) & (atEnd ? kFlagEndSoft : kFlagStartSoft)) == 0 || abs(turn) < kStraightTan) {
            break;
        }
        int o = int((atEnd ? links.y : links.x) + 0.5);
        float d = fxD2(p, fxET(kEdgeTexels * o + kEdgeEnds), vec4(0.0));
        if (d >= best) {
            break;
        }
        best = d;
        k = o;
    }
    return k;
}

// The third side: a section of a neighbouring visual side whose shapes reach the pixel and that the second
// side does not draw already.
// - Across the owning visual side's nearer sharp corner, the section of the side there nearest to the pixel
//   (near3): styles whose shapes keep near their line draw them. Where that is a section further along than
//   the second side (the section at the corner), they draw that visual side's shapes in its frame in place of
//   the second side's (swap2).
// - Else across the far sharp corner: in a narrow arm (a star's point, the tip of a sliver) the shapes of the
//   arm's other side lie across the arm, within reach of the pixel, and their light must not stop where the
//   pixel's owner changes. Only styles with small shapes draw those.
void fxSetThird(inout FxEdge e, FxPrim m, int me, vec2 p, int second) {
    bool nearEnd = e.at >= 0.5 * m.vs.y;
    float ff = nearEnd ? m.across.x : m.across.y;
    e.far3 = ff > -0.5 && int(ff + 0.5) != second ? int(ff + 0.5) : -1;
    e.far3End = !nearEnd;
    float f = nearEnd ? m.across.y : m.across.x;
    int k = -1;
    bool fromEnd = nearEnd;
    if (f > -0.5) {
        int c = int(f + 0.5);
        k = fxNearestAcross(c, nearEnd, p);
        if (k == second) {
            k = -1;
        } else {
            e.swap2 = c == second;
        }
    }
    e.near3 = k >= 0;
    if (k < 0) {
        f = nearEnd ? m.across.x : m.across.y;
        k = int(f + 0.5);
        fromEnd = !nearEnd;
        if (f < -0.5 || k == second) {
            return;
        }
    }
    FxSide s = fxStraightSide(fxPrim(k), p);
    fxAcrossSeam(s, m, me, k, fromEnd);
    e.has3 = true;
    e.d3 = s.d;
    e.kp3 = s.kp;
    e.kc3 = s.kc;
    e.rng3 = s.rng;
}

// The side across the owning visual side's far sharp corner, for a style whose shapes on the line at depths
// lo .. hi from it reach across a narrow arm (a star's point, a sliver): there the arm's other side lies
// within reach of the pixel along most of the arm, and the light of its shapes must not stop down the arm's
// middle, where the owner changes from one side to the other. The section of that visual side nearest to the
// pixel (see fxNearestAcross) draws them, as it does for the pixels it owns across that line. Sets hasF and
// the F fields where that section's line lies within lo .. hi of the pixel; costs a look at the corner's
// section only where it lies further (across the far corner of a wide slice).
void fxFarSide(inout FxEdge e, float lo, float hi) {
    if (e.far3 < 0) {
        return;
    }
    vec2 p = fxFragPx();
    int k = fxNearestAcross(e.far3, e.far3End, p);
    vec3 l = fxLineOf(k, p);
    if (l.x < lo || l.x > hi) {
        return;
    }
    int me = int(vIdx.x + 0.5);
    FxSide s = fxStraightSide(fxPrim(k), p);
    fxAcrossSeam(s, fxOwnPrim(), me, k, e.far3End);
    e.hasF = true;
    e.dF = s.d;
    e.kpF = s.kp;
    e.kcF = s.kc;
    e.rngF = s.rng;
}

// A straight section, and the straight section it meets at the pixel's nearer end, if any. Past that end
// the depth is the mitre's (the nearer line's) at a visual corner within the mitre limit, the exact distance
// to the vertex everywhere else; at a corner the side whose line is nearer takes over the pattern data.
// ring: the squared distances to the ring neighbours next and prev, as fxOwns measured them.
void fxOnStraight(inout FxEdge e, FxPrim m, int me, vec2 p, vec2 ring) {
    FxSide own = fxStraightSide(m, p);
    float tt = dot(p - m.a, m.b - m.a) / m.len;
    // The join whose neighbour is nearer: where two sections share the pixel, each then takes the other as
    // its second side, so whatever both draw is the same on both sides of the boundary.
    float dNext = ring.x;
    float dPrev = ring.y;
    bool atEnd = dNext != dPrev ? dNext < dPrev : tt > 0.5 * m.len;
    // To the join whose neighbour is the second side: in a narrow slice (a sliver) the nearer neighbour is
    // the slice's other long side, met at the far tip, not the short side at the nearer end.
    e.jd = max(atEnd ? m.len - tt : tt, 0.0);
    bool beyond = atEnd ? tt > m.len : tt < 0.0;
    vec2 V = atEnd ? m.b : m.a;
    float dl = own.d;
    e.d = dl;
    if (kArcs && (m.flags & (atEnd ? kFlagEndArc : kFlagStartArc)) != 0) {
        // A corner arc continues the side: past the end the depth is taken from the end point.
        if (beyond) {
            own.d = (dl >= 0.0 ? 1.0 : -1.0) * length(p - V);
            own.kp.z += clamp(tt, 0.0, m.len) - tt;
            own.at += clamp(tt, 0.0, m.len) - tt;
            e.d = own.d;
        }
        fxSetOwn(e, own);
        return;
    }
    int o = atEnd ? m.next : m.prev;
    FxPrim mo = fxPrim(o);
    FxSide other = fxStraightSide(mo, p);
    fxAcrossSeam(other, m, me, o, atEnd);
    bool convex = (m.flags & (atEnd ? kFlagEndConvex : kFlagStartConvex)) != 0;
    bool soft = (m.flags & (atEnd ? kFlagEndSoft : kFlagStartSoft)) != 0;
    int second = -1;
    if (!soft && !beyond && convex && other.d < dl - kRunSlack) {
        // A short section across a convex corner that turns away from this side: its line passes nearer than
        // the outline, through the slice, and describes no side here. The sections beyond it may, and the
        // corner features sit at the corner of their lines.
        fxSetOwn(e, own);
        fxWantCorner(e, m.lines, me, o, atEnd, true);
        if (e.fWant) {
            e.cmax = 0.5 * min(own.vs.y, other.vs.y);
        }
    } else {
        e.atCorner = !soft;
        e.tm = atEnd ? m.trim.y : m.trim.x;
        e.tm2 = e.tm;
        if (!soft) {
            // A corner feature takes at most half of either visual side.
            e.cmax = 0.5 * min(own.vs.y, other.vs.y);
        }
        if (beyond) {
            float mitre = convex ? min(dl, other.d) : max(dl, other.d);
            e.d = mitre;
            if (soft || abs(e.tm) > kMitreLimitTan) {
                // Round: the vertex is the nearest point of the outline.
                e.d = (mitre >= 0.0 ? 1.0 : -1.0) * length(p - V);
            }
            if (!soft && (convex ? (other.d < dl) : (other.d > dl))) {
                // In its half of the corner the other side owns the pattern data.
                fxSetOwn(e, other);
                fxSetSecond(e, own, convex);
                e.cd = vec2(e.d1, e.d2);
                fxWantCorner(e, mo.lines, o, me, !atEnd, false);
                return;
            }
            if (soft) {
                // Past a soft join the pixel lies along the outline where the join is, but the section's frame
                // carries on straight: the shapes and dashes near the join keep their shape in the fan of
                // pixels beyond it instead of being drawn out along the vertex's rays.
                float past = tt - clamp(tt, 0.0, m.len);
                own.s0 -= past;
                own.at -= past;
            }
        }
        fxSetOwn(e, own);
        fxSetSecond(e, other, convex);
        e.cd = vec2(e.d1, e.d2);
        second = o;
        bool farSoft = (m.flags & (atEnd ? kFlagStartSoft : kFlagEndSoft)) != 0;
        e.kf = farSoft ? (atEnd ? m.prev : m.next) : -1;
        e.tf = max(atEnd ? tt : m.len - tt, 0.0);
        e.tmf = atEnd ? m.trim.x : m.trim.y;
        e.endF = !atEnd;
        if (soft) {
            // The section across a soft join belongs to the same visual side, whose shapes the owning section
            // draws already: drawn again in the neighbour's frame they would add their light twice.
            e.rng2 = kNoShapes;
            second = fxSideCorner(e, m, me, p, abs(e.tm) < kStraightTan);
        } else {
            fxWantCorner(e, m.lines, me, o, atEnd, false);
        }
    }
    fxSetThird(e, m, me, p, second);
}

// Decides ownership of this pixel and, when owned, fills e; false means the fragment is not ours.
bool fxEdge(out FxEdge e) {
#ifdef FX_COUNT_FRAGMENTS
    atomicCounterIncrement(fxQueried);
#endif
    int me = int(vIdx.x + 0.5);
    precise vec2 p = fxFragPx();
    precise float dme = fxD2Kind(p, vOwn[kEdgeEnds], vOwn[kEdgeArc], kOwnArc, kOwnStraight);
    vec2 ring;
    if (!fxOwns(p, me, dme, int(vOwn[kEdgeLinks].y + 0.5), int(vOwn[kEdgeLinks].x + 0.5), ring)) {
        return false;
    }
#ifdef FX_COUNT_FRAGMENTS
    atomicCounterIncrement(fxOwned);
#endif
    FxPrim m = fxOwnPrim();
    e.has2 = false;
    e.cvx = true;
    e.atCorner = false;
    e.tm = 0.0;
    e.d2 = 0.0;
    e.tm2 = 0.0;
    e.kp2 = vec4(0.0);
    e.kc2 = vec3(0.0);
    e.rng2 = vec2(0.0);
    e.has3 = false;
    e.near3 = false;
    e.swap2 = false;
    e.d3 = 0.0;
    e.kp3 = vec4(0.0);
    e.kc3 = vec3(0.0);
    e.rng3 = vec2(0.0);
    e.far3 = -1;
    e.far3End = false;
    e.hasF = false;
    e.dF = 0.0;
    e.kpF = vec4(0.0);
    e.kcF = vec3(0.0);
    e.rngF = vec2(0.0);
    e.kf = -1;
    e.tf = 0.0;
    e.tmf = 0.0;
    e.endF = false;
    e.dash2 = vec2(0.0);
    e.cmax = 1e9;
    e.cd = vec2(0.0);
    e.fAt = false;
    e.fCvx = true;
    e.fTm = 0.0;
    e.fCd = vec2(0.0);
    e.fWant = false;
    e.fEnd = false;
    e.fCorner = ivec2(-1);
    e.fLine = ivec2(-1);
    e.jd = 0.0;
    bool arc = kOwnArc && (!kOwnStraight || m.radius > 0.0);
    if (arc) {
        fxOnArc(e, m, p);
    } else {
        fxOnStraight(e, m, me, p, ring);
    }
    fxFeatureCorner(e, p);
    e.corner = e.vs.y == 0.0 ? 0.0 : max(min(e.at, e.vs.y - e.at), 0.0);
    e.k = e.kp.x + e.kp.y * e.kp.z / e.kp.w;
    e.L = m.ringLen;
    e.N = max(m.ringN, 1e-3);
    e.sides = m.sides;
    e.unit = vIdx.y;
    e.uv = vUnit;
    return true;
}

// The section across the owning section's far soft join (e.kf) seen from this pixel: its line's signed
// distance, its pattern parameters and trims, numbered on across the ring's seam from the owning section's.
FxSide fxFarSoftSide(FxEdge e) {
    FxSide s = fxStraightSide(fxPrim(e.kf), fxFragPx());
    fxAcrossSeam(s, fxOwnPrim(), int(vIdx.x + 0.5), e.kf, e.endF);
    return s;
}
