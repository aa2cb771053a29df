// The along-the-outline pattern family, "Dashed Neon", "Marquee", "LED Segments", "Equalizer", "Helix" and
// "Liquid Wave": dashes, bulbs, bars, strands and waves that repeat with the pattern period along the outline
// and march with the phase.
//
// Shapes that ride on a line are looked up on both sides of the nearest corner (the second only when one
// meets there) and for the shape found and its two neighbours, so a shape's glow carries over into the
// next period and round the corner.

// Number of shape cid around its ring, 0 .. n - 1 for a ring of n shapes. A side's neighbour across the
// ring's seam counts on from the other end of the ring (its numbers are n more or less), so whatever a
// shape's look is picked by (a hash, its lit state, its band) comes from this number: the shape then looks
// the same seen from both sides of the seam, and keeps its look as it travels round the ring.
float ringNumber(float cid, float n) {
    return cid - n * floor((cid + 0.5) / n);
}

// "Dashed Neon": one dashed tube on the main line whose dashes march with the phase. Each dash's core is 2h
// periods long, so with its round caps a dash covers 0.62 of a period whatever the thickness, until h
// reaches its floor.
void styleDashedNeon(FxEdge e, Look k) {
    float pp = fxPeriodPx(e.kp, e.kc, k.d0);
    float h = max(0.31 - k.hw / max(pp, 1.0), 0.04);
    neon(fxDashDist(e, k.d0, k.d0, k.phase, h), k.hw, k.c0, 1.0);
}

// "Marquee": two rows of disc bulbs riding inside the outline, every third one lit; the lit set steps
// 7 times a second, towards higher pattern numbers for a non-negative "Speed" (uDir -1), the other way for
// a negative one, while the bulbs drift with the march phase. The inner row sits half a period further on.
void styleMarquee(FxEdge e, Look k) {
    float radius = 0.36 * k.unit * k.thick;
    float stepNo = floor(7.0 * k.time);
    for (int row = 0; row < 2; ++row) {
        float fr = float(row);
        float D = k.d0 + 0.4 * k.unit + 1.5 * k.unit * fr;
        float phr = k.phase + 0.5 * fr;
        vec2 q[kNearbyShapes];
        float cid[kNearbyShapes];
        float pp[kNearbyShapes];
        ivec2 join;
        int n = nearbyShapes(e, D, phr, kThirdAny, q, cid, pp, join);
        bool once = lightsOnce(e);
        vec3 g0 = gG;
        vec3 brightest = vec3(0.0);
        for (int i = 0; i < n; ++i) {
            if (once && (i == join.x || i == join.y)) {
                nextSide(g0, brightest); // the join's other side, then a third side
            }
            float id = ringNumber(cid[i], e.N);
            float lit = mod(id * uDir + stepNo + fr, 3.0) < 1.0 ? 1.0 : 0.3;
            vec3 col = (mod(id + fr, 2.0) < 0.5 ? k.c0 : k.c1) * lit;
            neon(max(length(q[i]), depthGap(e, D, D)), radius, col, 0.6 * lit);
        }
        if (once) {
            brightestSide(g0, brightest);
        }
    }
}

