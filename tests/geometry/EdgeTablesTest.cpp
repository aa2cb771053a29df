// Lazy rebuild keys, quads and neighbour lists, pattern counts and the edge texels.
#include "GeometryFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <cmath>
#include <functional>

namespace fx {
namespace {

using test::rectPoints;
using test::setOf;
using test::sliceFromPoints;
using test::viewRequest;

TEST(Keys, OutlineKeyText) {
    GeometryRequest r;
    r.gridColumns = 4;
    r.gridRows = 2;
    r.viewWidth = 1920;
    r.viewHeight = 1080;
    EXPECT_EQ(outlineKey(r, 2), "2|0|0|0|0|4|2|0.00|0|0.00|1920|1080|");
    r.nameFilter = "LED";
    EXPECT_EQ(outlineKey(r, 2), "2|0|0|0|0|4|2|0.00|0|0.00|1920|1080|LED");
    r.nameFilter.clear();
    r.cornerRadius = 0.001f;
    EXPECT_EQ(outlineKey(r, 2), "2|0|0|0|0|4|2|0.00|0|0.00|1920|1080|");
    r.cornerRadius = 0.01f;
    r.gridGap = 12.345f;
    r.joinMode = 2;
    r.sliceTo = -3;
    EXPECT_EQ(outlineKey(r, 7), "7|0|0|0|-3|4|2|12.35|2|0.01|1920|1080|");
}

TEST(Keys, ReachAndPatternKeys) {
    EXPECT_EQ(reachKey(quantiseReach(16.0f), quantiseReach(7.5f)), "18.19|9.31");
    EXPECT_FLOAT_EQ(quantiseReach(16.0f), std::pow(1.25f, 13.0f));
    EXPECT_FLOAT_EQ(quantiseReach(7.5f), std::pow(1.25f, 10.0f));
    EXPECT_EQ(patternKey(32.0f), "32.000");
}

struct QuantiseCase {
    const char* name;
    float reach;
    float power; // of 1.25
};

const QuantiseCase kQuantiseCases[] = {
    {"Zero", 0.0f, 4.0f},      {"Negative", -5.0f, 4.0f},       {"Two", 2.0f, 4.0f},
    {"NotANumber", NAN, 4.0f}, {"JustAboveStep", 9.32f, 11.0f}, {"Large", 600.0f, 29.0f},
};

class Quantise : public ::testing::TestWithParam<QuantiseCase> {};

TEST_P(Quantise, NextPowerOfOnePointTwoFive) {
    EXPECT_FLOAT_EQ(quantiseReach(GetParam().reach), std::pow(1.25f, GetParam().power));
}

INSTANTIATE_TEST_SUITE_P(Keys, Quantise, ::testing::ValuesIn(kQuantiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sequence of frames: what each change of the request or the slice set reruns.
struct StageStep {
    const char* name;
    std::function<void(GeometryRequest&, SliceSet&)> change;
    unsigned stages;
};

const unsigned kAll = kStageOutlines | kStageEdgeTables | kStageEdgeTexture;

const StageStep kStageSteps[] = {
    {"FirstFrame", [](GeometryRequest&, SliceSet&) {}, kAll},
    {"NothingChanged", [](GeometryRequest&, SliceSet&) {}, 0},
    {"RadiusBelowTheKeysPrecision", [](GeometryRequest& r, SliceSet&) { r.cornerRadius = 0.001f; }, 0},
    {"RadiusVisible", [](GeometryRequest& r, SliceSet&) { r.cornerRadius = 0.01f; }, kAll},
    {"PeriodOnly", [](GeometryRequest& r, SliceSet&) { r.period = 31.0f; }, kStageEdgeTexture},
    {"ReachWithinItsStep", [](GeometryRequest& r, SliceSet&) { r.reachInside = 16.5f; }, 0},
    {"ReachIntoTheNextStep", [](GeometryRequest& r, SliceSet&) { r.reachInside = 19.0f; },
     kStageEdgeTables | kStageEdgeTexture},
    {"OutsideReach", [](GeometryRequest& r, SliceSet&) { r.reachOutside = 40.0f; },
     kStageEdgeTables | kStageEdgeTexture},
    {"EmptyView", [](GeometryRequest& r, SliceSet&) { r.viewWidth = 0; }, 0},
    {"ViewBack", [](GeometryRequest& r, SliceSet&) { r.viewWidth = 1920; }, 0},
    {"NewSliceSetVersion", [](GeometryRequest&, SliceSet& s) { s.version = 9; }, kAll},
    {"NameFilter", [](GeometryRequest& r, SliceSet&) { r.nameFilter = "a"; }, kAll},
    {"ViewSize", [](GeometryRequest& r, SliceSet&) { r.viewHeight = 1000; }, kAll},
    {"GridGapTinyChange", [](GeometryRequest& r, SliceSet&) { r.gridGap = 0.004f; }, 0},
    {"JoinBorders", [](GeometryRequest& r, SliceSet&) { r.joinMode = 2; }, kAll},
};

TEST(Stages, RerunOnlyWhatChanged) {
    GeometryRequest r = viewRequest();
    r.reachInside = 16.0f;
    auto set = setOf({sliceFromPoints(rectPoints(100, 100, 300, 200), 1080.0f, "a")});
    OutlineGeometry geo;
    for (const StageStep& step : kStageSteps) {
        step.change(r, *set);
        const size_t primitivesBefore = geo.units().primitives.size();
        EXPECT_EQ(geo.refreshTables(r, set.get()), step.stages) << step.name;
        if (step.stages == 0) {
            EXPECT_EQ(geo.units().primitives.size(), primitivesBefore) << step.name;
        }
    }
    geo.resetKeys();
    EXPECT_EQ(geo.refreshTables(r, set.get()), kAll);
}

TEST(Stages, EmptyViewKeepsTheTables) {
    OutlineGeometry geo;
    GeometryRequest r = viewRequest(640, 480);
    geo.refreshTables(r, nullptr);
    ASSERT_EQ(geo.units().primitives.size(), 4u);
    r.viewHeight = -1;
    EXPECT_EQ(geo.refreshTables(r, nullptr), 0u);
    EXPECT_EQ(geo.units().primitives.size(), 4u);
    EXPECT_EQ(geo.viewHeight(), 480);
}

std::unique_ptr<OutlineGeometry> rectangleGeometry(float reachIn, float reachOut, float radius = 0.0f) {
    GeometryRequest r = viewRequest();
    r.reachInside = reachIn;
    r.reachOutside = reachOut;
    r.cornerRadius = radius;
    auto set = setOf({sliceFromPoints(rectPoints(100, 100, 200, 160), 1080.0f, "r", true)});
    auto geo = std::make_unique<OutlineGeometry>();
    geo->refreshTables(r, set.get());
    return geo;
}

TEST(EdgeTables, RectangleNeighboursAreTheAdjacentSides) {
    const auto geoOwner = rectangleGeometry(16.0f, 7.5f);
    const OutlineGeometry& geo = *geoOwner;
    const EdgeTables& e = geo.edges();
    ASSERT_EQ(geo.units().primitives.size(), 4u);
    const int32_t expected[4][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(e.neighbourCount[k], 2) << k;
        EXPECT_EQ(e.neighbours[k * 32], expected[k][0]) << k;
        EXPECT_EQ(e.neighbours[k * 32 + 1], expected[k][1]) << k;
        EXPECT_EQ(e.neighbours[k * 32 + 2], -1) << k;
    }
    EXPECT_EQ(e.gridUnits, 0);
    // Bottom side, 100 px: inside reach A, outside reach B, mitre extents B x tan 45 deg.
    const float A = std::pow(1.25f, 13.0f), B = std::pow(1.25f, 10.0f);
    const LocalBox& b = e.boxes[0];
    EXPECT_FLOAT_EQ(b.umin, -(B + 1.5f));
    EXPECT_FLOAT_EQ(b.umax, 100.0f + B + 1.5f);
    EXPECT_FLOAT_EQ(b.vmin, -(B + 1.5f));
    EXPECT_FLOAT_EQ(b.vmax, A + 1.5f);
    // Instance record: a, b, index, unit, bulge, reaches.
    const float* inst = &e.instances[0];
    EXPECT_EQ(inst[0], 100.0f);
    EXPECT_EQ(inst[1], 100.0f);
    EXPECT_EQ(inst[2], 200.0f);
    EXPECT_EQ(inst[4], 0.0f);
    EXPECT_EQ(inst[5], 0.0f);
    EXPECT_FLOAT_EQ(inst[7], A + 1.5f);
    EXPECT_FLOAT_EQ(inst[10], B + 1.5f);
    // Its ends lie on the corners' bisectors, 1.5 px out: the outer corners past the box's mitre, the inner
    // ones A px short of the chord's ends.
    EXPECT_FLOAT_EQ(inst[8], B + 3.0f);
    EXPECT_FLOAT_EQ(inst[9], B + 3.0f);
    EXPECT_FLOAT_EQ(inst[12], -A);
    EXPECT_FLOAT_EQ(inst[13], -A);
    // Each side's quad is a trapezoid between the bisectors: 100 or 60 px along the chord at the outline.
    const double height = double(A + B + 3.0f);
    const double ends = 3.0 + double(B) - double(A); // the mean of the two parallel edges, beyond the chord
    const double area = height * (2.0 * (100.0 + ends) + 2.0 * (60.0 + ends));
    EXPECT_NEAR(geo.quadArea(), area, 1e-3 * area);
}

// Distance from q to a primitive: to its arc inside the arc's wedge, else to the nearer end; to a straight
// chord. What the outline query measures.
double distanceTo(const OutlinePrimitive& p, Vec2 q) {
    const auto dist = [](Vec2 a, Vec2 b) { return double(length(a - b)); };
    if (p.isArc) {
        const Vec2 v = q - p.centre;
        if (p.sign * cross(p.a - p.centre, v) >= 0.0f && p.sign * cross(v, p.b - p.centre) >= 0.0f) {
            return std::fabs(double(length(v)) - double(p.radius));
        }
        return std::min(dist(q, p.a), dist(q, p.b));
    }
    const Vec2 ab = p.b - p.a;
    const float t = std::clamp(dot(q - p.a, ab) / std::max(dot(ab, ab), 1e-8f), 0.0f, 1.0f);
    return dist(q, p.a + ab * t);
}

bool insideQuad(const Vec2 c[4], Vec2 q) {
    const Vec2 ring[4] = {c[0], c[1], c[3], c[2]};
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const float side = cross(ring[(i + 1) % 4] - ring[i], q - ring[i]);
        const int s = side > 0.0f ? 1 : (side < 0.0f ? -1 : 0);
        if (s != 0 && sign != 0 && s != sign) {
            return false;
        }
        sign = s != 0 ? s : sign;
    }
    return true;
}

// An arc drawn over its wedge still covers every pixel within its reach that it is the nearest primitive to:
// rounded rectangles and a rounded hand-drawn blob, whose many small arcs gain the most.
TEST(EdgeTables, ArcWedgesCoverEveryPixelTheArcOwns) {
    GeometryRequest r = viewRequest();
    r.reachInside = 30.0f;
    r.reachOutside = 20.0f;
    r.cornerRadius = 12.0f;
    auto set = setOf({sliceFromPoints(rectPoints(100, 100, 300, 220), 1080.0f, "r", true),
                      sliceFromPoints(test::circlePoints(600.0f, 400.0f, 120.0f, 40, 4.0f), 1080.0f, "blob", true)});
    OutlineGeometry geo;
    geo.refreshTables(r, set.get());
    const std::vector<OutlinePrimitive>& prims = geo.units().primitives;
    const EdgeTables& e = geo.edges();
    int wedges = 0;
    int owned = 0;
    for (size_t k = 0; k < prims.size(); ++k) {
        const OutlinePrimitive& p = prims[k];
        const float* inst = &e.instances[k * kInstanceFloats];
        if (inst[11] == 0.0f) {
            continue;
        }
        ++wedges;
        Vec2 wedge[4];
        const float inside = inst[7], outside = inst[10];
        ASSERT_TRUE(arcWedge(p, p.sign > 0.0f ? inside : outside, p.sign > 0.0f ? outside : inside, inst[11], wedge));
        // The box in the chord's frame, sampled every 0.5 px.
        const LocalBox& b = e.boxes[k];
        const Vec2 d = (p.b - p.a) * (1.0f / std::max(length(p.b - p.a), 1e-4f));
        const Vec2 n{-d.y, d.x};
        for (float u = b.umin; u <= b.umax; u += 0.5f) {
            for (float v = b.vmin; v <= b.vmax; v += 0.5f) {
                const Vec2 q = p.a + d * u + n * v;
                const double mine = distanceTo(p, q);
                bool nearest = true;
                for (size_t j = 0; j < prims.size() && nearest; ++j) {
                    nearest = j == k || prims[j].unit != p.unit || distanceTo(prims[j], q) > mine + 1e-3;
                }
                // Its reach on the pixel's side, towards the centre or away from it.
                const bool towardsCentre = length(q - p.centre) < p.radius;
                const float reach = towardsCentre == (p.sign > 0.0f) ? inside : outside;
                if (nearest && mine <= double(reach)) {
                    ++owned;
                    ASSERT_TRUE(insideQuad(wedge, q)) << "arc " << k << " at (" << q.x << ", " << q.y << ")";
                }
            }
        }
    }
    EXPECT_GE(wedges, 8) << "the rectangle's corners and the blob's arcs draw over their wedges";
    EXPECT_GT(owned, 1000);
    double boxes = 0.0;
    for (const LocalBox& q : e.boxes) {
        boxes += double(q.umax - q.umin) * double(q.vmax - q.vmin);
    }
    EXPECT_LT(geo.quadArea(), 0.9 * boxes) << "the wedges are smaller than the boxes";
}

// The quad a straight primitive is drawn with, from its instance record as the vertex shader reads it.
void straightQuad(const OutlinePrimitive& p, const float* inst, Vec2 corners[4]) {
    const float l = std::max(length(p.b - p.a), 1e-4f);
    const Vec2 d = (p.b - p.a) * (1.0f / l);
    const Vec2 n{-d.y, d.x};
    const float outer = -(inst[10] + inst[6]), inner = inst[7] + inst[6];
    corners[0] = p.a + d * -inst[8] + n * outer;
    corners[1] = p.a + d * (l + inst[9]) + n * outer;
    corners[2] = p.a + d * -inst[12] + n * inner;
    corners[3] = p.a + d * (l + inst[13]) + n * inner;
}

struct CutScene {
    const char* name;
    std::vector<Vec2> points;
};

class JoinCuts : public ::testing::TestWithParam<CutScene> {};

// A straight section's quad ends on the bisectors of its joins where that is safe, and still covers every
// pixel of its box that it is the nearest primitive to: sharp and soft corners, tips past the mitre limit, a
// narrow arm whose short sections lie between long ones, a side cut by a 2 px one, a concave corner, and a
// 10 px step in a side, past whose short riser the long side still owns pixels beyond its corner's bisector.
TEST_P(JoinCuts, CutQuadsCoverEveryPixelTheirSectionOwns) {
    GeometryRequest r = viewRequest();
    r.reachInside = 55.0f;
    r.reachOutside = 28.0f;
    auto set = setOf({sliceFromPoints(GetParam().points, 1080.0f, "s", true)});
    OutlineGeometry geo;
    geo.refreshTables(r, set.get());
    const std::vector<OutlinePrimitive>& prims = geo.units().primitives;
    const EdgeTables& e = geo.edges();
    ASSERT_FALSE(prims.empty());
    int cuts = 0;
    for (size_t k = 0; k < prims.size(); ++k) {
        const OutlinePrimitive& p = prims[k];
        const float* inst = &e.instances[k * kInstanceFloats];
        if (p.isArc) {
            continue;
        }
        cuts += (inst[12] != inst[8]) + (inst[13] != inst[9]);
        Vec2 quad[4];
        straightQuad(p, inst, quad);
        // The box it had before, sampled every px, off the pixel grid's lines.
        const LocalBox& b = e.boxes[k];
        const Vec2 d = (p.b - p.a) * (1.0f / std::max(length(p.b - p.a), 1e-4f));
        const Vec2 n{-d.y, d.x};
        for (float u = b.umin + 0.25f; u <= b.umax; u += 1.0f) {
            for (float v = b.vmin + 0.25f; v <= b.vmax; v += 1.0f) {
                const Vec2 q = p.a + d * u + n * v;
                const double mine = distanceTo(p, q);
                bool nearest = true;
                for (size_t j = 0; j < prims.size() && nearest; ++j) {
                    nearest = j == k || distanceTo(prims[j], q) > mine + 1e-3;
                }
                if (nearest) {
                    ASSERT_TRUE(insideQuad(quad, q)) << "section " << k << " at (" << q.x << ", " << q.y << ")";
                }
            }
        }
    }
    EXPECT_GT(cuts, 0) << "no join was cut: the scene tests nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, JoinCuts,
    ::testing::Values(CutScene{"Rectangle", rectPoints(100, 100, 400, 300)},
                      CutScene{"Star", test::starPoints(600, 400, 60, 150, 5)},
                      CutScene{"NarrowArmWithATip",
                               {{300, 700}, {272, 672}, {270, 608}, {258, 592}, {304, 530}}},
                      CutScene{"SharpCornerBetweenLongSides", {{700, 600}, {960, 640}, {720, 760}}},
                      CutScene{"StepInASide", {{100, 100}, {400, 100}, {400, 110}, {700, 110}, {700, 300}, {100, 300}}},
                      CutScene{"SideCutByATinyOne",
                               {{1500, 100}, {1700, 100}, {1700, 298}, {1698, 300}, {1500, 300}}},
                      CutScene{"ConcaveL", {{100, 600}, {300, 600}, {300, 700}, {200, 700}, {200, 900}, {100, 900}}},
                      CutScene{"CoarseCircle", test::circlePoints(1200, 500, 300, 12, 3.0f)}),
    [](const ::testing::TestParamInfo<CutScene>& info) { return std::string(info.param.name); });

TEST(EdgeTables, InsideReachIsLimitedByTheUnitSize) {
    const auto geoOwner = rectangleGeometry(500.0f, 4.0f);
    const OutlineGeometry& geo = *geoOwner;
    // Half the smaller side of the 100 x 60 unit, plus 2.
    EXPECT_FLOAT_EQ(geo.edges().boxes[0].vmax, 32.0f + 1.5f);
}

TEST(EdgeTables, NoNeighboursAcrossUnits) {
    GeometryRequest r = viewRequest();
    auto set = setOf({sliceFromPoints(rectPoints(100, 100, 200, 200), 1080.0f),
                      sliceFromPoints(rectPoints(201, 100, 300, 200), 1080.0f)});
    OutlineGeometry geo;
    geo.refreshTables(r, set.get());
    const auto& prims = geo.units().primitives;
    for (size_t k = 0; k < prims.size(); ++k) {
        for (int m = 0; m < geo.edges().neighbourCount[k]; ++m) {
            EXPECT_EQ(prims[size_t(geo.edges().neighbours[k * 32 + size_t(m)])].unit, prims[k].unit);
        }
    }
}

struct ExtentCase {
    const char* name;
    bool arc;
    float tanStart, tanEnd;
    float inner, outer;
    float start, end;
};

const ExtentCase kExtentCases[] = {
    {"ConvexRightAngles", false, 1.0f, 1.0f, 20.0f, 8.0f, 9.5f, 9.5f},
    {"ConcaveStart", false, -0.5f, 1.0f, 20.0f, 8.0f, 11.5f, 9.5f},
    {"SharpTurnCapped", false, 6.0f, -6.0f, 20.0f, 8.0f, 21.5f, 51.5f},
    {"SmoothJoin", false, 0.0f, 0.0f, 20.0f, 8.0f, 1.5f, 1.5f},
    {"Arc", true, 0.0f, 0.0f, 20.0f, 8.0f, 21.5f, 21.5f},
};

class Extents : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(Extents, StartAndEnd) {
    const ExtentCase& c = GetParam();
    OutlinePrimitive p;
    p.isArc = c.arc ? 1 : 0;
    p.tanStart = c.tanStart;
    p.tanEnd = c.tanEnd;
    const auto [s, e] = cornerExtents(p, c.inner, c.outer);
    EXPECT_FLOAT_EQ(s, c.start);
    EXPECT_FLOAT_EQ(e, c.end);
}

INSTANTIATE_TEST_SUITE_P(EdgeTables, Extents, ::testing::ValuesIn(kExtentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EdgeTexture, PrimitiveTexels) {
    GeometryRequest r = viewRequest();
    r.cornerRadius = 20.0f;
    r.period = 10.0f;
    auto set = setOf({sliceFromPoints(rectPoints(100, 100, 200, 160), 1080.0f, "r", true)});
    OutlineGeometry geo;
    geo.refreshTables(r, set.get());
    const auto& prims = geo.units().primitives;
    const EdgeTexture& tex = geo.edgeTexels();
    ASSERT_EQ(prims.size(), 12u);
    EXPECT_EQ(tex.rows, 1);
    ASSERT_EQ(tex.texels.size(), 256u * 4u);
    for (size_t k = 0; k < prims.size(); ++k) {
        SCOPED_TRACE(k);
        const OutlinePrimitive& p = prims[k];
        const float* t = &tex.texels[k * 64];
        EXPECT_EQ(t[0], p.a.x);
        EXPECT_EQ(t[3], p.b.y);
        EXPECT_EQ(t[4], p.along);
        EXPECT_EQ(t[5], p.length);
        EXPECT_EQ(t[6], tex.patternStart[k]);
        EXPECT_EQ(t[7], tex.patternCount[k]);
        EXPECT_EQ(t[8], float(p.prev));
        EXPECT_EQ(t[9], float(p.next));
        EXPECT_EQ(t[10], float(p.flags));
        EXPECT_EQ(t[11], float(geo.edges().neighbourCount[k]));
        EXPECT_EQ(t[12], p.ringLength);
        EXPECT_EQ(t[13], tex.ringTotal[0]);
        EXPECT_EQ(t[14], float(p.side)); // a rectangle's visual sides are its polygon sides
        EXPECT_EQ(t[15], 4.0f);
        // An arc's centre; on a straight section the lines of its visual side's start corner, none where
        // that corner is rounded.
        EXPECT_EQ(t[16], p.isArc ? p.centre.x : -1.0f);
        EXPECT_EQ(t[17], p.isArc ? p.centre.y : -1.0f);
        EXPECT_EQ(t[18], p.isArc ? p.radius : 0.0f);
        EXPECT_EQ(t[19], p.sign);
        EXPECT_EQ(t[20], p.tanStart);
        EXPECT_EQ(t[21], p.tanEnd);
        // Rounded corners: no primitive across them.
        EXPECT_EQ(t[22], -1.0f);
        EXPECT_EQ(t[23], -1.0f);
        // Along its visual side: the straight section starts where its corner's arc ends; a corner's arcs
        // have no position along a side.
        EXPECT_NEAR(t[24], 0.0f, 1e-3f);
        EXPECT_NEAR(t[25], p.isArc ? 0.0f : p.length, 1e-3f);
        EXPECT_EQ(t[26], 0.0f);
        EXPECT_EQ(t[27], 0.0f);
        // No soft joins; no lines of a sharp end corner.
        for (int i = 28; i < 30; ++i) {
            EXPECT_EQ(t[i], 0.0f) << i;
        }
        EXPECT_EQ(t[30], -1.0f);
        EXPECT_EQ(t[31], -1.0f);
        // Neighbours: index and gap code (half px, rounded down), in order of the gap.
        const int count = geo.edges().neighbourCount[k];
        float previousCode = 0.0f;
        for (int m = 0; m < 32; ++m) {
            if (m >= count) {
                EXPECT_EQ(t[32 + m], -1.0f) << m;
                continue;
            }
            const size_t slot = k * 32 + size_t(m);
            const float code = t[32 + m] - 2048.0f * float(geo.edges().neighbours[slot]);
            EXPECT_EQ(code, std::floor(2.0f * geo.edges().neighbourGaps[slot])) << m;
            EXPECT_GE(code, previousCode) << m;
            previousCode = code;
        }
    }
    // Texels past the last primitive stay zero.
    for (size_t i = 12 * 64; i < tex.texels.size(); ++i) {
        ASSERT_EQ(tex.texels[i], 0.0f) << i;
    }
}

// Pattern counts: whole periods per visual side, running on without a jump from primitive to primitive.
struct PatternCase {
    const char* name;
    std::vector<Vec2> ring; // y up
    float radius;
    float period;
    std::vector<float> sidePeriods;
    float total;
};

const PatternCase kPatternCases[] = {
    {"Rectangle", {{0, 0}, {100, 0}, {100, 60}, {0, 60}}, 0.0f, 30.0f, {3, 2, 3, 2}, 10},
    {"RoundedRectangle", {{0, 0}, {100, 0}, {100, 60}, {0, 60}}, 20.0f, 25.0f, {4, 2, 4, 2}, 12},
    // The 0.4 px sides fold into the corners they make with the bottom side: three visual sides.
    {"TinySidesFoldIntoTheirCorners",
     {{0, 0}, {100, 0}, {100, 0.4f}, {50, 40}, {0, 0.4f}},
     0.0f,
     10.0f,
     {10, 6, 6},
     22},
    {"NoWholePeriodAnywhere", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 0.0f, 10.0f, {0, 0, 0, 0}, 1},
    {"PeriodBelowHalfPixel", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.0f, 0.1f, {20, 20, 20, 20}, 80},
};

class Patterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, WholePeriodsPerSide) {
    const PatternCase& c = GetParam();
    GeometryRequest r = viewRequest();
    r.cornerRadius = c.radius;
    r.period = c.period;
    std::vector<Vec2> pts;
    for (Vec2 p : c.ring) {
        pts.push_back({p.x + 500.0f, p.y + 500.0f});
    }
    auto set = setOf({sliceFromPoints(pts, 1080.0f)});
    OutlineGeometry geo;
    geo.refreshTables(r, set.get());
    const auto& prims = geo.units().primitives;
    const EdgeTexture& tex = geo.edgeTexels();
    std::vector<float> perSide(c.sidePeriods.size(), 0.0f);
    EXPECT_EQ(tex.texels[15], float(c.sidePeriods.size())) << "visual sides of the ring";
    for (size_t k = 0; k < prims.size(); ++k) {
        const size_t side = size_t(tex.texels[k * 64 + 14]);
        ASSERT_LT(side, perSide.size());
        perSide[side] += tex.patternCount[k];
        if (k > 0) {
            EXPECT_FLOAT_EQ(tex.patternStart[k], tex.patternStart[k - 1] + tex.patternCount[k - 1]);
        }
    }
    EXPECT_EQ(tex.patternStart[0], 0.0f);
    for (size_t s = 0; s < perSide.size(); ++s) {
        EXPECT_NEAR(perSide[s], c.sidePeriods[s], 1e-3) << "side " << s;
    }
    EXPECT_EQ(tex.ringTotal[0], c.total);
}

INSTANTIATE_TEST_SUITE_P(EdgeTexture, Patterns, ::testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EdgeTexture, FullPrimitiveBudgetFillsEveryRow) {
    // 1024 octagons of eight sides each: 8192 primitives.
    std::vector<Slice> slices;
    for (int i = 0; i < 1024; ++i) {
        const float cx = 30.0f + 60.0f * float(i % 32), cy = 20.0f + 33.0f * float(i / 32);
        slices.push_back(sliceFromPoints(test::starPoints(cx, cy, 12.0f, 12.0f, 8), 1080.0f));
    }
    auto set = setOf(slices);
    OutlineGeometry geo;
    geo.refreshTables(viewRequest(), set.get());
    ASSERT_EQ(geo.units().primitives.size(), 8192u);
    EXPECT_EQ(geo.edgeTexels().rows, 512);
    EXPECT_EQ(geo.edgeTexels().texels.size(), size_t(256 * 512 * 4));
    EXPECT_EQ(geo.edgeTexels().texels.back(), -1.0f); // last neighbour slot of the last primitive
    EXPECT_EQ(geo.edges().instances.size(), 8192u * size_t(kInstanceFloats));
}

TEST(BoxInstances, CentreAxisHalfAndUnit) {
    GeometryRequest r = viewRequest();
    r.joinMode = 2;
    auto set = setOf({sliceFromPoints(rectPoints(100, 100, 200, 200), 1080.0f, "a", true),
                      sliceFromPoints(rectPoints(200, 100, 300, 200), 1080.0f, "b", true),
                      sliceFromPoints(rectPoints(500, 100, 600, 150), 1080.0f, "c", true)});
    OutlineGeometry geo;
    geo.refreshTables(r, set.get());
    const std::vector<float>& d = geo.boxInstanceData();
    ASSERT_EQ(d.size(), 24u);
    const float third[] = {550, 125, 1, 0, 50, 25, 2, 1};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(d[16 + size_t(i)], third[i]) << i;
    }
    EXPECT_EQ(d[7], 0.0f);  // first box, merged unit 0
    EXPECT_EQ(d[15], 0.0f); // second box, same unit
}

} // namespace
} // namespace fx
