// Every style on hand-drawn slices, drawn by the frame program under a real context and read back: a square
// drawn with many points looks like the square, and on hand-drawn fixtures (a star, a sliver, a dense circle,
// a jittered blob, a corner cut by a tiny side, a face) no pixel is lit brighter than the same style lights a
// pixel at the same distance from a long straight side, so no stroke runs where no outline is; shapes along
// the outline go on all round a circle drawn with many points.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/GeometryRequest.h"
#include "look/FramePlan.h"
#include "look/FrameSizes.h"
#include "look/StyleTable.h"
#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"
#include "tests/geometry/GeometryFixtures.h"
#include "tests/render/FrameDrawing.h"
#include "tests/render/GlTestContext.h"

namespace fx {
namespace {

using Polygon = std::vector<Vec2>; // view px, y up

// The look every case draws in: the styles' default sizes at a small target.
constexpr float kSize = 10.0f;
constexpr float kThickness = 1.0f;
constexpr float kInset = 6.0f;
constexpr float kCornerSize = 30.0f;
constexpr float kEffectHeight = 40.0f;
constexpr float kGlowSize = 6.0f;

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    // The light of a pixel: its brightest colour channel (premultiplied, so coverage counts).
    int light(int x, int y) const {
        const uint8_t* p = at(x, y);
        return std::max({p[0], p[1], p[2]});
    }
};

// A rectangle with a point every `step` px along its sides (none between the corners when step is 0).
Polygon rectDrawnWithPoints(float x0, float y0, float x1, float y1, float step) {
    const Vec2 c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    Polygon poly;
    for (int s = 0; s < 4; ++s) {
        const Vec2 a = c[s], b = c[(s + 1) % 4];
        const int n = step > 0.0f ? std::max(1, int(std::lround(length(b - a) / step))) : 1;
        for (int i = 0; i < n; ++i) {
            const float f = float(i) / float(n);
            poly.push_back({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
        }
    }
    return poly;
}

class HandDrawnStyles : public test::FrameTest {
protected:
    // Draws the rings (one slice each) in a style as the plugin does: the style's row of the table sets the
    // period and the reaches of the geometry and the colour slots of the program.
    Pixels render(const std::vector<Polygon>& rings, int style, int w, int h, float cornerSize = kCornerSize,
                  float effectHeight = kEffectHeight, float glowSize = kGlowSize) {
        const FrameUniforms u = prepare(rings, style, w, h, cornerSize, effectHeight, glowSize);
        Pixels p;
        p.w = w;
        p.h = h;
        p.rgba = test::drawFrameAndRead(frame, geo, target, u, w, h);
        return p;
    }

    // Makes the geometry of the rings for a style as render does, and gives the frame values it draws with.
    FrameUniforms prepare(const std::vector<Polygon>& rings, int style, int w, int h, float cornerSize,
                          float effectHeight, float glowSize, float time = 1.0f) {
        std::vector<Slice> slices;
        for (const Polygon& ring : rings) {
            slices.push_back(test::sliceFromPoints(ring, float(h)));
        }
        auto set = test::setOf(std::move(slices), ++version);
        set->compWidth = float(w);
        set->compHeight = float(h);
        const StyleInfo& info = kStyles[style];
        GeometryRequest r;
        r.viewWidth = w;
        r.viewHeight = h;
        StyleShapeValues shape;
        shape.size = kSize;
        shape.thickness = kThickness;
        shape.inset = kInset;
        shape.cornerSize = cornerSize;
        shape.effectHeight = effectHeight;
        shape.glowSize = glowSize;
        applyStyleShape(r, info.reach, shape);
        refreshGeometry(feed, geo, r, set);
        EXPECT_FALSE(geo.tables().units().primitives.empty());

        const Rgba a = {0.0f, 0.9f, 1.0f, 1.0f}, b = {1.0f, 0.17f, 0.84f, 1.0f};
        const ColorSlots slots = colorSlotsOf(info, 0, a, b);
        return test::frameUniformsOf({{float(style), 0.0f, float(slots.gradientKind), 0.5f},
                                      {kSize, kThickness, kInset, cornerSize},
                                      {effectHeight, 1.0f, 0.0f, 0.0f},
                                      {0.25f, time, 0.0f, 0.0f},
                                      {1.0f, 0.7f * glowSize, 1.0f, 1.0f}},
                                     slots.rgb, w, h);
    }

    int32_t version = 0;
};

// A square whose sides were drawn with a point every 10 px (sections shorter than the glow's reach and the
// corner size) draws as the square drawn with its four corners only, in every style: the same chamfers,
// notches and corner marks, and the glow round its corners unbroken.
TEST_F(HandDrawnStyles, SquareDrawnWithManyPointsLooksLikeTheSquare) {
    constexpr int W = 160, H = 160;
    const Polygon plain = rectDrawnWithPoints(30, 40, 130, 120, 0.0f);
    const Polygon drawn = rectDrawnWithPoints(30, 40, 130, 120, 10.0f);
    for (int style = 0; style < kStyleCount; ++style) {
        SCOPED_TRACE(kStyles[style].name);
        const Pixels a = render({plain}, style, W, H);
        const Pixels b = render({drawn}, style, W, H);
        int worst = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                for (int c = 0; c < 4; ++c) {
                    worst = std::max(worst, std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])));
                }
            }
        }
        EXPECT_LE(worst, 2) << "the square drawn with many points differs from the square, by up to " << worst;
    }
}

