// "Join Borders": touching outlines merge, gaps up to 1 px close, every other border stays where it was.
#include "GeometryFixtures.h"

#include "geometry/Clipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace fx {
namespace {

using test::bowTies;
using test::fullGrid;
using test::outline;
using test::randomPolygons;
using test::touchingGrid;

Ring square(float x0, float y0, float size) {
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

double pointSegment(Vec2 p, Vec2 a, Vec2 b) {
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    const double l2 = std::max(ex * ex + ey * ey, 1e-12);
    const double t = std::clamp(((double(p.x) - a.x) * ex + (double(p.y) - a.y) * ey) / l2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + ex * t), p.y - (a.y + ey * t));
}

double distanceToRing(Vec2 p, const Ring& r) {
    double best = 1e30;
    for (size_t i = 0; i < r.size(); ++i) {
        best = std::min(best, pointSegment(p, r[i], r[(i + 1) % r.size()]));
    }
    return best;
}

double distanceToAny(Vec2 p, const std::vector<Outline>& outlines) {
    double best = 1e30;
    for (const Outline& o : outlines) {
        best = std::min(best, distanceToRing(p, o.points));
    }
    return best;
}

struct GapCase {
    const char* name;
    float gap;   // between the right edge of the first square and the left edge of the second
    float shift; // vertical offset of the second square
    size_t units;
    double area; // of the outer ring of the first unit
};

const GapCase kGapCases[] = {
    {"SharedEdge", 0.0f, 0.0f, 1, 20000.0},       {"SharedEdgeShifted", 0.0f, 30.0f, 1, 20000.0},
    {"GapOfPointEight", 0.8f, 0.0f, 1, 20080.0},  {"GapOfOne", 1.0f, 0.0f, 1, 20100.0},
    {"GapOfOneAndAHalf", 1.5f, 0.0f, 2, 10000.0}, {"Overlap", -20.0f, 0.0f, 1, 18000.0},
};

class Gaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(Gaps, MergeOrNot) {
    const GapCase& c = GetParam();
    const std::vector<Outline> outlines{outline(square(0, 0, 100)),
                                        outline(square(100 + c.gap, c.shift, 100))};
    std::vector<UnitRings> units;
    ASSERT_TRUE(mergeOutlines(outlines, 1024, units));
    ASSERT_EQ(units.size(), c.units);
    for (const UnitRings& u : units) {
        EXPECT_EQ(u.size(), 1u); // no holes
    }
    const std::vector<UnitRings> ordered = formUnits(2, outlines);
    EXPECT_NEAR(std::fabs(signedArea(ordered[0][0])), c.area + (c.shift != 0.0f ? 0.0 : 0.0), 0.5);
    // Away from the closed gap every vertex sits on an original border.
    for (const UnitRings& u : units) {
        for (Vec2 p : u[0]) {
            if (p.x > 99.0f && p.x < 102.0f) {
                continue;
            }
            EXPECT_LT(distanceToAny(p, outlines), 0.01) << p.x << ", " << p.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Merge, Gaps, ::testing::ValuesIn(kGapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Merge, RingAroundAHoleWithAnIsland) {
    std::vector<Outline> outlines;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (r != 1 || c != 1) {
                outlines.push_back(outline(square(100.0f * float(c), 100.0f * float(r), 100.0f)));
            }
        }
    }
    outlines.push_back(outline(square(140, 140, 20))); // an island in the hole
    GeometryRequest request = test::viewRequest();
    request.joinMode = 2;
    std::vector<OutlineBox> boxes(outlines.size());
    const UnitTables t = buildUnits(request, outlines, boxes);
    ASSERT_EQ(t.units.size(), 2u);
    // Left to right: the frame starts at x 0, the island at 140.
    ASSERT_EQ(t.units[0].size(), 2u);
    EXPECT_EQ(t.units[1].size(), 1u);
    ASSERT_EQ(t.ringSides.size(), 3u);
    // Ring 0 counter-clockwise, the hole clockwise: the inside is always on the left.
    Ring outer, hole;
    for (size_t k = 0; k < t.primitives.size(); ++k) {
        if (t.primitiveRing[k] == 0) {
            outer.push_back(t.primitives[k].a);
        } else if (t.primitiveRing[k] == 1) {
            hole.push_back(t.primitives[k].a);
        }
    }
    EXPECT_NEAR(signedArea(outer), 90000.0, 0.5);
    EXPECT_NEAR(signedArea(hole), -10000.0, 0.5);
    EXPECT_EQ(t.unitRecords[0].outerLength, 1200.0f);
    // Boxes of the eight tiles belong to the frame; so does the island's box, since a unit's outer ring alone
    // decides, and the frame comes first.
    for (size_t i = 0; i < 8; ++i) {
        boxes[i].centre = outlines[i].points[0] + Vec2{50, 50};
    }
    boxes[8].centre = {150, 150};
    const UnitTables assigned = buildUnits(request, outlines, boxes);
    EXPECT_EQ(assigned.boxUnit, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

struct OrderCase {
    const char* name;
    std::vector<Ring> rings;
    std::vector<Vec2> firstPointOrder; // lower left corner of each unit's outer ring, in unit order
};

Vec2 lowerLeft(const Ring& r) {
    Vec2 best = r[0];
    for (Vec2 p : r) {
        if (p.x < best.x || (p.x == best.x && p.y < best.y)) {
            best = p;
        }
    }
    return best;
}

const OrderCase kOrderCases[] = {
    {"LeftToRight", {square(500, 0, 10), square(0, 0, 10), square(200, 0, 10)}, {{0, 0}, {200, 0}, {500, 0}}},
    {"SameLeftEdgeTopFirst",
     {square(0, 0, 10), square(0.3f, 200, 10), square(0.2f, 100, 10)},
     {{0.3f, 200}, {0.2f, 100}, {0, 0}}},
    {"LeftEdgesFarApart", {square(0, 200, 10), square(0.6f, 0, 10)}, {{0, 200}, {0.6f, 0}}},
};

class Order : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Order, UnitsSorted) {
    const OrderCase& c = GetParam();
    std::vector<Outline> outlines;
    for (const Ring& r : c.rings) {
        outlines.push_back(outline(r));
    }
    const std::vector<UnitRings> units = formUnits(2, outlines);
    ASSERT_EQ(units.size(), c.firstPointOrder.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const Vec2 p = lowerLeft(units[i][0]);
        EXPECT_NEAR(p.x, c.firstPointOrder[i].x, 0.01) << i;
        EXPECT_NEAR(p.y, c.firstPointOrder[i].y, 0.01) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Merge, Order, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Merge, OppositeTurningSensesStillUnite) {
    Ring cw = square(100, 0, 100);
    std::reverse(cw.begin(), cw.end());
    const std::vector<UnitRings> units = formUnits(2, {outline(square(0, 0, 100)), outline(cw)});
    ASSERT_EQ(units.size(), 1u);
    EXPECT_NEAR(std::fabs(signedArea(units[0][0])), 20000.0, 0.5);
}

TEST(Merge, WithoutJoinEveryOutlineIsAUnit) {
    const std::vector<Outline> outlines{outline(square(0, 0, 100)), outline(square(50, 50, 100))};
    const std::vector<UnitRings> units = formUnits(0, outlines);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1][0][0].x, 50.0f);
    EXPECT_EQ(formUnits(2, {outlines[0]}).size(), 1u); // a single outline is never merged
}

// Slanted polygons with arbitrary coordinates, far enough apart not to merge and without notches narrower
// than a pixel (those are filled), come back where they were.
TEST(Merge, BordersStayInPlace) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> radius(40.0f, 80.0f), jitter(-0.3f, 0.3f);
        std::vector<Outline> outlines;
        for (int i = 0; i < 6; ++i) {
            Ring ring;
            const int n = 3 + int(rng() % 10);
            const bool star = i % 2 == 1 && n % 2 == 0; // concave at every other corner
            const float cx = 100.0f + 200.0f * float(i) + jitter(rng), cy = 300.0f + jitter(rng);
            const float r = radius(rng);
            for (int k = 0; k < n; ++k) {
                const float a = 6.2831853f * (float(k) + jitter(rng)) / float(n);
                const float rk = star && k % 2 == 1 ? 0.5f * r : r;
                ring.push_back({cx + rk * std::cos(a), cy + rk * std::sin(a)});
            }
            outlines.push_back(outline(ring));
        }
        std::vector<UnitRings> units;
        ASSERT_TRUE(mergeOutlines(outlines, 1024, units)) << "seed " << seed;
        ASSERT_EQ(units.size(), outlines.size()) << "seed " << seed;
        double worst = 0.0;
        for (const UnitRings& u : units) {
            for (Vec2 p : u[0]) {
                worst = std::max(worst, distanceToAny(p, outlines));
            }
        }
        for (const Outline& o : outlines) {
            for (Vec2 p : o.points) {
                double best = 1e30;
                for (const UnitRings& u : units) {
                    best = std::min(best, distanceToRing(p, u[0]));
                }
                worst = std::max(worst, best);
            }
        }
        EXPECT_LT(worst, 0.01) << "seed " << seed;
    }
}

} // namespace
} // namespace fx

