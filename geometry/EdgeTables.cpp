// Quads and neighbour lists: for every primitive, the other primitives that can be nearer inside its quad.
#include "geometry/EdgeTables.h"

#include "geometry/BoundingTree.h"
#include "geometry/CellGrid.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace fx {
namespace {

// Every quad reaches this far (px) beyond the reaches it is given, so that a pixel right at a reach, and the
// soft edge the styles draw there, still falls inside it.
constexpr float kQuadPad = 1.5f;
// Along the mitre of a corner a quad reaches at most this many times the reach beyond its end (a turn of
// about 136 degrees); sharper corners would grow long spikes.
constexpr float kMaxMitre = 2.5f;
// A primitive never reaches further inside than half its unit's smaller size plus this (px).
constexpr float kInsideSlack = 2.0f;
// Arcs of a wider sweep keep their box: the corners of their wedge would run far out.
constexpr float kMaxWedgeSweep = 2.4f;
// Joins whose directions differ by less than this (sine of the angle) are tangent: the wedge of an arc is
// its whole share of the pixels only where both its joins are.
constexpr float kTangentJoin = 0.005f;
// Rounding room (px) on a primitive's search radius.
constexpr float kSearchSlack = 2.0f;
// The quick box test of the neighbour search is widened by this much more (px): it may let through
// candidates the exact gap then drops, never the other way round.
constexpr float kBoxTestSlack = 64.0f;
// Units of more primitives than this get a bounding tree for their neighbour search; smaller ones are
// scanned.
constexpr size_t kTreeFromPrimitives = 33;
// Reaches are rounded up to a power of this step (ln of it below), never below the minimum (px).
constexpr float kReachStep = 1.25f;
constexpr float kLogReachStep = 0.22314355f;
constexpr float kMinReach = 2.0f;

struct Candidate {
    double gap;
    int32_t index;
};

double pointSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double ex = bx - ax, ey = by - ay;
    const double l2 = std::max(ex * ex + ey * ey, 1e-8);
    const double t = std::clamp(((px - ax) * ex + (py - ay) * ey) / l2, 0.0, 1.0);
    const double dx = px - (ax + ex * t), dy = py - (ay + ey * t);
    return std::sqrt(dx * dx + dy * dy);
}