// The light of a pixel at each depth from a ring, as the mean over 1 px depth buckets from kLo to kHi.
struct DepthProfile {
    static constexpr int kLo = -8, kHi = 16;
    std::vector<double> sum = std::vector<double>(size_t(kHi - kLo), 0.0);
    std::vector<int> count = std::vector<int>(size_t(kHi - kLo), 0);
    void add(float depth, int light) {
        const int b = int(std::floor(depth)) - kLo;
        if (b >= 0 && b < kHi - kLo) {
            sum[size_t(b)] += light;
            ++count[size_t(b)];
        }
    }
    // The mean light summed over the depths from lo to hi.
    double total(int lo, int hi) const {
        double t = 0.0;
        for (int b = lo - kLo; b < hi - kLo; ++b) {
            t += count[size_t(b)] ? sum[size_t(b)] / count[size_t(b)] : 0.0;
        }
        return t;
    }
};

// Shapes riding along the outline (bulbs, bars, strands, waves, bolts) go on all round a circle drawn with 200
// points, sections much shorter than their period, as they go along a straight side: at every depth the
// ring is lit about as much on the circle as along the middle of a square's side. A section that drew only
// the shapes of its own pattern numbers left most of the circle dark, with light in radial wedges.
TEST_F(HandDrawnStyles, ShapesGoOnAllRoundADenseCircle) {
    constexpr int W = 256, H = 256;
    constexpr float kRadius = 100.0f;
    const Polygon circle = test::circlePoints(128, 128, kRadius, 200);
    const Polygon square = rectDrawnWithPoints(28, 28, 228, 228, 0.0f);
    for (int style : {1, 14, 18, 19, 20, 21}) {
        SCOPED_TRACE(kStyles[style].name);
        const Pixels c = render({circle}, style, W, H);
        const Pixels s = render({square}, style, W, H);
        DepthProfile onCircle, onSide;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const float dx = float(x) + 0.5f - 128.0f, dy = float(y) + 0.5f - 128.0f;
                onCircle.add(kRadius - std::sqrt(dx * dx + dy * dy), c.light(x, y));
                // The middle halves of the square's sides, away from its corners.
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const bool acrossX = px >= 78.0f && px < 178.0f, acrossY = py >= 78.0f && py < 178.0f;
                if (acrossX != acrossY) {
                    const float depth =
                        acrossX ? std::min(py - 28.0f, 228.0f - py) : std::min(px - 28.0f, 228.0f - px);
                    onSide.add(depth, s.light(x, y));
                }
            }
        }
        for (auto [lo, hi] : {std::pair{-8, 0}, std::pair{0, 8}, std::pair{8, 16}}) {
            const double side = onSide.total(lo, hi), ring = onCircle.total(lo, hi);
            EXPECT_NEAR(ring, side, 0.25 * std::max(side, 50.0))
                << "depths " << lo << " to " << hi << ": " << ring << " on the circle, " << side
                << " along a side";
        }
    }
}

// The property test draws with a smaller corner size, so that on the small fixtures the corner features stay
// near their corners. In the styles with corner features (chamfers, notches, brackets, corner marks) a pixel
// inside within kCornerReach px of a corner that turns by kSharpTurn or more may be as bright as the style's
// brightest corner feature: at a sharp tip those features sit at other depths than at a right angle.
constexpr float kFixtureCornerSize = 12.0f;
constexpr float kCornerReach = 4.0f * kFixtureCornerSize;
constexpr float kSharpTurn = 0.5f; // rad
// Bolts and flames swing about their lines by a random share of the effect height: their light may stand this
// many px further in or out than on the straight side's few periods.
constexpr float kEffectSwing = 0.25f * kEffectHeight;
// Light above what the profile allows by this much (of 255) is a fault: rounding, antialiasing and the glow's
// falloff over the 1 px buckets stay below it.
constexpr int kTolerance = 16;

bool isEffect(int style) {
    return style == 1 || style == 2 || style == 3 || style == 4 || style == 16 || style == 17;
}

bool hasCornerFeatures(int style) {
    for (int s : {5, 7, 8, 10, 11, 12, 13, 22, 23, 24, 25, 27}) {
        if (style == s) {
            return true;
        }
    }
    return false;
}

// Where a pixel lies against the outline as it really is: its signed distance (+ inside, even-odd over all
// rings), whether its nearest point of the outline is a vertex (outside a convex corner, inside a concave
// one: where a mitre may stand in for the distance), and its distance to the nearest sharp corner.
struct Place {
    float depth;
    bool atVertex;
    float toCorner;
};

float turnAt(Vec2 a, Vec2 b, Vec2 c) {
    const Vec2 u = b - a, v = c - b;
    return std::fabs(std::atan2(u.x * v.y - u.y * v.x, dot(u, v)));
}

