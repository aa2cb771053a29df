// The fixtures of the style tests (tests/render/Styles<Family>Test.cpp, one file per style family, and
// StylesEveryStyleTest.cpp for what every style shares): the styles drawn for real by the frame program
// under a real context and read back.
//   scene::StyleScenes      polygons (a rectangle and a turned one, a rounded L, ...) drawn in a look as the
//                           plugin draws them: the style's row of the table sets the geometry's period and
//                           reaches and the colour slots
//   rectangle::StyleRectangle  one 400 x 320 rectangle in plain frame values, with a probe over the outline
//                           query that tells where the pattern lies along the outline
// The checks measure the picture: where light is, in which colour slot, how it repeats and moves. They hold
// the looks to what they are meant to show, not to the numbers in the shader.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/GeometryRequest.h"
#include "look/FramePlan.h"
#include "look/StyleTable.h"
#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"
#include "tests/render/FrameDrawing.h"
#include "tests/render/GlTestContext.h"
#include "tests/render/PictureRuns.h"

namespace fx::test {

inline bool opaque(const uint8_t* px) {
    return px[3] > 127;
}

namespace scene {

// The picture helpers every style test reads with, seen through either fixture's namespace.
using test::opaque;
using test::runsOf;
using test::slotOf;
using test::Span;

struct P2 {
    float x, y;
};

using Polygon = std::vector<P2>;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
};

inline bool premultiplied(const Picture& p) {
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        if (std::max({p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]}) > p.rgba[i + 3]) {
            return false;
        }
    }
    return true;
}

inline int countAlphaAbove(const Picture& p, int level) {
    int n = 0;
    for (size_t i = 3; i < p.rgba.size(); i += 4) {
        n += p.rgba[i] > level ? 1 : 0;
    }
    return n;
}

inline bool alike(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > tolerance) {
            return false;
        }
    }
    return true;
}

inline int countDifferent(const Picture& a, const Picture& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        n += alike(&a.rgba[i], &b.rgba[i], tolerance) ? 0 : 1;
    }
    return n;
}

// The rows from y0 to y1 (exclusive) in which more than `share` of the pixels from x0 to x1 (exclusive) are
// lit, as runs of y.
template <typename Lit>
inline std::vector<Span> rowsLit(const Picture& p, int x0, int x1, int y0, int y1, Lit lit, float share) {
    const auto rowLit = [&](int i) {
        int on = 0;
        for (int x = x0; x < x1; ++x) {
            on += lit(p.at(x, y0 + i)) ? 1 : 0;
        }
        return float(on) > share * float(x1 - x0);
    };
    return test::runsOf(y1 - y0, rowLit, float(y0));
}

// The lit runs of x from x0 to x1 (exclusive) in row y.
template <typename Lit> std::vector<Span> runsInRow(const Picture& p, int y, int x0, int x1, Lit lit) {
    return test::runsOf(
        x1 - x0, [&](int i) { return lit(p.at(x0 + i, y)); }, float(x0));
}

inline Polygon rect(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A rectangle of half size (hx, hy) turned by `degrees` about its centre.
inline Polygon turned(float cx, float cy, float hx, float hy, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    Polygon poly;
    for (P2 q : rect(-hx, -hy, hx, hy)) {
        poly.push_back({cx + q.x * c - q.y * s, cy + q.x * s + q.y * c});
    }
    return poly;
}

inline float segmentDistance(P2 p, P2 a, P2 b) {
    const float bx = b.x - a.x, by = b.y - a.y;
    const float l2 = std::max(bx * bx + by * by, 1e-8f);
    const float t = std::clamp(((p.x - a.x) * bx + (p.y - a.y) * by) / l2, 0.0f, 1.0f);
    return std::hypot(p.x - a.x - bx * t, p.y - a.y - by * t);
}

// Signed distance to the nearest polygon's outline: positive inside a polygon.
inline float depthOf(P2 p, const std::vector<Polygon>& polys) {
    float best = 1e9f;
    bool inside = false;
    for (const Polygon& poly : polys) {
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            best = std::min(best, segmentDistance(p, poly[j], poly[i]));
            const P2 a = poly[j], b = poly[i];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) {
                inside = !inside;
            }
        }
    }
    return inside ? best : -best;
}

