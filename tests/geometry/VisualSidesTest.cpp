// Visual sides: how hand-drawn rings group into the sides a viewer sees, and the patterns fitted to them.
#include "geometry/VisualSides.h"
#include "GeometryFixtures.h"
#include "geometry/EdgeTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace fx {
namespace {

using Polygon = std::vector<Vec2>;

// A square with `extra` points spread along every side.
Polygon denseSquare(float x0, float y0, float size, int extra) {
    const Vec2 c[4] = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    Polygon poly;
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i <= extra; ++i) {
            const float f = float(i) / float(extra + 1);
            poly.push_back(
                {c[s].x + (c[(s + 1) % 4].x - c[s].x) * f, c[s].y + (c[(s + 1) % 4].y - c[s].y) * f});
        }
    }
    return poly;
}

using test::circlePoints;

struct Case {
    const char* name;
    Polygon ring;
    float cornerRadius;
    int sides;      // visual sides expected
    bool allSmooth; // no join keeps a mitre
};

const Case kCases[] = {
    {"Rectangle", test::rectPoints(100, 100, 400, 260), 0.0f, 4, false},
    {"RoundedRectangle", test::rectPoints(100, 100, 400, 260), 12.0f, 4, false},
    {"SquareDrawnWithExtraPoints", denseSquare(100, 100, 200, 6), 0.0f, 4, false},
    {"CornerCutByATinySide", {{100, 100}, {300, 100}, {300, 298}, {298, 300}, {100, 300}}, 0.0f, 4, false},
    {"Octagon", circlePoints(300, 300, 120, 8), 0.0f, 8, false},
    {"DenseCircle", circlePoints(300, 300, 120, 200), 0.0f, 4, true},
    {"JitteredBlob", circlePoints(300, 300, 120, 60, 1.5f), 0.0f, 4, true},
    {"DenseCircleRounded", circlePoints(300, 300, 120, 200), 12.0f, 4, true},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class VisualSideCases : public testing::TestWithParam<Case> {
protected:
    UnitTables build() const {
        GeometryRequest r = test::viewRequest(1920, 1080);
        r.cornerRadius = GetParam().cornerRadius;
        return buildUnits(r, {Outline{GetParam().ring, false}}, {});
    }
};

TEST_P(VisualSideCases, SidesAreTheOnesAViewerSees) {
    const UnitTables t = build();
    ASSERT_EQ(t.ringSides.size(), 1u);
    const VisualSides v = groupVisualSides(t, 8.0f);
    ASSERT_EQ(v.ringSides.size(), 1u);
    EXPECT_EQ(int(v.ringSides[0].size()), GetParam().sides);
    float total = 0.0f;
    for (float l : v.ringSides[0]) {
        total += l;
    }
    EXPECT_NEAR(total, t.primitives[0].ringLength, 1e-2f * t.primitives[0].ringLength);
    bool mitre = false;
    for (size_t k = 0; k < t.primitives.size(); ++k) {
        const bool sharpEnd = (v.flags[k] & (kNextIsArc | kEndSoft)) == 0;
        mitre = mitre || sharpEnd;
        // Along its visual side a primitive lies within the side.
        if (v.sideLength[k] > 0.0f) {
            EXPECT_GE(v.offset[k], -1e-3f) << "primitive " << k;
            EXPECT_LE(v.offset[k] + t.primitives[k].length, v.sideLength[k] + 1e-2f) << "primitive " << k;
        }
        // Every primitive of a side knows the sections across its side's sharp corners: the last of the side
        // before, whose next primitive starts this side, and the first of the side after.
        const bool sharp = !GetParam().allSmooth && GetParam().cornerRadius == 0.0f;
        EXPECT_EQ(v.acrossStart[k] >= 0, sharp) << "primitive " << k;
        EXPECT_EQ(v.acrossEnd[k] >= 0, sharp) << "primitive " << k;
        if (sharp) {
            const size_t before = size_t(v.acrossStart[k]), after = size_t(v.acrossEnd[k]);
            const size_t first = size_t(t.primitives[before].next), last = size_t(t.primitives[after].prev);
            EXPECT_NE(v.side[before], v.side[k]) << "primitive " << k;
            EXPECT_NE(v.side[after], v.side[k]) << "primitive " << k;
            EXPECT_EQ(v.side[first], v.side[k]) << "primitive " << k;
            EXPECT_EQ(v.side[last], v.side[k]) << "primitive " << k;
            EXPECT_NEAR(v.offset[first], 0.0f, 1e-3f) << "primitive " << k;
            EXPECT_NEAR(v.offset[last] + t.primitives[last].length, v.sideLength[k], 1e-2f)
                << "primitive " << k;
        }
    }
    EXPECT_EQ(mitre, !GetParam().allSmooth && GetParam().cornerRadius == 0.0f);
}

// Dashes fit a whole number of periods per visual side, at one density along a curve: the same period on a
// 200-point circle as on a straight side.
TEST_P(VisualSideCases, PatternsRunAtOneDensityAlongEachSide) {
    const UnitTables t = build();
    const EdgeTables edges = buildEdgeTables(t, 40.0f, 20.0f, CellGridOptions{});
    const float period = 30.0f;
    const EdgeTexture tex = buildEdgeTexture(t, edges, period);
    const VisualSides v = groupVisualSides(t, 0.25f * period);
    std::vector<double> periods(v.ringSides[0].size(), 0.0);
    for (size_t k = 0; k < t.primitives.size(); ++k) {
        const double density = tex.patternCount[k] / t.primitives[k].length;
        const size_t side = size_t(v.side[k]);
        const double expected =
            std::floor(v.ringSides[0][side] / period + 0.5) / double(v.ringSides[0][side]);
        EXPECT_NEAR(density, expected, 1e-4) << "primitive " << k;
        periods[side] += tex.patternCount[k];
    }
    for (double p : periods) {
        EXPECT_NEAR(p, std::round(p), 1e-3) << "a side holds a whole number of periods";
    }
    EXPECT_NEAR(tex.ringTotal[0], t.primitives[0].ringLength / period, 2.5f);
}

// The line at a depth inside a ring is shorter than the ring where the ring turns: by 2 pi per px of depth
// round a circle drawn with points, where all of the turn is at its soft joins, and not at all along a square
// drawn with extra points, whose soft joins do not turn.
TEST(VisualSides, SidesShortenWithDepthByTheirSoftTurns) {
    struct BendCase {
        const char* name;
        Polygon ring;
        double total; // shortening of the whole ring per px of depth at its soft joins
        double tolerance;
    };
    const double kTwoPi = 6.283185307179586;
    const BendCase cases[] = {
        {"DenseCircle", circlePoints(300, 300, 120, 200), kTwoPi, 0.01 * kTwoPi},
        {"JitteredBlob", circlePoints(300, 300, 120, 60, 1.5f), kTwoPi, 0.15 * kTwoPi},
        {"SquareDrawnWithExtraPoints", denseSquare(100, 100, 200, 6), 0.0, 1e-4},
        {"Rectangle", test::rectPoints(100, 100, 400, 260), 0.0, 0.0},
    };
    for (const BendCase& c : cases) {
        SCOPED_TRACE(c.name);
        const UnitTables t = buildUnits(test::viewRequest(1920, 1080), {Outline{c.ring, false}}, {});
        const VisualSides v = groupVisualSides(t, 8.0f);
        std::vector<double> sideTotal(v.ringSides[0].size(), -1.0);
        for (size_t k = 0; k < t.primitives.size(); ++k) {
            const size_t side = size_t(v.side[k]);
            EXPECT_TRUE(sideTotal[side] < 0.0 || sideTotal[side] == v.bendTotal[k]) << "primitive " << k;
            sideTotal[side] = v.bendTotal[k];
        }
        double total = 0.0;
        for (double b : sideTotal) {
            total += b;
        }
        EXPECT_NEAR(total, c.total, c.tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Rings, VisualSideCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The corner a viewer sees on a square cut by a 2 px side is one corner, and it carries the mitre; the tiny
// side joins its neighbour smoothly instead of sending its own corner feature or dash out of the corner.
TEST(VisualSides, TinySideFoldsIntoTheCorner) {
    GeometryRequest r = test::viewRequest(1920, 1080);
    const UnitTables t = buildUnits(r, {Outline{kCases[3].ring, false}}, {});
    const VisualSides v = groupVisualSides(t, 8.0f);
    int tiny = -1;
    for (size_t k = 0; k < t.primitives.size(); ++k) {
        if (t.primitives[k].length < 5.0f) {
            tiny = int(k);
        }
    }
    ASSERT_GE(tiny, 0);
    const int32_t f = v.flags[size_t(tiny)];
    EXPECT_NE((f & kStartSoft) != 0, (f & kEndSoft) != 0) << "one end soft, the other the corner";
}

// The lines a viewer sees as a sharp corner's sides: past a short section that kinks softly into the side
// (a hand-drawn tip), not through it; at a rectangle's corner and along a side drawn with extra points, the
// sections at the corner.
TEST(VisualSides, CornerLinesRunPastAKinkAtTheCorner) {
    struct LineCase {
        const char* name;
        Polygon ring;
        Vec2 corner;       // the sharp corner looked at
        Vec2 ownLineAt;    // a point of the section whose line stands for the side arriving at the corner
        Vec2 otherLineAt;  // and of the one for the side leaving it
    };
    const LineCase cases[] = {
        // Counter-clockwise: the right side runs up to the tip, a 17 px kink turns 28 degrees into the top.
        {"KinkedTip", {{20, 40}, {230, 40}, {230, 221}, {215, 213}, {20, 213}}, {230, 221}, {230, 100},
         {100, 213}},
        {"Rectangle", test::rectPoints(20, 40, 230, 213), {230, 213}, {230, 100}, {100, 213}},
        {"SquareDrawnWithExtraPoints", denseSquare(20, 20, 200, 19), {220, 220}, {220, 215}, {215, 220}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryRequest r = test::viewRequest(1920, 1080);
        const UnitTables t = buildUnits(r, {Outline{c.ring, false}}, {});
        const VisualSides v = groupVisualSides(t, 8.0f);
        // The section of the ring that passes nearest to a point.
        auto sectionAt = [&](Vec2 q) {
            int32_t best = -1;
            float bestD = 1e9f;
            for (size_t k = 0; k < t.primitives.size(); ++k) {
                const Vec2 a = t.primitives[k].a, ab = t.primitives[k].b - a;
                const float f = std::clamp(dot(q - a, ab) / std::max(dot(ab, ab), 1e-8f), 0.0f, 1.0f);
                const float d = length(q - (a + ab * f));
                if (d < bestD) {
                    bestD = d;
                    best = int32_t(k);
                }
            }
            return best;
        };
        int32_t arriving = -1;
        for (size_t k = 0; k < t.primitives.size(); ++k) {
            if (length(t.primitives[k].b - c.corner) < 1e-3f) {
                arriving = int32_t(k);
            }
        }
        ASSERT_GE(arriving, 0);
        const CornerLines& atEnd = v.linesAtEnd[size_t(arriving)];
        EXPECT_EQ(atEnd.own, sectionAt(c.ownLineAt));
        EXPECT_EQ(atEnd.other, sectionAt(c.otherLineAt));
        // Seen from the side leaving the corner, the same two lines, the other way round.
        const int32_t leaving = t.primitives[size_t(arriving)].next;
        const CornerLines& atStart = v.linesAtStart[size_t(leaving)];
        EXPECT_EQ(atStart.own, atEnd.other);
        EXPECT_EQ(atStart.other, atEnd.own);
    }
}

} // namespace
} // namespace fx