double side(Vec2 a, Vec2 b, Vec2 p) {
    return (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
}

// Gap between two chords: 0 when they cross properly, else the nearest endpoint-to-chord distance.
double chordGap(const OutlinePrimitive& p, const OutlinePrimitive& q) {
    const double s1 = side(p.a, p.b, q.a), s2 = side(p.a, p.b, q.b);
    const double s3 = side(q.a, q.b, p.a), s4 = side(q.a, q.b, p.b);
    if (((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0))) {
        return 0.0;
    }
    return std::min({pointSegment(p.a.x, p.a.y, q.a.x, q.a.y, q.b.x, q.b.y),
                     pointSegment(p.b.x, p.b.y, q.a.x, q.a.y, q.b.x, q.b.y),
                     pointSegment(q.a.x, q.a.y, p.a.x, p.a.y, p.b.x, p.b.y),
                     pointSegment(q.b.x, q.b.y, p.a.x, p.a.y, p.b.x, p.b.y)});
}

Bounds chordBounds(const OutlinePrimitive& p) {
    return {std::min(p.a.x, p.b.x), std::min(p.a.y, p.b.y), std::max(p.a.x, p.b.x), std::max(p.a.y, p.b.y)};
}

float chordLength(const OutlinePrimitive& p) {
    return length(p.b - p.a);
}

// The neighbour search within one unit: a primitive's candidates are the other primitives whose gap to it
// is within its search radius.
class UnitSearch {
public:
    UnitSearch(const std::vector<OutlinePrimitive>& prims, size_t first, size_t end,
               const std::vector<float>& searchRadius)
        : prims_(prims), first_(first), radius_(searchRadius) {
        bounds_.resize(end - first);
        for (size_t i = 0; i < bounds_.size(); ++i) {
            bounds_[i] = chordBounds(prims[first + i]);
        }
        if (bounds_.size() >= kTreeFromPrimitives) {
            tree_ = buildBoundingTree(bounds_);
        }
    }

    // Unsorted candidates of the unit's i-th primitive.
    void collect(size_t i, std::vector<Candidate>& list) const {
        const OutlinePrimitive& p = prims_[first_ + i];
        const float rho = radius_[first_ + i];
        const float grow = p.bulge + rho + kBoxTestSlack;
        const Bounds query{bounds_[i].minX - grow, bounds_[i].minY - grow, bounds_[i].maxX + grow,
                           bounds_[i].maxY + grow};
        list.clear();
        auto consider = [&](int32_t j) {
            if (size_t(j) == i) {
                return;
            }
            const OutlinePrimitive& q = prims_[first_ + size_t(j)];
            const double gap = std::max(0.0, chordGap(p, q) - double(p.bulge) - double(q.bulge));
            if (gap <= double(rho)) {
                list.push_back({gap, int32_t(first_) + j});
            }
        };
        if (!tree_.nodes.empty()) {
            forEachOverlap(tree_, bounds_, query, consider);
            return;
        }
        for (size_t j = 0; j < bounds_.size(); ++j) {
            if (overlaps(bounds_[j], query)) {
                consider(int32_t(j));
            }
        }
    }

private:
    const std::vector<OutlinePrimitive>& prims_;
    size_t first_;
    const std::vector<float>& radius_;
    std::vector<Bounds> bounds_;
    BoundingTree tree_;
};

// The nearest 32 candidates, by gap, then index.
void keepNearest(std::vector<Candidate>& list) {
    auto before = [](const Candidate& x, const Candidate& y) {
        return x.gap < y.gap || (x.gap == y.gap && x.index < y.index);
    };
    const size_t keep = std::min(list.size(), size_t(kMaxNeighbours));
    std::partial_sort(list.begin(), list.begin() + long(keep), list.end(), before);
    list.resize(keep);
}

Vec2 unitVector(Vec2 v) {
    const float l = length(v);
    return l > 0.0f ? v * (1.0f / l) : Vec2{1.0f, 0.0f};
}

// The direction of travel of a primitive at its start or its end.
Vec2 directionAt(const OutlinePrimitive& p, bool atEnd) {
    if (!p.isArc) {
        return unitVector(p.b - p.a);
    }
    const Vec2 u = unitVector((atEnd ? p.b : p.a) - p.centre);
    return Vec2{-u.y, u.x} * p.sign;
}

bool tangentJoin(Vec2 in, Vec2 out) {
    return dot(in, out) > 0.0f && std::fabs(cross(in, out)) < kTangentJoin;
}

double quadArea(const Vec2 c[4]) {
    // The strip's two triangles form the convex quad c0, c1, c3, c2.
    const Vec2 ring[4] = {c[0], c[1], c[3], c[2]};
    double twice = 0.0;
    for (int i = 0; i < 4; ++i) {
        twice += double(cross(ring[i], ring[(i + 1) % 4]));
    }
    return 0.5 * std::fabs(twice);
}

void writeInstance(const OutlinePrimitive& p, int32_t index, const LocalBox& box, float* out) {
    const float c = std::max(chordLength(p), 0.0001f);
    out[0] = p.a.x;
    out[1] = p.a.y;
    out[2] = p.b.x;
    out[3] = p.b.y;
    out[4] = float(index);
    out[5] = float(p.unit);
    out[6] = p.bulge;
    out[7] = box.vmax - p.bulge;
    out[8] = -box.umin;
    out[9] = box.umax - c;
    out[10] = -box.vmin - p.bulge;
    out[11] = 0.0f; // the pad of an arc drawn over its wedge; 0: the box
    out[12] = out[8]; // the inner corners reach as far as the outer ones until a join cuts them
    out[13] = out[9];
    out[14] = 0.0f;
    out[15] = 0.0f;
}

// The extents beyond one end of a straight primitive's quad, at its outer corner (x) and its inner corner
// (y), cut back to the bisector of its join with the straight neighbour across that end where that neighbour
// owns every pixel beyond it. The bisector is where the line at each depth ends (a mitre): at depth y (px,
// positive inside) it lies y * tan px before the end, tan = tan(turn / 2), negative at a concave corner. A
// pixel beyond it, on the neighbour's side, is nearer to the neighbour's line than to this primitive's; where
// the neighbour is long enough that the pixel's foot on its line falls on it, that is the distance to the
// neighbour itself, so the neighbour owns the pixel or ties on the bisector (the pad keeps those). A short
// neighbour that turns back leaves pixels beyond the bisector to this primitive: those ends keep their box.
std::pair<float, float> joinCut(const OutlinePrimitive& p, const OutlinePrimitive& across, float tan, float extent,
                                const LocalBox& box) {
    // Past the mitre limit the box stops short of the mitre's tip, and its bisector runs far out: a spike.
    // Such a tip keeps its box.
    if (p.isArc || across.isArc || std::fabs(tan) > kMaxMitre) {
        return {extent, extent};
    }
    // Both corners of the end on the bisector, moved out by the pad: on the mitre's side that reaches a little
    // past the box, whose mitre is padded along the side only.
    const float outer = kQuadPad - box.vmin * tan;
    const float inner = kQuadPad - box.vmax * tan;
    // The cut-off part lies within the corners of the end's old and new edges: its farthest point from the
    // vertex is one of them.
    float far = 0.0f;
    for (float x : {extent, outer, inner}) {
        for (float y : {box.vmin, box.vmax}) {
            far = std::max(far, std::sqrt(x * x + y * y));
        }
    }
    if (across.length < far + kQuadPad) {
        return {extent, extent};
    }
    return {outer, inner};
}

struct QuadReach {
    LocalBox box;
    float inside; // reach inside, limited by the unit's size
    float start;  // extent beyond the start
    float end;    // extent beyond the end
};

QuadReach quadReach(const OutlinePrimitive& p, const OutlineUnit& unit, float reachIn, float reachOut) {
    QuadReach q;
    const float half = 0.5f * std::min(unit.maxX - unit.minX, unit.maxY - unit.minY) + kInsideSlack;
    q.inside = std::max(0.0f, std::min({p.reachIn, reachIn, half}));
    std::tie(q.start, q.end) = cornerExtents(p, q.inside, reachOut);
    const float c = chordLength(p);
    q.box = {-q.start, std::max(c, 0.0001f) + q.end, -(reachOut + kQuadPad + p.bulge),
             p.bulge + q.inside + kQuadPad};
    return q;
}

} // namespace

