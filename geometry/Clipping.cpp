// Outline merging with Clipper 6.4 on integer coordinates of 1/100 px.
#include "geometry/Clipping.h"

#include "geometry/OutlineLayout.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <numeric>

namespace fx {
namespace {

constexpr double kScale = 100.0; // two decimals, as fine as the borders need to stay put
constexpr double kMiterLimit = 1000.0;
// How far the merge grows every outline, px.
constexpr double kGrow = 0.5;
// mergeWork's own bounds, per unit of work it may count: edge pairs it looks at, and cells the edges' boxes
// cover in its grid.
constexpr size_t kLooksPerWork = 64;
constexpr size_t kEntriesPerWork = 8;
// The grid of mergeWork has at most this many cells across and down.
constexpr int64_t kMaxCellsAcross = 4096;
// Edges that cross cost the library this much more than edges whose boxes merely overlap.
constexpr size_t kCrossingWeight = 8;

using OutlineRefs = std::vector<const Outline*>;

// Everything the work estimate measures is on the 1/100 px grid the library works on, in integers, so that
// the decision is the same on every machine; coordinates are held within kFarGrid, where the products of
// the crossing test still fit in 64 bits.
constexpr int64_t kFarGrid = int64_t(1e6 * kScale);

struct GridPoint {
    int64_t x, y;
};

GridPoint gridPoint(Vec2 p) {
    const auto onGrid = [](float v) {
        const double g = double(v) * kScale;
        return g >= double(kFarGrid)      ? kFarGrid
               : !(g > -double(kFarGrid)) ? -kFarGrid
                                          : int64_t(std::llround(g));
    };
    return {onGrid(p.x), onGrid(p.y)}; // a coordinate that is not a number falls on -kFarGrid
}

uint64_t hashPoints(const Ring& ring) {
    uint64_t h = 1469598103934665603ull; // FNV-1a over the coordinates' bits
    for (Vec2 p : ring) {
        uint32_t bits[2];
        std::memcpy(&bits[0], &p.x, sizeof(float));
        std::memcpy(&bits[1], &p.y, sizeof(float));
        for (uint32_t b : bits) {
            h = (h ^ b) * 1099511628211ull;
        }
    }
    return h;
}

bool samePoints(const Ring& a, const Ring& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec2)) == 0);
}

// Whether the library sees a convex ring: on the grid, every corner turns the same way and the sides go
// round once (the sides' directions change sign at most twice in x and in y, so a pentagram is not); and
// the turning sense that the merge gives the ring is the one the grid shows, so that it covers its area
// positively.
bool convexOnGrid(const Ring& ring) {
    const size_t n = ring.size();
    if (n < 3) {
        return false;
    }
    std::vector<GridPoint> g(n);
    for (size_t i = 0; i < n; ++i) {
        g[i] = gridPoint(ring[i]);
    }
    int turns = 0, flipsX = 0, flipsY = 0;
    int64_t lastX = 0, lastY = 0;
    GridPoint lastSide{0, 0};
    bool left = false, right = false;
    for (size_t k = 0; k <= n; ++k) {
        const GridPoint a = g[k % n], b = g[(k + 1) % n];
        const GridPoint side{b.x - a.x, b.y - a.y};
        if (side.x == 0 && side.y == 0) {
            continue;
        }
        if (lastSide.x != 0 || lastSide.y != 0) {
            const int64_t c = lastSide.x * side.y - lastSide.y * side.x;
            left = left || c > 0;
            right = right || c < 0;
            ++turns;
        }
        if (k < n) {
            flipsX += side.x != 0 && lastX != 0 && (side.x > 0) != (lastX > 0);
            flipsY += side.y != 0 && lastY != 0 && (side.y > 0) != (lastY > 0);
            lastX = side.x != 0 ? side.x : lastX;
            lastY = side.y != 0 ? side.y : lastY;
        }
        lastSide = side;
    }
    return turns >= 3 && left != right && flipsX <= 2 && flipsY <= 2 && left == (signedArea(ring) >= 0.0);
}