Place placeOf(Vec2 p, const std::vector<Polygon>& rings) {
    float best = 1e9f, bestSide = 1e9f, toCorner = 1e9f;
    bool inside = false;
    for (const Polygon& ring : rings) {
        const size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            if (turnAt(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n]) >= kSharpTurn) {
                toCorner = std::min(toCorner, length(p - ring[i]));
            }
        }
        for (size_t i = 0; i < n; ++i) {
            const Vec2 a = ring[i], b = ring[(i + 1) % n];
            const Vec2 ab = b - a;
            const float l2 = std::max(dot(ab, ab), 1e-8f);
            const float t = dot(p - a, ab) / l2;
            const float tc = std::clamp(t, 0.0f, 1.0f);
            const float d = length(p - (a + ab * tc));
            if (t > 0.0f && t < 1.0f) {
                bestSide = std::min(bestSide, d);
            }
            best = std::min(best, d);
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) {
                inside = !inside;
            }
        }
    }
    return {inside ? best : -best, bestSide > best + 0.25f, toCorner};
}

// The brightest light a style gives a pixel at each distance from a long straight side: per 1 px bucket of
// depth, the maximum over every pixel of two rectangles, a large one and one at the fixtures' scale, whose
// nearest outline point lies on a side (their dashes, bulbs and bolts at all their phases, and the corner
// features a right angle carries inside it); and the brightest light inside near their corners.
struct Profile {
    static constexpr int kLo = -40, kHi = 100; // depth buckets held
    std::vector<int> light = std::vector<int>(size_t(kHi - kLo), 0);
    int cornerPeak = 0;
    int at(float depth) const {
        const int b = int(std::floor(depth)) - kLo;
        return b < 0 || b >= kHi - kLo ? 0 : light[size_t(b)];
    }
    // The brightest over the depths between lo and hi.
    int over(float lo, float hi) const {
        int m = 0;
        for (int b = int(std::floor(lo)); b <= int(std::floor(hi)); ++b) {
            m = std::max(m, at(float(b)));
        }
        return m;
    }
};

// A fault the test has found and that is not fixed yet: the fixture and style it shows on, and why.
struct KnownFault {
    const char* fixture;
    int style;
    const char* fault;
};

// None is known now; a fault found and not fixed yet goes here, as {fixture, style, why}.
const std::vector<KnownFault> kKnownFaults = {};

const char* knownFault(const std::string& fixture, int style) {
    for (const KnownFault& k : kKnownFaults) {
        if (fixture == k.fixture && style == k.style) {
            return k.fault;
        }
    }
    return nullptr;
}

struct Fixture {
    const char* name;
    std::vector<Polygon> rings;
};

// A face outline from a show: many nearly straight joints, convex and concave, and a sharp notch.
const Polygon kFace = {{47.35f, 10.03f},   {43.63f, 12.31f},   {30.12f, 35.44f},   {16.49f, 73.97f},
                       {7.03f, 99.60f},    {8.66f, 112.42f},   {9.60f, 150.84f},   {16.49f, 149.38f},
                       {26.62f, 149.38f},  {56.17f, 149.80f},  {102.01f, 150.71f}, {135.71f, 151.32f},
                       {145.73f, 151.01f}, {149.98f, 153.14f}, {149.78f, 97.38f},  {148.87f, 95.76f},
                       {126.20f, 29.27f},  {115.27f, 16.11f},  {111.12f, 13.08f},  {110.72f, 14.19f},
                       {93.82f, 4.68f},    {65.99f, 4.78f},    {56.17f, 9.23f},    {49.59f, 10.55f}};

// Hand-drawn slices at their own scale, in a 160 x 160 view.
const Fixture kFixtures[] = {
    {"Star", {test::starPoints(80, 80, 25, 65, 10)}},
    {"Sliver", {{{15, 70}, {148, 80}, {15, 76}}}},
    {"DenseCircle", {test::circlePoints(80, 80, 55, 200)}},
    {"JitteredBlob", {test::circlePoints(80, 80, 55, 60, 1.5f)}},
    {"CutCorner", {{{30, 30}, {130, 30}, {130, 128}, {128, 130}, {30, 130}}}},
    {"SquareDrawnWithPoints", {rectDrawnWithPoints(30, 40, 130, 120, 10.0f)}},
    {"Face", {kFace}},
};

// Whether the light steps from dark to lit between two neighbouring pixels, as where a glow is cut off: a
// glow fades over several px and a shape's core sits in its own glow, so neither steps from at most 12 to
// more than four times as much and at least 48 in one px.
bool hardStep(int a, int b) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    return lo <= 12 && hi >= std::max(48, 4 * lo + 24);
}

