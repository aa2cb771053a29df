// Groups each ring's primitives into the sides a viewer sees, from the turns of the outline.
#include "geometry/VisualSides.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace fx {
namespace {

// One place where a ring may turn: the end of primitive k (local index) where its side ends.
struct Join {
    int32_t k = 0;    // local index of the primitive that ends here
    double at = 0.0;  // px from the ring's start
    double turn = 0.0; // signed turn, rad, left positive
    double weight = 0.0; // turn summed over the fold window
};

double sweepOf(const OutlinePrimitive& p) {
    return p.isArc && p.radius > 0.0f ? double(p.sign) * double(p.length) / double(p.radius) : 0.0;
}

// Px from the ring's start to the end of primitive k: the start of the next one, so that a join's place and
// the places of the primitives after it agree to the last bit.
double joinAt(const std::vector<OutlinePrimitive>& prims, int32_t first, int32_t count, int32_t k) {
    return k + 1 < count ? double(prims[size_t(first + k + 1)].along) : double(prims[size_t(first)].ringLength);
}

double cyclicDistance(double a, double b, double ring) {
    const double d = std::fabs(a - b);
    return std::min(d, ring - d);
}

// The turn at the end of primitive p, where q follows: the chord turn between two straight sections, the
// sweeps of the two halves of a corner arc.
double turnAt(const OutlinePrimitive& p, const OutlinePrimitive& q) {
    if (!p.isArc && !q.isArc) {
        const Vec2 dp = p.b - p.a, dq = q.b - q.a;
        return std::atan2(double(cross(dp, dq)), double(dot(dp, dq)));
    }
    return sweepOf(p) + sweepOf(q);
}

// The side boundaries of one ring with their turns, in ring order.
std::vector<Join> sideJoins(const std::vector<OutlinePrimitive>& prims, int32_t first, int32_t count) {
    std::vector<Join> joins;
    for (int32_t k = 0; k < count; ++k) {
        const OutlinePrimitive& p = prims[size_t(first + k)];
        const OutlinePrimitive& q = prims[size_t(first + (k + 1) % count)];
        if (p.side != q.side || count == 1) {
            joins.push_back({k, joinAt(prims, first, count, k), turnAt(p, q), 0.0});
        }
    }
    return joins;
}

// The point of the ring `at` px from its start (along its chords; arcs are short enough for that).
Vec2 pointAlong(const std::vector<OutlinePrimitive>& prims, int32_t first, int32_t count, double at) {
    const double ring = double(prims[size_t(first)].ringLength);
    at = std::fmod(std::fmod(at, ring) + ring, ring);
    int32_t lo = 0, hi = count - 1;
    while (lo < hi) {
        const int32_t mid = (lo + hi + 1) / 2;
        if (double(prims[size_t(first + mid)].along) <= at) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    const OutlinePrimitive& p = prims[size_t(first + lo)];
    const float f = float(std::clamp((at - double(p.along)) / std::max(double(p.length), 1e-6), 0.0, 1.0));
    return p.a + (p.b - p.a) * f;
}

// The turn a viewer sees at every join: between the chord that arrives from `fold` px back along the ring and
// the chord that leaves to `fold` px on. At a corner whose sides are longer than that it is the corner's turn;
// along a hand-drawn curve the wobble of its points averages out; a side much shorter than that folds into
// the turn of the corner it cuts. A rounded corner turns by its arc's sweep.
void weighJoins(const std::vector<OutlinePrimitive>& prims, int32_t first, int32_t count, std::vector<Join>& joins,
                double fold) {
    for (Join& j : joins) {
        const OutlinePrimitive& p = prims[size_t(first + j.k)];
        if (p.isArc) {
            j.weight = j.turn; // the two halves of a rounded corner: the corner's whole turn
            continue;
        }
        const Vec2 at = prims[size_t(first + j.k)].b;
        const Vec2 in = at - pointAlong(prims, first, count, j.at - fold);
        const Vec2 out = pointAlong(prims, first, count, j.at + fold) - at;
        j.weight = std::atan2(double(cross(in, out)), double(dot(in, out)));
    }
}

// The joins that become corners: those a viewer sees turn by kVisualCornerTurn or more, the strongest of each
// cluster, no two within `fold` px of each other.
std::vector<Join> pickCorners(std::vector<Join> joins, double fold, double ring) {
    std::vector<Join> candidates;
    for (const Join& j : joins) {
        if (std::fabs(j.weight) >= double(kVisualCornerTurn)) {
            candidates.push_back(j);
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Join& a, const Join& b) {
        if (std::fabs(a.weight) != std::fabs(b.weight)) {
            return std::fabs(a.weight) > std::fabs(b.weight);
        }
        if (std::fabs(a.turn) != std::fabs(b.turn)) {
            return std::fabs(a.turn) > std::fabs(b.turn);
        }
        return a.k < b.k;
    });
    std::vector<Join> corners;
    for (const Join& c : candidates) {
        const bool near = std::any_of(corners.begin(), corners.end(), [&](const Join& o) {
            return cyclicDistance(o.at, c.at, ring) < fold;
        });
        if (!near) {
            corners.push_back(c);
        }
    }
    std::sort(corners.begin(), corners.end(), [](const Join& a, const Join& b) { return a.k < b.k; });
    return corners;
}

// Four joins a quarter of the ring apart, the first at the join furthest towards the upper left; every join
// when the ring has fewer.
std::vector<Join> quarterCorners(const std::vector<OutlinePrimitive>& prims, int32_t first, int32_t count,
                                 double ring) {
    std::vector<Join> all;
    for (int32_t k = 0; k < count; ++k) {
        all.push_back({k, joinAt(prims, first, count, k), 0.0, 0.0});
    }
    if (count <= 4) {
        return all;
    }
    size_t start = 0;
    for (size_t i = 1; i < all.size(); ++i) {
        const Vec2 b = prims[size_t(first + all[i].k)].b, s = prims[size_t(first + all[start].k)].b;
        if (b.y - b.x > s.y - s.x) {
            start = i;
        }
    }
    std::vector<Join> corners{all[start]};
    for (int q = 1; q < 4; ++q) {
        const double target = std::fmod(all[start].at + ring * q / 4.0, ring);
        size_t best = 0;
        for (size_t i = 1; i < all.size(); ++i) {
            if (cyclicDistance(all[i].at, target, ring) < cyclicDistance(all[best].at, target, ring)) {
                best = i;
            }
        }
        if (std::none_of(corners.begin(), corners.end(), [&](const Join& c) { return c.k == all[best].k; })) {
            corners.push_back(all[best]);
        }
    }
    std::sort(corners.begin(), corners.end(), [](const Join& a, const Join& b) { return a.k < b.k; });
    return corners;
}

// From local section k of a visual side at one of its corners, on along the side (through k's end when
// `forward`, the corner being at k's start) past at most two kinks; returns the ring index.
int32_t pastKinks(const std::vector<OutlinePrimitive>& prims, const VisualSides& out, int32_t first, int32_t count,
                  int32_t k, bool forward) {
    for (int step = 0; step < 2; ++step) {
        const size_t g = size_t(first + k);
        const bool soft = (out.flags[g] & (forward ? kEndSoft : kStartSoft)) != 0;
        const float turn = forward ? prims[g].tanEnd : prims[g].tanStart;
        if (prims[g].length >= kCornerKink || !soft || std::fabs(turn) < 1e-3f) {
            break;
        }
        k = forward ? (k + 1) % count : (k + count - 1) % count;
    }
    return first + k;
}

// Fills the visual-side fields of one ring's primitives from its corners (ring order, at least one).
void layOutRing(const std::vector<OutlinePrimitive>& prims, int32_t first, int32_t count,
                const std::vector<Join>& corners, bool real, VisualSides& out) {
    const double ring = double(prims[size_t(first)].ringLength);
    const size_t nc = corners.size();
    // Which joins are corners, and whether each corner is drawn as one (a mitre or a rounded corner).
    std::vector<int32_t> cornerAt(size_t(count), -1);
    for (size_t c = 0; c < nc; ++c) {
        cornerAt[size_t(corners[c].k)] = int32_t(c);
    }
    std::vector<float> fitLength(nc, 0.0f);
    for (int32_t k = 0; k < count; ++k) {
        const size_t g = size_t(first + k);
        const OutlinePrimitive& p = prims[g];
        const int32_t next = (k + 1) % count;
        const OutlinePrimitive& q = prims[size_t(first + next)];
        // The side of primitive k: the number of corners before its start (joins are at primitive ends), so
        // that the side holding the ring's first primitive is side 0; the primitives after the last corner
        // belong to it too when no corner sits at the ring's seam.
        int32_t side = 0;
        for (size_t c = 0; c < nc; ++c) {
            side += corners[c].k < k ? 1 : 0;
        }
        side %= int32_t(nc);
        out.side[g] = side;
        fitLength[size_t(side)] += p.length;
        const bool corner = real && cornerAt[size_t(k)] >= 0;
        if (!corner && !p.isArc && !q.isArc) {
            // Inside a visual side two straight sections join softly (joins with arcs are smooth already).
            out.flags[g] |= kEndSoft;
            out.flags[size_t(first + next)] |= kStartSoft;
        } else if (corner && p.isArc && q.isArc) {
            // The two halves of a rounded corner: no position along a side.
            out.sideLength[g] = 0.0f;
            out.sideLength[size_t(first + next)] = 0.0f;
        }
    }
    // Along-measure of each side: from the end of its start corner's arc to the start of its end corner's.
    for (int32_t k = 0; k < count; ++k) {
        const size_t g = size_t(first + k);
        if (out.sideLength[g] == 0.0f && prims[g].isArc && real) {
            continue;
        }
        const size_t side = size_t(out.side[g]);
        const Join& startCorner = corners[(side + nc - 1) % nc];
        const Join& endCorner = corners[side];
        const OutlinePrimitive& s0 = prims[size_t(first + startCorner.k)];
        const OutlinePrimitive& s1 = prims[size_t(first + (startCorner.k + 1) % count)];
        const OutlinePrimitive& e0 = prims[size_t(first + endCorner.k)];
        const OutlinePrimitive& e1 = prims[size_t(first + (endCorner.k + 1) % count)];
        const bool roundStart = real && s0.isArc && s1.isArc;
        const bool roundEnd = real && e0.isArc && e1.isArc;
        double from = startCorner.at + (roundStart ? double(s1.length) : 0.0);
        double to = endCorner.at - (roundEnd ? double(e0.length) : 0.0);
        double length = std::fmod(to - from + 2.0 * ring, ring);
        if (nc == 1) {
            length = ring - (roundStart ? double(s1.length + s0.length) : 0.0);
        }
        double offset = std::fmod(double(prims[g].along) - from + 2.0 * ring, ring);
        if (offset > ring - 1e-3) {
            offset = 0.0; // the side's first primitive, a rounding error before its corner
        }
        out.offset[g] = float(offset);
        out.sideLength[g] = float(std::max(length, 1e-3));
        const bool sharpStart = real && !s0.isArc && !s1.isArc;
        const bool sharpEnd = real && !e0.isArc && !e1.isArc;
        out.tanStart[g] = sharpStart ? s1.tanStart : 0.0f;
        out.tanEnd[g] = sharpEnd ? e0.tanEnd : 0.0f;
        out.acrossStart[g] = sharpStart ? first + startCorner.k : -1;
        out.acrossEnd[g] = sharpEnd ? first + (endCorner.k + 1) % count : -1;
        if (sharpStart) {
            out.linesAtStart[g] = {pastKinks(prims, out, first, count, (startCorner.k + 1) % count, true),
                                   pastKinks(prims, out, first, count, startCorner.k, false)};
        }
        if (sharpEnd) {
            out.linesAtEnd[g] = {pastKinks(prims, out, first, count, endCorner.k, false),
                                 pastKinks(prims, out, first, count, (endCorner.k + 1) % count, true)};
        }
    }
    // How each side's line shortens with depth at its soft joins, before each primitive and in all: a curve
    // drawn with many points is shorter on the line inside it, as a rounded corner's arc is.
    for (size_t c = 0; c < nc; ++c) {
        const int32_t from = (corners[(c + nc - 1) % nc].k + 1) % count;
        const int32_t to = corners[c].k;
        std::vector<size_t> run;
        for (int32_t k = from;; k = (k + 1) % count) {
            run.push_back(size_t(first + k));
            if (k == to) {
                break;
            }
        }
        // A side between two of a ring's quarter marks starts and ends at soft joins: their halves count too.
        float bend = (out.flags[run.front()] & kStartSoft) != 0 ? prims[run.front()].tanStart : 0.0f;
        for (size_t i = 0; i < run.size(); ++i) {
            out.bendBefore[run[i]] = bend;
            if ((out.flags[run[i]] & kEndSoft) != 0) {
                bend += prims[run[i]].tanEnd + (i + 1 < run.size() ? prims[run[i + 1]].tanStart : 0.0f);
            }
        }
        for (size_t g : run) {
            out.bendTotal[g] = bend;
        }
    }
    out.ringSides.push_back(std::move(fitLength));
}

} // namespace

VisualSides groupVisualSides(const UnitTables& units, float foldLength) {
    const std::vector<OutlinePrimitive>& prims = units.primitives;
    const size_t n = prims.size();
    VisualSides out;
    out.side.assign(n, 0);
    out.flags.resize(n);
    for (size_t k = 0; k < n; ++k) {
        out.flags[k] = prims[k].flags;
    }
    out.offset.assign(n, 0.0f);
    out.sideLength.assign(n, 1.0f);
    out.tanStart.assign(n, 0.0f);
    out.tanEnd.assign(n, 0.0f);
    out.acrossStart.assign(n, -1);
    out.acrossEnd.assign(n, -1);
    out.linesAtStart.assign(n, CornerLines{});
    out.linesAtEnd.assign(n, CornerLines{});
    out.bendBefore.assign(n, 0.0f);
    out.bendTotal.assign(n, 0.0f);
    const double fold = std::max(double(foldLength), 0.0);
    for (size_t k = 0; k < n;) {
        const int32_t first = prims[k].ringFirst;
        const int32_t count = prims[k].ringCount;
        const double ring = std::max(double(prims[k].ringLength), 1e-3);
        std::vector<Join> joins = sideJoins(prims, first, count);
        weighJoins(prims, first, count, joins, std::max(fold, 1e-3));
        std::vector<Join> corners = pickCorners(joins, fold, ring);
        const bool real = !corners.empty();
        if (!real) {
            corners = quarterCorners(prims, first, count, ring);
        }
        layOutRing(prims, first, count, corners, real, out);
        k = size_t(first + count);
    }
    return out;
}

} // namespace fx
