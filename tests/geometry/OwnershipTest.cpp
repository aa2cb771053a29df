// Every pixel of a primitive's quad can find its true owner: brute force over many seeded random points.
#include "GeometryFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace fx {
namespace {

using test::rectPoints;
using test::setOf;
using test::sliceFromPoints;
using test::starPoints;
using test::viewRequest;

// Builds outline geometry from seeded random shapes and checks by brute force that its lookup
// tables lead to the nearest primitive. Each test case makes slices, has refreshTables build the
// tables, and hands the result to checkOwnership. That samples points inside quads, comparing the
// nearest primitive of the whole unit with what the neighbour or cell list offers, and then points
// close to the outline, which a quad of a nearest primitive must cover. The lists are judged by
// distance, so ties between primitives are accepted.
constexpr float kViewH = 1080.0f;

// Exact distance in double precision: straight sections to the chord, arcs to the circle inside their wedge.
double exactDistance(const OutlinePrimitive& p, double x, double y) {
    if (p.isArc) {
        const double vx = x - p.centre.x, vy = y - p.centre.y;
        const double ax = p.a.x - p.centre.x, ay = p.a.y - p.centre.y;
        const double bx = p.b.x - p.centre.x, by = p.b.y - p.centre.y;
        // Both cross products, turned by the arc's sign, are non-negative when the point's
        // direction lies between a and b. With the centre at the origin, a = (1, 0), b = (0, 1)
        // and sign 1, the point (2, 2) gives 2 and 2, so its distance is |2.83 - 1| = 1.83.
        // Outside the wedge an end point is nearest.
        if (p.sign * (ax * vy - ay * vx) >= 0.0 && p.sign * (vx * by - vy * bx) >= 0.0) {
            return std::fabs(std::hypot(vx, vy) - p.radius);
        }
        return std::min(std::hypot(x - p.a.x, y - p.a.y), std::hypot(x - p.b.x, y - p.b.y));
    }
    const double ex = double(p.b.x) - p.a.x, ey = double(p.b.y) - p.a.y;
    // The floor keeps the division defined when a and b coincide; t is then 0 and the result is
    // the distance to a.
    const double l2 = std::max(ex * ex + ey * ey, 1e-8);
    const double t = std::clamp(((x - p.a.x) * ex + (y - p.a.y) * ey) / l2, 0.0, 1.0);
    return std::hypot(x - (p.a.x + ex * t), y - (p.a.y + ey * t));
}

struct UnitRange {
    size_t first = 0;
    size_t end = 0;
};

// Splits the primitives into half-open runs of equal unit, which relies on a unit's primitives
// being stored together. Units 0, 0, 2 give {0, 2} and {2, 3}: a unit without primitives gets no
// range, so a range's index is not its unit number.
std::vector<UnitRange> unitRanges(const std::vector<OutlinePrimitive>& prims) {
    std::vector<UnitRange> ranges;
    for (size_t k = 0; k < prims.size(); ++k) {
        if (ranges.empty() || prims[ranges.back().first].unit != prims[k].unit) {
            ranges.push_back({k, k});
        }
        ranges.back().end = k + 1;
    }
    return ranges;
}

// The cell's list for a point, found as the outline query finds it.
std::vector<int32_t> cellList(const EdgeTables& e, int32_t unit, float px, float py) {
    // A unit's row holds eight floats; used here are the grid origin, the cells per pixel, the
    // column and row counts and the index of the first cell. Whole numbers are stored as floats,
    // hence the rounding by 0.5.
    const float* g = &e.gridTable[8 * size_t(unit)];
    const int nx = int(g[3] + 0.5f), ny = int(g[4] + 0.5f);
    // Points outside the grid use the nearest border cell. With origin 100 and scale 0.1, x = 137
    // falls in column 3, while x = 90 gives -1 and is clamped to 0. Floor matters for negative
    // values, which a plain cast would round towards zero.
    const int cx = std::clamp(int(std::floor((px - g[0]) * g[2])), 0, nx - 1);
    const int cy = std::clamp(int(std::floor((py - g[1]) * g[2])), 0, ny - 1);
    const size_t ci = size_t(g[5] + 0.5f) + size_t(cy) * size_t(nx) + size_t(cx);
    // Each cell is a pair: where its entries start in the shared list, and how many there are.
    const int off = int(e.cells[2 * ci] + 0.5f), n = int(e.cells[2 * ci + 1] + 0.5f);
    std::vector<int32_t> out;
    for (int q = 0; q < n; ++q) {
        out.push_back(int32_t(e.list[size_t(off + q)] + 0.5f));
    }
    return out;
}

struct Stats {
    int checked = 0;
    int gridUnits = 0;
    int neighbourUnits = 0;
};

// For random points in random quads: the nearest primitive of the unit is the quad's own primitive, in its
// neighbour list, or in the point's cell list; and points hugging the outline lie in their owner's quad.
Stats checkOwnership(const OutlineGeometry& geo, uint32_t seed, int samples) {
    const auto& prims = geo.units().primitives;
    const EdgeTables& e = geo.edges();
    Stats stats;
    stats.gridUnits = e.gridUnits;
    std::mt19937 rng(seed);
    const std::vector<UnitRange> ranges = unitRanges(prims);
    stats.neighbourUnits = int(ranges.size()) - e.gridUnits;
    // Maps a primitive to its range index, because ranges skip empty units and cannot be looked up
    // by unit number.
    std::vector<size_t> unitOf(prims.size());
    for (size_t r = 0; r < ranges.size(); ++r) {
        for (size_t k = ranges[r].first; k < ranges[r].end; ++k) {
            unitOf[k] = r;
        }
    }
    std::uniform_real_distribution<double> unit01(0.0, 1.0);
    std::uniform_int_distribution<size_t> pick(0, prims.size() - 1);
    // Slack for primitives that are equally near, as at a shared end point, where rounding alone
    // decides which distance is smaller.
    constexpr double kTie = 1e-3;
    for (int s = 0; s < samples; ++s) {
        const size_t k = pick(rng);
        const OutlinePrimitive& p = prims[k];
        const LocalBox& box = e.boxes[k];
        // An empty box has no points to sample. Written as negated comparisons, the test also
        // skips a box with NaN limits. Skipped samples are not counted in checked.
        if (!(box.umax > box.umin) || !(box.vmax > box.vmin)) {
            continue;
        }
        const double len = std::max(std::hypot(double(p.b.x) - p.a.x, double(p.b.y) - p.a.y), 1e-4);
        const double dx = (double(p.b.x) - p.a.x) / len, dy = (double(p.b.y) - p.a.y) / len;
        const double u = box.umin + (box.umax - box.umin) * unit01(rng);
        const double v = box.vmin + (box.vmax - box.vmin) * unit01(rng);
        // Turns box coordinates into a point: u runs along the chord from a, v along its left
        // normal. For a = (10, 10), b = (10, 50), u = 5 and v = 2 this gives (8, 15).
        const double x = p.a.x + dx * u - dy * v, y = p.a.y + dy * u + dx * v;
        const UnitRange range = ranges[unitOf[k]];
        double best = 1e30;
        for (size_t q = range.first; q < range.end; ++q) {
            best = std::min(best, exactDistance(prims[q], x, y));
        }
        const double mine = exactDistance(p, x, y);
        ++stats.checked;
        // The quad's own primitive is already nearest, so no list is needed for this point.
        if (mine <= best + kTie) {
            continue;
        }
        // A positive scale in the unit's row marks a unit with a cell grid; other units use the
        // list kept per primitive.
        const bool grid = e.gridTable[8 * size_t(p.unit) + 2] > 0.0f;
        std::vector<int32_t> listed;
        if (grid) {
            listed = cellList(e, p.unit, float(x), float(y));
        } else {
            // Every primitive has a fixed block of kMaxNeighbours slots, of which only the first
            // neighbourCount[k] are filled.
            listed.assign(e.neighbours.begin() + long(k * kMaxNeighbours),
                          e.neighbours.begin() + long(k * kMaxNeighbours) + e.neighbourCount[k]);
        }
        const bool found = std::any_of(listed.begin(), listed.end(), [&](int32_t q) {
            return exactDistance(prims[size_t(q)], x, y) <= best + kTie;
        });
        if (!found) {
            ADD_FAILURE() << "seed " << seed << ": point (" << x << ", " << y << ") in the quad of primitive "
                          << k << " (unit " << p.unit << (grid ? ", cell grid" : ", neighbour list")
                          << ") is nearer to a primitive its list does not hold; distance " << best << " vs "
                          << mine;
            // Stops at the first failure, so one bad table does not flood the log; the seed and
            // point in the message identify it.
            return stats;
        }
    }
    // Points right on the outline lie in the quad of (one of) their nearest primitives.
    for (const UnitRange& range : ranges) {
        // The samples are shared among the units, with at least 20 for each, so small units in a
        // large set are still tested.
        for (int s = 0; s < samples / int(ranges.size()) + 20; ++s) {
            // Rounds to an index within the range: with four primitives, 0.9 * 3 + 0.5 = 3.2 picks
            // the last one. The result cannot reach range.end because unit01 stays below 1.
            const size_t k = range.first + size_t(unit01(rng) * double(range.end - range.first - 1) + 0.5);
            const OutlinePrimitive& p = prims[k];
            // The point is moved up to one pixel to either side of the chord.
            const double t = unit01(rng), off = (unit01(rng) - 0.5) * 2.0;
            double x = p.a.x + (p.b.x - p.a.x) * t, y = p.a.y + (p.b.y - p.a.y) * t;
            const double len = std::max(std::hypot(double(p.b.x) - p.a.x, double(p.b.y) - p.a.y), 1e-4);
            x += -(p.b.y - p.a.y) / len * off;
            y += (p.b.x - p.a.x) / len * off;
            double best = 1e30;
            for (size_t q = range.first; q < range.end; ++q) {
                best = std::min(best, exactDistance(prims[q], x, y));
            }
            // On an arc the chord can lie well away from the curve, so points that ended up more
            // than a pixel from the outline are dropped.
            if (best > 1.0) {
                continue;
            }
            bool covered = false;
            for (size_t q = range.first; q < range.end && !covered; ++q) {
                // Only primitives tied for nearest may count as covering the point; a quad of a
                // farther one proves nothing.
                if (exactDistance(prims[q], x, y) > best + kTie) {
                    continue;
                }
                const OutlinePrimitive& o = prims[q];
                const LocalBox& b = e.boxes[q];
                const double ol = std::max(std::hypot(double(o.b.x) - o.a.x, double(o.b.y) - o.a.y), 1e-4);
                const double ox = (double(o.b.x) - o.a.x) / ol, oy = (double(o.b.y) - o.a.y) / ol;
                // The reverse of the mapping used for quad samples: projecting on the chord
                // direction and its left normal gives the point's box coordinates.
                const double qu = (x - o.a.x) * ox + (y - o.a.y) * oy,
                             qv = -(x - o.a.x) * oy + (y - o.a.y) * ox;
                covered =
                    qu >= b.umin - 1e-3 && qu <= b.umax + 1e-3 && qv >= b.vmin - 1e-3 && qv <= b.vmax + 1e-3;
            }
            if (!covered) {
                ADD_FAILURE() << "seed " << seed << ": outline point (" << x << ", " << y
                              << ") lies in no quad of its nearest primitives";
                return stats;
            }
        }
    }
    return stats;
}

struct Family {
    const char* name;
    std::function<std::vector<Slice>(std::mt19937&)> slices;
    int32_t joinMode;
    float cornerRadius;
    bool expectGrid;  // the family is meant to exercise a cell grid
    bool expectHoles; // ... a unit with holes
};

// w and h are half sizes: 200 and 30 make a rectangle of 400 by 60, turned around its centre.
std::vector<Vec2> rotatedRect(float cx, float cy, float w, float h, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    std::vector<Vec2> pts;
    for (Vec2 q : {Vec2{-w, -h}, Vec2{w, -h}, Vec2{w, h}, Vec2{-w, h}}) {
        pts.push_back({cx + q.x * c - q.y * s, cy + q.x * s + q.y * c});
    }
    return pts;
}

// The radius swings between r - amp and r + amp, lobes times per turn, sampled at n points.
std::vector<Vec2> wobblyContour(float cx, float cy, float r, float amp, int lobes, int n) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        const float rr = r + amp * std::sin(float(lobes) * a);
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return pts;
}

