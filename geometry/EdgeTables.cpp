// Quads and neighbour lists: for every primitive, the other primitives that can be nearer inside its quad.
#include "geometry/EdgeTables.h"

#include "geometry/BoundingTree.h"
#include "geometry/CellGrid.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

struct Candidate {
    float gap;
    int32_t index;
};

double pointSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double ex = bx - ax, ey = by - ay;
    const double l2 = std::max(ex * ex + ey * ey, 1e-8);
    const double t = std::clamp(((px - ax) * ex + (py - ay) * ey) / l2, 0.0, 1.0);
    return std::hypot(px - (ax + ex * t), py - (ay + ey * t));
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
    return std::hypot(p.b.x - p.a.x, p.b.y - p.a.y);
}

// Candidates of every primitive of one unit, sorted by gap, then index.
void findCandidates(const std::vector<OutlinePrimitive>& prims, size_t first, size_t end,
                    const std::vector<float>& searchRadius, std::vector<std::vector<Candidate>>& out) {
    const size_t n = end - first;
    std::vector<Bounds> bounds(n);
    for (size_t i = 0; i < n; ++i) {
        bounds[i] = chordBounds(prims[first + i]);
    }
    const bool useTree = n > 32;
    const BoundingTree tree = useTree ? buildBoundingTree(bounds) : BoundingTree{};
    for (size_t i = 0; i < n; ++i) {
        const OutlinePrimitive& p = prims[first + i];
        const float rho = searchRadius[first + i];
        const float grow = p.bulge + rho + 64.0f;
        const Bounds query{bounds[i].minX - grow, bounds[i].minY - grow, bounds[i].maxX + grow,
                           bounds[i].maxY + grow};
        std::vector<Candidate>& list = out[first + i];
        list.clear();
        auto consider = [&](int32_t j) {
            if (size_t(j) == i) {
                return;
            }
            const OutlinePrimitive& q = prims[first + size_t(j)];
            const double gap = std::max(0.0, chordGap(p, q) - double(p.bulge) - double(q.bulge));
            if (gap <= double(rho)) {
                list.push_back({float(gap), int32_t(first) + j});
            }
        };
        if (useTree) {
            forEachOverlap(tree, bounds, query, consider);
        } else {
            for (size_t j = 0; j < n; ++j) {
                if (overlaps(bounds[j], query)) {
                    consider(int32_t(j));
                }
            }
        }
        std::sort(list.begin(), list.end(), [](const Candidate& x, const Candidate& y) {
            return x.gap < y.gap || (x.gap == y.gap && x.index < y.index);
        });
    }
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
    out[11] = 0.0f;
}

} // namespace

float quantiseReach(float reach) {
    const float r = reach > 2.0f ? reach : 2.0f;
    return std::pow(1.25f, std::ceil(std::log(r) / 0.22314355f));
}

std::pair<float, float> cornerExtents(const OutlinePrimitive& p, float inner, float outer) {
    if (p.isArc) {
        const float e = 1.5f + std::max(inner, outer);
        return {e, e};
    }
    const float s = std::min(std::fabs(p.tanStart), 2.5f) * (p.tanStart >= 0.0f ? outer : inner) + 1.5f;
    const float e = std::min(std::fabs(p.tanEnd), 2.5f) * (p.tanEnd >= 0.0f ? outer : inner) + 1.5f;
    return {s, e};
}

float primitiveDistance(const OutlinePrimitive& p, Vec2 c) {
    if (p.isArc) {
        const Vec2 v = c - p.centre;
        if (p.sign * cross(p.a - p.centre, v) >= 0.0f && p.sign * cross(v, p.b - p.centre) >= 0.0f) {
            return std::fabs(std::hypot(v.x, v.y) - p.radius);
        }
        return std::min(std::hypot(c.x - p.a.x, c.y - p.a.y), std::hypot(c.x - p.b.x, c.y - p.b.y));
    }
    const Vec2 ab = p.b - p.a;
    const float l2 = std::max(dot(ab, ab), 1e-8f);
    const float t = std::clamp(dot(c - p.a, ab) / l2, 0.0f, 1.0f);
    return std::hypot(c.x - (p.a.x + ab.x * t), c.y - (p.a.y + ab.y * t));
}

EdgeTables buildEdgeTables(const UnitTables& units, float reachIn, float reachOut,
                           const CellGridOptions& options) {
    const std::vector<OutlinePrimitive>& prims = units.primitives;
    const size_t count = prims.size();
    const float B = reachOut;
    EdgeTables t;
    t.boxes.resize(count);
    t.gridTable.assign(size_t(kGridTableFloats), 0.0f);
    t.neighbours.assign(count * kMaxNeighbours, -1);
    t.neighbourCount.assign(count, 0);

    std::vector<float> searchRadius(count);
    for (size_t k = 0; k < count; ++k) {
        const OutlinePrimitive& p = prims[k];
        const OutlineUnit& u = units.unitRecords[size_t(p.unit)];
        const float half = 0.5f * std::min(u.maxX - u.minX, u.maxY - u.minY) + 2.0f;
        const float rIn = std::max(0.0f, std::min({p.reachIn, reachIn, half}));
        const auto [es, ee] = cornerExtents(p, rIn, B);
        const float c = chordLength(p);
        t.boxes[k] = {-es, std::max(c, 0.0001f) + ee, -(B + 1.5f + p.bulge), p.bulge + rIn + 1.5f};
        const float h = std::max(B, rIn) + 1.5f + p.bulge;
        const float e = std::max(es, ee);
        searchRadius[k] = 2.0f * std::sqrt(h * h + e * e) + 2.0f;
    }

    std::vector<std::vector<Candidate>> candidates(count);
    for (size_t first = 0; first < count;) {
        size_t end = first + 1;
        while (end < count && prims[end].unit == prims[first].unit) {
            ++end;
        }
        findCandidates(prims, first, end, searchRadius, candidates);
        bool crowded = false;
        for (size_t k = first; k < end && !crowded; ++k) {
            crowded = candidates[k].size() > size_t(kMaxNeighbours);
        }
        if (!crowded || !buildCellGrid(prims, first, end, t, options)) {
            for (size_t k = first; k < end; ++k) {
                const size_t keep = std::min(candidates[k].size(), size_t(kMaxNeighbours));
                for (size_t m = 0; m < keep; ++m) {
                    t.neighbours[k * kMaxNeighbours + m] = candidates[k][m].index;
                }
                t.neighbourCount[k] = int32_t(keep);
            }
        }
        first = end;
    }

    t.instances.resize(count * kInstanceFloats);
    for (size_t k = 0; k < count; ++k) {
        const LocalBox& b = t.boxes[k];
        t.quadArea += double(std::max(b.umax - b.umin, 0.0f)) * double(std::max(b.vmax - b.vmin, 0.0f));
        writeInstance(prims[k], int32_t(k), b, &t.instances[k * kInstanceFloats]);
    }
    return t;
}

} // namespace fx
