// The styles from "Marquee" to "Cyber HUD" drawn for real by the frame program: where their bulbs, bars,
// strands, waves, chamfers and brackets land, in which colour and how that changes with time, phase,
// "Speed" and the audio spectrum. The pattern positions come from a probe over the outline query, so the
// checks hold the styles to their formulas, not to the pattern layout of the geometry.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/OutlineGeometryGl.h"
#include "host/GlContext.h"
#include "host/FrameRunner.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/StyleTable.h"
#include "shell/Glowbound.h"
#include "shaders/Embedded.h"
#include "tests/render/FrameDrawing.h"
#include "tests/render/GlTestContext.h"

namespace fx {
namespace {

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
const Side kSides[4] = {
    {"bottom", X0, Y0, 1, 0, 0, 1, X1 - X0},
    {"right", X1, Y0, 0, 1, -1, 0, Y1 - Y0},
    {"top", X1, Y1, -1, 0, 0, -1, X1 - X0},
    {"left", X0, Y1, 0, -1, 1, 0, Y1 - Y0},
};
const Side& kBottom = kSides[0];

struct Px {
    int x, y;
};

// The pixel that holds the point `along` px from the side's start and `depth` px inside it.
Px pixelAt(const Side& s, float along, float depth) {
    return {int(std::floor(s.ox + s.ax * along + s.nx * depth)),
            int(std::floor(s.oy + s.ay * along + s.ny * depth))};
}

// A pixel's centre in the side's frame.
void frameOf(const Side& s, Px q, float* along, float* depth) {
    const float cx = float(q.x) + 0.5f - s.ox, cy = float(q.y) + 0.5f - s.oy;
    *along = cx * s.ax + cy * s.ay;
    *depth = cx * s.nx + cy * s.ny;
}

// The shader prelude's hashes and value noise, in the same single-precision steps.
float fractf(float v) {
    return v - std::floor(v);
}

float h11(float p) {
    p = fractf(p * 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    return fractf(p);
}

float h21(float x, float y) {
    float r0 = fractf(x * 0.1031f), r1 = fractf(y * 0.1031f), r2 = fractf(x * 0.1031f);
    const float d = r0 * (r1 + 33.33f) + r1 * (r2 + 33.33f) + r2 * (r0 + 33.33f);
    r0 += d;
    r1 += d;
    r2 += d;
    return fractf((r0 + r1) * r2);
}

float vnoise(float x, float y) {
    const float ix = std::floor(x), iy = std::floor(y);
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = h21(ix, iy) + (h21(ix + 1, iy) - h21(ix, iy)) * fx;
    const float b = h21(ix, iy + 1) + (h21(ix + 1, iy + 1) - h21(ix, iy + 1)) * fx;
    return a + (b - a) * fy;
}

struct Pixels {
    std::vector<uint8_t> rgba;
    const uint8_t* at(Px q) const { return &rgba[(size_t(q.y) * W + q.x) * 4]; }
    const uint8_t* at(int x, int y) const { return at(Px{x, y}); }
};

// How close a pixel is to a colour drawn at full coverage (each channel in 0..255).
bool near(const uint8_t* px, Rgb c, int tolerance = 3) {
    return std::abs(px[0] - int(std::lround(c.r * 255))) <= tolerance &&
           std::abs(px[1] - int(std::lround(c.g * 255))) <= tolerance &&
           std::abs(px[2] - int(std::lround(c.b * 255))) <= tolerance && px[3] == 255;
}

std::string show(const uint8_t* px) {
    return "(" + std::to_string(px[0]) + ", " + std::to_string(px[1]) + ", " + std::to_string(px[2]) + ", " +
           std::to_string(px[3]) + ")";
}

// The plain look the checks read: "Size" 10, red, green and blue slots, no glow, no hot core, no flicker,
// inset 6.3 so that the main line lies on pixel centres.
FrameUniforms look(int style) {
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

float halfWidth(const FrameUniforms& u) {
    return std::max(0.16f * u.size[0] * u.size[1], 0.6f);
}
float mainDepth(const FrameUniforms& u) {
    return u.size[2] + 2 * halfWidth(u);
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

class SecondHalfStyles : public test::FrameTest {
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
        geo.refresh(r, set);
        ASSERT_FALSE(geo.tables().units().primitives.empty());
    }

    Pixels draw(const FrameUniforms& u) {
        Pixels p;
        p.rgba = test::drawFrameAndRead(frame, geo, colour, u, W, H);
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
        for (float along = 0.25f * s.len; along <= 0.75f * s.len; along += 1.0f) {
            const Px q = pixelAt(s, along, depth);
            float a, d;
            frameOf(s, q, &a, &d);
            const float k = v[(size_t(q.y) * W + q.x) * 4];
            n += 1;
            sx += a;
            sy += k;
            sxx += double(a) * a;
            sxy += double(a) * k;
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

float ringNumber(float cid, float n) {
    return cid - n * std::floor((cid + 0.5f) / n);
}

// "Marquee": bulb n of row r (centred where k + phase + r / 2 = n, k the pattern coordinate of its line) is
// lit when (n x uDir + floor(7 t) + r) mod 3 < 1, else at 0.3; red for even n + r, green for odd.
struct MarqueeCase {
    const char* name;
    float direction; // uDir: -1 for a non-negative "Speed"
    float time;
    float phase;
};

const MarqueeCase kMarquee[] = {
    {"Speed positive", -1, 0.05f, 0},
    {"Speed positive, a seventh of a second later", -1, 0.05f + 1.0f / 7.0f, 0},
    {"Speed positive, two sevenths later", -1, 0.05f + 2.0f / 7.0f, 0},
    {"Speed negative", 1, 0.05f, 0},
    {"Speed negative, a seventh of a second later", 1, 0.05f + 1.0f / 7.0f, 0},
    {"Bulbs a quarter period on", -1, 0.05f, 0.25f},
};

TEST_F(SecondHalfStyles, MarqueeBulbsStepSevenTimesASecondWithTheSignOfSpeed) {
    scene(25.0f);
    FrameUniforms u = look(14);
    const float n = ringPeriods();
    ASSERT_EQ(n, 58.0f) << "sides of 16 and 13 periods";
    Pattern patterns[2][4];
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 4; ++i) {
            patterns[row][i] = patternOf(kSides[i], mainDepth(u) + 4.0f + 15.0f * float(row));
        }
    }
    for (const MarqueeCase& c : kMarquee) {
        SCOPED_TRACE(c.name);
        u.direction = c.direction;
        u.motion[0] = c.phase;
        u.motion[1] = c.time;
        const Pixels img = draw(u);
        for (int row = 0; row < 2; ++row) {
            const float depth = mainDepth(u) + 4.0f + 15.0f * float(row);
            for (int i = 0; i < 4; ++i) {
                const Side& s = kSides[i];
                const Pattern& pat = patterns[row][i];
                const float phase = c.phase + 0.5f * float(row);
                for (float cid = std::ceil(pat.k(40) + phase); pat.along(cid - phase) < s.len - 40;
                     cid += 1) {
                    const float id = ringNumber(cid, n);
                    const float stepNo = std::floor(7.0f * c.time);
                    const float lit =
                        std::fmod(std::fmod(id * c.direction + stepNo + row, 3.0f) + 3.0f, 3.0f) < 1 ? 1.0f
                                                                                                     : 0.3f;
                    const Rgb hue = std::fmod(id + row, 2.0f) < 0.5f ? kRed : kGreen;
                    const float along = pat.along(cid - phase);
                    const Px centre = pixelAt(s, along, depth);
                    EXPECT_TRUE(near(img.at(centre), {hue.r * lit, hue.g * lit, hue.b * lit}))
                        << s.name << " row " << row << " bulb " << cid << ": " << show(img.at(centre));
                    // Nothing between two bulbs (radius 3.6 px, 25 px apart).
                    EXPECT_EQ(img.at(pixelAt(s, along + 0.5f * pat.periodPx, depth))[3], 0)
                        << s.name << " after bulb " << cid;
                }
            }
        }
    }
}

// Seen from both sides of the ring's seam, the bulb on the seam's corner is one bulb: its two halves,
// mirrored across the corner's bisector, are lit and coloured alike (58 periods is no multiple of 3).
TEST_F(SecondHalfStyles, MarqueeBulbOnTheRingsSeamIsWhole) {
    scene(25.0f);
    FrameUniforms u = look(14);
    const float depth = mainDepth(u) + 4.0f;
    int seams = 0;
    for (const Side& s : kSides) {
        if (std::fabs(patternOf(s, depth).k(depth)) > 0.01f) {
            continue; // not the ring's first side
        }
        ++seams;
        for (float time : {0.05f, 0.2f, 0.35f}) {
            u.motion[1] = time;
            const Pixels img = draw(u);
            int lit = 0;
            for (int i = -4; i <= 4; ++i) {
                for (int j = 1; j <= 4; ++j) {
                    // Pixels on the side's own half of the bisector and their mirror images.
                    const float a = depth + float(i) + 0.5f, d = depth + float(i) + 0.5f - float(j);
                    const Px mine = pixelAt(s, a, d), mirrored = pixelAt(s, d, a);
                    for (int c = 0; c < 4; ++c) {
                        EXPECT_NEAR(img.at(mine)[c], img.at(mirrored)[c], 2) << "at " << i << ", " << j;
                    }
                    lit += img.at(mine)[3] > 0 ? 1 : 0;
                }
            }
            EXPECT_GT(lit, 10) << "the bulb is there";
        }
    }
    EXPECT_EQ(seams, 1);
}

// "Sunset Glow": one line of half width 2 hw at D0 + hw, its colour the three-slot gradient along the
// outline: slot 2 at the start, slot 1 a quarter round, slot 0 halfway, moved by the colour phase.
TEST_F(SecondHalfStyles, SunsetGlowRunsThroughTheSlotsAlongTheOutline) {
    scene(40.0f);
    FrameUniforms u = look(15);
    u.style[2] = 2; // the style's gradient kind
    const float hw = halfWidth(u), depth = mainDepth(u) + hw;
    const std::vector<float> probed = probeAt(0.0f);
    const Rgb slots[3] = {kRed, kGreen, kBlue};
    for (float colourPhase : {0.0f, 0.3f}) {
        u.motion[3] = colourPhase;
        const Pixels img = draw(u);
        int checked = 0;
        for (const Side& s : kSides) {
            for (float along = 30; along < s.len - 30; along += 7) {
                for (float off : {0.0f, -(2 * hw - 0.9f), 2 * hw - 0.9f}) {
                    const Px q = pixelAt(s, along, depth + off);
                    const float x = probed[(size_t(q.y) * W + q.x) * 4 + 2];
                    const float tg = std::fabs(fractf(x + colourPhase) * 2 - 1);
                    const auto mixed = [](Rgb a, Rgb b, float f) {
                        return Rgb{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
                    };
                    const Rgb want =
                        tg < 0.5f ? mixed(slots[0], slots[1], 2 * tg) : mixed(slots[1], slots[2], 2 * tg - 1);
                    EXPECT_TRUE(near(img.at(q), want, 4))
                        << s.name << " at " << along << " (x " << x << "): " << show(img.at(q));
                    ++checked;
                }
                EXPECT_EQ(img.at(pixelAt(s, along, depth + 2 * hw + 1.0f))[3], 0) << s.name << " inside";
                EXPECT_EQ(img.at(pixelAt(s, along, depth - 2 * hw - 1.0f))[3], 0) << s.name << " outside";
            }
        }
        EXPECT_GT(checked, 300);
    }
}

// "LED Segments": in the lane at Db = D0 + 1.8 hw, slot c (two per period, from kk = 2 k + phase) holds a
// bar from its start, (0.3 + 0.6 h11(1.37 c + 3)) slot lengths long and 4.4 hw thick, at level 1 or 0.4
// by h21(c, floor(4 t)), slot 2 or a mix of slots 0 and 1 by its hashes.
struct LedBar {
    float length;
    Rgb colour;
    bool sure; // no hash close to a threshold
};

LedBar ledBar(float cid, float slots2N, float slotPx, float time) {
    const float id = ringNumber(cid, slots2N);
    const float level = h21(id, std::floor(4.0f * time));
    const float pick = h11(7.1f * id + 2.0f);
    const float lv = level >= 0.3f ? 1.0f : 0.4f;
    const float m = 0.7f * h11(3.3f * id);
    const Rgb c = pick > 0.84f ? kBlue : Rgb{1 - m, m, 0};
    return {(0.3f + 0.6f * h11(1.37f * id + 3.0f)) * slotPx,
            {c.r * lv, c.g * lv, c.b * lv},
            std::fabs(level - 0.3f) > 1e-3f && std::fabs(pick - 0.84f) > 1e-3f};
}

TEST_F(SecondHalfStyles, LedSegmentBarsHaveTheirHashedLengthsLevelsAndColours) {
    scene(25.0f);
    FrameUniforms u = look(18);
    const float hw = halfWidth(u), lane = mainDepth(u) + 1.8f * hw;
    const float slots2N = 2.0f * ringPeriods();
    const std::pair<float, float> phaseAndTime[] = {{0.0f, 0.1f}, {0.3f, 0.6f}, {1.7f, 3.3f}};
    for (const auto& [phase, time] : phaseAndTime) {
        u.motion[0] = phase;
        u.motion[1] = time;
        const Pixels img = draw(u);
        int lit = 0, dark = 0;
        for (const Side& s : kSides) {
            const Pattern pat = patternOf(s, lane);
            const float slotPx = 0.5f * pat.periodPx;
            for (float along = 40; along < s.len - 40; along += 1) {
                const Px q = pixelAt(s, along, lane);
                float a, d;
                frameOf(s, q, &a, &d);
                const float kk = 2.0f * pat.k(a) + phase, cid = std::floor(kk), into = (kk - cid) * slotPx;
                const LedBar bar = ledBar(cid, slots2N, slotPx, time);
                if (std::fabs(into) < 1.0f || std::fabs(into - bar.length) < 1.0f || slotPx - into < 1.0f) {
                    continue; // on a bar's end
                }
                if (into < bar.length) {
                    if (bar.sure) {
                        EXPECT_TRUE(near(img.at(q), bar.colour, 4))
                            << s.name << " slot " << cid << " at " << a << ": " << show(img.at(q));
                        ++lit;
                    }
                } else {
                    EXPECT_EQ(img.at(q)[3], 0) << s.name << " slot " << cid << " after its bar, at " << a;
                    ++dark;
                }
            }
        }
        EXPECT_GT(lit, 200);
        EXPECT_GT(dark, 100);
    }
}

// Near a corner the second side's bars are drawn too, over the owning side's: with the slots starting at
// the corners (phase 0), the first bar of a side reaches past the corner's bisector into the pixels the
// side before it owns, and shows there in its own colour.
TEST_F(SecondHalfStyles, LedSegmentsShowTheSecondSidesBarsNearACorner) {
    scene(25.0f);
    FrameUniforms u = look(18);
    u.motion[1] = 0.1f;
    const float hw = halfWidth(u), lane = mainDepth(u) + 1.8f * hw, bw = 2.2f * hw;
    const float slots2N = 2.0f * ringPeriods();
    const Pixels img = draw(u);
    for (const Side& s : kSides) {
        const Pattern pat = patternOf(s, lane);
        const float first = std::round(2.0f * pat.k(lane));
        const LedBar bar = ledBar(first, slots2N, 0.5f * pat.periodPx, 0.1f);
        if (!bar.sure) {
            continue;
        }
        // Just past the corner's mitre point along the side, deeper than along: the side before owns it.
        const Px q = pixelAt(s, lane + 1.0f, lane + 2.0f);
        float a, d;
        frameOf(s, q, &a, &d);
        ASSERT_LT(a, d);
        ASSERT_LT(d, lane + bw - 1.0f);
        EXPECT_TRUE(near(img.at(q), bar.colour, 4)) << s.name << " slot " << first << ": " << show(img.at(q));
    }
}

// "Equalizer": bar n stands on the line at Db = D0 + hw, 0.62 of a period wide, hgt = max(H lv, 2 hw)
// high; lv is clamp(band (n mod 32) x "Audio React", 0.03, 1) with audio present and "Audio React" above 0,
// else 0.12 + 0.88 vnoise(0.61 n, 2.6 t)^1.6.
struct EqualizerCase {
    const char* name;
    float effectHeight;
    float thickness;
    float react;
    float audioOn;
    float phase;
    float (*band)(int i);
    bool noise;
};

float rampBands(int i) {
    return float(i + 1) / 64.0f;
}
float alternateBands(int i) {
    return i % 2 == 0 ? 0.5f : 0.0f;
}

const EqualizerCase kEqualizer[] = {
    {"Every band its own height", 60, 1, 2, 1, 0, rampBands, false},
    {"Full height at 0.5, 0.03 H when silent", 100, 0.25f, 2, 1, 0, alternateBands, false},
    {"Silent bars at least 2 hw", 60, 1, 2, 1, 0.4f, alternateBands, false},
    {"Audio present but Audio React 0", 60, 1, 0, 1, 0, alternateBands, true},
    {"Audio React without audio", 60, 1, 2, 0, 0.7f, alternateBands, true},
};

TEST_F(SecondHalfStyles, EqualizerBarsShowTheSpectrumOrTheirNoise) {
    scene(25.0f);
    const float n = ringPeriods();
    for (const EqualizerCase& c : kEqualizer) {
        SCOPED_TRACE(c.name);
        FrameUniforms u = look(19);
        u.effect[0] = c.effectHeight;
        u.effect[2] = c.react;
        u.effect[3] = c.audioOn;
        u.size[1] = c.thickness;
        u.motion[0] = c.phase;
        u.motion[1] = 0.8f;
        for (int i = 0; i < kHeldBands; ++i) {
            u.spectrum[i] = c.band(i);
        }
        const float hw = halfWidth(u), foot = mainDepth(u) + hw;
        const Pixels img = draw(u);
        int bars = 0, wrapped = 0;
        for (const Side& s : kSides) {
            const Pattern pat = patternOf(s, foot);
            for (float cid = std::ceil(pat.k(0) + c.phase); pat.along(cid - c.phase) < s.len; cid += 1) {
                const float along = pat.along(cid - c.phase);
                if (along < 120 || along > s.len - 120) {
                    continue; // bars near a corner cross the next side's
                }
                const float id = ringNumber(cid, n);
                float lv;
                if (c.noise) {
                    lv = 0.12f + 0.88f * std::pow(vnoise(0.61f * id, 2.6f * 0.8f), 1.6f);
                } else {
                    lv = std::clamp(c.band(int(id) % 32) * c.react, 0.03f, 1.0f);
                    wrapped += id >= 32 ? 1 : 0;
                }
                const float height = std::max(c.effectHeight * lv, 2.0f * hw);
                // The bar's top: the last lit pixel going inwards from its foot.
                float top = foot;
                for (float d = foot + 0.5f; d < foot + 130.0f; d += 1.0f) {
                    const Px q = pixelAt(s, along, d);
                    float a, dc;
                    frameOf(s, q, &a, &dc);
                    if (img.at(q)[3] < 128) {
                        break;
                    }
                    top = dc + 0.5f;
                }
                EXPECT_NEAR(top - foot, height, 1.01f) << s.name << " bar " << cid;
                // 0.62 of a period wide, halfway up.
                float left = along, right = along;
                while (img.at(pixelAt(s, left - 1.0f, foot + 0.5f * height))[3] >= 128 && left > along - 40) {
                    left -= 1.0f;
                }
                while (img.at(pixelAt(s, right + 1.0f, foot + 0.5f * height))[3] >= 128 &&
                       right < along + 40) {
                    right += 1.0f;
                }
                EXPECT_NEAR(right - left + 1.0f, 0.62f * pat.periodPx, 1.5f) << s.name << " bar " << cid;
                ++bars;
            }
        }
        EXPECT_GT(bars, 15);
        if (!c.noise) {
            EXPECT_GT(wrapped, 0) << "bars past band 31 start over at band 0";
        }
    }
}

// The bar's colour runs from slot 0 at its foot to slot 1 at the full effect height.
TEST_F(SecondHalfStyles, EqualizerBarsTurnFromSlot0ToSlot1WithHeight) {
    scene(25.0f);
    FrameUniforms u = look(19);
    u.effect[2] = 1;
    u.effect[3] = 1;
    std::fill(std::begin(u.spectrum), std::end(u.spectrum), 1.0f);
    const float foot = mainDepth(u) + halfWidth(u);
    const Pixels img = draw(u);
    const Pattern pat = patternOf(kBottom, foot);
    const float along = pat.along(std::round(pat.k(0.5f * kBottom.len)));
    for (float up : {2.0f, 20.0f, 40.0f, 60.0f, 78.0f}) {
        const Px q = pixelAt(kBottom, along, foot + up);
        float a, d;
        frameOf(kBottom, q, &a, &d);
        const float f = (d - foot) / 80.0f;
        EXPECT_TRUE(near(img.at(q), {1 - f, f, 0}, 4)) << up << " px up: " << show(img.at(q));
    }
}

// "Helix": strand A (slot 0) lies in front while cos(a) > 0, strand B (slot 1) otherwise, a = 2 pi (k +
// phase). The strands cross where k + phase is a whole number (a = 0: A in front) or a half (a = pi: B in
// front); just beside a crossing's bead both strands cover the middle line and the front one shows.
TEST_F(SecondHalfStyles, HelixStrandsSwapFrontWhereCosAChangesSign) {
    scene(140.0f);
    FrameUniforms u = look(20);
    u.size[1] = 3; // thick strands, so that they overlap beside the beads
    u.size[2] = 6;
    const float hw = halfWidth(u), centre = mainDepth(u) + 9.0f;
    for (float phase : {0.0f, 0.2f}) {
        u.motion[0] = phase;
        const Pixels img = draw(u);
        int checked = 0;
        for (const Side& s : kSides) {
            const Pattern pat = patternOf(s, centre);
            for (float m = std::ceil(2.0f * (pat.k(30) + phase));; m += 1) {
                const float along = pat.along(0.5f * m - phase);
                if (along > s.len - 30) {
                    break;
                }
                const bool aFront = std::fmod(m, 2.0f) == 0.0f;
                for (float off : {-5.75f, 5.75f}) {
                    const uint8_t* px = img.at(pixelAt(s, along + off, centre));
                    const int front = aFront ? px[0] : px[1], back = aFront ? px[1] : px[0];
                    EXPECT_GT(front, 200) << s.name << " crossing " << m << " at " << off << ": " << show(px);
                    EXPECT_LT(back, 30) << s.name << " crossing " << m << " at " << off << ": " << show(px);
                    ++checked;
                }
                // The bead on the crossing, slot 2.
                EXPECT_TRUE(near(img.at(pixelAt(s, along, centre)), kBlue, 4))
                    << s.name << " bead " << m << ": " << show(img.at(pixelAt(s, along, centre)));
            }
        }
        EXPECT_GT(checked, 30);
        // Strand A rises to centre + A a quarter period after a whole number, strand B to centre - A.
        const Pattern pat = patternOf(kBottom, centre);
        const float quarter = pat.along(std::round(pat.k(200) + phase) + 0.25f - phase);
        EXPECT_TRUE(near(img.at(pixelAt(kBottom, quarter, centre + 9.0f)), kRed, 4));
        EXPECT_TRUE(near(img.at(pixelAt(kBottom, quarter, centre - 9.0f)), kGreen, 4));
        EXPECT_EQ(img.at(pixelAt(kBottom, quarter, centre))[3], 0);
        EXPECT_EQ(img.at(pixelAt(kBottom, quarter, centre + 9.0f + 0.75f * hw + 1.0f))[3], 0);
    }
}

// "Liquid Wave": the wave's half width hw (2 + 0.5 sin(a + 2 t)) breathes between 1.5 hw and 2.5 hw; at
// t = 0 its crests (a = pi / 2) are 5 hw thick and its troughs 3 hw, a quarter turn of 2 t later the
// other way round.
TEST_F(SecondHalfStyles, LiquidWaveBreathesBetweenOneAndAHalfAndTwoAndAHalfHalfWidths) {
    scene(140.0f);
    FrameUniforms u = look(21);
    u.size[1] = 2;
    const float hw = halfWidth(u), amp = 7.0f, centre = mainDepth(u) + amp;
    const Pattern pat = patternOf(kBottom, centre);
    const auto thickness = [&](const Pixels& img, float along) {
        int n = 0;
        for (float d = 0.5f; d < 60; d += 1.0f) {
            n += img.at(pixelAt(kBottom, along, d))[3] >= 128 ? 1 : 0;
        }
        return float(n);
    };
    // Effect time, and the half widths of crests and troughs in units of hw.
    const std::array<float, 3> breaths[] = {
        {0.0f, 2.5f, 1.5f}, {3.14159265f / 2, 1.5f, 2.5f}, {3.14159265f / 4, 2.0f, 2.0f}};
    for (const auto& [time, crest, trough] : breaths) {
        u.motion[1] = time;
        const Pixels img = draw(u);
        for (float m = std::round(pat.k(100)); pat.along(m) < kBottom.len - 100; m += 1) {
            EXPECT_NEAR(thickness(img, pat.along(m + 0.25f)), 2 * crest * hw, 1.0f)
                << "crest " << m << " at " << time;
            EXPECT_NEAR(thickness(img, pat.along(m + 0.75f)), 2 * trough * hw, 1.0f)
                << "trough " << m << " at " << time;
        }
        // The crest's centre lies at centre + A, the trough's at centre - A.
        EXPECT_TRUE(
            near(img.at(pixelAt(kBottom, pat.along(std::round(pat.k(200)) + 0.25f), centre + amp)), kRed));
        EXPECT_TRUE(
            near(img.at(pixelAt(kBottom, pat.along(std::round(pat.k(200)) + 0.75f), centre - amp)), kRed));
    }
}

// Corner shapes at the rectangle's lower left corner: pixel (i, j) is (X0 + i, Y0 + j), its centre i + 0.5
// px from the left side and j + 0.5 px from the bottom. "Size" 10, thickness 1: hw = 1.6, D0 = 9.5.
struct CornerPoint {
    const char* what;
    int style;
    float cornerSize;
    int i, j;
    int channel;     // 0 red (slot 0), 1 green (slot 1), 2 blue (slot 2), -1 nothing drawn
    bool lit = true; // false: nothing of that channel
};

const CornerPoint kCorners[] = {
    // "Cyber Corners": the main line chamfered by 24 px meets the bisector 18.7 px in; strokes along the
    // chamfer 8.5 px apart further in, their half lengths 8.1, 6.0 and 4.0 px; the inner line at 23.5 px
    // keeps 105.9 px (0.3 of its side) clear of each corner.
    {"chamfered main line", 22, 30, 18, 18, 0},
    {"no line across the chamfer", 22, 30, 9, 9, -1},
    {"first stroke", 22, 30, 24, 24, 1},
    {"between the strokes", 22, 30, 27, 27, -1},
    {"second stroke", 22, 30, 30, 30, 1},
    {"third stroke", 22, 30, 36, 36, 1},
    {"first stroke, 7 px from the bisector", 22, 30, 29, 19, 1},
    {"first stroke's end", 22, 30, 31, 17, -1},
    {"inner line in the middle", 22, 30, 200, 23, 2},
    {"inner line kept from the corner", 22, 30, 120, 23, -1},
    {"main line in the middle", 22, 30, 200, 9, 0},
    // "Octagon": the chamfer of 33 px meets the bisector 23 px in; the inner line at 21.5 px keeps
    // 125 px clear of each corner.
    {"octagon chamfer", 23, 30, 22, 23, 0},
    {"octagon corner cut off", 23, 30, 9, 9, -1},
    {"octagon inner line", 23, 30, 200, 21, 1},
    {"octagon inner line kept from the corner", 23, 30, 140, 21, -1},
    // "Target": brackets of 24 px on the main line, nothing else.
    {"target bracket along the bottom", 24, 30, 33, 9, 0},
    {"target bracket along the left side", 24, 30, 9, 33, 0},
    {"target bracket's end", 24, 30, 38, 9, -1},
    {"target side's middle", 24, 30, 200, 9, -1},
    // "Pink Corners": a thin line (half width 0.96) and thick brackets (3.2) over it.
    {"pink line", 25, 30, 200, 9, 0},
    {"pink line is thin", 25, 30, 200, 11, -1},
    {"pink bracket", 25, 30, 30, 9, 1},
    {"pink bracket is thick", 25, 30, 30, 11, 1},
    // "Cyber HUD" with "Corner Size" 0: no chamfer, no notch; the bar shrinks to a mark one fragment wide
    // across the main line at the corner point.
    {"hud without chamfer", 27, 0, 9, 12, 0},
    {"hud notch line without notch", 27, 0, 24, 24, 0},
    {"hud mark across the main line", 27, 0, 9, 7, 1},
    {"hud mark is one fragment wide", 27, 0, 11, 7, 1, false},
    {"hud mark is one fragment wide, on the bisector", 27, 0, 7, 7, 1, false},
    {"hud chamfer", 27, 30, 9, 12, -1},
};

TEST_F(SecondHalfStyles, CornerShapesSitWhereTheirFormulasPutThem) {
    scene(40.0f);
    std::map<std::pair<int, float>, Pixels> drawn;
    for (const CornerPoint& c : kCorners) {
        const std::pair<int, float> key = {c.style, c.cornerSize};
        if (drawn.count(key) == 0) {
            FrameUniforms u = look(c.style);
            u.size[3] = c.cornerSize;
            drawn[key] = draw(u);
        }
        const uint8_t* px = drawn[key].at(int(X0) + c.i, int(Y0) + c.j);
        if (c.channel < 0) {
            EXPECT_EQ(px[3], 0) << c.what << ": " << show(px);
            continue;
        }
        if (!c.lit) {
            EXPECT_EQ(px[c.channel], 0) << c.what << ": " << show(px);
            continue;
        }
        const int other = std::max(px[(c.channel + 1) % 3], px[(c.channel + 2) % 3]);
        EXPECT_GT(px[c.channel], 100) << c.what << ": " << show(px);
        EXPECT_LT(other, px[c.channel] / 4) << c.what << ": " << show(px);
    }
}

// "Cyber Corners" strokes at corners of any angle: stroke i lies on the line where the chamfer's depth
// (d1 + d2 - cc sin(angle)) / (2 sin(angle / 2)) is D0 + 8.5 i, over a half length 0.42 cc (1 - 0.2 i) on
// either side of the corner's bisector, the distance from it being |d1 - d2| / (2 cos(angle / 2)). A joint
// where the outline runs on straight (a side cut in two) has no strokes.
TEST_F(SecondHalfStyles, CyberCornerStrokesAreCentredOnEachCornersBisector) {
    struct P {
        float x, y;
    };
    const std::vector<P> poly = {{40, 40}, {240, 40}, {440, 40}, {440, 200}, {280, 360}, {40, 360}};
    std::vector<std::array<float, 2>> points;
    for (const P& q : poly) {
        points.push_back({q.x, q.y});
    }
    scene(40.0f, 0.0f, points);
    FrameUniforms u = look(22);
    u.size[1] = 2; // strokes of half width 1.76 px
    const float hw = halfWidth(u), d0 = mainDepth(u), cc = 0.8f * u.size[3], w = 0.55f * hw;
    const Pixels img = draw(u);
    int lit = 0, dark = 0;
    for (size_t v = 0; v < poly.size(); ++v) {
        const P a = poly[(v + poly.size() - 1) % poly.size()], c = poly[v], b = poly[(v + 1) % poly.size()];
        // Unit directions of the two sides and their inward normals (the inside is on the left).
        const float l1 = std::hypot(c.x - a.x, c.y - a.y), l2 = std::hypot(b.x - c.x, b.y - c.y);
        const P u1 = {(c.x - a.x) / l1, (c.y - a.y) / l1}, u2 = {(b.x - c.x) / l2, (b.y - c.y) / l2};
        const float turn = std::atan2(u1.x * u2.y - u1.y * u2.x, u1.x * u2.x + u1.y * u2.y);
        const float tm = std::tan(0.5f * turn), sx = 1 / std::sqrt(1 + tm * tm), sy = 2 * tm / (1 + tm * tm);
        for (int y = int(c.y) - 45; y <= int(c.y) + 45; ++y) {
            for (int x = int(c.x) - 45; x <= int(c.x) + 45; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float d1 = -(px - c.x) * u1.y + (py - c.y) * u1.x,
                            d2 = -(px - c.x) * u2.y + (py - c.y) * u2.x;
                if (x < 0 || y < 0 || x >= W || y >= H || d1 < 1 || d2 < 1 ||
                    std::hypot(px - c.x, py - c.y) > 42) {
                    continue; // only inside, near this corner
                }
                float best = 1e9f;
                if (sy > 1e-3f) {
                    const float dch = (d1 + d2 - cc * sy) / (2 * sx), along = std::fabs(d1 - d2) * sx / sy;
                    for (int i = 1; i <= 3; ++i) {
                        const float hl = 0.42f * cc * (1 - 0.2f * float(i));
                        best = std::min(
                            best, std::hypot(dch - (d0 + 0.85f * 10 * float(i)), std::max(along - hl, 0.0f)));
                    }
                }
                const uint8_t* q = img.at(x, y);
                if (best < w - 0.6f) {
                    EXPECT_GT(q[1], 240) << "stroke at " << x << ", " << y << ": " << show(q);
                    ++lit;
                } else if (best > w + 0.6f) {
                    EXPECT_EQ(q[1], 0) << "no stroke at " << x << ", " << y << ": " << show(q);
                    ++dark;
                }
            }
        }
    }
    EXPECT_GT(lit, 200);
    EXPECT_GT(dark, 8000);
}

// Every style of this half, and "Dashed Neon" and "Cyber HUD", draws its own picture: the same three slot
// colours for all, each style's own period and gradient kind, the glow on, on the rectangle and on a
// rounded L. All are valid premultiplied pictures.
TEST_F(SecondHalfStyles, NoTwoStylesDrawTheSamePicture) {
    const int styles[] = {0, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 27};
    const std::vector<std::array<float, 2>> ell = {{40, 40},   {440, 40},  {440, 200},
                                                   {240, 200}, {240, 360}, {40, 360}};
    for (float radius : {0.0f, 40.0f}) {
        std::vector<Pixels> pictures;
        for (int style : styles) {
            const StyleInfo& row = kStyles[style];
            scene(std::max(2.0f, row.periodFactor > 0 ? row.periodFactor * 10.0f : 36.0f), radius,
                  radius > 0 ? ell : std::vector<std::array<float, 2>>{});
            FrameUniforms u = look(style);
            u.style[2] = float(row.gradientKind);
            u.style[3] = 0.5f;
            u.output[0] = 1;
            u.output[1] = 7;
            u.motion[0] = 0.3f;
            u.motion[1] = 1.3f;
            pictures.push_back(draw(u));
            const Pixels& p = pictures.back();
            int drawn = 0;
            for (size_t k = 0; k < p.rgba.size(); k += 4) {
                ASSERT_LE(std::max({p.rgba[k], p.rgba[k + 1], p.rgba[k + 2]}), p.rgba[k + 3]) << row.name;
                drawn += p.rgba[k + 3] > 0 ? 1 : 0;
            }
            EXPECT_GT(drawn, 5000) << row.name;
        }
        for (size_t a = 0; a < pictures.size(); ++a) {
            for (size_t b = a + 1; b < pictures.size(); ++b) {
                int differ = 0;
                for (size_t k = 0; k < pictures[a].rgba.size(); k += 4) {
                    for (int c = 0; c < 4; ++c) {
                        if (std::abs(pictures[a].rgba[k + c] - pictures[b].rgba[k + c]) > 16) {
                            ++differ;
                            break;
                        }
                    }
                }
                EXPECT_GT(differ, 2000) << kStyles[styles[a]].name << " and " << kStyles[styles[b]].name
                                        << " with corner radius " << radius;
            }
        }
    }
}

// "Target" through the plugin: its style asks the centre marks pass for a ring; "Center Mark" "None"
// takes it away, and "Pink Corners" has none.
TEST(TargetStyle, DrawsARingThroughTheCentreMarks) {
    const std::string plugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";
    constexpr int32_t w = 240, h = 136;
    host::GlContext gl;
    std::string error;
    ASSERT_TRUE(gl.create(&error)) << error;
    host::PluginHost host;
    ASSERT_TRUE(host.load(plugin, &error)) << error;
    ASSERT_TRUE(host.initialise());
    std::map<std::string, uint32_t> index;
    for (const host::ParamInfo& p : host.params()) {
        index[p.name] = p.index;
    }
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::testPattern(w, h), 256, 256));
    host::OutputTarget output;
    ASSERT_TRUE(output.create(w, h));
    void* instance = host.instantiate(w, h);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(host.setHostInfo(instance, kOfflineHostName, "test")); // geometry in the first frame
    const auto set = [&](const char* name, float value) {
        ASSERT_TRUE(host.setFloat(instance, index.at(name), value));
    };
    set("Slices", 2.0f); // "Full Frame": one box of half size 120 x 68
    set("Frame Only", 1.0f);
    set("Flicker", 0.0f);
    set("Center Size", 0.5f); // a ring of radius 34
    const auto ringAlpha = [&](float style, float centerMark) {
        set("Style", style);
        set("Center Mark", centerMark);
        host::FrameRunner runner(host, instance);
        const uint8_t clear[4] = {0, 0, 0, 0};
        output.fill(clear);
        EXPECT_EQ(runner.process(host::frameInto(output, &input)).result, ffgl::kSuccess);
        const host::Image img = output.readBack();
        return std::min({img.pixel(w / 2 + 34, h / 2)[3], img.pixel(w / 2 - 34, h / 2)[3],
                         img.pixel(w / 2, h / 2 + 34)[3]});
    };
    EXPECT_GT(ringAlpha(24.0f, 0.0f), 200) << "\"Target\" with \"Center Mark\" \"Style\"";
    EXPECT_LT(ringAlpha(24.0f, 1.0f), 40) << "\"Center Mark\" \"None\"";
    EXPECT_LT(ringAlpha(25.0f, 0.0f), 40) << "\"Pink Corners\"";
    EXPECT_TRUE(host.deinstantiate(instance));
    input.destroy();
    output.destroy();
    host.unload();
    gl.destroy();
}

} // namespace
} // namespace fx
