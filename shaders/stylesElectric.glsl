// The electric family, "Electric", "Plasma" and "Ice Lightning": jagged bolts along a line inside the
// outline, re-struck 15 times a second, and branches that crackle from the bolt towards the inside, re-struck
// 12 times a second. Both are polylines and their distances are exact (distance to their segments). A bolt
// has m vertices per pattern period, so the vertex numbers run on around the whole ring and the bolt closes
// on itself; at a mitred corner it is pinned to the line, so the bolts of the two sides meet there.

// Offset towards the inside of bolt vertex i, of per vertices around the ring: a coarse wander (one random
// value every four vertices, linearly interpolated) plus a per-vertex jitter.
float boltY(float i, float per, float tq, float seed, float amp) {
    float ii = mod(i, per);
    float pc = 0.25 * per;
    float c = floor(0.25 * ii);
    float f = fract(0.25 * ii);
    float coarse =
        mix(h21(vec2(mod(c, pc) + 3.1 * seed, tq)), h21(vec2(mod(c + 1.0, pc) + 3.1 * seed, tq)), f) - 0.5;
    float fine = h21(vec2(1.31 * ii + 7.7 * seed, tq + 0.5)) - 0.5;
    return amp * (1.5 * coarse + 0.8 * fine);
}

// Pins vertex i to the line near the ends of its side's pattern range rng (pattern numbers; open ends at
// +-1e9 at smooth joins get no taper): 0 at a mitred corner, 1 from tl px away.
float boltTaper(float i, float m, vec2 rng, float pp, float tl) {
    float a = rng.x > -1e8 ? (i / m - rng.x) * pp : 1e9;
    float b = rng.y < 1e8 ? (rng.y - i / m) * pp : 1e9;
    return smoothstep(0.0, tl, a) * smoothstep(0.0, tl, b);
}

// Distance to segment i .. i + 1 of a bolt (vertex numbers; the pixel at q, vertex i0 at x = 0, sp px between
// vertices, ya and yb the offsets of its ends) clipped to the side's vertex range lo .. hi: a range that ends
// between two vertices ends in a part of a segment, pinned to the line there, so the bolts of the two sides
// of a corner meet at its mitre point; 1e5 outside the range.
float boltSeg(vec2 q, float i, float i0, float sp, float ya, float yb, float lo, float hi) {
    if (i + 1.0 <= lo + 1e-3 || i >= hi - 1e-3) {
        return 1e5;
    }
    vec2 a = vec2((max(i, lo) - i0) * sp, i < lo ? 0.0 : ya);
    vec2 b = vec2((min(i + 1.0, hi) - i0) * sp, i + 1.0 > hi ? 0.0 : yb);
    return sdSeg(q, a, b);
}

// Distance to the bolt of one side riding on the line at depth base. The owning side's pattern position
// stops at its corner like a stroked path; the second side's carries on straight. The five segments around
// the pixel come first; segments further along count while one could still be nearer than the nearest so
// far (up to 14 vertices away), so the distance stays exact where a steep bolt comes close from further
// along, and a glow built on it has no steps where the pixel passes a vertex.
float boltSide(vec4 kp, vec3 kc, vec2 rng, float d, float N, float base, float amp, float tq, float seed,
               float m, bool own) {
    float kk = own ? fxKof(kp, kc, base) : fxKraw(kp, kc, base);
    float per = max(floor(N * m + 0.5), 4.0);
    float pp = fxPeriodPx(kp, kc, base);
    float sp = pp / m; // px between two vertices
    float v = kk * m;
    float i0 = floor(v);
    vec2 q = vec2((v - i0) * sp, d - base);
    float lo = rng.x * m;
    float hi = rng.y * m;
    float tl = min(3.0 * amp, 0.3 * max(kp.y * pp, 1.0));
    float best = 1e5;
    float yLeft = boltY(i0 - 2.0, per, tq, seed, amp) * boltTaper(i0 - 2.0, m, rng, pp, tl);
    float ya = yLeft;
    for (int j = -2; j <= 2; ++j) {
        float i = i0 + float(j);
        float yb = boltY(i + 1.0, per, tq, seed, amp) * boltTaper(i + 1.0, m, rng, pp, tl);
        best = min(best, boltSeg(q, i, i0, sp, ya, yb, lo, hi));
        ya = yb;
    }
    float yRight = ya; // vertex i0 + 3
    // A segment further along is at least its distance along the line away, and at least as far across as
    // the pixel lies beyond the band every vertex stays in (|boltY| <= 1.15 amp).
    float across = max(abs(q.y) - 1.15 * abs(amp), 0.0);
    float across2 = across * across;
    float best2 = best * best;
    for (int j = 3; j <= 14; ++j) {
        float fj = float(j);
        float dr = fj * sp - q.x;         // segment i0 + j .. i0 + j + 1
        float dl = q.x + (fj - 1.0) * sp; // segment i0 - j .. i0 - j + 1
        bool right = dr * dr + across2 < best2;
        bool left = dl * dl + across2 < best2;
        if (!right && !left) {
            break;
        }
        if (right) {
            float i = i0 + fj;
            float yb = boltY(i + 1.0, per, tq, seed, amp) * boltTaper(i + 1.0, m, rng, pp, tl);
            best = min(best, boltSeg(q, i, i0, sp, yRight, yb, lo, hi));
            best2 = best * best;
            yRight = yb;
        }
        if (left) {
            float i = i0 - fj;
            float ya2 = boltY(i, per, tq, seed, amp) * boltTaper(i, m, rng, pp, tl);
            best = min(best, boltSeg(q, i, i0, sp, ya2, yLeft, lo, hi));
            best2 = best * best;
            yLeft = ya2;
        }
    }
    return best;
}

