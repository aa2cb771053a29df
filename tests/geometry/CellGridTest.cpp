// Cell grids: sizing, the budget, complete cell lists, shrunk quads and the same tables for any thread count.
#include "GeometryFixtures.h"

#include "geometry/BoundingTree.h"
#include "geometry/CellGrid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <thread>

namespace fx {
namespace {

using test::setOf;
using test::sliceFromPoints;
using test::viewRequest;

EdgeTables emptyTables(size_t primitives) {
    EdgeTables t;
    t.boxes.resize(primitives);
    t.neighbours.assign(primitives * kMaxNeighbours, -1);
    t.neighbourCount.assign(primitives, 0);
    t.gridTable.assign(size_t(kGridTableFloats), 0.0f);
    return t;
}

CellGridOptions withThreads(int threads) {
    CellGridOptions options;
    options.threads = threads;
    return options;
}

OutlinePrimitive horizontal(float x0, float x1, float y, int32_t unit = 0) {
    OutlinePrimitive p;
    p.a = {x0, y};
    p.b = {x1, y};
    p.unit = unit;
    return p;
}

struct SizeCase {
    const char* name;
    float width, height;
    int32_t columns, rows;
    double cell;
};

const SizeCase kSizeCases[] = {
    {"FullHd", 1920, 1080, 296, 167, std::sqrt(1922.0 * 1082.0 / 49152.0)},
    {"HundredSquare", 100, 100, 102, 102, 1.0},
    {"SmallUnit", 40, 30, 42, 32, 1.0},
};

class GridSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GridSize, CellsAndRecord) {
    const SizeCase& c = GetParam();
    const std::vector<OutlinePrimitive> prims{horizontal(10, 10 + c.width, 20, 3)};
    EdgeTables t = emptyTables(1);
    t.boxes[0] = {0, c.width, 0, c.height};
    ASSERT_TRUE(buildCellGrid(prims, 0, 1, t, {}));
    EXPECT_EQ(t.gridUnits, 1);
    const float* g = &t.gridTable[8 * 3];
    EXPECT_EQ(g[0], 9.0f);
    EXPECT_EQ(g[1], 19.0f);
    EXPECT_FLOAT_EQ(g[2], float(1.0 / c.cell));
    EXPECT_EQ(g[3], float(c.columns));
    EXPECT_EQ(g[4], float(c.rows));
    EXPECT_EQ(g[5], 0.0f);
    EXPECT_EQ(t.cells.size(), size_t(2 * c.columns * c.rows));
    // One primitive: every cell lists it, entries in cell order.
    for (size_t i = 0; i < t.cells.size() / 2; i += 97) {
        EXPECT_EQ(t.cells[2 * i], float(i));
        EXPECT_EQ(t.cells[2 * i + 1], 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(CellGrid, GridSize, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CellGrid, SecondGridFollowsTheFirst) {
    const std::vector<OutlinePrimitive> prims{horizontal(0, 40, 0, 0), horizontal(0, 40, 0, 1)};
    EdgeTables t = emptyTables(2);
    t.boxes[0] = t.boxes[1] = {0, 40, 0, 30};
    ASSERT_TRUE(buildCellGrid(prims, 0, 1, t, {}));
    ASSERT_TRUE(buildCellGrid(prims, 1, 2, t, {}));
    EXPECT_EQ(t.gridUnits, 2);
    EXPECT_EQ(t.gridTable[8 + 5], 42.0f * 32.0f); // first cell of the second unit
    EXPECT_EQ(t.cells[2 * 1344], 1344.0f);        // its first entry
    EXPECT_EQ(t.list[1344], 1.0f);                // primitive index in the whole list
}

struct DeclineCase {
    const char* name;
    size_t cellsUsed;
    LocalBox box;
    bool built;
};

const DeclineCase kDeclineCases[] = {
    {"FitsTheBudget", 0x100000 - 1344, {0, 40, 0, 30}, true},
    {"BudgetExceeded", 0x100000 - 1343, {0, 40, 0, 30}, false},
    {"NoArea", 0, {0, 40, 0, 0}, false},
};

class Decline : public ::testing::TestWithParam<DeclineCase> {};

TEST_P(Decline, TablesUntouched) {
    const DeclineCase& c = GetParam();
    const std::vector<OutlinePrimitive> prims{horizontal(0, 40, 0)};
    EdgeTables t = emptyTables(1);
    t.boxes[0] = c.box;
    t.cells.assign(2 * c.cellsUsed, 0.0f);
    EXPECT_EQ(buildCellGrid(prims, 0, 1, t, {}), c.built);
    EXPECT_EQ(t.gridUnits, c.built ? 1 : 0);
    if (!c.built) {
        EXPECT_EQ(t.cells.size(), 2 * c.cellsUsed);
        EXPECT_EQ(t.gridTable[2], 0.0f);
        EXPECT_EQ(t.boxes[0].umax, c.box.umax);
    }
}

INSTANTIATE_TEST_SUITE_P(CellGrid, Decline, ::testing::ValuesIn(kDeclineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CellGrid, EmptyUnitDeclines) {
    EdgeTables t = emptyTables(0);
    EXPECT_FALSE(buildCellGrid({}, 0, 0, t, {}));
}

std::vector<Vec2> wavyRing(float cx, float cy, float r, int lobes, int n) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        const float rr = r + 4.0f * std::sin(float(lobes) * a);
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return pts;
}

std::unique_ptr<OutlineGeometry> crowdedGeometry(int threads, float radius = 0.0f) {
    GeometryRequest r = viewRequest();
    r.reachInside = 200.0f;
    r.reachOutside = 30.0f;
    r.cornerRadius = radius;
    auto set = setOf({sliceFromPoints(wavyRing(700, 540, 420, 60, 256), 1080.0f),
                      sliceFromPoints(wavyRing(1600, 300, 150, 20, 200), 1080.0f)});
    auto geo = std::make_unique<OutlineGeometry>();
    geo->setCellGridOptions(withThreads(threads));
    geo->refreshTables(r, set.get());
    return geo;
}

TEST(CellGrid, SameTablesForAnyThreadCount) {
    for (float radius : {0.0f, 2.0f}) {
        const auto oneOwner = crowdedGeometry(1, radius);
        const OutlineGeometry& one = *oneOwner;
        const EdgeTables& a = one.edges();
        ASSERT_EQ(a.gridUnits, 2);
        ASSERT_GT(a.cells.size() / 2, 4095u * 2); // large enough to run in bands
        for (int threads : {2, 3, 8}) {
            const auto manyOwner = crowdedGeometry(threads, radius);
            const OutlineGeometry& many = *manyOwner;
            const EdgeTables& b = many.edges();
            EXPECT_EQ(a.cells, b.cells) << threads;
            EXPECT_EQ(a.list, b.list) << threads;
            EXPECT_EQ(a.gridTable, b.gridTable) << threads;
            ASSERT_EQ(a.boxes.size(), b.boxes.size());
            for (size_t k = 0; k < a.boxes.size(); ++k) {
                ASSERT_EQ(a.boxes[k].umin, b.boxes[k].umin) << threads << " " << k;
                ASSERT_EQ(a.boxes[k].umax, b.boxes[k].umax) << threads << " " << k;
                ASSERT_EQ(a.boxes[k].vmin, b.boxes[k].vmin) << threads << " " << k;
                ASSERT_EQ(a.boxes[k].vmax, b.boxes[k].vmax) << threads << " " << k;
            }
            EXPECT_EQ(a.instances, b.instances) << threads;
        }
    }
}

// Every cell lists exactly the primitives within its nearest distance plus the cell diagonal (and 0.05 px).
TEST(CellGrid, CellListsAreExactlyTheNearOnes) {
    const auto geoOwner = crowdedGeometry(0, 2.0f);
    const OutlineGeometry& geo = *geoOwner;
    const EdgeTables& e = geo.edges();
    const auto& prims = geo.units().primitives;
    for (int32_t unit = 0; unit < 2; ++unit) {
        const float* g = &e.gridTable[8 * size_t(unit)];
        ASSERT_GT(g[2], 0.0f);
        const double cell = 1.0 / double(g[2]);
        const int nx = int(g[3]), ny = int(g[4]);
        const float margin = float(2.0 * 0.70710677 * cell + 0.05);
        for (int cy = 0; cy < ny; cy += 7) {
            for (int cx = 0; cx < nx; cx += 5) {
                const Vec2 c{float(double(g[0]) + (cx + 0.5) * cell),
                             float(double(g[1]) + (cy + 0.5) * cell)};
                float nearest = 1e30f;
                for (const OutlinePrimitive& p : prims) {
                    if (p.unit == unit) {
                        nearest = std::min(nearest, primitiveDistance(p, c));
                    }
                }
                std::set<int32_t> expected;
                for (size_t k = 0; k < prims.size(); ++k) {
                    if (prims[k].unit == unit && primitiveDistance(prims[k], c) <= nearest + margin) {
                        expected.insert(int32_t(k));
                    }
                }
                const size_t ci = size_t(g[5]) + size_t(cy * nx + cx);
                std::set<int32_t> listed;
                for (int q = 0; q < int(e.cells[2 * ci + 1]); ++q) {
                    listed.insert(int32_t(e.list[size_t(e.cells[2 * ci]) + size_t(q)]));
                }
                ASSERT_EQ(listed, expected) << "unit " << unit << " cell " << cx << ", " << cy;
            }
        }
    }
}

// A primitive whose distance from a cell centre equals the nearest distance plus the margin to the last bit
// belongs to the cell: it is at most the limit away. Here its squared distance (3.9818747) rounds above the
// rounded square of the limit (0.53125 + margin), so a comparison of squares would leave it out.
TEST(CellGrid, PrimitiveExactlyAtTheLimitIsListed) {
    OutlinePrimitive far;
    far.a = {2.29591703f, 1.36980271f};
    far.b = far.a + Vec2{5, 5};
    const std::vector<OutlinePrimitive> prims{horizontal(-7.5f, 8.5f, -0.03125f), far};
    EdgeTables t = emptyTables(2);
    t.boxes[0] = {7.5f, 27.5f, 0.03125f, 20.03125f}; // covers (0, 0) to (20, 20): cell (1, 1) centres at 0.5
    ASSERT_TRUE(buildCellGrid(prims, 0, 2, t, withThreads(1)));
    ASSERT_EQ(t.gridTable[0], -1.0f);
    ASSERT_EQ(t.gridTable[1], -1.0f);
    ASSERT_EQ(t.gridTable[2], 1.0f);
    const Vec2 c{0.5f, 0.5f};
    const float limit = primitiveDistance(prims[0], c) + float(2.0 * 0.70710677 + 0.05);
    ASSERT_EQ(primitiveDistance(prims[1], c), limit);
    const size_t cell = size_t(t.gridTable[3]) + 1; // row 1, column 1
    std::vector<float> listed(t.list.begin() + long(t.cells[2 * cell]),
                              t.list.begin() + long(t.cells[2 * cell] + t.cells[2 * cell + 1]));
    EXPECT_EQ(listed, (std::vector<float>{0.0f, 1.0f}));
}

// A cell's search limit comes from the nearest primitive of the cell before it, not from a hint shared by a
// run of cells. Cell (1, 1) at (0.5, 0.5): the cell before it is nearest to the line above, so its limit is
// that line's distance plus the margin. The far primitive's end lies exactly at that limit when measured
// through its rounded end point, but its bounds lie beyond the limit, so it is not listed; a wider limit,
// taken from the small segment near cell (0, 0), would list it.
TEST(CellGrid, LimitFollowsThePreviousCell) {
    const std::vector<OutlinePrimitive> prims{horizontal(-2.5f, 3.5f, 0.935810864f),
                                              horizontal(-0.7f, -0.3f, -0.6f),
                                              horizontal(1002.40002f, 2.40002465f, 0.5f)};
    EdgeTables t = emptyTables(3);
    t.boxes[0] = {2.5f, 22.5f, -0.935810864f, 19.064189136f}; // covers (0, 0) to (20, 20)
    t.boxes[1] = {1, 1, 1, 1};
    t.boxes[2] = {1000, 1000, 0, 0};
    ASSERT_TRUE(buildCellGrid(prims, 0, 3, t, withThreads(1)));
    ASSERT_EQ(t.gridTable[0], -1.0f);
    ASSERT_EQ(t.gridTable[1], -1.0f);
    ASSERT_EQ(t.gridTable[2], 1.0f);
    const float margin = float(2.0 * 0.70710677 + 0.05);
    const Vec2 c{0.5f, 0.5f};
    ASSERT_EQ(primitiveDistance(prims[2], c), primitiveDistance(prims[0], c) + margin);
    const int32_t columns = int32_t(t.gridTable[3]);
    auto listOf = [&](int32_t cx, int32_t cy) {
        const size_t cell = size_t(cy * columns + cx);
        return std::vector<float>(t.list.begin() + long(t.cells[2 * cell]),
                                  t.list.begin() + long(t.cells[2 * cell] + t.cells[2 * cell + 1]));
    };
    const Vec2 first{-0.5f, -0.5f}, above{-0.5f, 0.5f}; // cells (0, 0) and (0, 1)
    ASSERT_LT(primitiveDistance(prims[1], first), primitiveDistance(prims[0], first));
    ASSERT_LT(primitiveDistance(prims[0], above), primitiveDistance(prims[1], above));
    EXPECT_EQ(listOf(1, 1), (std::vector<float>{0.0f, 1.0f})); // not the far primitive
}

TEST(CellGrid, QuadsOnlyShrink) {
    const auto geoOwner = crowdedGeometry(0);
    const OutlineGeometry& geo = *geoOwner;
    const auto& prims = geo.units().primitives;
    double areaBefore = 0.0;
    for (size_t k = 0; k < prims.size(); ++k) {
        const LocalBox before = initialBox(prims[k], geo.units().unitRecords[size_t(prims[k].unit)],
                                           quantiseReach(200.0f), quantiseReach(30.0f));
        const LocalBox& after = geo.edges().boxes[k];
        areaBefore += double(before.umax - before.umin) * double(before.vmax - before.vmin);
        EXPECT_EQ(geo.edges().neighbourCount[k], 0);
        if (after.umax == 0.0f && after.umin == 0.0f) {
            continue; // emptied
        }
        EXPECT_GE(after.umin, before.umin);
        EXPECT_LE(after.umax, before.umax);
        EXPECT_GE(after.vmin, before.vmin);
        EXPECT_LE(after.vmax, before.vmax);
    }
    EXPECT_LT(geo.quadArea(), areaBefore);
}

// Once the cell budget is spent, further crowded units keep neighbour lists.
TEST(CellGrid, BudgetSpentFallsBackToNeighbourLists) {
    std::vector<Slice> slices;
    for (int i = 0; i < 24; ++i) {
        slices.push_back(sliceFromPoints(
            wavyRing(130.0f + 280.0f * float(i % 6), 140.0f + 270.0f * float(i / 6), 100.0f, 40, 128),
            1080.0f));
    }
    GeometryRequest r = viewRequest();
    r.reachInside = 120.0f;
    auto set = setOf(slices);
    OutlineGeometry geo;
    geo.refreshTables(r, set.get());
    const EdgeTables& e = geo.edges();
    EXPECT_GT(e.gridUnits, 0);
    EXPECT_LT(e.gridUnits, 24);
    EXPECT_LE(e.cells.size() / 2, size_t(0x100000));
    const auto& prims = geo.units().primitives;
    for (size_t k = 0; k < prims.size(); ++k) {
        const bool grid = e.gridTable[8 * size_t(prims[k].unit) + 2] > 0.0f;
        EXPECT_EQ(grid, prims[k].unit < e.gridUnits) << k; // grids go to the first units, in order
        if (!grid) {
            EXPECT_EQ(e.neighbourCount[k], kMaxNeighbours) << k;
        }
    }
}

// Rebuilding into tables that hold an earlier build (of other shapes, with or without grids) gives the
// same tables as a fresh build: nothing of the earlier build survives.
TEST(CellGrid, RebuildInPlaceMatchesAFreshBuild) {
    const auto crowded = crowdedGeometry(2, 2.0f);
    GeometryRequest r = viewRequest();
    auto set = setOf({sliceFromPoints(test::rectPoints(100, 100, 300, 200), 1080.0f),
                      sliceFromPoints(test::starPoints(900, 500, 50, 120, 12), 1080.0f)});
    OutlineGeometry plain;
    plain.refreshTables(r, set.get());
    ASSERT_EQ(plain.edges().gridUnits, 0);
    const float crowdedIn = quantiseReach(200.0f), crowdedOut = quantiseReach(30.0f);
    const float plainIn = quantiseReach(r.reachInside), plainOut = quantiseReach(r.reachOutside);

    auto expectSame = [](const EdgeTables& a, const EdgeTables& b) {
        EXPECT_EQ(a.neighbours, b.neighbours);
        EXPECT_EQ(a.neighbourCount, b.neighbourCount);
        EXPECT_EQ(a.gridTable, b.gridTable);
        EXPECT_EQ(a.cells, b.cells);
        EXPECT_EQ(a.list, b.list);
        EXPECT_EQ(a.instances, b.instances);
        EXPECT_EQ(a.gridUnits, b.gridUnits);
        EXPECT_EQ(a.quadArea, b.quadArea);
    };
    EdgeTables tables;
    buildEdgeTables(crowded->units(), crowdedIn, crowdedOut, withThreads(2), tables);
    expectSame(tables, crowded->edges());
    buildEdgeTables(plain.units(), plainIn, plainOut, withThreads(2), tables);
    expectSame(tables, plain.edges());
    buildEdgeTables(crowded->units(), crowdedIn, crowdedOut, withThreads(1), tables);
    expectSame(tables, crowded->edges());
    // Tables that already have room for every grid: the first band appends straight to them while the
    // others fill their own output.
    for (int threads : {2, 3, 8}) {
        buildEdgeTables(crowded->units(), crowdedIn, crowdedOut, withThreads(threads), tables);
        expectSame(tables, crowded->edges());
    }
}

// Three teeth 10 px wide and 10 px apart: narrow concave slots.
std::vector<Vec2> combPoints() {
    std::vector<Vec2> pts{{10, 10}, {110, 10}};
    for (float x = 110; x > 60; x -= 20) {
        pts.insert(pts.end(), {{x, 90}, {x - 10, 90}, {x - 10, 30}, {x - 20, 30}});
    }
    pts.push_back({10, 30});
    return pts;
}

struct ReferenceCase {
    const char* name;
    std::vector<Vec2> points;
    float cornerRadius;
    int threads;
};

const ReferenceCase kReferenceCases[] = {
    {"WavyRing", wavyRing(60, 60, 40, 12, 96), 0.0f, 1},
    {"WavyRingInBands", wavyRing(60, 60, 40, 12, 96), 0.0f, 2},
    {"RoundedStar", test::starPoints(60, 60, 22, 48, 24), 3.0f, 2},
    {"RoundedComb", combPoints(), 2.5f, 2},
};

class CellListReference : public ::testing::TestWithParam<ReferenceCase> {};

// Every cell of a small crowded unit against a brute-force reading of the rule: the primitives within the
// cell diagonal (plus 0.05 px) of the nearest one at the cell centre, in the order of the bounding tree's
// index array (the order a depth first walk meets them). Cells where a primitive lies within rounding of
// that threshold are skipped, since there the exact float limits decide.
TEST_P(CellListReference, EveryCellAsTheRuleGivesIt) {
    const ReferenceCase& c = GetParam();
    GeometryRequest r = viewRequest(200, 150);
    r.reachInside = 60.0f;
    r.reachOutside = 8.0f;
    r.cornerRadius = c.cornerRadius;
    auto set = setOf({sliceFromPoints(c.points, 150.0f)});
    OutlineGeometry geo;
    geo.setCellGridOptions(withThreads(c.threads));
    geo.refreshTables(r, set.get());
    const EdgeTables& e = geo.edges();
    const auto& prims = geo.units().primitives;
    ASSERT_EQ(e.gridUnits, 1);

    std::vector<Bounds> bounds;
    for (const OutlinePrimitive& p : prims) {
        bounds.push_back({std::min(p.a.x, p.b.x) - p.bulge, std::min(p.a.y, p.b.y) - p.bulge,
                          std::max(p.a.x, p.b.x) + p.bulge, std::max(p.a.y, p.b.y) + p.bulge});
    }
    const BoundingTree tree = buildBoundingTree(bounds);
    std::vector<size_t> place(prims.size());
    for (size_t i = 0; i < tree.index.size(); ++i) {
        place[size_t(tree.index[i])] = i;
    }

    const float* g = &e.gridTable[0];
    const double cell = 1.0 / double(g[2]);
    const int nx = int(g[3]), ny = int(g[4]);
    const double margin = 2.0 * 0.70710677 * cell + 0.05;
    int checked = 0;
    for (int cy = 0; cy < ny; ++cy) {
        for (int cx = 0; cx < nx; ++cx) {
            const Vec2 centre{float(double(g[0]) + (cx + 0.5) * cell),
                              float(double(g[1]) + (cy + 0.5) * cell)};
            std::vector<double> d(prims.size());
            double nearest = 1e30;
            for (size_t k = 0; k < prims.size(); ++k) {
                d[k] = primitiveDistance(prims[k], centre);
                nearest = std::min(nearest, d[k]);
            }
            std::vector<int32_t> expected;
            bool ambiguous = false;
            for (size_t i = 0; i < tree.index.size(); ++i) {
                const size_t k = size_t(tree.index[i]);
                ambiguous = ambiguous || std::fabs(d[k] - (nearest + margin)) < 1e-3;
                if (d[k] <= nearest + margin) {
                    expected.push_back(int32_t(k));
                }
            }
            if (ambiguous) {
                continue;
            }
            const size_t ci = size_t(g[5]) + size_t(cy * nx + cx);
            std::vector<int32_t> listed;
            for (int q = 0; q < int(e.cells[2 * ci + 1]); ++q) {
                listed.push_back(int32_t(e.list[size_t(e.cells[2 * ci]) + size_t(q)]));
            }
            ASSERT_EQ(listed, expected) << "cell " << cx << ", " << cy;
            ++checked;
        }
    }
    EXPECT_GT(checked, nx * ny / 2);
}

INSTANTIATE_TEST_SUITE_P(CellGrid, CellListReference, ::testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop raised before the build: the grid declines and leaves the tables as they were, and the second
// stage gives up at its first unit.
TEST(CellGridStop, RaisedBeforeTheBuild) {
    std::atomic<bool> flag{true};
    CellGridOptions options;
    options.threads = 2;
    options.stop = BuildStop(&flag);
    const std::vector<OutlinePrimitive> prims{horizontal(10, 210, 20)};
    EdgeTables t = emptyTables(1);
    t.boxes[0] = {0, 200, 0, 150};
    EXPECT_FALSE(buildCellGrid(prims, 0, 1, t, options));
    EXPECT_EQ(t.gridUnits, 0);
    EXPECT_TRUE(t.cells.empty());
    EXPECT_TRUE(t.list.empty());
    EXPECT_EQ(t.boxes[0].umax, 200.0f);
    EXPECT_EQ(t.gridTable[2], 0.0f);

    const auto geo = crowdedGeometry(1);
    const EdgeTables stopped =
        buildEdgeTables(geo->units(), quantiseReach(200.0f), quantiseReach(30.0f), options);
    EXPECT_EQ(stopped.gridUnits, 0);
    EXPECT_TRUE(stopped.list.empty());
}

// A stop raised by another thread while the bands run ends the build early without harm; a stop that is
// never raised changes nothing.
TEST(CellGridStop, RaisedWhileBuilding) {
    const auto geo = crowdedGeometry(2);
    const UnitTables& units = geo->units();
    const float reachIn = quantiseReach(200.0f), reachOut = quantiseReach(30.0f);
    for (int threads : {1, 2, 8}) {
        std::atomic<bool> flag{false};
        CellGridOptions options;
        options.threads = threads;
        options.stop = BuildStop(&flag);
        std::thread raiser([&flag] { flag.store(true); });
        const EdgeTables stopped = buildEdgeTables(units, reachIn, reachOut, options);
        raiser.join();
        EXPECT_LE(stopped.gridUnits, geo->edges().gridUnits) << threads;
        EXPECT_LE(stopped.list.size(), geo->edges().list.size()) << threads;

        std::atomic<bool> never{false};
        options.stop = BuildStop(&never);
        const EdgeTables full = buildEdgeTables(units, reachIn, reachOut, options);
        EXPECT_EQ(full.cells, geo->edges().cells) << threads;
        EXPECT_EQ(full.list, geo->edges().list) << threads;
        EXPECT_EQ(full.instances, geo->edges().instances) << threads;
    }
}

} // namespace
} // namespace fx