// What a test sets: the parameters the styles read, in parameter units and px.
struct Look {
    int style = 0;
    int colorMode = 0;
    float size = 10.0f;
    float thickness = 1.0f;
    float inset = 6.0f;
    float cornerSize = 30.0f;
    float effectHeight = 40.0f;
    float energy = 1.0f;
    float detail = 1.0f;
    float phase = 0.25f;
    float time = 1.0f;
    float colorPhase = 0.0f;
    float glow = 1.0f;
    float glowSize = 6.0f;
    float hotCore = 0.5f;
    float cornerRadius = 0.0f;
    bool pureSlots = false; // red, green and blue in the slots instead of the style's own colours
};

// A look without glow, with red, green and blue in the slots and no hot core: each part of the style shows
// in the colour of its slot.
inline Look pureLook(int style) {
    Look look;
    look.style = style;
    look.glow = 0.0f;
    look.hotCore = 0.0f;
    look.pureSlots = true;
    return look;
}

// The L of a show's stage, with every corner rounded by the look's "Corner Radius": five convex corners and
// a concave one.
inline const Polygon kL = {{30, 30}, {250, 30}, {250, 110}, {130, 110}, {130, 190}, {30, 190}};

class StyleScenes : public FrameTest {
protected:
    static constexpr int W = 280, H = 220;

    // The polygons (view px, y up) as the slices of a w x h composition, a new set: the geometry rebuilds.
    std::shared_ptr<SliceSet> sliceSetOf(const std::vector<Polygon>& polys, int w, int h) {
        auto set = std::make_shared<SliceSet>();
        for (const Polygon& poly : polys) {
            Slice s;
            s.name = "s";
            s.screen = 1;
            for (const P2& q : poly) {
                s.points.push_back(q.x);
                s.points.push_back(float(h) - q.y);
            }
            set->slices.push_back(s);
        }
        set->compWidth = float(w);
        set->compHeight = float(h);
        set->version = ++version;
        return set;
    }

    // Draws the polygons (view px, y up) in a look as the plugin does: the style's row of the table sets the
    // period and reaches of the geometry and the colour slots of the program.
    Picture render(const std::vector<Polygon>& polys, const Look& look, int w = W, int h = H) {
        const std::shared_ptr<SliceSet> set = sliceSetOf(polys, w, h);
        const StyleInfo& style = kStyles[look.style];
        GeometryRequest r;
        r.viewWidth = w;
        r.viewHeight = h;
        StyleShapeValues shape;
        shape.size = look.size;
        shape.thickness = look.thickness;
        shape.inset = look.inset;
        shape.cornerSize = look.cornerSize;
        shape.effectHeight = look.effectHeight;
        shape.detail = look.detail;
        shape.energy = look.energy;
        shape.glow = look.glow;
        shape.glowSize = look.glowSize;
        shape.cornerRadius = look.cornerRadius;
        applyStyleShape(r, style.reach, shape);
        refreshGeometry(feed, geo, r, set);
        EXPECT_FALSE(geo.tables().units().primitives.empty());
        reach = r.reachInside;

        const Rgba a = {0.0f, 0.9f, 1.0f, 1.0f}, b = {1.0f, 0.17f, 0.84f, 1.0f};
        ColorSlots slots = colorSlotsOf(style, look.colorMode, a, b);
        if (look.pureSlots) {
            const float pure[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            std::copy(&pure[0][0], &pure[0][0] + 9, &slots.rgb[0][0]);
        }
        const float reach = look.glow > 0.001f ? look.glowSize : 0.0f;
        const FrameUniforms u = frameUniformsOf(
            {{float(look.style), float(look.colorMode), float(slots.gradientKind), look.hotCore},
             {look.size, look.thickness, look.inset, look.cornerSize},
             {look.effectHeight, look.energy, 0.0f, 0.0f},
             {look.phase, look.time, 0.0f, look.colorPhase},
             {look.glow, std::max(0.7f * reach, 0.5f), 1.0f, 1.0f}},
            slots.rgb, w, h);

        Picture p;
        p.w = w;
        p.h = h;
        p.rgba = drawFrameAndRead(frame, geo, target, u, w, h);
        return p;
    }

    int32_t version = 0;
    float reach = 0; // how far inside the outline the last picture's quads reach, px
};

// The sample mapping: a rectangle and a turned rectangle; and the rounded L on its own.
inline const std::vector<Polygon> kRects = {rect(20, 20, 130, 200), turned(205, 110, 45, 70, 20)};

} // namespace scene

