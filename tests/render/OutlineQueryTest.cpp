// The outline query under a real context: every pixel near an outline is owned by exactly one primitive,
// the glows built on the query have no seam where one primitive's pixels meet the next one's, lines light
// only where the outline is, and dashes keep their period and duty along curves drawn with many points.
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/OutlineGeometryGl.h"
#include "render/GlDraw.h"
#include "shaders/Embedded.h"
#include "shell/GeometryFeed.h"
#include "tests/geometry/GeometryFixtures.h"
#include "tests/render/GlTestContext.h"

namespace fx {
namespace {

constexpr int W = 160;
constexpr int H = 160;

using Polygon = std::vector<Vec2>;
using test::rectPoints;

// A contour of n points whose radius swings by 4 px, 40 times round.
Polygon wavy(float cx, float cy, float r, int n) {
    return test::wavyPoints(cx, cy, r, n, 4.0f, 40.0f);
}

using test::circlePoints;

// Where to measure dashes: along a circle (radius > 0) or a segment, on the line at the dashes' depth.
struct Probe {
    Vec2 a;
    Vec2 b;
    float radius = 0.0f; // a circle round a
};

struct Scene {
    const char* name;
    std::vector<Polygon> slices;
    std::vector<Polygon> outline; // the drawn outline's rings, to find the pixels near it
    float cornerRadius;
    int32_t joinMode;
    bool cellGrid; // the unit is crowded enough for a cell grid
    bool dashesJoin; // the dashes' glow joins between neighbours too
    Probe dashes = {}; // where a dashed line at depth 4 is measured; none when radius and b are zero
};

const Polygon kL = {{30, 30}, {130, 30}, {130, 70}, {70, 70}, {70, 130}, {30, 130}};
// A face outline from a show: many nearly straight joints, convex and concave, and a sharp notch.
const Polygon kFace = {{47.35f, 10.03f}, {43.63f, 12.31f}, {30.12f, 35.44f}, {16.49f, 73.97f}, {7.03f, 99.60f}, {8.66f, 112.42f}, {9.60f, 150.84f}, {16.49f, 149.38f}, {26.62f, 149.38f}, {56.17f, 149.80f}, {102.01f, 150.71f}, {135.71f, 151.32f}, {145.73f, 151.01f}, {149.98f, 153.14f}, {149.78f, 97.38f}, {148.87f, 95.76f}, {126.20f, 29.27f}, {115.27f, 16.11f}, {111.12f, 13.08f}, {110.72f, 14.19f}, {93.82f, 4.68f}, {65.99f, 4.78f}, {56.17f, 9.23f}, {49.59f, 10.55f}};

const Scene kScenes[] = {
    {"Rectangle", {rectPoints(30, 40, 130, 100)}, {rectPoints(30, 40, 130, 100)}, 0.0f, 0, false, true,
     {{40, 44.5f}, {120, 44.5f}, 0.0f}},
    {"SplitSide",
     {{{30, 40}, {80, 40}, {130, 40}, {130, 100}, {30, 100}}},
     {rectPoints(30, 40, 130, 100)},
     0.0f,
     0,
     false,
     true},
    {"RotatedSquare", {{{80, 25}, {135, 80}, {80, 135}, {25, 80}}}, {{{80, 25}, {135, 80}, {80, 135}, {25, 80}}},
     0.0f, 0, false, true},
    {"ConcaveL", {kL}, {kL}, 0.0f, 0, false, true},
    // Rounded corners lie within 4.2 px of the polygon's corners; the pixels checked stay within reach.
    {"RoundedL", {kL}, {kL}, 10.0f, 0, false, true},
    {"MergedWithHole",
     {rectPoints(20, 20, 140, 50), rectPoints(20, 110, 140, 140), rectPoints(20, 20, 50, 140), rectPoints(110, 20, 140, 140)},
     {rectPoints(20, 20, 140, 140), rectPoints(50, 50, 110, 110)},
     0.0f,
     2,
     false,
     true},
    // Its sides of under 2 px sit between two corners: the pixels they own see the dashes of one neighbour
    // only, so the dashes' glow is only checked for the band.
    {"Face", {kFace}, {kFace}, 0.0f, 0, false, false},
    {"CrowdedCellGrid", {wavy(80, 80, 50, 256)}, {wavy(80, 80, 50, 256)}, 0.0f, 0, true, true},
    // Hand-drawn shapes: sides far shorter than a period, a wobbly curve, a corner cut by a 2 px side, a
    // sliver, spikes. In the sliver and the star two sides that meet far away face each other across the
    // slice: where the owner changes between them each lights its own dashes only, so only the band's glow
    // is checked for seams there.
    {"DenseCircle", {circlePoints(80, 80, 55, 200)}, {circlePoints(80, 80, 55, 200)}, 0.0f, 0, true, true,
     {{80, 80}, {0, 0}, 51.0f}},
    {"JitteredBlob", {circlePoints(80, 80, 55, 60, 1.5f)}, {circlePoints(80, 80, 55, 60, 1.5f)}, 0.0f, 0, false, true},
    {"CutCorner", {{{30, 30}, {130, 30}, {130, 128}, {128, 130}, {30, 130}}},
     {{{30, 30}, {130, 30}, {130, 128}, {128, 130}, {30, 130}}}, 0.0f, 0, false, true},
    {"Sliver", {{{15, 70}, {148, 80}, {15, 76}}}, {{{15, 70}, {148, 80}, {15, 76}}}, 0.0f, 0, false, false},
    {"Star", {test::starPoints(80, 80, 25, 65, 10)}, {test::starPoints(80, 80, 25, 65, 10)}, 0.0f, 0, false,
     false},
};

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const float bx = b.x - a.x, by = b.y - a.y;
    const float l2 = std::max(bx * bx + by * by, 1e-8f);
    const float t = std::clamp(((p.x - a.x) * bx + (p.y - a.y) * by) / l2, 0.0f, 1.0f);
    return std::hypot(p.x - a.x - bx * t, p.y - a.y - by * t);
}

// Even-odd inside test over every ring.
bool insideOutline(Vec2 p, const std::vector<Polygon>& rings) {
    bool inside = false;
    for (const Polygon& ring : rings) {
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Vec2 a = ring[i], b = ring[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) {
                inside = !inside;
            }
        }
    }
    return inside;
}