// The pixels within 40 px inside a fixture near p where the light steps hard (hardStep) to a right or upper
// neighbour; `where` is set to the first found.
int hardSteps(const Pixels& px, const std::vector<Polygon>& rings, Vec2 p, float radius, Vec2& where) {
    int n = 0;
    for (int y = 0; y + 1 < px.h; ++y) {
        for (int x = 0; x + 1 < px.w; ++x) {
            const Vec2 c = {float(x) + 0.5f, float(y) + 0.5f};
            if (length(c - p) > radius) {
                continue;
            }
            const float depth = placeOf(c, rings).depth;
            if (depth < 0.0f || depth >= 40.0f) {
                continue;
            }
            if (hardStep(px.light(x, y), px.light(x + 1, y)) || hardStep(px.light(x, y), px.light(x, y + 1))) {
                where = n == 0 ? c : where;
                ++n;
            }
        }
    }
    return n;
}

// Sharp tips of hand-drawn slices at the size they have in their shows, each in a 200 x 200 view round it.
// - The face's upper right corner: a long side turns by a soft join into a short section that ends in the
//   tip. A pixel owned by the side across the tip used to see the long side's shapes only in the short
//   section's frame, turned away from where the long side draws them; and the corner features were measured
//   from the short section's line, which runs through the slice.
// - A narrow arm whose sides bend softly 50 px before its tip: the sections past the bends saw no corner, so
//   a chamfered tip's line stopped where they took over.
// - At both, a wave drawn in each side's own frame (Liquid Wave) lit only its own side's pixels: the glow of
//   the other side's wave stopped where the owner changed, at the tip's bisector and down the arm's middle.
struct TipCase {
    const char* name;
    Polygon ring;
    Vec2 tip;
    std::vector<int> knownCut; // styles whose glow is still cut off there
    // Circles (centre, radius) in which the electric family's bolts are still cut off: elsewhere they must
    // run on.
    std::vector<std::pair<Vec2, float>> boltsCutAt;
};
constexpr int kTipView = 200;

std::vector<TipCase> sharpTips() {
    const Vec2 faceTip = {150.0f, 150.0f};
    Polygon face;
    for (const Vec2& v : kFace) {
        face.push_back(faceTip + (v - kFace[13]) * 3.7f);
    }
    const Vec2 armTip = {30.0f, 100.0f};
    Polygon arm;
    for (const Vec2& v : std::vector<Vec2>{{0, 0}, {50, -3}, {125, 35}, {170, 60}, {147, 74}, {44, 34}}) {
        arm.push_back(armTip + v);
    }
    // Down the arm's middle a pixel sees the bolts of the arm's other side, which lie across the arm within
    // reach of their light. Still cut off:
    // - near the arm's acute corners (the tip, the far end's): the owning side draws its bolt where its line
    //   at the bolt's depth has already ended, held at the corner's pattern position, and the side across
    //   draws it where that line carries on straight;
    // - between the soft joins 50 px before the tip, where the section of the other side nearest to the
    //   pixel changes: each section draws its side's bolts in its own frame, turned by the join's 30 degrees.
    const Vec2 joins = armTip + Vec2{47.0f, 15.5f};
    const std::vector<std::pair<Vec2, float>> armCut = {
        {armTip, 45.0f}, {armTip + Vec2{170, 60}, 45.0f}, {armTip + Vec2{147, 74}, 45.0f}, {joins, 18.0f}};
    return {{"KinkedTipOfTheFace", face, faceTip, {}, {}}, {"NarrowArm", arm, armTip, {}, armCut}};
}

// Near each sharp tip, in the look's defaults, the styles light the slice without a glow cut off along a
// line, as the same style lights the inside of a square's corner.
TEST_F(HandDrawnStyles, NoHardEdgeNearASharpTip) {
    constexpr int W = kTipView, H = kTipView;
    const std::vector<TipCase> cases = sharpTips();
    const Polygon square = rectDrawnWithPoints(28, 28, 228, 228, 0.0f);
    for (int style = 0; style < kStyleCount; ++style) {
        SCOPED_TRACE(kStyles[style].name);
        Vec2 at = {0.0f, 0.0f};
        // The look's defaults, as the shows drew them.
        const Pixels s = render({square}, style, 256, 256, 60.0f, 80.0f, 10.0f);
        ASSERT_EQ(hardSteps(s, {square}, {228.0f, 228.0f}, 80.0f, at), 0)
            << "the style steps hard inside a square's corner, at " << at.x << "," << at.y;
        for (const TipCase& c : cases) {
            SCOPED_TRACE(c.name);
            const Pixels f = render({c.ring}, style, W, H, 60.0f, 80.0f, 10.0f);
            const int n = hardSteps(f, {c.ring}, c.tip, 80.0f, at);
            if (std::find(c.knownCut.begin(), c.knownCut.end(), style) != c.knownCut.end()) {
                std::printf("[ KNOWN    ] %s in \"%s\": the glow is cut off near the tip (%d px)\n", c.name,
                            kStyles[style].name, n);
                EXPECT_GT(n, 0) << "no longer cut off: leaves the known faults";
                continue;
            }
            EXPECT_EQ(n, 0) << n << " pixels near the tip where the glow is cut off, the first at " << at.x
                            << "," << at.y;
        }
    }
}