// The outlines in order without exact repeats (same points, same order) of an earlier one, when all of
// them are convex. The grown copy of a convex outline covers its area once and nothing else, so then a
// repeat changes nothing in the union, while every crossing of its edges costs the library as much as the
// first copy's. Other outlines may grow loops that count against the area of their neighbours, and how
// often a neighbour occurs decides what is left; so with any of them, every outline stays.
OutlineRefs distinctOutlines(const std::vector<Outline>& outlines) {
    OutlineRefs all;
    for (const Outline& o : outlines) {
        all.push_back(&o);
    }
    if (!std::all_of(outlines.begin(), outlines.end(),
                     [](const Outline& o) { return convexOnGrid(o.points); })) {
        return all;
    }
    std::vector<std::pair<uint64_t, size_t>> keys(outlines.size());
    for (size_t i = 0; i < outlines.size(); ++i) {
        keys[i] = {hashPoints(outlines[i].points), i};
    }
    std::sort(keys.begin(), keys.end());
    std::vector<bool> repeat(outlines.size(), false);
    for (size_t first = 0; first < keys.size();) {
        size_t end = first;
        while (end < keys.size() && keys[end].first == keys[first].first) {
            ++end;
        }
        // Within a run of equal hashes, indices ascend: each outline is checked against the kept ones before
        // it.
        for (size_t k = first + 1; k < end; ++k) {
            for (size_t m = first; m < k; ++m) {
                if (!repeat[keys[m].second] &&
                    samePoints(outlines[keys[m].second].points, outlines[keys[k].second].points)) {
                    repeat[keys[k].second] = true;
                    break;
                }
            }
        }
        first = end;
    }
    OutlineRefs distinct;
    for (size_t i = 0; i < outlines.size(); ++i) {
        if (!repeat[i]) {
            distinct.push_back(&outlines[i]);
        }
    }
    return distinct;
}

// How far the grown outline may reach from corner b of a, b, c, in grid units: half a pixel, or the
// length of the miter the library puts there, up to its limit. Sharp corners grow long spikes that cross
// many other edges.
int64_t cornerReach(GridPoint a, GridPoint b, GridPoint c) {
    const int64_t ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    const int64_t uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
    double reach = kGrow * std::sqrt(2.0);
    if (uu > 0 && vv > 0) {
        // 1 + the cosine of the angle between the two edge normals, as the library's miter test takes it.
        const double bend = 1.0 + double(ux * vx + uy * vy) / std::sqrt(double(uu) * double(vv));
        reach = bend >= 2.0 / (kMiterLimit * kMiterLimit)
                    ? std::min(kGrow * std::sqrt(2.0 / bend), kGrow * kMiterLimit)
                    : kGrow * kMiterLimit;
    }
    return int64_t(std::ceil(reach * kScale));
}

int sideOf(GridPoint a, GridPoint b, GridPoint p) {
    const int64_t c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return (c > 0) - (c < 0);
}

// Whether two edges cross at a point inside both: only such crossings make the library split edges and
// sort crossings, which is where its time goes. Shared corners and borders that lie on each other do not.
bool cross(GridPoint a, GridPoint b, GridPoint c, GridPoint d) {
    return sideOf(a, b, c) * sideOf(a, b, d) < 0 && sideOf(c, d, a) * sideOf(c, d, b) < 0;
}

struct EdgeBox {
    int64_t x0, y0, x1, y1; // the box of the grown edge
    GridPoint a, b;         // the edge itself
};

// The boxes of the grown outlines' edges, each edge's ends widened by cornerReach.
std::vector<EdgeBox> grownEdges(const OutlineRefs& outlines) {
    std::vector<EdgeBox> boxes;
    std::vector<GridPoint> g;
    std::vector<int64_t> reach;
    for (const Outline* o : outlines) {
        const size_t n = o->points.size();
        if (n < 2) {
            continue;
        }
        g.resize(n);
        reach.resize(n);
        for (size_t i = 0; i < n; ++i) {
            g[i] = gridPoint(o->points[i]);
        }
        for (size_t i = 0; i < n; ++i) {
            reach[i] = cornerReach(g[(i + n - 1) % n], g[i], g[(i + 1) % n]);
        }
        for (size_t i = 0; i < n; ++i) {
            const size_t k = (i + 1) % n;
            boxes.push_back({std::min(g[i].x - reach[i], g[k].x - reach[k]),
                             std::min(g[i].y - reach[i], g[k].y - reach[k]),
                             std::max(g[i].x + reach[i], g[k].x + reach[k]),
                             std::max(g[i].y + reach[i], g[k].y + reach[k]), g[i], g[k]});
        }
    }
    return boxes;
}