namespace rectangle {

// The picture helpers every style test reads with, seen through either fixture's namespace.
using test::opaque;
using test::runsOf;
using test::slotOf;
using test::Span;

// A 400 x 320 rectangle in a 480 x 400 view.
constexpr int W = 480, H = 400;

constexpr float X0 = 40, Y0 = 40, X1 = 440, Y1 = 360;

struct Rgb {
    float r, g, b;
};

const Rgb kRed = {1, 0, 0}, kGreen = {0, 1, 0}, kBlue = {0, 0, 1};

// One side of the rectangle in the outline's direction (counter-clockwise, the inside on its left): its
// start corner, its direction, its inward normal and its length.
struct Side {
    const char* name;
    float ox, oy, ax, ay, nx, ny, len;
};

inline const Side kSides[4] = {
    {"bottom", X0, Y0, 1, 0, 0, 1, X1 - X0},
    {"right", X1, Y0, 0, 1, -1, 0, Y1 - Y0},
    {"top", X1, Y1, -1, 0, 0, -1, X1 - X0},
    {"left", X0, Y1, 0, -1, 1, 0, Y1 - Y0},
};

inline const Side& kBottom = kSides[0];

struct Px {
    int x, y;
};

// The pixel that holds the point `along` px from the side's start and `depth` px inside it.
inline Px pixelAt(const Side& s, float along, float depth) {
    return {int(std::floor(s.ox + s.ax * along + s.nx * depth)),
            int(std::floor(s.oy + s.ay * along + s.ny * depth))};
}

struct Pixels {
    std::vector<uint8_t> rgba;
    const uint8_t* at(Px q) const { return &rgba[(size_t(q.y) * W + q.x) * 4]; }
    const uint8_t* at(int x, int y) const { return at(Px{x, y}); }
    const uint8_t* at(const Side& s, float along, float depth) const { return at(pixelAt(s, along, depth)); }
};

inline bool sameColour(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int c = 0; c < 4; ++c) {
        if (std::abs(a[c] - b[c]) > tolerance) {
            return false;
        }
    }
    return true;
}

inline std::string show(const uint8_t* px) {
    return "(" + std::to_string(px[0]) + ", " + std::to_string(px[1]) + ", " + std::to_string(px[2]) + ", " +
           std::to_string(px[3]) + ")";
}

// The lit runs along a side on the line at `depth`, over the pixel centres from `from` to `to` px along it.
template <typename Lit>
std::vector<Span> runsAlong(const Pixels& img, const Side& s, float depth, float from, float to, Lit lit) {
    const float first = std::floor(from) + 0.5f;
    const int count = int(std::floor(to - first)) + 1;
    return runsOf(
        count, [&](int i) { return lit(img.at(s, first + float(i), depth)); }, first);
}

// The whole lit runs along a side on the line at `depth` between `margin` px after its start and `margin` px
// before its end: runs cut off by either end are left out.
template <typename Lit>
std::vector<Span> wholeRunsAlong(const Pixels& img, const Side& s, float depth, float margin, Lit lit) {
    std::vector<Span> whole;
    for (const Span& run : runsAlong(img, s, depth, margin, s.len - margin, lit)) {
        if (run.from > margin + 1 && run.to < s.len - margin - 1) {
            whole.push_back(run);
        }
    }
    return whole;
}

// The lit runs across a side at `along`, from the outline to `deepest` px inside.
template <typename Lit>
std::vector<Span> runsAcross(const Pixels& img, const Side& s, float along, float deepest, Lit lit) {
    return runsOf(
        int(deepest), [&](int i) { return lit(img.at(s, along, float(i) + 0.5f)); }, 0.5f);
}

