// Units from outlines (merged or not), rings cut into primitives with their corner data.
#include "geometry/Clipping.h"
#include "geometry/OutlineLayout.h"
#include "geometry/Primitives.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace fx {
namespace {

// Corner rounding: radii up to kMinRadius px leave corners sharp, and so do nearly straight corners (a turn
// up to kMinTurn rad, nothing to round) and nearly reversing ones (from kMaxTurn rad, whose arc would dwarf
// the sides); an arc that comes out under kMinArcRadius px is not worth drawing as one.
constexpr float kMinRadius = 0.05f;
constexpr double kMinTurn = 0.03;
constexpr double kMaxTurn = 3.05;
constexpr double kMinArcRadius = 0.5;
// Sides shorter than this (px) have no direction to round a corner by.
constexpr double kMinSide = 0.001;
// A straight section between two corner arcs shorter than this (px) is left out: the arcs meet.
constexpr float kMinStraight = 0.02f;
// Every primitive is at least this long (px), so that pattern densities stay finite.
constexpr float kMinLength = 0.001f;
// Rings of less area (px^2) are slivers that draw nothing.
constexpr double kMinRingArea = 0.5;
// A corner counts as convex down to this cross product: collinear sections are convex, not concave.
constexpr float kConvexTolerance = -0.0001f;
// The tangent of half a corner's turn is cut at this (a turn of about 161 degrees): sharper corners would
// stretch the quads without bound.
constexpr float kMaxHalfTurnTangent = 6.0f;
// From this many primitives a unit's inside reach probes only the points near its convex hull.
constexpr size_t kHullProbeFrom = 17;
// Start of the bounds of a unit: beyond any output in px.
constexpr float kNoBounds = 1e9f;

struct DVec {
    double x = 0.0;
    double y = 0.0;
};

DVec dv(Vec2 p) {
    return {double(p.x), double(p.y)};
}
Vec2 fv(DVec p) {
    return {float(p.x), float(p.y)};
}

struct Corner {
    Vec2 start;
    Vec2 middle;
    Vec2 end;
    bool rounded = false;
    Vec2 centre;
    float radius = 0.0f;
    float sign = 1.0f;
};

Corner cornerAt(Vec2 u, Vec2 v, Vec2 w, float radius) {
    Corner c;
    c.start = c.middle = c.end = v;
    const DVec U = dv(u), V = dv(v), W = dv(w);
    const double lin = std::hypot(V.x - U.x, V.y - U.y);
    const double lout = std::hypot(W.x - V.x, W.y - V.y);
    if (!(radius > kMinRadius) || !(lin > kMinSide) || !(lout > kMinSide)) {
        return c;
    }
    const DVec din{(V.x - U.x) / lin, (V.y - U.y) / lin};
    const DVec dout{(W.x - V.x) / lout, (W.y - V.y) / lout};
    const double theta = std::atan2(din.x * dout.y - din.y * dout.x, din.x * dout.x + din.y * dout.y);
    const double turn = std::fabs(theta);
    if (!(turn > kMinTurn && turn < kMaxTurn)) {
        return c;
    }
    const double tau = std::tan(turn / 2.0);
    const double e = std::min(0.5 * std::min(lin, lout), double(radius) * tau);
    const double r = e / tau;
    if (!(r > kMinArcRadius)) {
        return c;
    }
    const double s = theta > 0.0 ? 1.0 : -1.0;
    const DVec t1{V.x - din.x * e, V.y - din.y * e};
    const DVec t2{V.x + dout.x * e, V.y + dout.y * e};
    const DVec o{t1.x - s * r * din.y, t1.y + s * r * din.x};
    const double half = theta / 2.0;
    const DVec rel{t1.x - o.x, t1.y - o.y};
    const DVec m{o.x + rel.x * std::cos(half) - rel.y * std::sin(half),
                 o.y + rel.x * std::sin(half) + rel.y * std::cos(half)};
    c.start = fv(t1);
    c.middle = fv(m);
    c.end = fv(t2);
    c.rounded = true;
    c.centre = fv(o);
    c.radius = float(r);
    c.sign = float(s);
    return c;
}

PathSegment arcSegment(const Corner& c, Vec2 a, Vec2 b, int32_t side) {
    PathSegment s;
    s.a = a;
    s.b = b;
    s.side = side;
    s.kind = 1;
    s.centre = c.centre;
    s.radius = c.radius;
    s.sign = c.sign;
    return s;
}

float minX(const Ring& r) {
    float m = 1e30f;
    for (Vec2 p : r) {
        m = std::min(m, p.x);
    }
    return m;
}

float maxY(const Ring& r) {
    float m = -1e30f;
    for (Vec2 p : r) {
        m = std::max(m, p.y);
    }
    return m;
}

// Left to right; units whose left edges lie within half a pixel of the previous one's run top to bottom.
// Runs are formed on the sorted left edges, which keeps the order a strict one for any input.
void orderUnits(std::vector<UnitRings>& units) {
    const size_t n = units.size();
    std::vector<float> left(n), top(n);
    for (size_t i = 0; i < n; ++i) {
        left[i] = units[i].empty() ? 0.0f : minX(units[i][0]);
        top[i] = units[i].empty() ? 0.0f : maxY(units[i][0]);
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return left[a] < left[b]; });
    size_t runStart = 0;
    for (size_t i = 1; i <= n; ++i) {
        if (i == n || std::fabs(left[order[i]] - left[order[i - 1]]) > 0.5f) {
            std::stable_sort(order.begin() + long(runStart), order.begin() + long(i),
                             [&](size_t a, size_t b) { return top[a] > top[b]; });
            runStart = i;
        }
    }
    std::vector<UnitRings> sorted;
    sorted.reserve(n);
    for (size_t i : order) {
        sorted.push_back(std::move(units[i]));
    }
    units = std::move(sorted);
}