std::vector<Slice> rectangles(std::mt19937& rng) {
    std::uniform_real_distribution<float> x(50, 1800), y(50, 1000), w(4, 120), a(0, 3.14159f);
    std::vector<Slice> out;
    for (int i = 0; i < 10; ++i) {
        const float x0 = x(rng), y0 = y(rng);
        out.push_back(sliceFromPoints(rectPoints(x0, y0, x0 + w(rng), y0 + w(rng)), kViewH, "r", true));
    }
    for (int i = 0; i < 6; ++i) {
        out.push_back(sliceFromPoints(rotatedRect(x(rng), y(rng), w(rng), w(rng) * 0.5f, a(rng)), kViewH));
    }
    out.push_back(sliceFromPoints(rectPoints(10, 10, 13, 400), kViewH)); // a sliver 3 px wide
    return out;
}

std::vector<Slice> manyPointContours(std::mt19937& rng) {
    std::uniform_real_distribution<float> amp(2, 40);
    std::vector<Slice> out;
    out.push_back(sliceFromPoints(wobblyContour(300, 300, 200, amp(rng), 7, 256), kViewH));
    out.push_back(sliceFromPoints(wobblyContour(900, 500, 300, amp(rng), 31, 256), kViewH));
    out.push_back(sliceFromPoints(wobblyContour(1500, 700, 120, amp(rng), 3, 200), kViewH));
    return out;
}