// A body over the outline query and the electric family that writes the distances to the three bolts of the
// look, as the style draws them, and the owning primitive and its visual side (primitive + 1 + 4096 side, so
// that 0 is a pixel nobody drew).
// (The framework declares oCol and SIG.)
const char* const kElectricBoltsBody = R"(
void main() {
    FxEdge e;
    if (!fxEdge(e)) {
        discard;
    }
    SIG = uOut.y;
    Look k = lookOf(e);
    Electricity el = electricityOf(k);
    electricSides(e, el, k.hw + 3.5 * SIG);
    oCol = vec4(electricBolt(e, k, el, 0.0), electricBolt(e, k, el, 1.0), electricBolt(e, k, el, 2.0),
                vIdx.x + 1.0 + 4096.0 * e.side);
}
)";

// The light of one bolt of the electric family at a distance from its centre line, as the frame program
// paints it in the look NoHardEdgeNearASharpTip draws in (0 to about 1.3): its tube's coverage and its glow.
float boltLight(float dist, int bolt) {
    const float hw = tubeHalfWidth(kSize, kThickness);
    const float w = hw * (0.5f - 0.1f * float(bolt));
    const float sigma = 0.7f * 10.0f; // "Glow Size" 10
    const float out = std::max(dist - w, 0.0f);
    return std::clamp(w - dist + 0.5f, 0.0f, 1.0f) +
           0.55f * 0.55f * std::exp(-out * out / (2.0f * sigma * sigma));
}