float outlineDistance(Vec2 p, const std::vector<Polygon>& rings) {
    float best = 1e9f;
    for (const Polygon& ring : rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            best = std::min(best, segmentDistance(p, ring[i], ring[(i + 1) % ring.size()]));
        }
    }
    return best;
}

// Fragment bodies over the outline query: one writes 1 per owned fragment (added up by the blending),
// the primitive index and the depth; the other writes a glow and the primitive index.
const char* const kCountBody = R"(
out vec4 oCol;
void main() {
    FxEdge e;
    if (!fxEdge(e)) {
        discard;
    }
    oCol = vec4(1.0, vIdx.x, e.d, 1.0);
}
)";

const char* const kGlowBody = R"(
uniform int uKind;
out vec4 oCol;
void main() {
    FxEdge e;
    if (!fxEdge(e)) {
        discard;
    }
    float sigma = 8.0;
    float v = uKind == 0 ? fxBandGlow(e, 2.5, 5.5, sigma) : fxDashGlow(e, 2.5, 5.5, 0.3, 0.25, sigma);
    oCol = vec4(v, vIdx.x, e.d, 1.0);
}
)";

// The core of an unbroken line and of a dashed line at depth 4, 1.5 px half width: 1 where lit.
const char* const kCoreBody = R"(
out vec4 oCol;
void main() {
    FxEdge e;
    if (!fxEdge(e)) {
        discard;
    }
    float line = abs(e.d - 4.0) < 1.5 ? 1.0 : 0.0;
    float dash = fxDashDist(e, 4.0, 4.0, 0.3, 0.25) < 1.5 ? 1.0 : 0.0;
    oCol = vec4(line, dash, e.d, 1.0);
}
)";