namespace fx {
namespace {

// Two halves of a turned square cut along its diagonal, pulled apart across the cut.
struct SlantCase {
    const char* name;
    float gap;
    size_t units;
};

const SlantCase kSlantCases[] = {{"Touching", 0.0f, 1}, {"PointNine", 0.9f, 1}, {"OneAndAHalf", 1.5f, 2}};

class SlantedGap : public ::testing::TestWithParam<SlantCase> {};

TEST_P(SlantedGap, MergeOrNot) {
    const float s = GetParam().gap / std::sqrt(2.0f) / 2.0f;
    const Ring lower{{100 + s, 100 - s}, {300 + s, 100 - s}, {300 + s, 300 - s}};
    const Ring upper{{100 - s, 100 + s}, {300 - s, 300 + s}, {100 - s, 300 + s}};
    std::vector<UnitRings> units;
    ASSERT_TRUE(mergeOutlines({outline(lower), outline(upper)}, 1024, units));
    EXPECT_EQ(units.size(), GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(Merge, SlantedGap, ::testing::ValuesIn(kSlantCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace fx

// How much work a merge may take: inputs whose merge could run for seconds are drawn unmerged, every show
// that merged before still merges the same.
namespace fx {
namespace {

std::vector<Outline> stackedSquares(int count) {
    return std::vector<Outline>(size_t(count), outline(square(100, 100, 50)));
}

struct CostlyCase {
    const char* name;
    std::vector<Outline> (*outlines)();
};

const CostlyCase kCostlyCases[] = {
    {"StackedBowTies150", [] { return bowTies(150, 0.0f); }},
    {"StackedBowTies400", [] { return bowTies(400, 0.0f); }},
    // A hundredth of a pixel apart: no copy repeats another, the crossings still pile up.
    {"ShiftedBowTies400", [] { return bowTies(400, 0.01f); }},
    {"RandomPolygons300", [] { return randomPolygons(300, 1); }},
};

class OverBudget : public ::testing::TestWithParam<CostlyCase> {};

TEST_P(OverBudget, DrawnUnmergedInOutlineOrder) {
    const std::vector<Outline> outlines = GetParam().outlines();
    EXPECT_GT(mergeWork(outlines, kMergeWorkBudget), kMergeWorkBudget);
    std::vector<UnitRings> units;
    EXPECT_FALSE(mergeOutlines(outlines, 1024, units));
    EXPECT_TRUE(units.empty());
    const std::vector<UnitRings> drawn = formUnits(2, outlines);
    ASSERT_EQ(drawn.size(), outlines.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_EQ(drawn[i].size(), 1u) << i;
        EXPECT_EQ(drawn[i][0], outlines[i].points) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(MergeWork, OverBudget, ::testing::ValuesIn(kCostlyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DenseCase {
    const char* name;
    std::vector<Outline> (*outlines)();
    std::vector<double> ringAreas; // of the single unit: the outer ring, then the hole
};

const DenseCase kDenseCases[] = {
    {"TouchingGrid", [] { return fullGrid(); }, {1920.0 * 1080.0}},
    {"GridAroundAHole",
     [] { return touchingGrid([](int r, int c) { return r >= 12 && r < 20 && c >= 12 && c < 20; }); },
     {1920.0 * 1080.0, -480.0 * 270.0}},
    // Every slice twice, as with the same slices on two screens: the repeats add nothing.
    {"GridGivenTwice", [] { return fullGrid(2); }, {1920.0 * 1080.0}},
    {"StackedSquares400", [] { return stackedSquares(400); }, {2500.0}},
};

class WithinBudget : public ::testing::TestWithParam<DenseCase> {};

TEST_P(WithinBudget, MergesIntoOneUnit) {
    const DenseCase& c = GetParam();
    const std::vector<Outline> outlines = c.outlines();
    EXPECT_LE(mergeWork(outlines, kMergeWorkBudget), kMergeWorkBudget);
    std::vector<UnitRings> units;
    ASSERT_TRUE(mergeOutlines(outlines, 1024, units));
    ASSERT_EQ(units.size(), 1u);
    ASSERT_EQ(units[0].size(), c.ringAreas.size());
    for (size_t j = 0; j < c.ringAreas.size(); ++j) {
        EXPECT_NEAR(signedArea(units[0][j]), c.ringAreas[j], 1.0) << "ring " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(MergeWork, WithinBudget, ::testing::ValuesIn(kDenseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MergeWork, RepeatsOfConvexSlicesGiveTheSameUnits) {
    std::vector<UnitRings> once, twice;
    ASSERT_TRUE(mergeOutlines(fullGrid(1), 1024, once));
    ASSERT_TRUE(mergeOutlines(fullGrid(2), 1024, twice));
    EXPECT_EQ(once, twice);
    EXPECT_EQ(mergeWork(stackedSquares(400), SIZE_MAX), mergeWork(stackedSquares(1), SIZE_MAX));
}

double totalArea(const std::vector<UnitRings>& units) {
    double a = 0.0;
    for (const UnitRings& u : units) {
        for (const Ring& r : u) {
            a += signedArea(r);
        }
    }
    return a;
}

// The first outline crosses itself; grown, its loops and those of its neighbours count against each other,
// so a second copy of it changes what the union keeps. An exact repeat has to count as much as a copy
// that starts at another corner.
TEST(MergeWork, RepeatOfASelfCrossingOutlineStillCounts) {
    const std::vector<Outline> base{
        outline({{236, 132}, {198, 131}, {230, 192}, {149, 109}, {136, 219}, {164, 179}}),
        outline({{144, 141}, {144, 109}, {126, 103}, {63, 178}, {175, 120}, {127, 180}}),
        outline({{181, -27}, {184, 66}, {180, 52}, {199, 0}, {256, -2}}),
    };
    std::vector<Outline> repeated = base, turned = base;
    repeated.push_back(base[0]);
    Ring r = base[0].points;
    std::rotate(r.begin(), r.begin() + 1, r.end());
    turned.push_back(outline(r));
    std::vector<UnitRings> a, b;
    ASSERT_TRUE(mergeOutlines(repeated, 1024, a));
    ASSERT_TRUE(mergeOutlines(turned, 1024, b));
    EXPECT_EQ(a.size(), b.size());
    EXPECT_NEAR(totalArea(a), totalArea(b), 0.5);
}

std::vector<Outline> moved(std::vector<Outline> outlines, Vec2 by, bool swapAxes) {
    for (Outline& o : outlines) {
        for (Vec2& p : o.points) {
            p = swapAxes ? Vec2{p.y + by.x, p.x + by.y} : p + by;
        }
    }
    return outlines;
}

struct WorkCase {
    const char* name;
    std::vector<Outline> (*outlines)();
};

const WorkCase kWorkCases[] = {
    {"TouchingGrid", [] { return fullGrid(); }},
    {"BowTies20", [] { return bowTies(20, 0.37f); }},
    {"RandomPolygons12", [] { return randomPolygons(12, 7); }},
};

class Estimate : public ::testing::TestWithParam<WorkCase> {};

// The estimate counts pairs of edges, wherever its grid puts them: the same for the outlines in another
// order, moved by whole pixels or turned on their side.
TEST_P(Estimate, SameForTheSameShapes) {
    std::vector<Outline> outlines = GetParam().outlines();
    const size_t work = mergeWork(outlines, SIZE_MAX);
    EXPECT_GT(work, 0u);
    EXPECT_EQ(mergeWork(moved(outlines, {37, -211}, false), SIZE_MAX), work);
    EXPECT_EQ(mergeWork(moved(outlines, {0, 0}, true), SIZE_MAX), work);
    std::reverse(outlines.begin(), outlines.end());
    EXPECT_EQ(mergeWork(outlines, SIZE_MAX), work);
}

// Counting stops just past the limit: exactly at the limit the count is still the whole count.
TEST_P(Estimate, StopsJustPastTheLimit) {
    const std::vector<Outline> outlines = GetParam().outlines();
    const size_t work = mergeWork(outlines, SIZE_MAX);
    EXPECT_EQ(mergeWork(outlines, work), work);
    EXPECT_EQ(mergeWork(outlines, work - 1), work);
    EXPECT_EQ(mergeWork(outlines, 0), 1u);
}

INSTANTIATE_TEST_SUITE_P(MergeWork, Estimate, ::testing::ValuesIn(kWorkCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace fx