// "LED Segments": a thin base line and, in a lane inside it, bars of random length, two per pattern
// period, each starting at its slot's start; 70 % of them at full level, re-drawn 4 times a second. The
// second side's bars only count near a corner, where their glow can reach this pixel.
void styleLedSegments(FxEdge e, Look k) {
    line(e, k.inset + 0.4 * k.hw, 0.4 * k.hw, 0.8 * k.c0, 0.4);
    float Db = k.d0 + 1.8 * k.hw;
    float bw = 2.2 * k.hw;
    float tq = floor(4.0 * k.time);
    bool nearCorner = e.has2 && e.jd <= Db + bw + 3.0 * SIG + 4.0 * k.unit;
    int sides = nearCorner ? 2 : 1; // a loop, not an if: see nearbyShapes
    bool once = nearCorner && lightsOnce(e);
    vec3 g0 = gG;
    vec3 brightest = vec3(0.0);
    for (int s2 = 0; s2 < sides; ++s2) {
        if (once && s2 == 1) {
            nextSide(g0, brightest);
        }
        vec4 kp;
        vec3 kc;
        vec2 rng;
        float d;
        sideOf(e, s2, kp, kc, rng, d);
        // At a join sharper than kAcuteTan (a star's narrow point) the mitre of the line at the bars' depth
        // lies far back along the side, past where the slice is twice that depth wide, and the side's periods
        // would crowd on what is left of the line: the bars measure it as if the join were no sharper.
        kc.xy = min(kc.xy, vec2(kAcuteTan));
        // The owning side's position stops at its ends, like a stroked path; the second side carries on.
        float kk = 2.0 * (s2 == 0 ? fxKof(kp, kc, Db) : fxKraw(kp, kc, Db)) + k.phase;
        float pp = 0.5 * fxPeriodPx(kp, kc, Db);
        float c = floor(kk);
        for (int j = -1; j <= 1; ++j) {
            float cid = c + float(j);
            if (s2 == 1 && (cid < 2.0 * rng.x + k.phase - 1e-3 || cid + 1.0 > 2.0 * rng.y + k.phase + 1e-3)) {
                continue; // that slot is not the second side's
            }
            float id = ringNumber(cid, 2.0 * e.N);
            float len = (0.3 + 0.6 * h11(1.37 * id + 3.0)) * pp;
            float sd = sdBox(vec2((kk - cid) * pp - 0.5 * len, d - Db), vec2(0.5 * len, bw));
            sd = max(sd, depthGap(e, Db - bw, Db + bw));
            float lv = 0.4 + 0.6 * step(0.3, h21(vec2(id, tq)));
            vec3 col = h11(7.1 * id + 2.0) > 0.84 ? k.c2 : mix(k.c0, k.c1, 0.7 * h11(3.3 * id));
            shape(sd, col * lv, 0.6 * lv);
        }
    }
    if (once) {
        brightestSide(g0, brightest);
    }
}

// "Equalizer": bars 0.62 of a period wide, one per period, standing on a line and rising inwards,
// coloured from slot 0 at the foot to slot 1 at the full effect height. Their height is a noise animation,
// or, with "Audio React" above 0 while audio is present, held spectrum band n modulo 32 for the bar of ring
// number n; a silent band still shows 0.03 of the effect height, and no bar is lower than 2 hw.
void styleEqualizer(FxEdge e, Look k) {
    line(e, k.d0, 0.7 * k.hw, k.c0, 0.8);
    float Db = k.d0 + k.hw;
    bool audio = uFx.z > 0.0 && uFx.w > 0.5;
    vec2 q[kNearbyShapes];
    float cid[kNearbyShapes];
    float pp[kNearbyShapes];
    int n = nearbyShapes(e, Db, k.phase, kThirdNone, q, cid, pp);
    for (int i = 0; i < n; ++i) {
        float id = ringNumber(cid[i], e.N);
        float lv;
        if (audio) {
            lv = clamp(uSpec[int(mod(id, 32.0))] * uFx.z, 0.03, 1.0);
        } else {
            lv = 0.12 + 0.88 * pow(vnoise(vec2(0.61 * id, 2.6 * k.time)), 1.6);
        }
        float hgt = max(k.height * lv, 2.0 * k.hw);
        vec3 col = mix(k.c0, k.c1, clamp(q[i].y / max(k.height, 1.0), 0.0, 1.0));
        float sd = sdBox(q[i] - vec2(0.0, 0.5 * hgt), vec2(0.31 * pp[i], 0.5 * hgt));
        shape(max(sd, depthGap(e, Db - 0.31 * pp[i], Db + hgt)), col, 0.6);
    }
}

// A wave riding at depth Dc, one period per pattern period, in one side's frame and held at its visual side's
// ends, so that two sides' waves meet in a mitre at a sharp corner. At this pixel: a = its angle (kk + phase,
// one turn per period), As = its amplitude (flattened where a period is only a few px: deep in a small slice
// the wave would zigzag into a filled band), pp = its period, px, past = px from the pixel back to the join
// where that side's part of the wave ends (0 for the owning side). Every side's wave is measured at the
// pixel's depth from the outline, so that no side's wave lights a pixel more than a wave along a straight
// side lights a pixel at that depth.
struct Wave {
    float a;
    float As;
    float pp;
    float past;
};

// The px from this pixel back to where the pixels of side s2 (see sideOf) begin: where the owner changes
// at a join the two sides' lines are at the same depth, and a pixel is |d1 - d2| / (2 sin(turn / 2)) from
// that line. The third side's turn is taken as a tip's.
float wavePast(FxEdge e, int s2) {
    if (s2 == 0) {
        return 0.0;
    }
    if (s2 == 1) {
        float sinHalf = abs(e.tm2) / sqrt(1.0 + e.tm2 * e.tm2);
        return 0.5 * abs(e.d2 - e.d1) / max(sinHalf, 0.05);
    }
    return 0.5 * abs(e.d3 - e.d1);
}