// The depths at which something is lit somewhere along the middle of a side (from `margin` px after its
// start to `margin` px before its end), as runs of depth; `share` is how much of that stretch a depth must
// light to count.
template <typename Lit>
inline std::vector<Span> bandsOf(const Pixels& img, const Side& s, float margin, Lit lit,
                                 float share = 0.0f) {
    std::vector<float> litShare;
    for (float depth = 0.5f; depth < 100.0f; depth += 1.0f) {
        int n = 0, on = 0;
        for (float along = margin + 0.5f; along < s.len - margin; along += 1.0f, ++n) {
            on += lit(img.at(s, along, depth)) ? 1 : 0;
        }
        litShare.push_back(float(on) / float(n));
    }
    return runsOf(
        int(litShare.size()), [&](int i) { return litShare[size_t(i)] > share; }, 0.5f);
}

// The plain look the checks read: "Size" 10, red, green and blue slots, no glow, no hot core, no flicker,
// inset 6.3 so that the main line lies on pixel centres.
inline FrameUniforms look(int style) {
    FrameUniforms u;
    u.view[0] = float(W);
    u.view[1] = float(H);
    const float styleRow[4] = {float(style), 0, 0, 0};
    const float sizeRow[4] = {10, 1, 6.3f, 30};
    const float effectRow[4] = {80, 1, 0, 0};
    const float outputRow[4] = {0, 0.5f, 1, 1};
    std::copy(styleRow, styleRow + 4, u.style);
    std::copy(sizeRow, sizeRow + 4, u.size);
    std::copy(effectRow, effectRow + 4, u.effect);
    std::copy(outputRow, outputRow + 4, u.output);
    u.reveal[0] = 1;
    const Rgb slots[3] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        u.slots[i][0] = slots[i].r;
        u.slots[i][1] = slots[i].g;
        u.slots[i][2] = slots[i].b;
    }
    u.direction = -1;
    return u;
}

// A probe over the outline query: per owned pixel the pattern coordinate on the line at uDepth, the depth,
// the position along the outline (0..1) and the period in px on that line; or the ring's period total.
const char* const kProbeBody = R"(
uniform float uDepth;
uniform int uMode;
out vec4 oCol;
void main() {
    FxEdge e;
    if (!fxEdge(e)) {
        discard;
    }
    if (uMode == 0) {
        oCol = vec4(fxK(e, uDepth), e.d, fract(e.s / max(e.L, 1.0)), fxPeriodPx(e.kp, e.kc, uDepth));
    } else {
        oCol = vec4(e.N, e.L, e.side, 1.0);
    }
}
)";

// The pattern on one side's line at one depth: k = a + b x along, and the period in px there.
struct Pattern {
    float a = 0, b = 1, periodPx = 0;
    float along(float k) const { return (k - a) / b; }
    float k(float along) const { return a + b * along; }
};