// The bolts of the electric family run on unbroken through a sharp tip where the pixel's owner changes: of
// two neighbouring pixels whose owners lie on the two sides of a corner, the one nearer to a bolt (as the
// style measures it) is at most as much brighter in that bolt's light as a pixel 1 px nearer is. The bolts
// are random per side and each side draws them in its own frame, so where a pixel left out a part of a bolt
// that its neighbour across the owner change draws, or draws it elsewhere, the bolt and its glow were cut off
// along that line; the glow around it hides the step from a look at the light of every shape together.
TEST_F(HandDrawnStyles, BoltsRunOnWhereTheOwnerChangesAtASharpTip) {
    constexpr int W = kTipView, H = kTipView;
    GlProgram program;
    std::string log;
    const std::string body = std::string(shaders::EdgeLayout) + shaders::outlineQuery +
                             shaders::frameFramework + shaders::styleIndex + shaders::stylesElectric +
                             kElectricBoltsBody;
    ASSERT_TRUE(buildProgram(program, body.c_str(), shaders::program::frameVertex, &log)) << log;
    constexpr float kSpacing = 1.01f; // px between neighbouring pixels, and rounding
    // A pixel owned by the side across the face's tip sees the kinked side in the frame of the nearer of the
    // two sections at the kink, which differ by the kink's turn: that leaves steps of about 2/255.
    constexpr float kTolerance = 4.0f / 255.0f;
    for (const TipCase& c : sharpTips()) {
        SCOPED_TRACE(c.name);
        int knownInCase = 0;
        for (int style : {kStyleElectric, kStylePlasma, kStyleIceLightning}) {
            SCOPED_TRACE(kStyles[style].name);
            // Strikes of the bolts: each draws other random bolts.
            for (float time : {1.0f, 2.0f, 3.3f}) {
                SCOPED_TRACE(time);
                const FrameUniforms u = prepare({c.ring}, style, W, H, 60.0f, 80.0f, 10.0f, time);
                ASSERT_TRUE(target.ensure(W, H, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
                const int32_t viewport[4] = {0, 0, W, H};
                bindOutput(target.framebuffer(), viewport);
                clearTransparent();
                drawFramePass(program, geo, u);
                std::vector<float> px(size_t(W) * H * 4);
                glReadPixels(0, 0, W, H, GL_RGBA, GL_FLOAT, px.data());
                ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
                const auto at = [&](int x, int y) { return &px[(size_t(y) * W + size_t(x)) * 4]; };
                const auto nearKnownCut = [&](int x, int y) {
                    for (const auto& [v, r] : c.boltsCutAt) {
                        if (std::hypot(float(x) + 0.5f - v.x, float(y) + 0.5f - v.y) < r) {
                            return true;
                        }
                    }
                    return false;
                };
                int across = 0, steps = 0, known = 0, sx = 0, sy = 0, sBolt = 0;
                float knownWorst = 0.0f;
                float worst = 0.0f, near = 0.0f, far = 0.0f;
                for (int y = 0; y + 1 < H; ++y) {
                    for (int x = 0; x + 1 < W; ++x) {
                        const float* a = at(x, y);
                        for (const float* b : {at(x + 1, y), at(x, y + 1)}) {
                            // Both drawn, by owners on the two sides of a corner.
                            if (a[3] == 0.0f || b[3] == 0.0f ||
                                std::floor(a[3] / 4096.0f) == std::floor(b[3] / 4096.0f)) {
                                continue;
                            }
                            ++across;
                            for (int bolt = 0; bolt < 3; ++bolt) {
                                const float lo = std::min(a[bolt], b[bolt]), hi = std::max(a[bolt], b[bolt]);
                                const float step = boltLight(lo + kSpacing, bolt) - boltLight(hi, bolt);
                                if (step > kTolerance && nearKnownCut(x, y)) {
                                    ++known;
                                    knownWorst = std::max(knownWorst, step);
                                } else if (step > kTolerance) {
                                    ++steps;
                                    if (step > worst) {
                                        worst = step;
                                        near = lo;
                                        far = hi;
                                        sx = x;
                                        sy = y;
                                        sBolt = bolt;
                                    }
                                }
                            }
                        }
                    }
                }
                EXPECT_GT(across, 50) << "pixels of neighbouring owners compared";
                if (!c.boltsCutAt.empty()) {
                    std::printf("[ KNOWN    ] %s in \"%s\" at %.1f s: the bolts are cut off where the owner "
                                "changes in the known places (%d pairs, the worst by %.1f/255)\n",
                                c.name, kStyles[style].name, double(time), known,
                                double(knownWorst * 255.0f));
                }
                knownInCase += known;
                EXPECT_EQ(steps, 0)
                    << steps << " pairs of neighbouring owners where a bolt's light steps, the worst by "
                    << worst * 255.0f << "/255 at " << sx << "," << sy << " (bolt " << sBolt << ", " << near
                    << " and " << far << " px from it)";
            }
        }
        if (!c.boltsCutAt.empty()) {
            EXPECT_GT(knownInCase, 0) << "no longer cut off in the known places: leaves the known faults";
        }
    }
    program.release();
}

// Small slices of the face show at their size in the show and in the look's defaults, each in its own view:
// their sides are short against the corner size, so wide chamfers and notches take half of every side and
// the cut of a corner, and what is drawn along it, reaches pixels owned by a side that does not end there
// (the far side of a short side, the far end of the owning side). Every pixel near a cut must see it, or the
// cut line's light stops in a straight edge where the owner changes.
// - A quad under the right eye: the cuts of its short sides meet between its opposite sides.
// - A six-sided piece by the right cheek, sides of 20 to 140 px: Cyber Corners' strokes along a chamfer
//   were drawn only by the pixels whose nearest corner it is, and their glow stopped in straight edges where
//   the pixel's nearest corner changed, across the piece and past its sharp right corner.
struct ShortSidesCase {
    const char* name;
    std::vector<Vec2> points; // in the show's 1920 x 1080 view (y up)
    Vec2 shift;               // moves them into this case's view
    int w, h;
    Vec2 centre; // hard steps are looked for within `radius` of it (show view)
    float radius;
    std::vector<std::pair<int, const char*>> knownCut; // styles whose glow is still cut off there, and how
};

TEST_F(HandDrawnStyles, NoHardEdgeWhereTheCutsOfShortSidesMeet) {
    // Circuit's glow also stops on the bisector of the quad's lower left corner, near the corner, where the
    // owner changes between the two sides there; its cut line's depth runs on there, its other light does not.
    const char* const circuitCut = "the glow is cut off on a corner's bisector";
    const ShortSidesCase cases[] = {
        {"QuadUnderTheEye",
         {{1019.504f, 455.702f}, {1102.810f, 507.273f}, {1112.727f, 358.512f}, {1009.587f, 318.843f}},
         {-960.0f, -280.0f},
         200,
         260,
         {1061.157f, 413.058f},
         120.0f,
         {{kStyleCircuit, circuitCut}}},
        {"CheekPiece",
         {{995.702f, 283.141f},
          {1009.587f, 197.851f},
          {1134.0f, 254.0f},
          {1145.526f, 326.468f},
          {1091.0f, 320.0f},
          {1016.0f, 282.0f}},
         {-960.0f, -160.0f},
         220,
         200,
         {1075.0f, 275.0f},
         110.0f,
         {}},
    };
    for (const ShortSidesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon ring;
        for (const Vec2& v : c.points) {
            ring.push_back(v + c.shift);
        }
        for (int style = 0; style < kStyleCount; ++style) {
            SCOPED_TRACE(kStyles[style].name);
            const Pixels f = render({ring}, style, c.w, c.h, 60.0f, 80.0f, 10.0f);
            Vec2 at = {0.0f, 0.0f};
            const int n = hardSteps(f, {ring}, c.centre + c.shift, c.radius, at);
            const auto known = std::find_if(c.knownCut.begin(), c.knownCut.end(),
                                            [&](const std::pair<int, const char*>& k) { return k.first == style; });
            if (known != c.knownCut.end()) {
                std::printf("[ KNOWN    ] %s in \"%s\": %s (%d px)\n", c.name, kStyles[style].name, known->second,
                            n);
                EXPECT_GT(n, 0) << "no longer cut off: leaves the known faults";
                continue;
            }
            EXPECT_EQ(n, 0) << n << " pixels in the slice where the glow is cut off, the first at " << at.x
                            << "," << at.y;
        }
    }
}

// The back of the face show's head ("Head Back"), at its size in the show: its long right side bends at a
// 6.8 px section between soft joins of 29 and 11 degrees. The inner lines over the middle of a side (Octagon,
// Tech, Cyber Corners) begin near the kink in looks where their clearance from the corner reaches it: the
// sections before and after the kink must agree on the place along the side's line at the line's depth, which
// the soft joins shorten, or the line's glow stops in a straight edge where the owner changes.
TEST_F(HandDrawnStyles, NoHardEdgeWhereAKinkBendsALongSide) {
    constexpr int W = 200, H = 200;
    // The slice's points in the show's 1920 x 1080 view (y up), moved to put the kink at (100, 100).
    const Vec2 kink = {100.0f, 100.0f};
    const Vec2 shift = kink - Vec2{1214.654f, 370.095f};
    Polygon head;
    for (const Vec2& v : std::vector<Vec2>{
             {842.168f, 52.475f},   {828.671f, 60.781f},   {779.526f, 144.882f},  {729.951f, 284.988f},
             {695.547f, 378.191f},  {701.489f, 424.792f},  {704.907f, 564.519f},  {729.967f, 559.203f},
             {766.797f, 559.203f},  {874.250f, 560.722f},  {1040.956f, 564.034f}, {1163.501f, 566.242f},
             {1199.934f, 565.138f}, {1215.390f, 572.866f}, {1214.654f, 370.095f}, {1211.342f, 364.207f},
             {1128.909f, 122.428f}, {1089.164f, 74.588f},  {1074.076f, 63.547f},  {1072.604f, 67.595f},
             {1011.147f, 33.003f},  {909.946f, 33.371f},   {874.249f, 49.563f},   {850.329f, 54.347f}}) {
        head.push_back(v + shift);
    }
    struct Look {
        float cornerSize;
        float glowSize;
        std::vector<int> knownCut; // styles whose glow is still cut off at the kink
    };
    // - The look's defaults. Circuit's traces near the kink are drawn in each section's own frame, turned by
    //   the kink's joins, so their light still stops where the owner changes.
    // - A small glow, which makes a cut of the inner lines steep: with the default corner size Octagon's line,
    //   0.35 side lengths clear of the corner, begins at the kink; with the larger one Tech's and Cyber
    //   Corners', 1.3 and 1.4 corner sizes clear.
    const Look looks[] = {{60.0f, 10.0f, {12}}, {60.0f, 4.0f, {}}, {125.0f, 4.0f, {}}};
    const Polygon square = rectDrawnWithPoints(28, 28, 228, 228, 0.0f);
    for (const Look& look : looks) {
        SCOPED_TRACE(testing::Message() << "corner size " << look.cornerSize << ", glow " << look.glowSize);
        for (int style = 0; style < kStyleCount; ++style) {
            SCOPED_TRACE(kStyles[style].name);
            Vec2 at = {0.0f, 0.0f};
            // Bolts and lamps whose cores a small glow hardly softens step hard along a square's straight
            // side too: there is no cut to tell apart in that look.
            const Pixels s = render({square}, style, 256, 256, look.cornerSize, 80.0f, look.glowSize);
            if (hardSteps(s, {square}, {128.0f, 28.0f}, 80.0f, at) > 0) {
                continue;
            }
            const Pixels f = render({head}, style, W, H, look.cornerSize, 80.0f, look.glowSize);
            const int n = hardSteps(f, {head}, kink, 80.0f, at);
            if (std::find(look.knownCut.begin(), look.knownCut.end(), style) != look.knownCut.end()) {
                std::printf("[ KNOWN    ] \"%s\": the glow is cut off at the kink (%d px)\n", kStyles[style].name, n);
                EXPECT_GT(n, 0) << "no longer cut off: leaves the known faults";
                continue;
            }
            EXPECT_EQ(n, 0) << n << " pixels near the kink where the glow is cut off, the first at " << at.x
                            << "," << at.y;
        }
    }
}

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.name;
}

class HandDrawnFixtures : public HandDrawnStyles, public testing::WithParamInterface<Fixture> {
protected:
    // The profile of a style, from a 200 px square in a 256 x 256 view and a 100 x 80 rectangle in a 160 x
    // 160 one; kept for the other fixtures.
    const Profile& profileOf(int style) {
        static std::map<int, Profile> profiles;
        auto found = profiles.find(style);
        if (found != profiles.end()) {
            return found->second;
        }
        Profile profile;
        for (int size : {256, 160}) {
            const std::vector<Polygon> rect = {size == 256 ? rectDrawnWithPoints(28, 28, 228, 228, 0.0f)
                                                           : rectDrawnWithPoints(30, 40, 130, 120, 0.0f)};
            const Pixels px = render(rect, style, size, size, kFixtureCornerSize);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const Place place = placeOf({float(x) + 0.5f, float(y) + 0.5f}, rect);
                    if (place.depth > 0.0f && place.toCorner <= kCornerReach) {
                        profile.cornerPeak = std::max(profile.cornerPeak, px.light(x, y));
                    }
                    const int b = int(std::floor(place.depth)) - Profile::kLo;
                    if (!place.atVertex && b >= 0 && b < Profile::kHi - Profile::kLo) {
                        profile.light[size_t(b)] = std::max(profile.light[size_t(b)], px.light(x, y));
                    }
                }
            }
        }
        return profiles.emplace(style, profile).first->second;
    }
};