class OutlineQuery : public GlTest, public testing::WithParamInterface<Scene> {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(geo.initGl());
        const Scene& scene = GetParam();
        std::vector<Slice> slices;
        for (const Polygon& poly : scene.slices) {
            slices.push_back(test::sliceFromPoints(poly, float(H)));
        }
        GeometryRequest r = test::viewRequest(W, H);
        r.joinMode = scene.joinMode;
        r.cornerRadius = scene.cornerRadius;
        r.reachInside = 20.0f;
        r.reachOutside = 10.0f;
        r.period = 16.0f;
        refreshGeometry(feed, geo, r, test::setOf(std::move(slices)));
        ASSERT_FALSE(geo.tables().units().primitives.empty());
        ASSERT_TRUE(target.ensure(W, H, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    }
    void TearDown() override {
        geo.releaseGl();
        program.release();
        target.release();
        GlTest::TearDown();
    }

    // Draws every primitive with a body over the outline query, adding up what each fragment writes.
    std::vector<float> render(const char* body, int kind = 0) {
        std::string log;
        const std::string fragment = std::string(shaders::EdgeLayout) + shaders::outlineQuery + body;
        EXPECT_TRUE(buildProgram(program, fragment.c_str(), shaders::program::frameVertex, &log)) << log;
        const int32_t viewport[4] = {0, 0, W, H};
        bindOutput(target.framebuffer(), viewport);
        clearTransparent();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glUseProgram(program.id());
        glUniform2f(program.uniform("uView"), float(W), float(H));
        glUniform1i(program.uniform("uKind"), kind);
        geo.drawPrimitives(program, 0, 1);
        glDisable(GL_BLEND);
        std::vector<float> px(size_t(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_FLOAT, px.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return px;
    }

    GeometryFeed feed;
    OutlineGeometryGl geo;
    GlProgram program;
    GlRenderTarget target;
};

TEST_P(OutlineQuery, EveryPixelNearTheOutlineHasExactlyOneOwner) {
    const Scene& scene = GetParam();
    EXPECT_EQ(geo.tables().edges().gridUnits > 0, scene.cellGrid);
    const std::vector<float> px = render(kCountBody);
    int near = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float count = px[(size_t(y) * W + x) * 4];
            ASSERT_LE(count, 1.0f) << "pixel " << x << "," << y << " drawn by " << count << " primitives";
            const Vec2 centre = {float(x) + 0.5f, float(y) + 0.5f};
            if (outlineDistance(centre, scene.outline) <= 3.0f) {
                ++near;
                ASSERT_EQ(count, 1.0f) << "pixel " << x << "," << y << " next to the outline has no owner";
            }
        }
    }
    EXPECT_GT(near, 100);
}

// Where the owner changes from one primitive to the next along the ring, a glow may change about as fast as
// it changes between pixels of one primitive nearby (twice as fast, where a mitre line turns the gradient),
// no faster: a seam between primitives would jump.
TEST_P(OutlineQuery, GlowsHaveNoSeamBetweenPrimitives) {
    for (int kind : {0, 1}) {
        if (kind == 1 && !GetParam().dashesJoin) {
            continue;
        }
        const std::vector<float> px = render(kGlowBody, kind);
        auto at = [&](int x, int y) { return &px[(size_t(y) * W + x) * 4]; };
        // Steepest change between 4-neighbours owned by the same primitive, per pixel.
        std::vector<float> steep(size_t(W) * H, 0.0f);
        for (int y = 0; y + 1 < H; ++y) {
            for (int x = 0; x + 1 < W; ++x) {
                const float* a = at(x, y);
                for (const float* b : {at(x + 1, y), at(x, y + 1)}) {
                    if (a[3] != 0.0f && b[3] != 0.0f && a[1] == b[1]) {
                        float& s = steep[size_t(y) * W + x];
                        s = std::max(s, std::fabs(a[0] - b[0]));
                    }
                }
            }
        }
        int boundaries = 0;
        for (int y = 2; y + 3 < H; ++y) {
            for (int x = 2; x + 3 < W; ++x) {
                const float* a = at(x, y);
                for (const float* b : {at(x + 1, y), at(x, y + 1)}) {
                    if (a[3] == 0.0f || b[3] == 0.0f || a[1] == b[1]) {
                        continue; // not drawn, or the same primitive on both sides
                    }
                    // The glows follow the two sides at a corner: they join where a primitive meets the
                    // next one along its ring (where a crowded zigzag hands a pixel to a primitive further
                    // along, it is not a seam between neighbours).
                    const OutlinePrimitive& pa = geo.tables().units().primitives[size_t(a[1] + 0.5f)];
                    const int other = int(b[1] + 0.5f);
                    if (pa.prev != other && pa.next != other) {
                        continue;
                    }
                    ++boundaries;
                    float local = 0.0f;
                    for (int v = y - 2; v <= y + 2; ++v) {
                        for (int u = x - 2; u <= x + 2; ++u) {
                            local = std::max(local, steep[size_t(v) * W + u]);
                        }
                    }
                    ASSERT_LE(std::fabs(a[0] - b[0]), 2.0f * local + 0.02f)
                        << (kind == 0 ? "band" : "dash") << " glow jumps at " << x << "," << y << " between "
                        << a[1] << " and " << b[1];
                }
            }
        }
        EXPECT_GT(boundaries, 0);
    }
}

// A line 4 px inside lights only pixels 4 px inside the outline as it really is: never outside it, never
// further in than the mitre limit lets a sharp corner's inset reach (4 times the depth and width), so no
// stroke runs on past a short side or across the slice.
TEST_P(OutlineQuery, LinesLightOnlyWhereTheOutlineIs) {
    const Scene& scene = GetParam();
    if (scene.cornerRadius > 0.0f) {
        GTEST_SKIP() << "the scene's outline is the polygon before its corners are rounded";
    }
    const std::vector<float> px = render(kCoreBody);
    int lit = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float* v = &px[(size_t(y) * W + x) * 4];
            const Vec2 centre = {float(x) + 0.5f, float(y) + 0.5f};
            const float dist = outlineDistance(centre, scene.outline);
            for (int c : {0, 1}) {
                if (v[c] < 0.5f) {
                    continue;
                }
                ++lit;
                const char* what = c == 0 ? "line" : "dash";
                ASSERT_TRUE(insideOutline(centre, scene.outline)) << what << " lit outside at " << x << "," << y;
                ASSERT_GE(dist, 4.0f - 1.5f - 1.0f) << what << " lit too near the outline at " << x << "," << y;
                ASSERT_LE(dist, 4.0f * (4.0f + 1.5f) + 1.0f) << what << " lit far inside at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(lit, 0);
}

// Dashes keep the period and duty they have along a straight side wherever they run: on a circle drawn
// with 200 points (each side a fraction of a period) as on a rectangle's side.
TEST_P(OutlineQuery, DashesKeepTheirPeriodAndDuty) {
    const Scene& scene = GetParam();
    const Probe& probe = scene.dashes;
    if (probe.radius == 0.0f && probe.b.x == 0.0f) {
        GTEST_SKIP() << "no dashes measured on this scene";
    }
    const std::vector<float> px = render(kCoreBody);
    const float length = probe.radius > 0.0f ? 6.2831853f * probe.radius
                                             : std::hypot(probe.b.x - probe.a.x, probe.b.y - probe.a.y);
    const int samples = int(length * 4.0f);
    // Where each dash starts along the probe, and how many samples are lit.
    std::vector<int> starts;
    std::vector<bool> lit(size_t(samples), false);
    for (int i = 0; i < samples; ++i) {
        const float f = float(i) / float(samples);
        const Vec2 q = probe.radius > 0.0f
                           ? Vec2{probe.a.x + probe.radius * std::cos(6.2831853f * f),
                                  probe.a.y + probe.radius * std::sin(6.2831853f * f)}
                           : Vec2{probe.a.x + (probe.b.x - probe.a.x) * f, probe.a.y + (probe.b.y - probe.a.y) * f};
        lit[size_t(i)] = px[(size_t(int(q.y)) * W + size_t(int(q.x))) * 4 + 1] > 0.5f;
        if (i > 0 && lit[size_t(i)] && !lit[size_t(i - 1)]) {
            starts.push_back(i);
        }
    }
    ASSERT_GE(starts.size(), 3u) << "no dashes along the line";
    // Whole periods from the first dash's start to the last one's.
    int on = 0;
    for (int i = starts.front(); i < starts.back(); ++i) {
        on += lit[size_t(i)] ? 1 : 0;
    }
    const float span = float(starts.back() - starts.front());
    const float period = span / float(starts.size() - 1) * length / float(samples);
    // Period 16 px at the outline, 15 to 17 px at depth 4; a dash is half a period plus its round caps.
    EXPECT_NEAR(period, 16.0f, 1.5f) << starts.size() << " dashes along " << length << " px";
    EXPECT_NEAR(float(on) / span, 0.5f + 3.0f / 16.0f, 0.08f) << "lit share along the line";
}

void PrintTo(const Scene& scene, std::ostream* os) {
    *os << scene.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, OutlineQuery, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

} // namespace
} // namespace fx
