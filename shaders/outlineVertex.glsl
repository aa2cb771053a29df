// Outline vertex shader: one instanced quad per outline primitive, placed from the primitive's chord and
// the reaches of its local box (gl_VertexID 0..3 of a triangle strip). Positions are view px. It also hands
// the fragments everything they read of their own primitive and unit, fetched here once per vertex instead
// of once per fragment.
layout(location = 0) in vec4 iAB;  // chord start a, chord end b
layout(location = 1) in vec4 iIdx; // primitive index, unit index, bulge, reach on the inside
layout(location = 2) in vec4 iExt; // reach of the outer corners beyond the start, beyond the end, on the
                                   // outside; the pad of an arc drawn over its wedge (0: its box)
layout(location = 3) in vec4 iInner; // reach of the inner corners beyond the start and the end (a straight
                                     // section's quad ends on the bisector of a join where that is safe)

uniform vec2 uView; // view size, px
uniform sampler2D uEdgeTex;
uniform sampler2D uUnitTex;
uniform sampler2D uGridTex;

out vec2 vP;
flat out vec2 vIdx;
flat out vec4 vOwn[kEdgeOwnTexels]; // the primitive's first texels, kEdgeEnds to kEdgeBend
flat out vec4 vUnit;     // its unit's texel
flat out vec4 vGrid[2];  // its unit's cell grid record
flat out vec4 vRing[4];  // the end points and arc data of its ring neighbours next and prev
flat out float vOtherGap; // the gap code of its nearest neighbour other than those two (1e9 when none)
flat out float vOtherFirst; // that neighbour's entry in the neighbour list (the count when none)
flat out vec4 vRing2[4];  // the same as vRing for the ring neighbours one further on: next's next, prev's prev
flat out vec4 vOther2;    // vOtherGap and vOtherFirst for the nearest neighbour other than those four; the
                          // indices of next's next and prev's prev
// The convex sharp corners near a straight section that corner features (chamfers, notches) reach from: its
// visual side's start and end corners, the start corner of the visual side before and the end corner of the
// one after. Two texels each: the lines of the corner's two sides as (normal, offset), both scaled by
// 1 / (2 sin(a / 2)) for the corner's angle a, so that dot(normal, p) + offset is a fragment's signed distance
// to the line times that and the two add up to its depth inside the corner's bisector; sin(turn / 2) in the
// first's w and the largest feature that fits (half the shorter of the two visual sides) in the second's,
// which is -1 where there is no such corner.
flat out vec4 vCorner[8];

vec4 edgeTexel(int i) { return texelFetch(uEdgeTex, ivec2(i % kEdgeTexWidth, i / kEdgeTexWidth), 0); }

// Corner v of an arc's wedge: the radius through its start (v even) or end (v odd), moved `pad` px away
// from the wedge, from `inward` px inside its circle towards the centre (v < 2) to `outward` px outside.
// The same corners as arcWedge in geometry/EdgeTables.cpp.
vec2 wedgeCorner(vec2 a, vec2 b, vec4 arc, float inward, float outward, float pad) {
    vec2 c = arc.xy;
    vec2 ua = normalize(a - c);
    vec2 ub = normalize(b - c);
    vec2 m = normalize(ua + ub);
    float ch = dot(ua, m);
    float sh = abs(ua.x * m.y - ua.y * m.x);
    bool atEnd = (gl_VertexID & 1) != 0;
    vec2 u = atEnd ? ub : ua;
    vec2 n = vec2(-u.y, u.x) * (atEnd ? arc.w : -arc.w);
    float t = (gl_VertexID & 2) == 0 ? max(arc.z - inward, 0.0) : (arc.z + outward + pad * sh) / ch;
    return c + n * pad + u * t;
}