// No stroke where no outline is: every pixel of a hand-drawn fixture is at most as bright as the same style
// lights a pixel at the same distance from a long straight side. Where the nearest point of the outline is a
// vertex, a mitre may stand in for the distance down to a quarter of it (the mitre limit); inside a corner
// zone the corner features may shine; bolts and flames may swing by their random share of the effect
// height. A stroke across the slice, a tube down a sliver, a spike past the mitre limit or a pattern beyond
// the far side of a narrow slice is brighter than all of that.
TEST_P(HandDrawnFixtures, NoPixelBrighterThanAtTheSameDistanceFromAStraightSide) {
    constexpr int W = 160, H = 160;
    const Fixture& fixture = GetParam();
    std::vector<Place> places(size_t(W) * H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            places[size_t(y) * W + size_t(x)] = placeOf({float(x) + 0.5f, float(y) + 0.5f}, fixture.rings);
        }
    }
    for (int style = 0; style < kStyleCount; ++style) {
        SCOPED_TRACE(kStyles[style].name);
        const Profile& profile = profileOf(style);
        const Pixels px = render(fixture.rings, style, W, H, kFixtureCornerSize);
        const float swing = isEffect(style) ? kEffectSwing : 0.0f;
        int bad = 0, worst = 0, wx = 0, wy = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const Place& place = places[size_t(y) * W + size_t(x)];
                const float r = place.depth;
                int allowed = profile.over(r - 1.0f - swing, r + 1.0f + swing);
                if (place.atVertex) {
                    allowed =
                        std::max(allowed, r < 0.0f ? profile.over(r - 1.0f - swing, r / 4.0f + 1.0f + swing)
                                                   : profile.over(r / 4.0f - 1.0f - swing, r + 1.0f + swing));
                }
                if (hasCornerFeatures(style) && r > 0.0f && place.toCorner <= kCornerReach) {
                    allowed = std::max(allowed, profile.cornerPeak);
                }
                const int excess = px.light(x, y) - allowed;
                if (excess > kTolerance) {
                    ++bad;
                    if (excess > worst) {
                        worst = excess;
                        wx = x;
                        wy = y;
                    }
                }
            }
        }
        if (const char* fault = knownFault(fixture.name, style)) {
            // A known fault: it must still show, or it is fixed and leaves the table.
            std::printf("[ KNOWN    ] %s in \"%s\": %s (%d px, the worst by %d at %d,%d)\n", fixture.name,
                        kStyles[style].name, fault, bad, worst, wx, wy);
            EXPECT_GT(bad, 0) << "no longer shows: " << fault;
            continue;
        }
        EXPECT_EQ(bad, 0) << bad
                          << " pixels lit brighter than at their distance from a straight side, the worst by "
                          << worst << " at " << wx << "," << wy << " (depth "
                          << places[size_t(wy) * W + size_t(wx)].depth << ")";
    }
}

