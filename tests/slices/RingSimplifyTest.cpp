// Simplifying long outlines to a slice's point budget: the shape, its corners and its orientation stay.
#include "slices/RingSimplify.h"

#include "slices/SliceSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

using Ring = std::vector<float>;

// A default Circle has r = 0, and SimplifyCase relies on that: the circle checks run only when r
// is above zero.
struct Circle {
    double cx = 0, cy = 0, r = 0;
};

// n points on a circle, counter-clockwise in y-down pixels unless reversed.
Ring circle(const Circle& c, int n) {
    Ring ring;
    // The angle stops one step short of a full turn, so the first point is not repeated at the
    // end. Every helper here treats the last point as joined to the first.
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        ring.push_back(float(c.cx + c.r * std::cos(a)));
        ring.push_back(float(c.cy + c.r * std::sin(a)));
    }
    return ring;
}

// The polygon through corners, each side drawn with perSide points (the corner first).
Ring densePolygon(const std::vector<float>& corners, int perSide) {
    Ring ring;
    const size_t n = corners.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // k / perSide stays below 1, so a side leaves its end corner to the next side and no
        // corner is doubled: three corners with perSide 20 give 60 points. At k = 0 the corner
        // comes out bit for bit, which the exact lookup of mustKeep points needs.
        for (int k = 0; k < perSide; ++k) {
            const double t = double(k) / perSide;
            ring.push_back(float(corners[2 * i] + t * (corners[2 * j] - corners[2 * i])));
            ring.push_back(float(corners[2 * i + 1] + t * (corners[2 * j + 1] - corners[2 * i + 1])));
        }
    }
    return ring;
}

// Corners alternate between the two radii in steps of pi / spikes, even indices being the outer
// tips. With 12 spikes that is 24 corners, 15 degrees apart, the first at (500 + outer, 500).
std::vector<float> starCorners(int spikes, double outer, double inner) {
    std::vector<float> corners;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = kPi * i / spikes;
        const double r = i % 2 == 0 ? outer : inner;
        corners.push_back(float(500 + r * std::cos(a)));
        corners.push_back(float(500 + r * std::sin(a)));
    }
    return corners;
}

// A smooth wobbly blob of n points: a hand-drawn round outline.
Ring blob(int n) {
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        // Whole-number frequencies make the radius the same after a full turn, so the outline
        // closes without a step. The radius stays between 185 and 215, and one positive radius per
        // angle means the outline cannot cross itself.
        const double r = 200 + 12 * std::sin(7 * a) + 3 * std::sin(23 * a + 1);
        ring.push_back(float(600 + r * std::cos(a)));
        ring.push_back(float(300 + r * std::sin(a)));
    }
    return ring;
}

// A wavy band a quarter pixel wide: out along one wave, back along the same wave shifted down. Chords of one
// strand easily cut through the other.
Ring thinWavyBand(int perStrand) {
    // The ring has 2 * perStrand points. perStrand must be at least 2, since x is spread over
    // perStrand - 1 steps.
    Ring ring;
    auto wave = [](double x) { return 300 + 30 * std::sin(x / 25); };
    for (int i = 0; i < perStrand; ++i) {
        const double x = 1000.0 * i / (perStrand - 1);
        ring.push_back(float(x));
        ring.push_back(float(wave(x)));
    }
    // Running backwards joins the strands at their right ends, and the closing side joins them at
    // the left. Both strands use the same x values, so the band is 0.25 px high throughout and
    // encloses about 1000 * 0.25 = 250 px2.
    for (int i = perStrand - 1; i >= 0; --i) {
        const double x = 1000.0 * i / (perStrand - 1);
        ring.push_back(float(x));
        ring.push_back(float(wave(x) + 0.25));
    }
    return ring;
}

// Shoelace sum in doubles, closing side included. The sign tells the direction of travel: (0,0),
// (10,0), (10,10) gives 100 / 2 = 50, and the same points in reverse give -50.
double signedArea(const Ring& r) {
    double a = 0;
    const size_t n = r.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        a += double(r[2 * i]) * r[2 * j + 1] - double(r[2 * j]) * r[2 * i + 1];
    }
    return a / 2;
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of the side. A side of zero length would
    // divide by zero, so it counts as its start point.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    // Beyond either end the nearest point is the end itself, not the foot on the extended line.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The farthest any input point lies from the simplified ring's sides.
