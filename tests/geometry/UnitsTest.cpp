// Units and primitives: corner rounding, corner data, inside reach, limits, box-to-unit assignment.
#include "GeometryFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace fx {
namespace {

constexpr float kPi = 3.14159265f;

struct Built {
    std::vector<Outline> outlines;
    std::vector<OutlineBox> boxes;
    UnitTables t;
};

Built build(const std::vector<Ring>& rings, float radius = 0.0f, int32_t join = 0) {
    Built b;
    for (const Ring& r : rings) {
        Outline o;
        o.points = r;
        b.outlines.push_back(o);
        Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        for (Vec2 p : r) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        OutlineBox box;
        box.centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
        box.half = {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2};
        b.boxes.push_back(box);
    }
    GeometryRequest r = test::viewRequest();
    r.cornerRadius = radius;
    r.joinMode = join;
    b.t = buildUnits(r, b.outlines, b.boxes);
    return b;
}

Ring rect(float x0, float y0, float x1, float y1) {
    return {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

TEST(Units, SharpRectangle) {
    const Built b = build({rect(0, 0, 100, 60)});
    const auto& p = b.t.primitives;
    ASSERT_EQ(p.size(), 4u);
    // The clockwise input is turned counter-clockwise, starting at the lower left corner.
    const float lengths[] = {100, 60, 100, 60};
    const float reach[] = {60, 100, 60, 100};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p[size_t(k)].side, k);
        EXPECT_EQ(p[size_t(k)].flags, kStartConvex | kEndConvex);
        EXPECT_NEAR(p[size_t(k)].tanStart, 1.0f, 1e-6);
        EXPECT_NEAR(p[size_t(k)].tanEnd, 1.0f, 1e-6);
        EXPECT_FLOAT_EQ(p[size_t(k)].length, lengths[k]);
        EXPECT_FLOAT_EQ(p[size_t(k)].reachIn, reach[k]);
        EXPECT_EQ(p[size_t(k)].prev, (k + 3) % 4);
        EXPECT_EQ(p[size_t(k)].next, (k + 1) % 4);
        EXPECT_FLOAT_EQ(p[size_t(k)].ringLength, 320);
        EXPECT_EQ(p[size_t(k)].ringFirst, 0);
        EXPECT_EQ(p[size_t(k)].ringCount, 4);
        EXPECT_EQ(p[size_t(k)].isArc, 0);
        EXPECT_EQ(p[size_t(k)].bulge, 0.0f);
    }
    EXPECT_EQ(p[0].a.x, 0.0f);
    EXPECT_EQ(p[0].a.y, 0.0f);
    EXPECT_FLOAT_EQ(p[2].along, 160);
    ASSERT_EQ(b.t.ringSides.size(), 1u);
    EXPECT_EQ(b.t.ringSides[0], (std::vector<float>{100, 60, 100, 60}));
    const OutlineUnit& u = b.t.unitRecords[0];
    EXPECT_EQ(u.minX, 0);
    EXPECT_EQ(u.maxX, 100);
    EXPECT_EQ(u.centreY, 30);
    EXPECT_EQ(u.outerLength, 320);
}

TEST(Units, RoundedRectangle) {
    const Built b = build({rect(0, 0, 100, 60)}, 20.0f);
    const auto& p = b.t.primitives;
    ASSERT_EQ(p.size(), 12u);
    const float bulge = 20.0f * (1.0f - std::cos(kPi / 8.0f));
    // Side 0 starts in the middle of corner 0's arc: arc, straight, arc per side.
    for (int side = 0; side < 4; ++side) {
        const OutlinePrimitive& a0 = p[size_t(3 * side)];
        const OutlinePrimitive& s = p[size_t(3 * side + 1)];
        const OutlinePrimitive& a1 = p[size_t(3 * side + 2)];
        SCOPED_TRACE(side);
        EXPECT_TRUE(a0.isArc && !s.isArc && a1.isArc);
        EXPECT_EQ(a0.side, side);
        EXPECT_EQ(a1.side, side);
        EXPECT_NEAR(a0.radius, 20.0f, 1e-4);
        EXPECT_NEAR(a0.length, 20.0f * kPi / 4.0f, 1e-3);
        EXPECT_NEAR(a0.bulge, bulge, 1e-4);
        EXPECT_EQ(a0.sign, 1.0f);
        EXPECT_EQ(a0.flags, 15);
        EXPECT_EQ(s.flags, 15); // arcs on both sides, convex
        EXPECT_EQ(s.tanStart, 0.0f);
        EXPECT_EQ(s.tanEnd, 0.0f);
        EXPECT_NEAR(s.length, side % 2 == 0 ? 60.0f : 20.0f, 1e-3);
        // End points lie on the arc's circle and chain without gaps.
        EXPECT_NEAR(length(a0.a - a0.centre), 20.0f, 1e-3);
        EXPECT_NEAR(length(a0.b - a0.centre), 20.0f, 1e-3);
        EXPECT_EQ(a0.b.x, s.a.x);
        EXPECT_EQ(s.b.y, a1.a.y);
    }
    // The first arc starts at the middle of the lower left corner's arc.
    const float m = 20.0f - 20.0f * std::cos(kPi / 4.0f);
    EXPECT_NEAR(p[0].a.x, m, 1e-4);
    EXPECT_NEAR(p[0].a.y, m, 1e-4);
    EXPECT_NEAR(b.t.unitRecords[0].minX, -bulge, 1e-4); // arcs widen the bounds by their bulge
    EXPECT_NEAR(b.t.unitRecords[0].maxY, 60.0f + bulge, 1e-4);
    EXPECT_NEAR(b.t.ringSides[0][0], 60.0f + 2.0f * 20.0f * kPi / 4.0f, 1e-3);
    // The straight bottom side reaches across the whole height, plus the largest bulge.
    EXPECT_NEAR(p[1].reachIn, 60.0f + bulge, 1e-4);
}

TEST(Units, HugeRadiusIsLimitedByTheShortSide) {
    const Built b = build({rect(0, 0, 100, 60)}, 400.0f);
    const auto& p = b.t.primitives;
    // Straight sections remain only along the long sides.
    ASSERT_EQ(p.size(), 10u);
    int straight = 0;
    for (const OutlinePrimitive& q : p) {
        if (q.isArc) {
            EXPECT_NEAR(q.radius, 30.0f, 1e-3);
        } else {
            ++straight;
            EXPECT_NEAR(q.length, 40.0f, 1e-3);
        }
    }
    EXPECT_EQ(straight, 2);
}

struct CornerCase {
    const char* name;
    Ring ring;
    float radius;
    size_t segments; // what roundCorners gives
};

const CornerCase kCornerCases[] = {
    {"SharpEdgesAreTheRing", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.0f, 4},
    {"RadiusTooSmall", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.05f, 4},
    {"EffectiveRadiusBelowHalf", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.4f, 4},
    {"AlmostStraightCornerNotRounded",
     // the middle vertex turns by one degree: only the three real corners are rounded
     {{0, 0}, {100, 0}, {200, 100 * std::tan(kPi / 180.0f)}, {100, 100}},
     5.0f,
     4 + 2 * 3},
    {"HairpinNotRounded",
     // a spike that turns back by 3.09 rad at its tip: only the two other corners are rounded
     {{0, 0}, {200, 0}, {0, 10}},
     3.0f,
     3 + 2 * 2},
};

class Corners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(Corners, SegmentCount) {
    const CornerCase& c = GetParam();
    const std::vector<PathSegment> segs = roundCorners(c.ring, c.radius);
    EXPECT_EQ(segs.size(), c.segments);
    for (size_t i = 0; i < segs.size(); ++i) {
        // Consecutive segments meet exactly.
        const PathSegment& next = segs[(i + 1) % segs.size()];
        EXPECT_EQ(segs[i].b.x, next.a.x) << i;
        EXPECT_EQ(segs[i].b.y, next.a.y) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, Corners, ::testing::ValuesIn(kCornerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Units, ConcaveCornerData) {
    // An L: the corner at (40, 40) turns right.
    const Ring ell{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}};
    const Built b = build({ell});
    const auto& p = b.t.primitives;
    ASSERT_EQ(p.size(), 6u);
    // Primitive 2 ends at the concave corner, primitive 3 starts there.
    EXPECT_EQ(p[2].flags & kEndConvex, 0);
    EXPECT_NE(p[2].flags & kStartConvex, 0);
    EXPECT_NEAR(p[2].tanEnd, -1.0f, 1e-6);
    EXPECT_EQ(p[3].flags & kStartConvex, 0);
    EXPECT_NEAR(p[3].tanStart, -1.0f, 1e-6);
    // The inner edges reach across the arms of the L.
    EXPECT_FLOAT_EQ(p[2].reachIn, 40.0f);
    EXPECT_FLOAT_EQ(p[3].reachIn, 40.0f);
}

TEST(Units, ConcaveRoundedCornerTurnsRight) {
    const Ring ell{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}};
    const Built b = build({ell}, 10.0f);
    int rightArcs = 0;
    for (const OutlinePrimitive& q : b.t.primitives) {
        if (q.isArc && q.sign < 0) {
            ++rightArcs;
            EXPECT_EQ(q.flags & (kStartConvex | kEndConvex), 0);
        }
    }
    EXPECT_EQ(rightArcs, 2); // both halves of the one concave corner
}

Ring polygon(float cx, float cy, float r, int n) {
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * float(i) / float(n);
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

TEST(Units, PrimitiveLimitSkipsRingsThatDoNotFit) {
    const Built b = build({polygon(2000, 2000, 1500, 5000), polygon(500, 500, 400, 3500), rect(0, 0, 10, 10),
                           polygon(0, 5000, 1000, 3200)});
    const auto& t = b.t;
    ASSERT_EQ(t.primitives.size(), 5004u);
    EXPECT_EQ(t.unitRecords[1].outerLength, 0.0f); // the dropped ring leaves an empty unit
    EXPECT_EQ(t.unitRecords[1].maxX, 0.0f);
    EXPECT_EQ(t.primitives[5000].unit, 2);
    EXPECT_EQ(t.primitives[5000].ringFirst, 5000);
    EXPECT_EQ(t.ringSides.size(), 2u);
    EXPECT_EQ(t.primitiveRing[5003], 1);
    const Built full = build({polygon(2000, 2000, 1500, 4096), polygon(500, 500, 400, 4096)});
    EXPECT_EQ(full.t.primitives.size(), 8192u);
}

TEST(Units, TinyRingsAreDropped) {
    const Built b = build({{{0, 0}, {1, 0}, {1, 0.9f}}, rect(10, 10, 20, 20)});
    ASSERT_EQ(b.t.units.size(), 2u);
    EXPECT_EQ(b.t.primitives.size(), 4u);
    EXPECT_EQ(b.t.primitives[0].unit, 1);
    EXPECT_EQ(b.t.unitRecords[0].centreX, 0.0f);
    EXPECT_EQ(b.t.unitRecords[1].centreX, 15.0f);
    EXPECT_EQ(b.t.unitTable[0], 1.0f); // the unit exists even though it draws nothing
    EXPECT_EQ(b.t.unitTable[4], 1.0f);
    EXPECT_EQ(b.t.unitTable[8], 0.0f);
}

TEST(Units, AlongAddsUpAroundEveryRing) {
    const Built b = build({polygon(300, 300, 200, 7), rect(0, 0, 50, 50)}, 15.0f);
    for (const OutlinePrimitive& p : b.t.primitives) {
        const OutlinePrimitive& next = b.t.primitives[size_t(p.next)];
        if (next.along > 0.0f) {
            EXPECT_NEAR(next.along, p.along + p.length, 1e-3);
        } else {
            EXPECT_NEAR(p.along + p.length, p.ringLength, 1e-3);
        }
        EXPECT_EQ(next.a.x, p.b.x);
        EXPECT_EQ(next.a.y, p.b.y);
    }
}

// Inside reach: the farthest start point of the unit along the primitive's inward normal, plus the largest
// bulge; large units take a shortcut that must agree with the plain maximum.
TEST(Units, InsideReachMatchesThePlainMaximum) {
    Ring wobbly;
    for (int i = 0; i < 200; ++i) {
        const float a = 2.0f * kPi * float(i) / 200.0f, r = 300.0f + 40.0f * std::sin(7.0f * a);
        wobbly.push_back({500 + r * std::cos(a), 500 + r * std::sin(a)});
    }
    const Ring ell{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}};
    for (float radius : {0.0f, 6.0f}) {
        const Built b = build({wobbly, ell}, radius);
        const auto& prims = b.t.primitives;
        for (const OutlinePrimitive& p : prims) {
            float largestBulge = 0.0f, reach = 0.0f;
            const Vec2 d = p.b - p.a;
            const Vec2 n = Vec2{-d.y, d.x} * (1.0f / std::max(length(d), 0.0001f));
            for (const OutlinePrimitive& q : prims) {
                if (q.unit == p.unit) {
                    largestBulge = std::max(largestBulge, q.bulge);
                    reach = std::max(reach, dot(q.a - p.a, n));
                }
            }
            EXPECT_NEAR(p.reachIn, reach + largestBulge, 1e-3);
        }
    }
}

// The inside reach is an exact maximum over every start point of the unit: also for slanted sides made of
// many nearly collinear points, where a shortcut over a subset of the points may round differently.
struct ExactReachCase {
    const char* name;
    Ring ring;
};

// A rectangle turned by `angle` around its centre, each side cut into `pieces` collinear pieces.
Ring turnedRect(float w, float h, float angle, int pieces) {
    const Vec2 corners[] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const float c = std::cos(angle), s = std::sin(angle);
    Ring ring;
    for (int k = 0; k < 4; ++k) {
        const Vec2 p = corners[k], q = corners[(k + 1) % 4];
        for (int i = 0; i < pieces; ++i) {
            const Vec2 v = p + (q - p) * (float(i) / float(pieces));
            ring.push_back({777.7f + c * v.x - s * v.y, 333.3f + s * v.x + c * v.y});
        }
    }
    return ring;
}

Ring noisyStar(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    Ring ring = test::starPoints(900.3f, 510.7f, 180.0f, 420.0f, 60, 0.37f);
    for (Vec2& p : ring) {
        p = p + Vec2{jitter(rng), jitter(rng)};
    }
    return ring;
}

const ExactReachCase kExactReachCases[] = {
    {"TurnedRectangle0_3", turnedRect(600, 170, 0.3f, 13)},
    {"TurnedRectangle1_1", turnedRect(333, 777, 1.1f, 17)},
    {"TurnedRectangle2_7", turnedRect(901, 45, 2.7f, 29)},
    {"TurnedRectangle5_9", turnedRect(1400, 950, 5.9f, 40)},
    {"NoisyStarSeed7", noisyStar(7u)},
};

class ExactReach : public ::testing::TestWithParam<ExactReachCase> {};

TEST_P(ExactReach, EqualsThePlainMaximum) {
    const Built b = build({GetParam().ring});
    const auto& prims = b.t.primitives;
    ASSERT_GT(prims.size(), 16u);
    for (size_t k = 0; k < prims.size(); ++k) {
        const OutlinePrimitive& p = prims[k];
        const Vec2 d = p.b - p.a;
        const float len = std::max(length(d), 0.0001f);
        const Vec2 n{-d.y / len, d.x / len};
        float reach = 0.0f;
        for (const OutlinePrimitive& q : prims) {
            reach = std::max(reach, dot(q.a - p.a, n));
        }
        EXPECT_EQ(p.reachIn, reach) << "primitive " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, ExactReach, ::testing::ValuesIn(kExactReachCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BoxUnitCase {
    const char* name;
    std::vector<Ring> rings;
    int32_t join;
    std::vector<int32_t> boxUnit;
};

const BoxUnitCase kBoxUnitCases[] = {
    {"SeparateUnitsInOrder", {rect(0, 0, 10, 10), rect(20, 0, 30, 10), rect(40, 0, 50, 10)}, 0, {0, 1, 2}},
    {"JoinWithNothingTouching", {rect(0, 0, 10, 10), rect(20, 0, 30, 10)}, 2, {0, 1}},
    {"MergedPairAndCShape",
     // the C's box centre lies in its notch, outside every unit: the nearest unit centre wins
     {rect(0, 0, 100, 100),
      rect(100, 0, 200, 100),
      {{500, 0}, {700, 0}, {700, 40}, {540, 40}, {540, 160}, {700, 160}, {700, 200}, {500, 200}}},
     2,
     {0, 0, 1}},
    {"AllMergedIntoOne",
     {rect(0, 0, 100, 100), rect(100, 0, 200, 100), rect(50, 100, 150, 200)},
     2,
     {0, 0, 0}},
};

class BoxUnits : public ::testing::TestWithParam<BoxUnitCase> {};

TEST_P(BoxUnits, Assignment) {
    const BoxUnitCase& c = GetParam();
    EXPECT_EQ(build(c.rings, 0.0f, c.join).t.boxUnit, c.boxUnit);
}

INSTANTIATE_TEST_SUITE_P(Units, BoxUnits, ::testing::ValuesIn(kBoxUnitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace fx
