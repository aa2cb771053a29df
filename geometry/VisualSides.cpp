// Groups each ring's primitives into the sides a viewer sees, from the turns of the outline.
#include "geometry/VisualSides.h"

#include <algorithm>
#include <cmath>
#include <numeric>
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
            joins.push_back({k, double(p.along) + double(p.length), turnAt(p, q), 0.0});
        }
    }
    return joins;
}

// Sums every join's turn with the turns within `fold` px on both sides of it (each join once).
void weighJoins(std::vector<Join>& joins, double fold, double ring) {
    const size_t m = joins.size();
    if (2.0 * fold >= ring) {
        const double total = std::accumulate(joins.begin(), joins.end(), 0.0,
                                             [](double s, const Join& j) { return s + j.turn; });
        for (Join& j : joins) {
            j.weight = total;
        }
        return;
    }
    // Positions and prefix sums over the joins laid out three times, a ring length apart.
    std::vector<double> at(3 * m);
    std::vector<double> sum(3 * m + 1, 0.0);
    for (size_t i = 0; i < 3 * m; ++i) {
        at[i] = joins[i % m].at + ring * (double(i / m) - 1.0);
        sum[i + 1] = sum[i] + joins[i % m].turn;
    }
    for (size_t i = 0; i < m; ++i) {
        const double centre = joins[i].at;
        const size_t lo = size_t(std::lower_bound(at.begin(), at.end(), centre - fold) - at.begin());
        const size_t hi = size_t(std::upper_bound(at.begin(), at.end(), centre + fold) - at.begin());
        joins[i].weight = sum[hi] - sum[lo];
    }
}

// The joins that become corners: the strongest of each cluster, no two within `fold` px of each other.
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
        const OutlinePrimitive& p = prims[size_t(first + k)];
        all.push_back({k, double(p.along) + double(p.length), 0.0, 0.0});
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
        // The side of primitive k: the last corner at or before its start (joins are at primitive ends).
        int32_t side = int32_t(nc) - 1;
        for (size_t c = 0; c < nc; ++c) {
            if (corners[c].k < k) {
                side = int32_t(c);
            }
        }
        out.side[g] = side;
        fitLength[size_t(side)] += p.length;
        const bool corner = real && cornerAt[size_t(k)] >= 0;
        if (!corner) {
            // Inside a visual side the two primitives join smoothly.
            out.flags[g] |= kNextIsArc;
            out.flags[size_t(first + next)] |= kPrevIsArc;
        } else if (p.isArc && q.isArc) {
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
        const Join& startCorner = corners[side];
        const Join& endCorner = corners[(side + 1) % nc];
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
        out.offset[g] = float(std::fmod(double(prims[g].along) - from + 2.0 * ring, ring));
        out.sideLength[g] = float(std::max(length, 1e-3));
        const bool sharpStart = real && !s0.isArc && !s1.isArc;
        const bool sharpEnd = real && !e0.isArc && !e1.isArc;
        out.tanStart[g] = sharpStart ? s1.tanStart : 0.0f;
        out.tanEnd[g] = sharpEnd ? e0.tanEnd : 0.0f;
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
    const double fold = std::max(double(foldLength), 0.0);
    for (size_t k = 0; k < n;) {
        const int32_t first = prims[k].ringFirst;
        const int32_t count = prims[k].ringCount;
        const double ring = std::max(double(prims[k].ringLength), 1e-3);
        std::vector<Join> joins = sideJoins(prims, first, count);
        weighJoins(joins, fold, ring);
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