std::vector<Slice> concave(std::mt19937& rng) {
    std::uniform_real_distribution<float> phase(0, 1);
    std::vector<Slice> out;
    out.push_back(sliceFromPoints(starPoints(300, 300, 60, 250, 10, phase(rng)), kViewH));
    out.push_back(
        sliceFromPoints({{700, 100}, {1100, 100}, {1100, 200}, {800, 200}, {800, 600}, {700, 600}}, kViewH));
    // Eight teeth 30 px wide stand on a bar: the first runs along y = 900 from x = 1200 to 1230,
    // then drops to y = 400. The last two points close the bar at y = 300. Reversing gives the
    // contour the same turning direction as the L above.
    std::vector<Vec2> comb;
    for (int i = 0; i < 8; ++i) {
        comb.push_back({1200.0f + 60.0f * float(i), 900.0f});
        comb.push_back({1230.0f + 60.0f * float(i), 900.0f});
        comb.push_back({1230.0f + 60.0f * float(i), 400.0f});
        comb.push_back({1260.0f + 60.0f * float(i), 400.0f});
    }
    comb.push_back({1700, 300});
    comb.push_back({1200, 300});
    std::reverse(comb.begin(), comb.end());
    out.push_back(sliceFromPoints(comb, kViewH));
    return out;
}