double farthestFromRing(const Ring& input, const Ring& ring) {
    double worst = 0;
    const size_t m = ring.size() / 2;
    for (size_t i = 0; i < input.size(); i += 2) {
        double best = 1e30;
        for (size_t k = 0; k < m; ++k) {
            const size_t l = (k + 1) % m;
            best = std::min(best, segmentDistance(input[i], input[i + 1], ring[2 * k], ring[2 * k + 1],
                                                  ring[2 * l], ring[2 * l + 1]));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

// Whether two sides that share no corner cross or touch.
bool crossesItself(const Ring& r) {
    const size_t n = r.size() / 2;
    // Tells on which side of the line a-b the point c lies: 1, -1, or 0 when the three are in
    // line.
    auto orient = [&](size_t a, size_t b, size_t c) {
        const double v = (double(r[2 * b]) - r[2 * a]) * (double(r[2 * c + 1]) - r[2 * a + 1]) -
                         (double(r[2 * b + 1]) - r[2 * a + 1]) * (double(r[2 * c]) - r[2 * a]);
        return (v > 0) - (v < 0);
    };
    for (size_t i = 0; i < n; ++i) {
        // Starting at i + 2 skips the next side, which shares corner i + 1. The first and last
        // sides share point 0 and are skipped below, so a triangle has no pair to test.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            const size_t i1 = (i + 1) % n, j1 = (j + 1) % n;
            const int o1 = orient(i, i1, j), o2 = orient(i, i1, j1), o3 = orient(j, j1, i),
                      o4 = orient(j, j1, i1);
            // Each side must have the other's ends on different sides of its line, or on it, so a
            // touch counts too. Sides on one common line give zero everywhere and would pass even
            // when far apart, hence the last condition.
            if (o1 * o2 <= 0 && o3 * o4 <= 0 && !(o1 == 0 && o2 == 0))
                return true;
        }
    }
    return false;
}

// Exact float comparison is intended: a kept point must be the input's own, not a recomputed
// neighbour.
bool holdsPoint(const Ring& r, float x, float y) {
    for (size_t i = 0; i < r.size(); i += 2) {
        if (r[i] == x && r[i + 1] == y)
            return true;
    }
    return false;
}

// One row of the test table. The constructor takes just the name and the maker, so a row can be
// added in one line. Fields left at their defaults switch their check off, except maxAreaChange,
// which applies to any changed ring with an area above 1 px2.
struct SimplifyCase {
    SimplifyCase(const char* name_, std::function<Ring()> make_) : name(name_), make(std::move(make_)) {}

    const char* name;
    std::function<Ring()> make;
    size_t expectedPoints = 0;   // 0: any count up to the budget
    // The test ends after this comparison, so the other expectations of such a case are not looked
    // at.
    bool unchanged = false;      // comes back exactly as given
    std::vector<float> mustKeep; // points that stay exactly
    double maxShapeError = -1;   // px every input point may lie from the result; < 0: not checked
    double maxAreaChange = 0.01; // of the input's area
    Circle onCircle;             // r > 0: the result stays this close to the true circle ...
    double maxCircleError = 0;   // ... on its sides and at its corners
    bool simple = false;         // the input does not cross itself, so neither may the result
    // Shown with each failure of the case through SCOPED_TRACE.
    const char* why = "";
};

// GoogleTest finds this by argument lookup and prints the name; without it a failing parameter
// would show as raw bytes.
void PrintTo(const SimplifyCase& c, std::ostream* os) {
    *os << c.name;
}

const Circle kCircle{960, 540, 400};

std::vector<SimplifyCase> simplifyCases() {
    std::vector<SimplifyCase> cases;
    {
        SimplifyCase c{"DenseCircleKeepsItsRound", [] { return circle(kCircle, 2048); }};
        c.expectedPoints = 256;
        c.onCircle = kCircle;
        // The bound leaves room for uneven spacing. An even result spans 8 input steps a side and
        // sags 0.03 px; 23 steps sag just under 0.25 px and 24 steps about 0.27 px.
        c.maxCircleError = 0.25;
        c.simple = true;
        c.why = "a 256-gon in a circle of radius 400 stays within 0.03 px of it";
        cases.push_back(c);
    }
    {
        SimplifyCase c{"ReversedCircleKeepsItsTurn", [] {
                           Ring r = circle(kCircle, 1000);
                           Ring out;
                           // Walks point by point from the end, keeping x before y, which
                           // reversing the flat array would swap. i is one past the pair, so the
                           // unsigned counter ends at 0 without wrapping.
                           for (size_t i = r.size(); i >= 2; i -= 2) {
                               out.push_back(r[i - 2]);
                               out.push_back(r[i - 1]);
                           }
                           return out;
                       }};
        c.expectedPoints = 256;
        c.onCircle = kCircle;
        c.maxCircleError = 0.25;
        c.simple = true;
        cases.push_back(c);
    }
    {
        // Exactly one point has to go. The side that replaces it spans two steps and sags about
        // 0.12 px.
        SimplifyCase c{"JustOverTheBudget", [] { return circle(kCircle, 257); }};
        c.expectedPoints = 256;
        c.onCircle = kCircle;
        c.maxCircleError = 0.25;
        c.simple = true;
        cases.push_back(c);
    }
    {
        SimplifyCase c{"AtTheBudgetUnchanged", [] { return circle(kCircle, 256); }};
        c.unchanged = true;
        cases.push_back(c);
    }
    {
        SimplifyCase c{"SmallRingWithFlatPointsUnchanged", [] {
                           // 60 points, 57 of them on straight sides. They would be the first to
                           // go if the ring were over the budget.
                           return densePolygon({0, 0, 10, 0, 10, 10}, 20);
                       }};
        c.unchanged = true;
        c.why = "only rings over the budget are touched";
        cases.push_back(c);
    }
    {
        const std::vector<float> corners = {300, 100, 700, 100, 700, 500, 300, 500};
        SimplifyCase c{"DenseSquareIsItsFourCorners", [corners] { return densePolygon(corners, 250); }};
        // 1000 points go in and 4 come out, far below the budget: the budget is a ceiling, and
        // flat points are dropped even when there is room for them.
        c.expectedPoints = 4;
        c.mustKeep = corners;
        c.maxShapeError = 0.001;
        c.simple = true;
        c.why = "points on a straight side carry no shape";
        cases.push_back(c);
    }
    {
        const std::vector<float> corners = {0.5f,   0.25f, 733.1f, 17.9f,  690.3f,
                                            611.7f, 12.2f, 580.6f, 350.0f, 300.0f};
        SimplifyCase c{"DenseSlantedPolygonKeepsItsCorners", [corners] { return densePolygon(corners, 97); }};
        // Floats between 512 and 1024 are about 0.00006 apart, so rounding moves points slightly
        // off their side. A simplifier that dropped only exactly straight points would keep more
        // than five.
        c.expectedPoints = 5;
        c.mustKeep = corners;
        c.maxShapeError = 0.01;
        c.simple = true;
        c.why = "off-axis sides in float coordinates are not exactly straight";
        cases.push_back(c);
    }
    {
        const std::vector<float> corners = starCorners(12, 300, 60);
        SimplifyCase c{"StarKeepsItsTips", [corners] { return densePolygon(corners, 80); }};
        c.expectedPoints = 24;
        c.mustKeep = corners;
        c.maxShapeError = 0.01;
        c.simple = true;
        cases.push_back(c);
    }
    {
        const std::vector<float> corners = starCorners(30, 300, 200);
        SimplifyCase c{"CurvedStarKeepsItsTips", [corners] {
                           // 60 corners joined by curved sides: the tips and the curves share the budget.
                           Ring ring;
                           const size_t n = corners.size() / 2;
                           for (size_t i = 0; i < n; ++i) {
                               const size_t j = (i + 1) % n;
                               for (int k = 0; k < 25; ++k) {
                                   // The curve leaves the straight side by up to 4 px along its
                                   // normal. The bulge is zero at t = 0, so the corners stay
                                   // exact.
                                   const double t = k / 25.0, bulge = 4 * std::sin(kPi * t);
                                   const double dx = corners[2 * j] - corners[2 * i];
                                   const double dy = corners[2 * j + 1] - corners[2 * i + 1];
                                   const double len = std::hypot(dx, dy);
                                   ring.push_back(float(corners[2 * i] + t * dx - bulge * dy / len));
                                   ring.push_back(float(corners[2 * i + 1] + t * dy + bulge * dx / len));
                               }
                           }
                           return ring;
                       }};
        c.expectedPoints = 256;
        // Four floats are two corners, so this picks the even ones. The 30 inner corners need only
        // stay within maxShapeError.
        for (size_t i = 0; i < corners.size(); i += 4) { // the outer tips
            c.mustKeep.push_back(corners[i]);
            c.mustKeep.push_back(corners[i + 1]);
        }
        c.maxShapeError = 0.5;
        c.simple = true;
        cases.push_back(c);
    }
    {
        SimplifyCase c{"WobblyBlobStaysClose", [] { return blob(1500); }};
        c.expectedPoints = 256;
        c.maxShapeError = 0.25;
        c.simple = true;
        cases.push_back(c);
    }
    {
        SimplifyCase c{"ThinBandDoesNotCrossItself", [] { return thinWavyBand(1000); }};
        // About 128 points a strand would, if evenly spread, make chords near 8 px long. At a
        // crest the wave's curvature is 30 / 25² = 0.048, so such a chord sags about 0.38 px, more
        // than the band is high.
        c.expectedPoints = 256;
        c.maxShapeError = 0.5;
        c.maxAreaChange = 0.5; // a band of 250 px2 gains or loses much of it by any chord
        c.simple = true;
        c.why = "a quarter-pixel band: plain area order would cut one strand's chords through the other";
        cases.push_back(c);
    }
    // 1000 copies of (7.5, 7.5). With no area or shape to compare, this checks that the result
    // still has three points and stays within the budget.
    cases.push_back({"OnePointRepeated", [] { return Ring(2000, 7.5f); }});
    // Runs along y = 2x twice, jumping back to the start in between. The area is zero, so the
    // orientation and area checks do not apply.
    cases.push_back({"AllOnOneLine", [] {
                         Ring r;
                         for (int i = 0; i < 600; ++i) {
                             r.push_back(float(i % 300));
                             r.push_back(float(2 * (i % 300)));
                         }
                         return r;
                     }});
    // 800 points whose neighbours coincide in pairs, which gives sides of zero length. The area of
    // 10000 px2 must still hold to 1 %.
    cases.push_back({"SquareWithEveryPointTwice", [] {
                         const Ring square = densePolygon({0, 0, 100, 0, 100, 100, 0, 100}, 100);
                         Ring r;
                         for (size_t i = 0; i < square.size(); i += 2)
                             r.insert(r.end(), {square[i], square[i + 1], square[i], square[i + 1]});
                         return r;
                     }});
    return cases;
}

class RingSimplifyTest : public testing::TestWithParam<SimplifyCase> {};

TEST_P(RingSimplifyTest, KeepsTheShape) {
    const SimplifyCase& c = GetParam();
    const Ring input = c.make();
    const Ring out = fx::simplifyRing(input, fx::kMaxSlicePoints);
    SCOPED_TRACE(c.why);

    EXPECT_EQ(out, fx::simplifyRing(input, fx::kMaxSlicePoints)) << "not deterministic";
    // Fatal, because the loops below read the result in pairs.
    ASSERT_EQ(out.size() % 2, 0u);
    // Six floats are three points, the least a ring may have, even when the input collapses to a
    // point or a line.
    EXPECT_GE(out.size(), 6u);
    EXPECT_LE(out.size(), 2 * fx::kMaxSlicePoints);
    if (c.unchanged) {
        EXPECT_EQ(out, input);
        return;
    }
    if (c.expectedPoints > 0) {
        EXPECT_EQ(out.size() / 2, c.expectedPoints);
    }

    // Every kept point is an input point, in the input's order.
    size_t from = 0;
    // The search goes through the input once and never back, so a result that starts elsewhere and
    // wraps round fails, as does one in reverse.
    for (size_t k = 0; k < out.size(); k += 2) {
        while (from < input.size() && !(input[from] == out[k] && input[from + 1] == out[k + 1]))
            from += 2;
        ASSERT_LT(from, input.size()) << "point " << k / 2 << " is not in the input's order";
        // Moves past the match, so a point may appear twice in the result only if the input holds
        // it twice.
        from += 2;
    }
    for (size_t k = 0; k < c.mustKeep.size(); k += 2) {
        EXPECT_TRUE(holdsPoint(out, c.mustKeep[k], c.mustKeep[k + 1]))
            << "lost (" << c.mustKeep[k] << ", " << c.mustKeep[k + 1] << ")";
    }

    const double inputArea = signedArea(input);
    // Without a real area the sign means nothing and the ratio would divide by zero or by rounding
    // noise.
    if (std::fabs(inputArea) > 1.0) {
        EXPECT_EQ(signedArea(out) > 0, inputArea > 0) << "orientation flipped";
        EXPECT_NEAR(signedArea(out) / inputArea, 1.0, c.maxAreaChange);
    }
    if (c.maxShapeError >= 0) {
        EXPECT_LE(farthestFromRing(input, out), c.maxShapeError);
    }
    if (c.simple) {
        EXPECT_FALSE(crossesItself(out));
    }

    if (c.onCircle.r > 0) {
        const Circle& k = c.onCircle;
        double worst = 0, minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
        const size_t m = out.size() / 2;
        for (size_t i = 0; i < m; ++i) {
            const size_t j = (i + 1) % m;
            // Corners on the circle, and each side no deeper inside than the error allows.
            worst = std::max(worst, std::fabs(std::hypot(out[2 * i] - k.cx, out[2 * i + 1] - k.cy) - k.r));
            // The side's point nearest the centre is where it lies deepest inside the circle.
            // Corners outside the circle are caught by the check before.
            worst = std::max(worst, k.r - segmentDistance(k.cx, k.cy, out[2 * i], out[2 * i + 1], out[2 * j],
                                                          out[2 * j + 1]));
            minX = std::min<double>(minX, out[2 * i]);
            maxX = std::max<double>(maxX, out[2 * i]);
            minY = std::min<double>(minY, out[2 * i + 1]);
            maxY = std::max<double>(maxY, out[2 * i + 1]);
        }
        EXPECT_LE(worst, c.maxCircleError);
        // The whole circle, not an arc of it.
        EXPECT_NEAR(minX, k.cx - k.r, c.maxCircleError);
        EXPECT_NEAR(maxX, k.cx + k.r, c.maxCircleError);
        EXPECT_NEAR(minY, k.cy - k.r, c.maxCircleError);
        EXPECT_NEAR(maxY, k.cy + k.r, c.maxCircleError);
        // Taken without sign because the reversed case has a negative area. An even 256-gon loses
        // about 0.01 % of the circle, well inside the 0.1 % allowed.
        EXPECT_NEAR(std::fabs(signedArea(out)), kPi * k.r * k.r, kPi * k.r * k.r * 0.001);
        std::printf("[ measured ] %s: %zu points, farthest %.4f px from the circle\n", c.name, m, worst);
    }
}

// The case names become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Rings, RingSimplifyTest, testing::ValuesIn(simplifyCases()),
                         [](const testing::TestParamInfo<SimplifyCase>& info) { return info.param.name; });

TEST(RingSimplify, SmallerBudgetsAreMetToo) {
    const Ring input = circle(kCircle, 2048);
    for (size_t budget : {3, 4, 17, 100}) {
        const Ring out = fx::simplifyRing(input, budget);
        // The count is exact, not just a ceiling, because a circle has no flat points to drop for
        // free.
        EXPECT_EQ(out.size() / 2, budget);
        EXPECT_FALSE(crossesItself(out)) << budget;
    }
    // A budget below three is raised to three, as fewer points enclose nothing.
    EXPECT_EQ(fx::simplifyRing(input, 0).size() / 2, 3u) << "a ring keeps three points at least";
}

} // namespace