float chordLength(Vec2 a, Vec2 b) {
    return length(b - a);
}

// Tangent of half the turn from direction d0 to d1, bounded.
float halfTurnTangent(Vec2 d0, Vec2 d1) {
    return std::clamp(std::tan(std::atan2(cross(d0, d1), dot(d0, d1)) / 2.0f), -kMaxHalfTurnTangent,
                      kMaxHalfTurnTangent);
}

// Convexity flags and corner tangents of a ring's primitives, from their ring neighbours.
void cornerData(std::vector<OutlinePrimitive>& prims, size_t first, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        OutlinePrimitive& p = prims[first + k];
        const OutlinePrimitive& q = prims[size_t(p.prev)];
        const OutlinePrimitive& r = prims[size_t(p.next)];
        const Vec2 dq = q.b - q.a, dp = p.b - p.a, dr = r.b - r.a;
        const bool startConvex = cross(dq, dp) >= kConvexTolerance;
        const bool endConvex = cross(dp, dr) >= kConvexTolerance;
        p.flags = (startConvex ? kStartConvex : 0) | (endConvex ? kEndConvex : 0);
        if (p.isArc) {
            p.flags |= kPrevIsArc | kNextIsArc;
            p.tanStart = p.tanEnd = 0.0f;
            continue;
        }
        p.flags |= (q.isArc ? kPrevIsArc : 0) | (r.isArc ? kNextIsArc : 0);
        p.tanStart = q.isArc ? 0.0f : halfTurnTangent(dq, dp);
        p.tanEnd = r.isArc ? 0.0f : halfTurnTangent(dp, dr);
    }
}