std::vector<Slice> mergedWithHoles(std::mt19937& rng) {
    std::uniform_real_distribution<float> jitter(0.0f, 0.8f);
    std::vector<Slice> out;
    // A ring of eight tiles around an empty middle, touching or nearly so.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Leaving out the middle tile makes the hole, about x 400 to 600 and y 350 to 500.
            if (r == 1 && c == 1) {
                continue;
            }
            // Only x varies, per tile and by less than a pixel, while the width stays 200.
            // Neighbours in a row therefore overlap or leave a gap of at most 0.8 px.
            const float x0 = 200.0f + 200.0f * float(c) + jitter(rng), y0 = 200.0f + 150.0f * float(r);
            out.push_back(sliceFromPoints(rectPoints(x0, y0, x0 + 200.0f, y0 + 150.0f), kViewH));
        }
    }
    // An island inside the hole and a separate overlapping pair.
    out.push_back(sliceFromPoints(rectPoints(460, 400, 540, 450), kViewH));
    out.push_back(sliceFromPoints(starPoints(1400, 500, 80, 200, 12), kViewH));
    out.push_back(sliceFromPoints(rotatedRect(1500, 500, 200, 30, 0.4f), kViewH));
    return out;
}

std::vector<Slice> roundedShapes(std::mt19937& rng) {
    std::vector<Slice> out = rectangles(rng);
    out.push_back(sliceFromPoints(starPoints(1000, 500, 120, 300, 14), kViewH));
    out.push_back(sliceFromPoints(wobblyContour(400, 700, 150, 30, 5, 40), kViewH));
    return out;
}