// The styles whose light fades everywhere inside a slice: neither shapes with hard ends nor random bolts and
// flames, so a hard step anywhere in their light is a glow cut off. The waves draw each section's wave in
// its own frame; along a curve drawn with many points the wave a pixel sees across a join must not change
// where the pixel's nearer join changes from one end of its section to the other.
const int kSoftLightStyles[] = {5, 9, 20, 21, 25, 26};

// Glows cut off somewhere inside a fixture, by fixture, style and look (true: the shows' defaults).
struct KnownCut {
    const char* fixture;
    int style;
    bool showLook;
};
const KnownCut kKnownCuts[] = {
    {"JitteredBlob", 21, false}, // where three short sections' regions meet deep inside a bump
};

// Over a whole hand-drawn fixture, in the fixture look and in the shows' defaults, the styles of
// kSoftLightStyles light the slice without a hard step (hardStep), as they light a rectangle.
TEST_P(HandDrawnFixtures, NoHardEdgeAnywhereInside) {
    constexpr int W = 160, H = 160;
    const Fixture& fixture = GetParam();
    for (int style : kSoftLightStyles) {
        SCOPED_TRACE(kStyles[style].name);
        for (bool showLook : {false, true}) {
            SCOPED_TRACE(showLook ? "the shows' defaults" : "the fixture look");
            const Pixels px = showLook ? render(fixture.rings, style, W, H, 60.0f, 80.0f, 10.0f)
                                       : render(fixture.rings, style, W, H, kFixtureCornerSize);
            Vec2 at = {0.0f, 0.0f};
            const int n = hardSteps(px, fixture.rings, {80.0f, 80.0f}, 1e4f, at);
            const bool known = std::any_of(std::begin(kKnownCuts), std::end(kKnownCuts), [&](const KnownCut& k) {
                return fixture.name == std::string(k.fixture) && style == k.style && showLook == k.showLook;
            });
            if (known) {
                std::printf("[ KNOWN    ] %s in \"%s\": the glow is cut off inside (%d px)\n", fixture.name,
                            kStyles[style].name, n);
                EXPECT_GT(n, 0) << "no longer cut off: leaves the known cuts";
                continue;
            }
            EXPECT_EQ(n, 0) << n << " pixels where the glow is cut off, the first at " << at.x << "," << at.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HandDrawnFixtures, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<Fixture>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace fx