// Distance to the bolt on the line at depth base; within `reach` px of a corner the second side's bolt
// counts too, a third side's across the nearer corner and, in a narrow arm, the arm's other side's (see
// electricSides). The other sides are further passes of one loop, not ifs: a software rasteriser runs both
// sides of an if for every fragment, but a loop's further passes only while a fragment near a corner or in
// an arm needs them.
float boltD(FxEdge e, float base, float amp, float tm, float seed, float m, float reach) {
    float tq = floor(15.0 * tm) * 1.37 + 11.0 * seed;
    int sides = e.hasF ? 4 : (e.near3 ? 3 : (e.has2 && e.jd < reach ? 2 : 1));
    float r = 1e5;
    for (int s = 0; s < sides; ++s) {
        if ((s == 1 && (!(e.has2 && e.jd < reach) || (e.near3 && e.swap2))) || (s == 2 && !e.near3)) {
            continue;
        }
        vec4 kp;
        vec3 kc;
        vec2 rng;
        float d;
        sideOf(e, s, kp, kc, rng, d);
        float b = boltSide(kp, kc, rng, d, e.N, base, amp, tq, seed, m, s == 0);
        r = s == 0 ? b : min(r, b);
    }
    return r;
}

// Distance to the branches that crackle from the line at depth base towards the inside: at most one per
// pattern period and strike (kept where the period's hash reaches `keep`), up to Ht px tall, six jagged
// segments each, the distance scaled up towards the tip so the branch thins out.
float tendril(FxEdge e, float base, float Ht, float tm, float keep, float seed) {
    float tq = floor(12.0 * tm);
    float best = 1e5;
    vec2 qs[kNearbyShapes];
    float ids[kNearbyShapes];
    float pps[kNearbyShapes];
    int n = nearbyShapes(e, base, 0.0, kThirdNone, qs, ids, pps);
    for (int i = 0; i < n; ++i) {
        vec2 q = qs[i];
        float cid = ids[i];
        if (h21(vec2(cid + 17.0 * seed, tq)) < keep) {
            continue; // no branch in this period for this strike
        }
        float len = Ht * (0.3 + 0.7 * h21(vec2(1.7 * cid + seed, tq + 3.0)));
        if (q.y < -4.0 || q.y > len + 8.0) {
            continue;
        }
        float lean = (h21(vec2(cid, tq + 7.0)) - 0.5) * 0.9 * len;
        float s = len / 6.0;
        float j0 = clamp(floor(q.y / s), 0.0, 5.0);
        // Points b to b + 3 of the branch hold both ends of the three segments around the pixel: each point's
        // offset across (none at the root) is hashed once.
        float b = min(max(j0 - 1.0, 0.0), 3.0);
        vec4 xs;
        for (int k = 0; k < 4; ++k) {
            float a = b + float(k);
            float x = lean * a / 6.0;
            if (a > 0.0) {
                x += (h21(vec2(3.3 * cid + a, tq)) - 0.5) * 1.4 * s;
            }
            xs[k] = x;
        }
        for (int k = -1; k <= 1; ++k) {
            float a0 = clamp(j0 + float(k), 0.0, 5.0);
            float a1 = a0 + 1.0;
            float x0 = xs[int(a0 - b)];
            float x1 = xs[int(a1 - b)];
            float dd = sdSeg(q, vec2(x0, a0 * s), vec2(x1, a1 * s));
            best = min(best, dd / max(1.0 - 0.75 * a0 / 6.0, 0.25));
        }
    }
    return best;
}