// The line of section k: its unit normal towards the solid side, the offset, and its direction.
vec4 lineOf(int k, out vec2 dir) {
    vec4 ends = edgeTexel(kEdgeTexels * k + kEdgeEnds);
    dir = normalize(ends.zw - ends.xy);
    vec2 n = vec2(-dir.y, dir.x);
    return vec4(n, -dot(n, ends.xy), 0.0);
}

// Writes corner i of vCorner: the corner between the lines of sections l = (one visual side's, the other's)
// at the end of the first visual side when atEnd, else at its start; lens = the two visual sides' lengths.
void putCorner(int i, vec2 l, bool atEnd, vec2 lens) {
    vCorner[2 * i] = vec4(0.0);
    vCorner[2 * i + 1] = vec4(0.0, 0.0, 0.0, -1.0);
    if (l.x < -0.5 || l.y < -0.5) {
        return;
    }
    vec2 dOwn;
    vec2 dOther;
    vec4 lo = lineOf(int(l.x + 0.5), dOwn);
    vec4 lx = lineOf(int(l.y + 0.5), dOther);
    vec2 din = atEnd ? dOwn : dOther;
    vec2 dout = atEnd ? dOther : dOwn;
    // tan(turn / 2) = sin / (1 + cos) of the turn from din to dout; a turn to the left is convex.
    float sn = din.x * dout.y - din.y * dout.x;
    if (sn <= 0.0) {
        return;
    }
    float tm = sn / max(1.0 + dot(din, dout), 1e-4);
    // sin(a / 2) = cos(turn / 2) = 1 / sqrt(1 + tm^2).
    float scale = 0.5 * sqrt(1.0 + tm * tm);
    vCorner[2 * i] = vec4(lo.xyz * scale, tm / sqrt(1.0 + tm * tm));
    vCorner[2 * i + 1] = vec4(lx.xyz * scale, 0.5 * min(lens.x, lens.y));
}

// The length of the visual side of section k (0 for none).
float sideLen(float k) {
    return k < -0.5 ? 0.0 : edgeTexel(kEdgeTexels * int(k + 0.5) + kEdgeSide).y;
}

// The visual side of section k (none for -1) as its far corner sees it: its length, and the lines of that
// corner and the section across it; the far corner is the side's end corner when atEnd (the side after a
// section's visual side), else its start corner (the side before).
void sideAcross(float k, bool atEnd, out float len, out vec2 lines, out float across) {
    len = 0.0;
    lines = vec2(-1.0);
    across = -1.0;
    if (k < -0.5) {
        return;
    }
    int t = kEdgeTexels * int(k + 0.5);
    len = edgeTexel(t + kEdgeSide).y;
    lines = atEnd ? edgeTexel(t + kEdgeBend).zw : edgeTexel(t + kEdgeArc).xy;
    vec4 trims = edgeTexel(t + kEdgeTrims);
    across = atEnd ? trims.w : trims.z;
}

// The corners near a straight section for vCorner (none near an arc).
void nearCorners() {
    bool straight = vOwn[kEdgeArc].z == 0.0;
    vec2 across = straight ? vOwn[kEdgeTrims].zw : vec2(-1.0);
    float len = vOwn[kEdgeSide].y;
    vec2 none = vec2(-1.0);
    // The visual sides before and after.
    float lenB, acrossB, lenA, acrossA;
    vec2 linesB, linesA;
    sideAcross(across.x, false, lenB, linesB, acrossB);
    sideAcross(across.y, true, lenA, linesA, acrossA);
    putCorner(0, across.x > -0.5 ? vOwn[kEdgeArc].xy : none, false, vec2(len, lenB));
    putCorner(1, across.y > -0.5 ? vOwn[kEdgeBend].zw : none, true, vec2(len, lenA));
    putCorner(2, linesB, false, vec2(lenB, sideLen(acrossB)));
    putCorner(3, linesA, true, vec2(lenA, sideLen(acrossA)));
}