// The wave in the frame of a side with pattern parameters kp and trims kc, past px beyond its own pixels.
Wave waveIn(vec4 kp, vec3 kc, float A, float Dc, float phase, float past) {
    Wave w;
    w.pp = fxPeriodPx(kp, kc, Dc);
    w.a = 6.2831853 * fract(fxKof(kp, kc, Dc) + phase); // the angle of kk + ph, reduced to one turn
    w.As = A * smoothstep(1.5 * A, 3.0 * A, w.pp);
    w.past = past;
    return w;
}

Wave waveOf(FxEdge e, int s2, float A, float Dc, float phase) {
    vec4 kp;
    vec3 kc;
    vec2 rng;
    float d;
    sideOf(e, s2, kp, kc, rng, d);
    return waveIn(kp, kc, A, Dc, phase, wavePast(e, s2));
}

// How many waves of the section across the owning section's far soft join (e.kf) may pass nearer than
// `reach` px to this pixel (0 or 1): the second side is the section across the nearer join, and where the
// nearer join changes from one end to the other inside a short section of a curve the wave of the section
// that stops being the second side would stop there. past is px from the pixel back to the far join's
// bisector, as wavePast; it is bounded first from the owning section alone (the two lines meet at the join),
// and the wave is taken only where the bound lets it reach.
int farSoftWave(FxEdge e, float A, float Dc, float phase, float reach, out Wave w) {
    float sinHalf = abs(e.tmf) / sqrt(1.0 + e.tmf * e.tmf);
    float cosHalf = 1.0 / sqrt(1.0 + e.tmf * e.tmf);
    float scale = 0.5 / max(sinHalf, 0.05);
    float bound = 2.0 * sinHalf * scale * max(e.tf * cosHalf - abs(e.d1) * sinHalf, 0.0);
    float band = max(abs(e.d - Dc) - A, 0.0);
    int n = e.kf >= 0 && length(vec2(band, bound)) < reach + 0.01 ? 1 : 0;
    w = Wave(0.0, 0.0, 1.0, 1e9);
    for (int i = 0; i < n; ++i) { // a loop, not an if: see nearbyShapes
        FxSide s = fxFarSoftSide(e);
        w = waveIn(s.kp, s.kc, A, Dc, phase, scale * abs(s.d - e.d1));
    }
    return n;
}

// Distance from this pixel to one strand y = Dc + sgn As sin(a) of a wave; sgn = 1 for Liquid Wave's wave
// and Helix's first strand. A bound, as curveDist. A further side's strand ends at the join where that
// side's pixels begin, and its light fades beyond it as from the strand's end; where the owner changes
// nothing is past, and the light goes on across the join.
float strandDist(FxEdge e, Wave w, float Dc, float sgn) {
    float sl = w.As * 6.2831853 * cos(w.a) / max(w.pp, 1.0);
    float sd = curveDist(e.d - (Dc + sgn * w.As * sin(w.a)), sgn * sl, e.d - Dc, w.As);
    return w.past > 0.0 ? length(vec2(sd, w.past)) : sd;
}

// The px from a tube's edge, in glow sigmas, beyond which its glow adds nothing a frame can show.
const float kWaveGlowReach = 7.0;

// The further sides whose waves (amplitude at most A about depth Dc) may pass nearer than `reach` px to this
// pixel (strandDist): the second side, across a sharp corner or a soft join (there the same visual side's
// wave in the neighbouring section's frame, a little elsewhere), and the third side (across the nearer corner,
// or the other side of a narrow arm). Where the third side draws the second's visual side from a nearer
// section both are measured: the pixel across the join measures the section at the corner. Returns how many
// (0 to 2) and their numbers for sideOf in s. The wave styles draw their tubes from the owning side's wave and
// their glow from the brightest of these, so that where the owner changes the glow goes on; along a side no
// further wave is that near, and the owning one is drawn alone as before.
int waveSides(FxEdge e, float A, float Dc, float reach, out ivec2 s) {
    float band = max(abs(e.d - Dc) - A, 0.0);
    int n = 0;
    s = ivec2(0);
    if (e.has2 && length(vec2(band, wavePast(e, 1))) < reach) {
        s[n] = 1;
        ++n;
    }
    if (e.has3 && length(vec2(band, wavePast(e, 2))) < reach) {
        s[n] = 2;
        ++n;
    }
    return n;
}