bool arcWedge(const OutlinePrimitive& p, float inward, float outward, float pad, Vec2 corners[4]) {
    if (!p.isArc || !(p.radius > 0.0f) || !(p.length / p.radius <= kMaxWedgeSweep)) {
        return false;
    }
    const Vec2 ua = unitVector(p.a - p.centre);
    const Vec2 ub = unitVector(p.b - p.centre);
    const Vec2 m = unitVector(ua + ub);
    const float ch = dot(ua, m);
    const float sh = std::fabs(cross(ua, m));
    const float tIn = std::max(p.radius - inward, 0.0f);
    const float tOut = (p.radius + outward + pad * sh) / ch;
    for (int v = 0; v < 4; ++v) {
        const bool atEnd = (v & 1) != 0;
        const Vec2 u = atEnd ? ub : ua;
        const Vec2 n = Vec2{-u.y, u.x} * (atEnd ? p.sign : -p.sign); // away from the wedge
        corners[v] = p.centre + n * pad + u * ((v & 2) != 0 ? tOut : tIn);
    }
    return true;
}

float quantiseReach(float reach) {
    const float r = reach > kMinReach ? reach : kMinReach;
    return std::pow(kReachStep, std::ceil(std::log(r) / kLogReachStep));
}

std::pair<float, float> cornerExtents(const OutlinePrimitive& p, float inner, float outer) {
    if (p.isArc) {
        const float e = kQuadPad + std::max(inner, outer);
        return {e, e};
    }
    // At a convex corner the band outside reaches past the vertex along the mitre, at a concave one the band
    // inside does.
    const float s =
        std::min(std::fabs(p.tanStart), kMaxMitre) * (p.tanStart >= 0.0f ? outer : inner) + kQuadPad;
    const float e = std::min(std::fabs(p.tanEnd), kMaxMitre) * (p.tanEnd >= 0.0f ? outer : inner) + kQuadPad;
    return {s, e};
}

LocalBox initialBox(const OutlinePrimitive& p, const OutlineUnit& unit, float reachIn, float reachOut) {
    return quadReach(p, unit, reachIn, reachOut).box;
}

EdgeTables buildEdgeTables(const UnitTables& units, float reachIn, float reachOut,
                           const CellGridOptions& options) {
    EdgeTables t;
    buildEdgeTables(units, reachIn, reachOut, options, t);
    return t;
}