void main() {
    vec2 a = iAB.xy;
    vec2 b = iAB.zw;
    int base = kEdgeTexels * int(iIdx.x + 0.5);
    for (int t = 0; t < kEdgeOwnTexels; ++t) {
        vOwn[t] = edgeTexel(base + t);
    }
    vec2 p;
    if (iExt.w > 0.0) {
        // Depth grows towards the centre of an arc that turns left (sign +1).
        vec4 arc = vOwn[kEdgeArc];
        p = arc.w > 0.0 ? wedgeCorner(a, b, arc, iIdx.w, iExt.z, iExt.w)
                        : wedgeCorner(a, b, arc, iExt.z, iIdx.w, iExt.w);
    } else {
        float l = max(length(b - a), 1e-4);
        vec2 d = (b - a) / l;
        vec2 n = vec2(-d.y, d.x); // left of the chord is the solid side
        bool inner = (gl_VertexID & 2) != 0;
        vec2 reach = inner ? iInner.xy : iExt.xy;
        float sx = (gl_VertexID & 1) == 0 ? -reach.x : l + reach.y;
        float sy = inner ? iIdx.w + iIdx.z : -(iExt.z + iIdx.z);
        p = a + d * sx + n * sy;
    }
    vP = p;
    vIdx = iIdx.xy;
    int unit = int(iIdx.y + 0.5);
    vUnit = texelFetch(uUnitTex, ivec2(unit & 255, unit >> 8), 0);
    vGrid[0] = texelFetch(uGridTex, ivec2((2 * unit) & 255, (2 * unit) >> 8), 0);
    vGrid[1] = texelFetch(uGridTex, ivec2((2 * unit + 1) & 255, (2 * unit + 1) >> 8), 0);
    int prev = int(vOwn[kEdgeLinks].x + 0.5);
    int next = int(vOwn[kEdgeLinks].y + 0.5);
    vRing[0] = edgeTexel(kEdgeTexels * next + kEdgeEnds);
    vRing[1] = edgeTexel(kEdgeTexels * next + kEdgeArc);
    vRing[2] = edgeTexel(kEdgeTexels * prev + kEdgeEnds);
    vRing[3] = edgeTexel(kEdgeTexels * prev + kEdgeArc);
    // The neighbour list is sorted nearest first: the first entry that is not a ring neighbour is the
    // nearest of the others.
    vOtherGap = 1e9;
    int count = min(int(vOwn[kEdgeLinks].w + 0.5), 32);
    vOtherFirst = float(count);
    int next2 = int(edgeTexel(kEdgeTexels * next + kEdgeLinks).y + 0.5);
    int prev2 = int(edgeTexel(kEdgeTexels * prev + kEdgeLinks).x + 0.5);
    vRing2[0] = edgeTexel(kEdgeTexels * next2 + kEdgeEnds);
    vRing2[1] = edgeTexel(kEdgeTexels * next2 + kEdgeArc);
    vRing2[2] = edgeTexel(kEdgeTexels * prev2 + kEdgeEnds);
    vRing2[3] = edgeTexel(kEdgeTexels * prev2 + kEdgeArc);
    vOther2 = vec4(1e9, float(count), float(next2), float(prev2));
    vec4 pack = vec4(0.0);
    for (int n = 0; n < count; ++n) {
        if ((n & 3) == 0) {
            pack = edgeTexel(base + kEdgeNeighbours + (n >> 2));
        }
        int entry = int(pack[n & 3] + 0.5);
        int j = entry / kNeighbourGapSteps;
        if (j != next && j != prev && vOtherFirst == float(count)) {
            vOtherGap = float(entry - j * kNeighbourGapSteps);
            vOtherFirst = float(n);
        }
        if (j != next && j != prev && j != next2 && j != prev2) {
            vOther2.xy = vec2(float(entry - j * kNeighbourGapSteps), float(n));
            break;
        }
    }
    nearCorners();
    gl_Position = vec4(p / uView * 2.0 - 1.0, 0.0, 1.0);
}