class StyleRectangle : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string log;
        const std::string probeSource = std::string(shaders::EdgeLayout) + shaders::outlineQuery + kProbeBody;
        ASSERT_TRUE(buildProgram(probe, probeSource.c_str(), shaders::program::frameVertex, &log)) << log;
        ASSERT_TRUE(colour.ensure(W, H, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
        ASSERT_TRUE(values.ensure(W, H, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    }
    void TearDown() override {
        probe.release();
        colour.release();
        values.release();
        FrameTest::TearDown();
    }

    // The rectangle (or another outline in view px), cut into patterns of `period` px.
    void scene(float period, float cornerRadius = 0, std::vector<std::array<float, 2>> poly = {}) {
        if (poly.empty()) {
            poly = {{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}};
        }
        Slice s;
        s.name = "s";
        s.screen = 1;
        for (const auto& q : poly) {
            s.points.push_back(q[0]);
            s.points.push_back(float(H) - q[1]); // the composition runs y down
        }
        auto set = std::make_shared<SliceSet>();
        set->slices.push_back(s);
        set->compWidth = float(W);
        set->compHeight = float(H);
        set->version = ++version;
        GeometryRequest r;
        r.viewWidth = W;
        r.viewHeight = H;
        r.cornerRadius = cornerRadius;
        r.reachInside = 130.0f;
        r.reachOutside = 30.0f;
        r.period = period;
        refreshGeometry(feed, geo, r, set);
        ASSERT_FALSE(geo.tables().units().primitives.empty());
    }

    Pixels draw(const FrameUniforms& u) {
        Pixels p;
        p.rgba = drawFrameAndRead(frame, geo, colour, u, W, H);
        return p;
    }

    std::vector<float> probeAt(float depth, int mode = 0) {
        const int32_t viewport[4] = {0, 0, W, H};
        bindOutput(values.framebuffer(), viewport);
        clearTransparent();
        glUseProgram(probe.id());
        glUniform2f(probe.uniform("uView"), float(W), float(H));
        glUniform1f(probe.uniform("uDepth"), depth);
        glUniform1i(probe.uniform("uMode"), mode);
        geo.drawPrimitives(probe, 0, 1);
        std::vector<float> v(size_t(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_FLOAT, v.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return v;
    }

    // The pattern of one side on the line at `depth`, fitted over the middle half of the side.
    Pattern patternOf(const Side& s, float depth) {
        const std::vector<float> v = probeAt(depth);
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, period = 0;
        for (float along = 0.25f * s.len + 0.5f; along <= 0.75f * s.len; along += 1.0f) {
            const Px q = pixelAt(s, along, depth);
            const float k = v[(size_t(q.y) * W + q.x) * 4];
            n += 1;
            sx += along;
            sy += k;
            sxx += double(along) * along;
            sxy += double(along) * k;
            period += v[(size_t(q.y) * W + q.x) * 4 + 3];
        }
        Pattern p;
        p.b = float((n * sxy - sx * sy) / (n * sxx - sx * sx));
        p.a = float((sy - p.b * sx) / n);
        p.periodPx = float(period / n);
        return p;
    }

    // The ring's period total.
    float ringPeriods() {
        const std::vector<float> v = probeAt(0.0f, 1);
        const Px q = pixelAt(kBottom, 0.5f * kBottom.len, 2.0f);
        return v[(size_t(q.y) * W + q.x) * 4];
    }

    GlProgram probe;
    GlRenderTarget colour, values;
    int32_t version = 0;
};

inline bool isSlot(const uint8_t* px, int slot) {
    return opaque(px) && slotOf(px) == slot;
}

inline FrameUniforms cornerLook(int style, float cornerSize) {
    FrameUniforms u = look(style);
    u.size[3] = cornerSize;
    return u;
}

// How far along the bisector of a side's start corner, from the corner, the first pixel lit in `slot` lies
// (in px along either side, the pixel's centre); 0 when none within `reach`.
inline float firstOnBisector(const Pixels& img, const Side& s, int slot, float reach = 60) {
    for (float t = 0.5f; t < reach; t += 1) {
        if (isSlot(img.at(s, t, t), slot)) {
            return t;
        }
    }
    return 0;
}

// The lit runs of a slot on the bisector of a side's start corner.
inline std::vector<Span> runsOnBisector(const Pixels& img, const Side& s, int slot, float reach = 60) {
    return runsOf(
        int(reach), [&](int i) { return isSlot(img.at(s, float(i) + 0.5f, float(i) + 0.5f), slot); }, 0.5f);
}

// How many pixels within `reach` px of a side's start corner show a slot.
inline int countNearCorner(const Pixels& img, const Side& s, int slot, float reach) {
    int n = 0;
    for (float a = 0.5f; a < reach; a += 1) {
        for (float d = 0.5f; d < reach; d += 1) {
            n += isSlot(img.at(s, a, d), slot) && d <= a ? 1 : 0; // the side's own half of the corner
        }
    }
    return n;
}

// The outermost line of a slot in the middle of the bottom side: its band of depths.
inline Span lineOf(const Pixels& img, int slot) {
    const std::vector<Span> bands = bandsOf(
        img, kBottom, 150, [slot](const uint8_t* px) { return isSlot(px, slot); }, 0.9f);
    EXPECT_FALSE(bands.empty()) << "no line of slot " << slot;
    return bands.empty() ? Span{0, 0} : bands[0];
}

} // namespace rectangle

} // namespace fx::test