void buildEdgeTables(const UnitTables& units, float reachIn, float reachOut, const CellGridOptions& options,
                     EdgeTables& t) {
    const std::vector<OutlinePrimitive>& prims = units.primitives;
    const size_t count = prims.size();
    const float B = reachOut;
    t.boxes.resize(count);
    t.gridTable.assign(size_t(kGridTableFloats), 0.0f);
    t.neighbours.assign(count * kMaxNeighbours, -1);
    t.neighbourGaps.assign(count * kMaxNeighbours, 0.0f);
    t.neighbourCount.assign(count, 0);
    t.cells.clear();
    t.list.clear();
    t.gridUnits = 0;
    t.quadArea = 0.0;

    // Every other primitive that can be nearer somewhere in a quad lies within twice the quad's reach.
    std::vector<float> searchRadius(count);
    for (size_t k = 0; k < count; ++k) {
        const OutlinePrimitive& p = prims[k];
        const QuadReach q = quadReach(p, units.unitRecords[size_t(p.unit)], reachIn, B);
        t.boxes[k] = q.box;
        const float h = std::max(B, q.inside) + kQuadPad + p.bulge;
        const float e = std::max(q.start, q.end);
        searchRadius[k] = 2.0f * std::sqrt(h * h + e * e) + kSearchSlack;
    }

    // Candidate lists of the current unit's primitives, by their place in the unit; reused unit after unit.
    std::vector<std::vector<Candidate>> candidates;
    for (size_t first = 0; first < count;) {
        if (options.stop.raised()) {
            return;
        }
        size_t end = first + 1;
        while (end < count && prims[end].unit == prims[first].unit) {
            ++end;
        }
        const UnitSearch search(prims, first, end, searchRadius);
        if (candidates.size() < end - first) {
            candidates.resize(end - first);
        }
        // One primitive with more than kMaxNeighbours candidates makes the unit crowded; the cell grid then
        // replaces every list of the unit, so the search stops there.
        size_t searched = first;
        bool crowded = false;
        for (; searched < end && !crowded; ++searched) {
            search.collect(searched - first, candidates[searched - first]);
            crowded = candidates[searched - first].size() > size_t(kMaxNeighbours);
        }
        const bool grid = crowded && buildCellGrid(prims, first, end, t, options);
        if (options.stop.raised()) {
            return;
        }
        if (!grid) {
            for (size_t k = first; k < end; ++k) {
                std::vector<Candidate>& list = candidates[k - first];
                if (k >= searched) {
                    search.collect(k - first, list);
                }
                keepNearest(list);
                for (size_t m = 0; m < list.size(); ++m) {
                    t.neighbours[k * kMaxNeighbours + m] = list[m].index;
                    t.neighbourGaps[k * kMaxNeighbours + m] = float(list[m].gap);
                }
                t.neighbourCount[k] = int32_t(list.size());
            }
        }
        first = end;
    }

    t.instances.resize(count * kInstanceFloats);
    for (size_t k = 0; k < count; ++k) {
        const OutlinePrimitive& p = prims[k];
        const LocalBox& b = t.boxes[k];
        float* instance = &t.instances[k * kInstanceFloats];
        writeInstance(p, int32_t(k), b, instance);
        double area = double(std::max(b.umax - b.umin, 0.0f)) * double(std::max(b.vmax - b.vmin, 0.0f));
        const bool gridded = t.gridTable[size_t(kGridRecordFloats) * size_t(p.unit) + 2] > 0.0f;
        if (!gridded) {
            // The ends of a straight primitive's quad cut back to the bisectors of its joins, where that keeps
            // every pixel it owns: at a corner of two long sides the quads no longer cover each other's half.
            const float l = std::max(chordLength(p), 0.0001f);
            const auto [startOuter, startInner] = joinCut(p, prims[size_t(p.prev)], p.tanStart, instance[8], b);
            const auto [endOuter, endInner] = joinCut(p, prims[size_t(p.next)], p.tanEnd, instance[9], b);
            // Where the two bisectors cross before an edge of the quad (a short section between long ones),
            // the quad keeps its box: no four corners bound the cut shape there.
            if (l + startOuter + endOuter >= 0.0f && l + startInner + endInner >= 0.0f) {
                instance[8] = startOuter;
                instance[9] = endOuter;
                instance[12] = startInner;
                instance[13] = endInner;
                const Vec2 corners[4] = {{-startOuter, b.vmin}, {l + endOuter, b.vmin}, {-startInner, b.vmax},
                                         {l + endInner, b.vmax}};
                area = quadArea(corners);
            }
        }
        // An arc between tangent joins in a unit without a cell grid (whose cells shrink the boxes) draws over
        // its wedge when that is the smaller quad: most pixels of its box belong to its neighbours.
        Vec2 wedge[4];
        const float inside = b.vmax - p.bulge;
        const float outside = -b.vmin - p.bulge;
        if (p.isArc && !gridded && tangentJoin(directionAt(prims[size_t(p.prev)], true), directionAt(p, false)) &&
            tangentJoin(directionAt(p, true), directionAt(prims[size_t(p.next)], false)) &&
            arcWedge(p, p.sign > 0.0f ? inside : outside, p.sign > 0.0f ? outside : inside, kQuadPad, wedge) &&
            quadArea(wedge) < area) {
            instance[11] = kQuadPad;
            area = quadArea(wedge);
        }
        t.quadArea += area;
    }
}

} // namespace fx