// The work of merging: pairs of grown edges whose boxes overlap, and kCrossingWeight more for a pair whose
// edges cross. The pairs are found in a uniform grid of about one cell per edge, each pair counted in the
// cell that holds the lower left corner of the two boxes' overlap. Past limit, or once the grid would hold
// kEntriesPerWork entries or the count would look at kLooksPerWork pairs per unit of work allowed, answers
// limit + 1.
size_t countWork(const OutlineRefs& outlines, size_t limit) {
    const std::vector<EdgeBox> boxes = grownEdges(outlines);
    const size_t over = limit < SIZE_MAX ? limit + 1 : limit;
    const size_t maxLooks = over > SIZE_MAX / kLooksPerWork ? SIZE_MAX : over * kLooksPerWork;
    const size_t maxEntries = over > SIZE_MAX / kEntriesPerWork ? SIZE_MAX : over * kEntriesPerWork;
    if (boxes.empty()) {
        return 0;
    }
    if (boxes.size() > maxEntries) {
        return over;
    }
    int64_t left = boxes[0].x0, bottom = boxes[0].y0, right = boxes[0].x1, top = boxes[0].y1;
    for (const EdgeBox& e : boxes) {
        left = std::min(left, e.x0);
        bottom = std::min(bottom, e.y0);
        right = std::max(right, e.x1);
        top = std::max(top, e.y1);
    }
    // Cells as near square as the bounds allow (only exact operations and a square root: the same grid on
    // every machine).
    const int64_t width = right - left + 1, height = top - bottom + 1;
    const double edges = double(boxes.size());
    const int64_t across =
        std::clamp(int64_t(std::sqrt(edges * double(width) / double(height))), int64_t(1), kMaxCellsAcross);
    const int64_t down = std::clamp(int64_t(edges / double(across)), int64_t(1), kMaxCellsAcross);
    const auto column = [&](int64_t x) { return (x - left) * across / width; };
    const auto row = [&](int64_t y) { return (y - bottom) * down / height; };

    // Each box in every cell it covers, cell by cell.
    std::vector<size_t> first(size_t(across * down) + 1, 0);
    size_t entries = 0;
    for (const EdgeBox& e : boxes) {
        const size_t covered = size_t(column(e.x1) - column(e.x0) + 1) * size_t(row(e.y1) - row(e.y0) + 1);
        if (covered > maxEntries - entries) {
            return over;
        }
        entries += covered;
        for (int64_t r = row(e.y0); r <= row(e.y1); ++r) {
            for (int64_t c = column(e.x0); c <= column(e.x1); ++c) {
                ++first[size_t(r * across + c) + 1];
            }
        }
    }
    for (size_t i = 1; i < first.size(); ++i) {
        first[i] += first[i - 1];
    }
    std::vector<uint32_t> held(entries);
    std::vector<size_t> fill(first.begin(), first.end() - 1);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const EdgeBox& e = boxes[i];
        for (int64_t r = row(e.y0); r <= row(e.y1); ++r) {
            for (int64_t c = column(e.x0); c <= column(e.x1); ++c) {
                held[fill[size_t(r * across + c)]++] = uint32_t(i);
            }
        }
    }

    size_t work = 0, looks = 0;
    for (int64_t r = 0; r < down; ++r) {
        for (int64_t c = 0; c < across; ++c) {
            const size_t cell = size_t(r * across + c), end = first[cell + 1];
            for (size_t i = first[cell]; i < end; ++i) {
                const EdgeBox& p = boxes[held[i]];
                for (size_t j = i + 1; j < end; ++j) {
                    const EdgeBox& q = boxes[held[j]];
                    if (++looks > maxLooks) {
                        return over;
                    }
                    if (q.x0 > p.x1 || p.x0 > q.x1 || q.y0 > p.y1 || p.y0 > q.y1 ||
                        column(std::max(p.x0, q.x0)) != c || row(std::max(p.y0, q.y0)) != r) {
                        continue;
                    }
                    work += cross(p.a, p.b, q.a, q.b) ? 1 + kCrossingWeight : 1;
                    if (work > limit) {
                        return over;
                    }
                }
            }
        }
    }
    return work;
}

ClipperLib::Path toPath(const Ring& ring) {
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (Vec2 p : ring) {
        path.push_back({ClipperLib::cInt(std::llround(double(p.x) * kScale)),
                        ClipperLib::cInt(std::llround(double(p.y) * kScale))});
    }
    return path;
}

// On the 1/100 px grid a slanted border drifts by up to a few hundredths of a pixel through the grow, the
// union and the shrink. Corners that come back within this distance of an outline corner take that corner's
// exact position again, so borders that did not merge stay exactly where they were.
constexpr float kSnap = 0.1f;