double crossD(DVec o, DVec a, DVec b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Vertices of the convex hull of the given points; the farthest point along any direction is one of them.
std::vector<Vec2> convexHull(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) {
        return pts;
    }
    std::vector<Vec2> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && crossD(dv(hull[k - 2]), dv(hull[k - 1]), dv(pts[i])) <= 0.0) {
            --k;
        }
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && crossD(dv(hull[k - 2]), dv(hull[k - 1]), dv(pts[i - 1])) <= 0.0) {
            --k;
        }
        hull[k++] = pts[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// The points that can give the largest rounded projection along some direction: those on or within rounding
// reach of the convex hull's boundary. A point deeper inside projects lower by more than any rounding error
// in every direction, so the float maximum over these equals the one over all points.
std::vector<Vec2> nearHull(const std::vector<Vec2>& pts) {
    const std::vector<Vec2> hull = convexHull(pts);
    if (hull.size() < 3) {
        return pts;
    }
    double extent = 0.0;
    for (Vec2 p : pts) {
        extent = std::max({extent, std::fabs(double(p.x)), std::fabs(double(p.y))});
    }
    const double slack = 1e-5 * (extent + 1.0);
    // Each hull edge as its start and inward unit normal.
    std::vector<std::pair<DVec, DVec>> edges;
    edges.reserve(hull.size());
    for (size_t i = 0; i < hull.size(); ++i) {
        const DVec a = dv(hull[i]), b = dv(hull[(i + 1) % hull.size()]);
        const double len = std::max(std::hypot(b.x - a.x, b.y - a.y), 1e-12);
        edges.push_back({a, {-(b.y - a.y) / len, (b.x - a.x) / len}});
    }
    const auto before = [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::vector<Vec2> corners = hull;
    std::sort(corners.begin(), corners.end(), before);
    std::vector<Vec2> out;
    out.reserve(hull.size());
    for (Vec2 p : pts) {
        if (std::binary_search(corners.begin(), corners.end(), p, before)) {
            out.push_back(p);
            continue;
        }
        // Inside the counter-clockwise hull the distance to its boundary is the smallest distance to an
        // edge's line.
        double depth = 1e300;
        for (size_t i = 0; i < edges.size() && depth > slack; ++i) {
            const auto& [a, n] = edges[i];
            depth = std::min(depth, (double(p.x) - a.x) * n.x + (double(p.y) - a.y) * n.y);
        }
        if (depth <= slack) {
            out.push_back(p);
        }
    }
    return out;
}

void reachInside(std::vector<OutlinePrimitive>& prims, size_t first, size_t end) {
    float largestBulge = 0.0f;
    std::vector<Vec2> starts;
    starts.reserve(end - first);
    for (size_t i = first; i < end; ++i) {
        largestBulge = std::max(largestBulge, prims[i].bulge);
        starts.push_back(prims[i].a);
    }
    const std::vector<Vec2> probe = end - first >= kHullProbeFrom ? nearHull(starts) : starts;
    for (size_t i = first; i < end; ++i) {
        OutlinePrimitive& p = prims[i];
        const Vec2 d = p.b - p.a;
        const float len = std::max(chordLength(p.a, p.b), 0.0001f);
        const Vec2 n{-d.y / len, d.x / len};
        float reach = 0.0f;
        for (Vec2 q : probe) {
            reach = std::max(reach, dot(q - p.a, n));
        }
        p.reachIn = reach + largestBulge;
    }
}

bool containsEvenOdd(const Ring& ring, Vec2 c) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Vec2 p = ring[j], q = ring[i];
        if ((c.y < p.y) != (c.y < q.y)) {
            const float x = p.x + (c.y - p.y) / (q.y - p.y) * (q.x - p.x);
            if (c.x < x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

int32_t unitOfBox(const OutlineBox& box, const UnitTables& t) {
    for (size_t u = 0; u < t.units.size(); ++u) {
        if (!t.units[u].empty() && !t.units[u][0].empty() && containsEvenOdd(t.units[u][0], box.centre)) {
            return int32_t(u);
        }
    }
    int32_t best = 0;
    float bestD = 0.0f;
    for (size_t u = 0; u < t.unitRecords.size(); ++u) {
        const float dx = t.unitRecords[u].centreX - box.centre.x;
        const float dy = t.unitRecords[u].centreY - box.centre.y;
        const float d = dx * dx + dy * dy;
        if (u == 0 || d < bestD) {
            best = int32_t(u);
            bestD = d;
        }
    }
    return best;
}

// A ring ready to be cut: cleaned, with at least 3 points and some area, counter-clockwise when it is the
// outer ring and clockwise when it is a hole. False when the ring is dropped.
bool prepareRing(Ring& ring, bool outer) {
    cleanOutline(ring);
    if (ring.size() < 3) {
        return false;
    }
    const double area = signedArea(ring);
    if (std::fabs(area) < kMinRingArea) {
        return false;
    }
    if (outer != (area > 0.0)) {
        std::reverse(ring.begin(), ring.end());
    }
    return true;
}

// A primitive's shape from its segment: ends, arc, length and bulge.
OutlinePrimitive primitiveShape(const PathSegment& s) {
    OutlinePrimitive p;
    p.a = s.a;
    p.b = s.b;
    p.centre = s.centre;
    p.radius = s.radius;
    p.sign = s.sign;
    p.isArc = s.kind == 1 ? 1 : 0;
    if (p.isArc) {
        const Vec2 va = s.a - s.centre, vb = s.b - s.centre;
        const float sweep = std::atan2(cross(va, vb), dot(va, vb));
        p.length = std::max(kMinLength, std::fabs(sweep) * s.radius);
        p.bulge = s.radius * (1.0f - std::cos(sweep / 2.0f));
    } else {
        p.length = std::max(kMinLength, chordLength(s.a, s.b));
    }
    return p;
}

// Appends one primitive per segment of a ring of the unit: shape, place along the ring, ring neighbours,
// corner data; records the ring's side lengths. Widens the unit's bounds by the primitives and their bulges.
// Gives the ring's length.
float appendRing(const std::vector<PathSegment>& segs, int32_t unit, UnitTables& t, Vec2& lo, Vec2& hi) {
    std::vector<OutlinePrimitive>& prims = t.primitives;
    const size_t n = segs.size();
    const int32_t t0 = int32_t(prims.size());
    const int32_t ringIndex = int32_t(t.ringSides.size());
    int32_t sides = 0;
    for (const PathSegment& s : segs) {
        sides = std::max(sides, s.side + 1);
    }
    std::vector<float> sideLengths(size_t(sides), 0.0f);
    float along = 0.0f;
    for (size_t k = 0; k < n; ++k) {
        const PathSegment& s = segs[k];
        OutlinePrimitive p = primitiveShape(s);
        p.along = along;
        along += p.length;
        p.side = s.side;
        p.prev = t0 + int32_t((k + n - 1) % n);
        p.next = t0 + int32_t((k + 1) % n);
        p.unit = unit;
        p.ringFirst = t0;
        p.ringCount = int32_t(n);
        sideLengths[size_t(s.side)] += p.length;
        t.primitiveRing.push_back(ringIndex);
        lo = {std::min({lo.x, p.a.x - p.bulge, p.b.x - p.bulge}),
              std::min({lo.y, p.a.y - p.bulge, p.b.y - p.bulge})};
        hi = {std::max({hi.x, p.a.x + p.bulge, p.b.x + p.bulge}),
              std::max({hi.y, p.a.y + p.bulge, p.b.y + p.bulge})};
        prims.push_back(p);
    }
    for (size_t k = 0; k < n; ++k) {
        prims[size_t(t0) + k].ringLength = along;
    }
    cornerData(prims, size_t(t0), n);
    t.ringSides.push_back(std::move(sideLengths));
    return along;
}

// Cuts the rings of unit u into primitives (rings that would overflow the primitive limit are left out) and
// gives the unit's record; all zero when no ring was accepted.
OutlineUnit appendUnit(int32_t u, float cornerRadius, UnitTables& t) {
    const size_t unitFirst = t.primitives.size();
    Vec2 lo{kNoBounds, kNoBounds}, hi{-kNoBounds, -kNoBounds};
    bool accepted = false;
    float outerLength = 0.0f;
    for (size_t j = 0; j < t.units[size_t(u)].size(); ++j) {
        Ring ring = t.units[size_t(u)][j];
        if (!prepareRing(ring, j == 0)) {
            continue;
        }
        const std::vector<PathSegment> segs = roundCorners(ring, cornerRadius);
        if (segs.size() <= 2 || t.primitives.size() + segs.size() > size_t(kMaxPrimitives)) {
            continue;
        }
        const float ringLength = appendRing(segs, u, t, lo, hi);
        if (j == 0) {
            outerLength = ringLength;
        }
        accepted = true;
    }
    if (!accepted) {
        return OutlineUnit{};
    }
    reachInside(t.primitives, unitFirst, t.primitives.size());
    return {(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, lo.x, lo.y, hi.x, hi.y, outerLength};
}

// The unit of every outline box: its own outline's unit when outlines are not merged, else the unit whose
// outer ring holds the box's centre, else the unit with the nearest centre.
std::vector<int32_t> boxUnits(int32_t joinMode, size_t outlineCount, const std::vector<OutlineBox>& boxes,
                              const UnitTables& t) {
    const size_t unitCount = t.units.size();
    std::vector<int32_t> boxUnit(boxes.size(), 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (joinMode == 0 || unitCount == outlineCount) {
            boxUnit[i] = int32_t(std::min(i, unitCount == 0 ? size_t(0) : unitCount - 1));
        } else if (t.unitRecords.size() > 1) {
            boxUnit[i] = unitOfBox(boxes[i], t);
        }
    }
    return boxUnit;
}

} // namespace

std::vector<PathSegment> roundCorners(const Ring& ring, float radius) {
    const size_t n = ring.size();
    std::vector<Corner> corners(n);
    for (size_t i = 0; i < n; ++i) {
        corners[i] = cornerAt(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n], radius);
    }
    std::vector<PathSegment> segments;
    segments.reserve(3 * n);
    for (size_t k = 0; k < n; ++k) {
        const Corner& c = corners[k];
        const Corner& next = corners[(k + 1) % n];
        const int32_t side = int32_t(k);
        if (c.rounded) {
            segments.push_back(arcSegment(c, c.middle, c.end, side));
        }
        if (chordLength(c.end, next.start) > kMinStraight) {
            PathSegment s;
            s.a = c.end;
            s.b = next.start;
            s.side = side;
            segments.push_back(s);
        }
        if (next.rounded) {
            segments.push_back(arcSegment(next, next.start, next.middle, side));
        }
    }
    return segments;
}

std::vector<UnitRings> formUnits(int32_t joinMode, const std::vector<Outline>& outlines) {
    std::vector<UnitRings> units;
    if (joinMode == 2 && outlines.size() > 1) {
        if (mergeOutlines(outlines, size_t(kMaxUnits), units)) {
            orderUnits(units);
            return units;
        }
        units.clear();
    }
    units.reserve(outlines.size());
    for (const Outline& o : outlines) {
        units.push_back(UnitRings{o.points});
    }
    return units;
}

UnitTables buildUnits(const GeometryRequest& request, const std::vector<Outline>& outlines,
                      const std::vector<OutlineBox>& boxes) {
    UnitTables t;
    t.units = formUnits(request.joinMode, outlines);
    if (t.units.size() > size_t(kMaxUnits)) {
        t.units.resize(size_t(kMaxUnits));
    }
    for (size_t u = 0; u < t.units.size(); ++u) {
        t.unitRecords.push_back(appendUnit(int32_t(u), request.cornerRadius, t));
    }
    t.boxUnit = boxUnits(request.joinMode, outlines.size(), boxes, t);
    t.unitTable.assign(size_t(kMaxUnits) * 4, 0.0f);
    for (size_t u = 0; u < t.units.size(); ++u) {
        t.unitTable[4 * u] = 1.0f;
    }
    t.anyArc = std::any_of(t.primitives.begin(), t.primitives.end(),
                           [](const OutlinePrimitive& p) { return p.isArc != 0; });
    return t;
}

} // namespace fx