std::vector<Slice> crowded(std::mt19937& rng) {
    std::uniform_real_distribution<float> amp(1, 6);
    std::vector<Slice> out;
    // With 120 lobes over 256 points there are only about two points per lobe, so the contour
    // becomes a dense zigzag.
    out.push_back(sliceFromPoints(wobblyContour(500, 500, 300, amp(rng), 120, 256), kViewH));
    out.push_back(sliceFromPoints(starPoints(1400, 540, 200, 230, 256), kViewH));
    std::vector<Vec2> zig;
    // The zigzag has 101 points, 17 px apart, from x = 100 to 1800, so it meets the closing points
    // at y = 20 with vertical edges.
    for (int i = 0; i <= 100; ++i) {
        zig.push_back({100.0f + 17.0f * float(i), (i % 2) ? 60.0f : 50.0f});
    }
    zig.push_back({1800, 20});
    zig.push_back({100, 20});
    std::reverse(zig.begin(), zig.end());
    out.push_back(sliceFromPoints(zig, kViewH));
    return out;
}

std::vector<Slice> tiledWall(std::mt19937&) {
    std::vector<Slice> out;
    for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 20; ++c) {
            // Odd rows are shifted by 30 px, so vertical joints do not line up. Tiles are 1.5 px
            // apart in a row and 0.5 px between rows, gaps the join has to bridge.
            const float x0 = 60.0f + 90.0f * float(c) + ((r % 2) ? 30.0f : 0.0f),
                        y0 = 40.0f + 80.0f * float(r);
            out.push_back(sliceFromPoints(rectPoints(x0, y0, x0 + 88.5f, y0 + 79.5f), kViewH));
        }
    }
    return out;
}

// A false flag asserts nothing: such a family may still produce a grid or holes. True makes the
// test fail if none appears, so a changed shape cannot silently stop exercising that path.
const Family kFamilies[] = {
    {"Rectangles", rectangles, 0, 0.0f, false, false},
    {"ManyPointContours", manyPointContours, 0, 0.0f, false, false},
    {"Concave", concave, 0, 0.0f, false, false},
    {"MergedWithHoles", mergedWithHoles, 2, 0.0f, false, true},
    {"RoundedCorners", roundedShapes, 0, 20.0f, false, false},
    {"RoundedMerged", mergedWithHoles, 2, 35.0f, false, true},
    {"CrowdedGrid", crowded, 0, 0.0f, true, false},
    {"CrowdedRounded", crowded, 0, 3.0f, true, false},
    {"TiledWallMerged", tiledWall, 2, 4.0f, true, true},
};

class Ownership : public ::testing::TestWithParam<Family> {};

TEST_P(Ownership, NearestPrimitiveIsAlwaysListed) {
    const Family& family = GetParam();
    const float reaches[][2] = {{4.0f, 3.0f}, {40.0f, 20.0f}, {300.0f, 60.0f}};
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        int gridUnits = 0;
        for (const auto& reach : reaches) {
            // Reseeding for every reach gives the same shapes each time, so the three runs differ
            // in reach and sample points only.
            std::mt19937 rng(seed);
            GeometryRequest request = viewRequest();
            request.joinMode = family.joinMode;
            request.cornerRadius = family.cornerRadius;
            request.reachInside = reach[0];
            request.reachOutside = reach[1];
            OutlineGeometry geo;
            auto set = setOf(family.slices(rng));
            geo.refreshTables(request, set.get());
            // Must stop here on an empty result: the average below divides by the unit count, and
            // checkOwnership picks an index up to size - 1.
            ASSERT_GT(geo.units().primitives.size(), 0u);
            if (family.expectHoles) {
                const auto& rings = geo.units().units;
                EXPECT_TRUE(
                    std::any_of(rings.begin(), rings.end(), [](const UnitRings& u) { return u.size() > 1; }))
                    << "seed " << seed;
            }
            // About the same brute-force work for every family: fewer points for large units.
            const size_t perUnit = geo.units().primitives.size() / geo.units().units.size() + 1;
            // Each sample scans a whole unit, so the count falls as units grow: 1000 primitives
            // per unit gives 8000 samples, while 257 would give 31128 and is capped at 30000.
            const int samples = int(std::clamp<size_t>(size_t(8000000) / perUnit, 2000, 30000));
            const Stats stats = checkOwnership(geo, seed * 7919u + uint32_t(reach[0]), samples);
            gridUnits += stats.gridUnits;
            // Guards against a hollow pass in which most quads are empty and nearly all samples
            // are skipped.
            EXPECT_GT(stats.checked, 1000);
        }
        // Grids are summed over the three reaches, so one reach that builds a grid is enough for
        // this seed.
        if (family.expectGrid) {
            EXPECT_GT(gridUnits, 0) << "seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShapeFamilies, Ownership, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace fx