// The values of "Electric", "Plasma" and "Ice Lightning" in a look: the bolts' amplitude (share of the
// effect height), their vertices per period, the branches' height (share of it) and how many periods keep
// none; the bolts' height, time and the depth of the core line. The three differ in four values and in
// their seeds (the style number).
struct Electricity {
    float amp;
    float fr;
    float branchH;
    float keep;
    float Hb;
    float te;
    float base;
};

Electricity electricityOf(Look k) {
    Electricity el;
    el.amp = 0.11;
    el.fr = 8.0;
    el.branchH = 0.85;
    el.keep = 0.6;
    if (k.style == kStylePlasma) {
        el.amp = 0.16;
        el.branchH = 1.0;
        el.keep = 0.45;
    } else if (k.style == kStyleIceLightning) {
        el.amp = 0.07;
        el.fr = 12.0;
        el.branchH = 0.6;
    }
    el.base = k.inset + k.hw;
    el.Hb = k.height * (0.8 + 0.3 * k.energy);
    el.te = k.time * (0.7 + 0.5 * k.energy);
    return el;
}

// Bolt i (0 to 2, ever deeper and taller) of a look: its amplitude and the depth of its line.
float boltAmp(Electricity el, float fi) { return el.Hb * el.amp * (1.0 + 0.5 * fi); }
float boltBase(Electricity el, float fi) { return el.base + el.Hb * (0.05 + 0.07 * fi); }

// The sides whose bolts the pixel sees besides those of the outline query's record: in a narrow arm the
// bolts of the arm's other side, across the owning visual side's far corner, where the pixel lies within
// reach of their light (gr px beyond a bolt's band), so that their light runs on down the arm's middle where
// the owner changes. Call once per pixel before electricBolt.
void electricSides(inout FxEdge e, Electricity el, float gr) {
    float lo = boltBase(el, 0.0) - 1.3 * boltAmp(el, 0.0) - gr;
    float hi = boltBase(el, 2.0) + 1.3 * boltAmp(el, 2.0) + gr;
    fxFarSide(e, lo, hi);
}

// Distance to bolt i of a look, as the style draws it (after electricSides).
float electricBolt(FxEdge e, Look k, Electricity el, float fi) {
    float am = boltAmp(el, fi);
    float bb = boltBase(el, fi);
    float d = boltD(e, bb, am, el.te, fi + 1.0 + float(k.style), el.fr + 4.0 * fi, bb + 2.0 * am + 3.0 * SIG);
    return max(d, depthGap(e, bb - 1.3 * am, bb + 1.3 * am));
}

// "Electric", "Plasma" and "Ice Lightning": a steady core line, three bolts at growing depths and
// amplitudes, and branches.
void styleElectricity(FxEdge e, Look k) {
    Electricity el = electricityOf(k);
    float sf = float(k.style);
    line(e, el.base, 0.7 * k.hw, k.c1, 1.0);
    float gr = k.hw + 3.5 * SIG; // beyond it a glow is below 1/400
    electricSides(e, el, gr);
    // The bolts whose band the pixel is near, in order; a loop over only those stops once no fragment needs
    // a further bolt (see nearbyShapes).
    int nearBolt[3];
    int bolts = 0;
    for (int i = 0; i < 3; ++i) {
        float fi = float(i);
        if (abs(e.d - boltBase(el, fi)) - 1.3 * boltAmp(el, fi) <= gr) {
            nearBolt[bolts] = i;
            ++bolts;
        }
    }
    for (int b = 0; b < bolts; ++b) {
        float fi = float(nearBolt[b]);
        float d = electricBolt(e, k, el, fi);
        neon(d, k.hw * (0.5 - 0.1 * fi), mix(k.c0, k.c1, 0.3 * fi), 0.55);
    }
    float td = max(tendril(e, el.base, el.Hb * el.branchH, el.te, el.keep, sf),
                   depthGap(e, el.base - k.hw, el.base + el.Hb * el.branchH));
    neon(td, 0.35 * k.hw, mix(k.c0, k.c2, 0.4), 0.7);
}