class CornerSnap {
public:
    explicit CornerSnap(const std::vector<Outline>& outlines) {
        for (const Outline& o : outlines) {
            for (Vec2 p : o.points) {
                corners_.push_back({key(cellOf(p.x), cellOf(p.y)), p});
            }
        }
        std::sort(corners_.begin(), corners_.end(),
                  [](const Corner& a, const Corner& b) { return a.key < b.key; });
    }

    Vec2 operator()(Vec2 p) const {
        // Cells twice the snap distance wide: the four cells around the nearer cell corner hold every
        // outline corner within reach.
        const int64_t cx = cellOf(p.x - kSnap), cy = cellOf(p.y - kSnap);
        Vec2 best = p;
        float bestDistance = kSnap;
        for (int64_t dy = 0; dy <= 1; ++dy) {
            // Keys run row by row, so the two cells of a row are one stretch of the sorted corners.
            const uint64_t first = key(cx, cy + dy), last = key(cx + 1, cy + dy);
            auto it = std::lower_bound(corners_.begin(), corners_.end(), first,
                                       [](const Corner& c, uint64_t value) { return c.key < value; });
            for (; it != corners_.end() && it->key <= last; ++it) {
                const float d = length(it->point - p);
                if (d <= bestDistance) {
                    bestDistance = d;
                    best = it->point;
                }
            }
        }
        return best;
    }

private:
    struct Corner {
        uint64_t key;
        Vec2 point;
    };

    static int64_t cellOf(float v) {
        return int64_t(std::clamp(std::floor(double(v) / (2.0 * kSnap)), -1e9, 1e9));
    }
    static uint64_t key(int64_t x, int64_t y) {
        return (uint64_t(y + (int64_t(1) << 31)) << 32) | uint64_t(uint32_t(x + (int64_t(1) << 31)));
    }

    std::vector<Corner> corners_;
};

Ring toRing(const ClipperLib::Path& path, const CornerSnap& snap) {
    Ring ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        ring.push_back(snap({float(double(p.X) / kScale), float(double(p.Y) / kScale)}));
    }
    return ring;
}

ClipperLib::Paths offset(const ClipperLib::Paths& paths, double delta) {
    ClipperLib::ClipperOffset offsetter(kMiterLimit, 0.25);
    offsetter.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offsetter.Execute(out, delta * kScale);
    return out;
}

bool mergeUnchecked(const std::vector<Outline>& outlines, const OutlineRefs& distinct, size_t maxUnits,
                    std::vector<UnitRings>& units) {
    // Same turning sense for every outline, so that overlaps add up under the non-zero rule.
    ClipperLib::Paths oriented;
    oriented.reserve(distinct.size());
    for (const Outline* o : distinct) {
        oriented.push_back(toPath(o->points));
        if (o->points.size() >= 3 && signedArea(o->points) < 0.0) {
            ClipperLib::ReversePath(oriented.back());
        }
    }
    // Clipper 6's offset unites what it made before it returns, so the grown outlines come back united and
    // the shrink can deliver the tree of outer rings and holes directly.
    const ClipperLib::Paths grown = offset(oriented, kGrow);
    ClipperLib::PolyTree tree;
    {
        ClipperLib::ClipperOffset shrink(kMiterLimit, 0.25);
        shrink.AddPaths(grown, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        shrink.Execute(tree, -kGrow * kScale);
    }
    if (tree.ChildCount() == 0) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(oriented, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }

    const CornerSnap snap(outlines);
    std::vector<const ClipperLib::PolyNode*> stack(tree.Childs.begin(), tree.Childs.end());
    while (!stack.empty() && units.size() < maxUnits) {
        const ClipperLib::PolyNode* node = stack.back();
        stack.pop_back();
        UnitRings unit;
        unit.push_back(toRing(node->Contour, snap));
        for (const ClipperLib::PolyNode* hole : node->Childs) {
            unit.push_back(toRing(hole->Contour, snap));
            stack.insert(stack.end(), hole->Childs.begin(), hole->Childs.end());
        }
        units.push_back(std::move(unit));
    }
    return !units.empty();
}

} // namespace

size_t mergeWork(const std::vector<Outline>& outlines, size_t limit) {
    return countWork(distinctOutlines(outlines), limit);
}

bool mergeOutlines(const std::vector<Outline>& outlines, size_t maxUnits, std::vector<UnitRings>& units) {
    units.clear();
    const OutlineRefs distinct = distinctOutlines(outlines);
    if (countWork(distinct, kMergeWorkBudget) > kMergeWorkBudget) {
        return false;
    }
    try {
        return mergeUnchecked(outlines, distinct, maxUnits, units);
    } catch (const std::exception&) {
        units.clear();
        return false;
    }
}

} // namespace fx