// "Helix": two sine strands that cross twice per period, the one rising towards the inside in front
// while cos(a) > 0, with beads on the crossings. The tubes are the owning side's; their glow is the
// brightest wave's, the owning side's or one across a join (see waveSides), both strands of one wave
// together: two waves' strands lit together would be brighter than one wave anywhere.
void styleHelix(FxEdge e, Look k) {
    float A = 0.9 * k.unit;
    float Dc = k.d0 + A;
    float hw = 0.75 * k.hw;
    Wave own = waveOf(e, 0, A, Dc, k.phase);
    float dA = strandDist(e, own, Dc, 1.0);
    float dB = strandDist(e, own, Dc, -1.0);
    vec3 lightA = k.c0 * fxG(max(dA - hw, 0.0), SIG) * 0.7;
    vec3 lightB = k.c1 * fxG(max(dB - hw, 0.0), SIG) * 0.7;
    vec3 more = vec3(0.0); // light a further wave adds to the owning one's, per channel
    ivec2 sides;
    int n = waveSides(e, A, Dc, min(max(dA, dB), hw + kWaveGlowReach * SIG), sides);
    for (int i = 0; i < n; ++i) { // a loop, not an if: see nearbyShapes
        Wave w = waveOf(e, sides[i], A, Dc, k.phase);
        float wA = strandDist(e, w, Dc, 1.0);
        float wB = strandDist(e, w, Dc, -1.0);
        vec3 light = k.c0 * fxG(max(wA - hw, 0.0), SIG) * 0.7 + k.c1 * fxG(max(wB - hw, 0.0), SIG) * 0.7;
        more = max(more, light - (lightA + lightB));
    }
    if (cos(own.a) > 0.0) {
        neon(dB, hw, k.c1, 0.0);
        gG += lightB;
        neon(dA, hw, k.c0, 0.0);
        gG += lightA;
    } else {
        neon(dA, hw, k.c0, 0.0);
        gG += lightA;
        neon(dB, hw, k.c1, 0.0);
        gG += lightB;
    }
    gG += more;
    for (int j = 0; j < 2; ++j) {
        vec4 q4 = fxCells(e, Dc, k.phase + 0.5 * float(j));
        neon(max(min(length(q4.xy), length(q4.zw)), depthGap(e, Dc, Dc)), 0.9 * k.hw, k.c2, 0.5);
    }
}

// Liquid Wave's tube half width at wave w: it breathes between 1.5 and 2.5 tube half widths.
float liquidHalfWidth(Wave w, Look k) { return k.hw * (2.0 + 0.5 * sin(w.a + 2.0 * k.time)); }

// "Liquid Wave": one sine wave whose half width breathes between 1.5 and 2.5 tube half widths. The tube is
// the owning side's; its glow is the nearer wave's, the owning side's or one across a join (see waveSides).
void styleLiquidWave(FxEdge e, Look k) {
    float A = 0.7 * k.unit;
    float Dc = k.d0 + A;
    Wave own = waveOf(e, 0, A, Dc, k.phase);
    float dist = strandDist(e, own, Dc, 1.0);
    float w = liquidHalfWidth(own, k);
    float edge = dist - w; // px from the nearer tube's edge
    ivec2 sides;
    int n = waveSides(e, A, Dc, min(edge, kWaveGlowReach * SIG) + 2.5 * k.hw, sides);
    for (int i = 0; i < n; ++i) { // a loop, not an if: see nearbyShapes
        Wave o = waveOf(e, sides[i], A, Dc, k.phase);
        edge = min(edge, strandDist(e, o, Dc, 1.0) - liquidHalfWidth(o, k));
    }
    Wave f;
    int nf = farSoftWave(e, A, Dc, k.phase, min(edge, kWaveGlowReach * SIG) + 2.5 * k.hw, f);
    for (int i = 0; i < nf; ++i) {
        edge = min(edge, strandDist(e, f, Dc, 1.0) - liquidHalfWidth(f, k));
    }
    neon(dist, w, k.c0, 0.0);
    gG += k.c0 * fxG(max(edge, 0.0), SIG);
}
